// Phone photos tagged with an EXIF Orientation: the tag as the program reads
// it (against an independent writer), the picture turned upright, the
// picture decoder's answers upright; and damaged photos (cut short, failing
// their checks) told apart from ones with harmless oddities.
#include "platform/PictureBudget.h"
#include "platform/PictureDamage.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureOrientation.h"
#include "platform/PictureQueue.h"
#include "tests/common/HxTest.h"
#include "tests/common/TaggedPhotos.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

// Named for the file: the tests are compiled in batches.
namespace photoorientation {

// The cast keeps only the low 16 bits, so a value must lie between 0 and 65535 to be written as it
// is.
QByteArray be16(int v) {
    QByteArray b(2, 0);
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}

// A JPEG header whose APP1 "Exif" segment holds `tiff`, then the picture.
QByteArray withExif(const QByteArray& tiff) {
    const QByteArray jpeg = hxtest::jpegOf(hxtest::quarters(QSize(40, 30)));
    // The explicit length of 6 keeps the two zero bytes that end the Exif mark; built from the
    // bare literal, the array would stop at the first of them.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment goes in right after the two-byte start marker. Its length field counts itself
    // but not the marker, hence the + 2: a TIFF block with one entry is 8 + 2 + 12 + 4 = 26 bytes,
    // the payload 32, the length written 34.
    return jpeg.left(2) + "\xFF\xE1" + be16(payload.size() + 2) + payload + jpeg.mid(2);
}

// A big-endian TIFF block: header, then one IFD at `ifd` of the given
// entries (12 bytes each) and the next-IFD offset `next`.
QByteArray tiffWith(const QList<QByteArray>& entries, quint32 next = 0, quint32 ifd = 8, int count = -1) {
    // "MM" marks big-endian order and 0x002A is TIFF's fixed number. The length is given because
    // the third byte is zero.
    QByteArray t("MM\0\x2A", 4);
    QByteArray offset(4, 0);
    qToBigEndian<quint32>(ifd, offset.data());
    t += offset;
    // Zeros fill the gap between the 8-byte header and the IFD, so `ifd` must be at least 8; at 8
    // nothing is added.
    t += QByteArray(int(ifd) - 8, 0);
    // A `count` of zero or more is written in place of the true number of entries, which lets a
    // test announce entries that are not there.
    t += be16(count < 0 ? entries.size() : count);
    for (const QByteArray& e : entries) {
        t += e;
    }
    qToBigEndian<quint32>(next, offset.data());
    return t + offset;
}

// One 12-byte IFD entry: tag, type, count, then a four-byte value field. The value fills the first
// two of those bytes, which is where a big-endian SHORT stands. Under type 4 (LONG) the same bytes
// for 6 would read as 0x00060000, not 6.
QByteArray entry(int tag, int type, quint32 count, int value) {
    QByteArray e = be16(tag) + be16(type);
    QByteArray c(4, 0);
    qToBigEndian<quint32>(count, c.data());
    return e + c + be16(value) + be16(0);
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The offset of the first chunk of `type` in a PNG.
int chunkAt(const QByteArray& png, const char* type) {
    // A chunk starts with its four-byte length, so it begins four bytes before its type name. The
    // search takes the first match anywhere in the file, and a type that does not occur gives -5,
    // so callers must ask for a chunk the PNG has.
    return png.indexOf(type) - 4;
}

} // namespace photoorientation

using namespace photoorientation;

// Most tests here are pairs: the `_data` function fills a table and Qt Test runs the function of
// the same name once per row. The photos are made in memory, and written to a temporary folder
// where a path is needed.
class TestPhotoOrientation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
        // A failure in initTestCase keeps Qt Test from running the other test functions, so a
        // decoder that cannot be found shows up once, here.
        QVERIFY2(!hxplatform::pictureDecoderPath().isEmpty(), "the decoder is built beside the tests");
    }

    // Every number, in either byte order, as the independent writer puts it.
    void tagReadAsWritten_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("bigEndian");
        for (int o = 1; o <= 8; ++o) {
            QTest::addRow("%d little-endian", o) << o << false;
            QTest::addRow("%d big-endian", o) << o << true;
        }
    }
    void tagReadAsWritten() {
        QFETCH(int, orientation);
        QFETCH(bool, bigEndian);
        const QByteArray photo = hxtest::taggedPhoto(orientation, QSize(40, 30), bigEndian);
        QVERIFY(!photo.isEmpty());
        // The tag is read twice, from bytes in memory and then from a file, so the two readers
        // cannot drift apart.
        QCOMPARE(hxplatform::jpegOrientation(photo), orientation);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        QVERIFY(hxtest::writeBytes(path, photo));
        QCOMPARE(hxplatform::jpegFileOrientation(path), orientation);
    }

    // A damaged or foreign tag reads as upright, and reading it stays
    // within the segment.
    void damagedTagsReadAsUpright_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("orientation");
        const QByteArray six = entry(0x0112, 3, 1, 6);
        // This row shows that the builders make a tag that is read. Without it, the rows expecting
        // 1 would also pass if every built photo were unreadable.
        QTest::addRow("well formed (the base case)") << withExif(tiffWith({six})) << 6;
        QTest::addRow("after other entries") << withExif(tiffWith({entry(0x0100, 3, 1, 40), six})) << 6;
        // The first IFD ends at 8 + 2 + 12 + 4 = 26, so a next offset of 26 leads to the second
        // one, appended here as a count of 1, the entry and a closing zero offset.
        QTest::addRow("in the second IFD") << withExif(tiffWith({entry(0x0100, 3, 1, 40)}, 26) +
                                                       be16(1) + six + QByteArray(4, 0))
                                           << 6;
        QTest::addRow("value 9") << withExif(tiffWith({entry(0x0112, 3, 1, 9)})) << 1;
        QTest::addRow("value 0") << withExif(tiffWith({entry(0x0112, 3, 1, 0)})) << 1;
        QTest::addRow("a LONG") << withExif(tiffWith({entry(0x0112, 4, 1, 6)})) << 1;
        QTest::addRow("count 2") << withExif(tiffWith({entry(0x0112, 3, 2, 6)})) << 1;
        // The first entry is a sound 6, yet 1 is expected: an IFD announcing 5000 entries, 60000
        // bytes, does not fit in the segment, and none of it may be used.
        QTest::addRow("entries past the segment") << withExif(tiffWith({six}, 0, 8, 5000)) << 1;
        // The first six bytes hold the byte order, the number and the upper half of the offset;
        // the new lower half makes it 0x7FFF, or 32767, in a block of 8 bytes.
        QTest::addRow("IFD past the segment") << withExif(tiffWith({six}, 0, 8).left(6) + "\x7F\xFF") << 1;
        // The next offset of 8 points back to this same IFD, which has no orientation entry, so a
        // reader that follows the chain without a bound would never return.
        QTest::addRow("IFD chain looping back") << withExif(tiffWith({entry(0x0100, 3, 1, 40)}, 8)) << 1;
        QTest::addRow("no TIFF byte order") << withExif("XX" + tiffWith({six}).mid(2)) << 1;
        // Of the 30 bytes, 12 are the start marker, segment header and Exif mark, 8 the TIFF
        // header and 2 the count. The last 8 hold the entry's tag, type and count, so the cut
        // falls just before its value.
        QTest::addRow("segment cut short") << withExif(tiffWith({six})).left(30) << 1;
        QTest::addRow("no JPEG") << QByteArray("GIF89a") + tiffWith({six}) << 1;
        QTest::addRow("empty") << QByteArray() << 1;
    }
    void damagedTagsReadAsUpright() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, orientation);
        QCOMPARE(hxplatform::jpegOrientation(bytes), orientation);
    }

    void turnedUpright_data() {
        QTest::addColumn<int>("orientation");
        for (int o = 1; o <= 8; ++o) {
            QTest::addRow("%d", o) << o;
        }
    }
    void turnedUpright() {
        QFETCH(int, orientation);
        const QImage upright = hxplatform::uprightImage(hxtest::quarters(), orientation);
        // The corner colours tell turns and mirrorings apart where the size cannot: all
        // orientations that keep the picture's sides give 400 x 300.
        QCOMPARE(hxtest::corners(upright), hxtest::uprightCorners(orientation));
        QCOMPARE(upright.size(), hxtest::sideways(orientation) ? QSize(300, 400) : QSize(400, 300));
        // The size worked out from numbers alone must agree with the picture really turned.
        QCOMPARE(hxplatform::uprightSize(QSize(400, 300), orientation), upright.size());
    }

    // The decoder's answer for a user's own file and for a picture from
    // outside, at its own size and fitted: a 4 x 3 photo on its side fits
    // 160 x 120 as 90 x 120.
    void decoderAnswersUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("fitInside");
        QTest::addColumn<QSize>("size");
        for (int o = 1; o <= 8; ++o) {
            const bool side = hxtest::sideways(o);
            QTest::addRow("%d own size", o) << o << QSize() << (side ? QSize(300, 400) : QSize(400, 300));
            // The fit has to apply to the upright size: 300 x 400 scaled by 0.3 is 90 x 120.
            // Fitting 400 x 300 first and turning afterwards would give 120 x 160, too tall for
            // the box.
            QTest::addRow("%d fitted", o) << o << QSize(160, 120) << (side ? QSize(90, 120) : QSize(160, 120));
        }
    }
    void decoderAnswersUpright() {
        QFETCH(int, orientation);
        QFETCH(QSize, fitInside);
        QFETCH(QSize, size);
        const QByteArray photo = hxtest::taggedPhoto(orientation);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        QVERIFY(hxtest::writeBytes(path, photo));
        hxplatform::PictureBudget budget;
        const QImage own = budget.decodeFile(path, fitInside);
        QVERIFY2(!own.isNull(), qPrintable(budget.refusal()));
        QCOMPARE(own.size(), size);
        QCOMPARE(hxtest::corners(own), hxtest::uprightCorners(orientation));
        // A fresh budget, so that what the first decode used does not count against this one.
        const QImage outside = hxplatform::PictureBudget().decode(photo, fitInside);
        QCOMPARE(outside.size(), size);
        QCOMPARE(hxtest::corners(outside), hxtest::uprightCorners(orientation));
    }

    void damage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("damage"); // a word of the reason; empty when sound
        const QImage picture = hxtest::quarters(QSize(400, 300));
        const QByteArray jpeg = hxtest::jpegOf(picture);
        QByteArray progressive;
        {
            QBuffer buffer(&progressive);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "JPG");
            writer.setProgressiveScanWrite(true);
            QVERIFY(writer.write(picture));
        }
        const QByteArray png = pngOf(picture);
        const int idat = chunkAt(png, "IDAT");
        const int iend = chunkAt(png, "IEND");
        QTest::addRow("JPEG") << jpeg << "";
        QTest::addRow("JPEG with bytes after its end") << jpeg + QByteArray(5000, 'x') << "";
        // The length 6 covers its own two bytes and the four of "what", so a reader can step over
        // the segment.
        QTest::addRow("JPEG with an unknown segment") << jpeg.left(2) + "\xFF\xEF" + be16(6) + "what" + jpeg.mid(2)
                                                    << "";
        QTest::addRow("tagged JPEG") << hxtest::taggedPhoto(6) << "";
        QTest::addRow("progressive JPEG") << progressive << "";
        QTest::addRow("JPEG cut in half") << jpeg.left(jpeg.size() / 2) << "stops before its end";
        // The last two bytes are the end marker; all the image data is still there, and its
        // absence alone counts as damage.
        QTest::addRow("JPEG without its last two bytes") << jpeg.left(jpeg.size() - 2) << "stops before its end";
        QTest::addRow("JPEG cut in its header") << jpeg.left(100) << "stops before its end";
        QTest::addRow("progressive JPEG cut in half") << progressive.left(progressive.size() / 2)
                                                      << "stops before its end";
        QTest::addRow("PNG") << png << "";
        QTest::addRow("PNG with bytes after its end") << png + "trailing" << "";
        // The 40 bytes are the chunk's length and type, 8 in all, and the first 32 of its data.
        QTest::addRow("PNG cut in its image data") << png.left(idat + 40) << "stops before its end";
        QTest::addRow("PNG without IEND") << png.left(iend) << "stops before its end";
        QByteArray flipped = png;
        // Byte 20 of the chunk is the 13th of its data. Changing one bit there leaves length and
        // stored CRC alone, so only the check can tell.
        flipped[idat + 20] = char(flipped[idat + 20] ^ 0x10);
        QTest::addRow("PNG whose image data fails its check") << flipped << "fails its check";
        // An ancillary chunk with a wrong CRC: decoders drop it.
        const QByteArray text = QByteArray("\0\0\0\x04tEXtabcd\0\0\0\0", 16);
        QTest::addRow("PNG with a bad ancillary chunk") << png.left(idat) + text + png.mid(idat) << "";
        // Bytes that are no picture at all are not called damaged; this function reports nothing
        // for them.
        QTest::addRow("no picture") << QByteArray("plain text") << "";
    }
    void damage() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, damage);
        const QString found = hxplatform::pictureDamage(bytes);
        if (damage.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found));
        } else {
            // Both words are needed, so that a picture found damaged for the wrong reason fails
            // too.
            QVERIFY2(found.contains("damaged") && found.contains(damage), qPrintable(found));
        }
    }

    // A user's file cut short is refused with the reason, added on its own
    // or among a CSV import's pictures.
    void cutFileRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = hxtest::jpegOf(hxtest::quarters());
        const QByteArray png = pngOf(hxtest::quarters());
        QTest::addRow("JPEG") << jpeg.left(jpeg.size() / 2);
        QTest::addRow("PNG") << png.left(png.size() / 2);
    }
    void cutFileRefused() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The name has no suffix, so the format can only be told from the bytes.
        const QString path = dir.filePath("cut");
        QVERIFY(hxtest::writeBytes(path, bytes));
        hxplatform::PictureBudget budget;
        QVERIFY(budget.decodeFile(path).isNull());
        QVERIFY2(budget.refusal().contains("damaged"), qPrintable(budget.refusal()));
        // A CSV import's pictures, read on the decoders' threads.
        hxplatform::PictureQueue::Limits limits;
        limits.ownFiles = true;
        limits.returnsCharge = true;
        hxplatform::PictureQueue queue(limits, nullptr);
        // The spy is attached before the file is added, so the signal cannot be missed.
        QSignalSpy decoded(&queue, &hxplatform::PictureQueue::decoded);
        queue.addFile(path);
        // The answer comes from another thread, so the wait keeps the event loop running, for at
        // most 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(decoded.size(), 1, 20000);
        // The signal's argument 1 is the picture and argument 2 the reason for a refusal.
        QVERIFY(decoded.first().at(1).value<QImage>().isNull());
        QVERIFY2(decoded.first().at(2).toString().contains("damaged"), qPrintable(decoded.first().at(2).toString()));
    }
};

HX_TEST(TestPhotoOrientation)
#include "tst_photoorientation.moc"
