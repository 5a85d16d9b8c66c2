// The reader's read-ahead: the values it takes from its block are those
// QDataStream reads from the same bytes, across the block's edges and past
// them; a length the file cannot hold or a file cut short fails the reader;
// ending the read-ahead or asking for the stream leaves the device at the
// first byte not taken.
#include "tests/common/HxTest.h"
#include "tests/database/LargestAllocation.h"

#include "database/HxStreamReader.h"

#include <QBuffer>

namespace {

// One value of each form the read-ahead takes, then a marker after them.
struct Values {
    qint8 small = -5;
    bool flag = true;
    qint32 number = -123456;
    quint32 count = 0xfedcba98u;
    qint64 id = -0x123456789abcLL;
    double real = -1.0 / 3.0;
    QString text;
    QString nullText;
    QString emptyText = QString(QLatin1String(""));
    QByteArray rawBytes = QByteArrayLiteral("\x01\x02\x03");
};

QByteArray written(const QByteArray& padding, const Values& v, int repeats) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out.writeRawData(padding.constData(), padding.size());
    for (int i = 0; i < repeats; ++i) {
        out << v.small << v.flag << v.number << v.count << v.id << v.real << v.text << v.nullText << v.emptyText;
        out.writeRawData(v.rawBytes.constData(), v.rawBytes.size());
    }
    out << qint32(0x4d41524b); // "MARK"
    return bytes;
}

// Bytes read as a file is: from a device of known size, through a
// version-12 stream.
struct Source {
    explicit Source(const QByteArray& data) : bytes(data), buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        stream.setDevice(&buffer);
        stream.setVersion(12);
    }
    QByteArray bytes;
    QBuffer buffer;
    QDataStream stream;
};

bool readsBack(HxStreamReader& in, const Values& v) {
    return in.int8() == v.small && in.boolean() == v.flag && in.int32() == v.number && in.uint32() == v.count &&
           in.int64() == v.id && in.float64() == v.real && in.string() == v.text && in.string().isNull() &&
           [&] {
               const QString empty = in.string();
               return empty.isEmpty() && !empty.isNull();
           }() &&
           in.raw(v.rawBytes.size()) == v.rawBytes && in.ok();
}

// The kinds of value the read-ahead takes, each as the file holds it whole
// and how many of its bytes a file cut inside it keeps.
enum class Kind { Int8, Int32, UInt32, Int64, Float64, TextLength, TextUnits, Raw, DateTime };

struct KindOf {
    Kind kind;
    const char* name;
    QByteArray whole;
    int kept;
};

QList<KindOf> kinds() {
    // A text said to hold 8 MB, far more than any cut file here.
    const QByteArray longText = QByteArray("\x00\x80\x00\x00", 4) + QByteArray("\x00\x41\x00\x42\x00\x43", 6);
    return {
        {Kind::Int8, "an int8", QByteArray("\x7f", 1), 0},
        {Kind::Int32, "an int32", QByteArray("\x01\x02\x03\x04", 4), 2},
        {Kind::UInt32, "a uint32", QByteArray("\x81\x02\x03\x04", 4), 3},
        {Kind::Int64, "an int64", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 5},
        {Kind::Float64, "a double", QByteArray("\x3f\xf0\x00\x00\x00\x00\x00\x01", 8), 7},
        // Cut after the two zero bytes of a small length.
        {Kind::TextLength, "a text's length", QByteArray("\x00\x00\x00\x10", 4), 2},
        {Kind::TextUnits, "a text's characters", longText, longText.size()},
        {Kind::Raw, "raw bytes", QByteArray(16, '\x11'), 9},
        {Kind::DateTime, "a date and time", QByteArray("\x00\x25\x3d\x8c\x00\x00\x10\x00\x01", 9), 6},
    };
}

// Reads one value of the kind; true when the reader handed out the zero
// value of a failed read.
bool readsZero(HxStreamReader& in, Kind kind) {
    switch (kind) {
    case Kind::Int8:
        return in.int8() == 0;
    case Kind::Int32:
        return in.int32() == 0;
    case Kind::UInt32:
        return in.uint32() == 0;
    case Kind::Int64:
        return in.int64() == 0;
    case Kind::Float64:
        return in.float64() == 0.0;
    case Kind::TextLength:
    case Kind::TextUnits:
        return in.string().isNull();
    case Kind::Raw:
        return in.raw(16).isNull();
    case Kind::DateTime:
        return in.dateTime().isNull();
    }
    return false;
}

// The most a read of a cut or damaged value may ask the heap for at once:
// more than a read-ahead block, far less than any length the files here say.
constexpr qint64 kMostAllocation = qint64(1) << 20;

} // namespace

class TestStreamReader : public QObject {
    Q_OBJECT
private slots:
    // Short and long texts, with the values placed so that some straddle the
    // block's edge, and a text longer than a block.
    void readAheadReadsWhatTheStreamReads_data() {
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("repeats");
        QTest::addRow("short values, many blocks") << 0 << 7 << 5000;
        QTest::addRow("every offset over a block's edge") << 3 << 11 << 4000;
        QTest::addRow("text of a block's size") << 1 << 32 * 1024 << 3;
        QTest::addRow("texts longer than a block") << 5 << 100000 << 3;
    }
    void readAheadReadsWhatTheStreamReads() {
        QFETCH(int, padding);
        QFETCH(int, textLength);
        QFETCH(int, repeats);
        Values v;
        v.text = QStringLiteral("Zürich \u4e2d\u6587 ").repeated(textLength / 10 + 1).left(textLength);
        Source source(written(QByteArray(padding, 'p'), v, repeats));
        QDataStream& stream = source.stream;
        {
            HxStreamReader in(stream);
            QCOMPARE(in.raw(padding), QByteArray(padding, 'p'));
            const HxStreamReader::ReadAhead ahead(in);
            for (int i = 0; i < repeats; ++i) {
                QVERIFY2(readsBack(in, v), qPrintable(QString::number(i)));
            }
            QCOMPARE(in.left(), qint64(4));
            QVERIFY(!in.atEnd());
        }
        // The reader's end gave back what it had read ahead.
        qint32 mark = 0;
        stream >> mark;
        QCOMPARE(mark, qint32(0x4d41524b));
        QCOMPARE(stream.status(), QDataStream::Ok);
    }

    // The stream asked for in the middle of a read-ahead is where the reader
    // stopped; the reader reads on from there without reading ahead.
    void streamAskedForIsWhereTheReaderStopped() {
        Values v;
        v.text = QStringLiteral("title");
        Source source(written(QByteArray(), v, 100));
        HxStreamReader in(source.stream);
        const HxStreamReader::ReadAhead ahead(in);
        QVERIFY(readsBack(in, v));
        qint8 small = 0;
        in.stream() >> small;
        QCOMPARE(small, v.small);
        QCOMPARE(in.boolean(), v.flag);
        in.beginReadAhead();
        QCOMPARE(in.int32(), v.number);
        in.stream() >> v.count;
        QCOMPARE(v.count, 0xfedcba98u);
        QVERIFY(in.ok());
    }

    // A text longer than the bytes left, an odd byte count and a file cut in
    // the middle of a value fail the reader, which then hands out zeros.
    void damagedValuesFailTheReader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray longText;
        {
            QDataStream out(&longText, QIODevice::WriteOnly);
            out << quint32(1000) << qint32(1) << qint32(2);
        }
        QByteArray oddText;
        {
            QDataStream out(&oddText, QIODevice::WriteOnly);
            out << quint32(3) << qint32(1) << qint32(2);
        }
        QTest::addRow("text longer than the file") << longText;
        QTest::addRow("odd byte count") << oddText;
        QTest::addRow("cut inside the length") << QByteArray("\x00\x00", 2);
        QTest::addRow("cut inside the text") << QByteArray("\x00\x00\x00\x08\x00\x41\x00", 7);
        // A length near the largest a text can have (one the heap would
        // still hand out), in a file of 12 bytes.
        QTest::addRow("text said to be 2^31 - 2^20 bytes")
            << QByteArray("\x7f\xf0\x00\x00\x00\x41\x00\x42\x00\x43\x00\x44", 12);
    }
    void damagedValuesFailTheReader() {
        QFETCH(QByteArray, bytes);
        Source source(bytes);
        HxStreamReader in(source.stream);
        const HxStreamReader::ReadAhead ahead(in);
        qint64 allocated = 0;
        {
            const hxtest::LargestAllocation largest;
            QVERIFY(in.string().isNull());
            allocated = largest.bytes();
        }
        QVERIFY(!in.ok());
        QCOMPARE(in.int32(), 0);
        QCOMPARE(in.int64(), qint64(0));
        QVERIFY2(allocated < kMostAllocation, qPrintable(QStringLiteral("%1 bytes at once").arg(allocated)));
    }

    // A file cut inside a value of each kind, where the value lies inside
    // the first block, ends the file at a block's edge, runs over a block's
    // edge, and lies inside the last block: the value that cannot be read
    // whole fails the reader at once (a later value's checks must not be
    // what catches it) and nothing near a length it states is allocated.
    void cutValuesFailTheReaderAtOnce_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("kind");
        constexpr int kBlock = 64 * 1024;
        for (const KindOf& k : kinds()) {
            const QByteArray cut = k.whole.left(k.kept);
            const QList<QPair<const char*, int>> places = {
                {"inside the first block", 10},
                {"at a block's edge", kBlock - k.kept},
                {"over a block's edge", kBlock - 1},
                {"inside the last block", 2 * kBlock + 100},
            };
            for (const auto& place : places) {
                if (place.second + k.kept <= kBlock && place.second == kBlock - 1) {
                    continue; // a value of one byte cannot run over the edge
                }
                QTest::addRow("%s cut %s", k.name, place.first)
                    << QByteArray(place.second, '\0') + cut << place.second << int(k.kind);
            }
        }
    }
    void cutValuesFailTheReaderAtOnce() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, before);
        QFETCH(int, kind);
        Source source(bytes);
        HxStreamReader in(source.stream);
        const HxStreamReader::ReadAhead ahead(in);
        // The bytes before it in pieces, as values are read: the blocks
        // then begin at multiples of a block.
        for (int at = 0; at < before; at += 1000) {
            QCOMPARE(in.raw(qMin(1000, before - at)).size(), qMin(1000, before - at));
        }
        QVERIFY(in.ok());
        qint64 allocated = 0;
        {
            const hxtest::LargestAllocation largest;
            QVERIFY(readsZero(in, Kind(kind)));
            QVERIFY(!in.ok());
            allocated = largest.bytes();
        }
        QCOMPARE(in.int32(), 0);
        QCOMPARE(in.int64(), qint64(0));
        QVERIFY2(allocated < kMostAllocation, qPrintable(QStringLiteral("%1 bytes at once").arg(allocated)));
    }

    // The measure itself: a request of the size a text says is seen.
    void largestAllocationIsSeen() {
        if (!hxtest::LargestAllocation::available()) {
            QSKIP("the heap's requests are counted with the GNU C library's heap, without a sanitizer");
        }
        const hxtest::LargestAllocation largest;
        const QString text(4 << 20, Qt::Uninitialized);
        QVERIFY(largest.bytes() >= qint64(8) << 20);
    }
};
HX_TEST(TestStreamReader)
#include "tst_streamreader.moc"
