// Pictures from outside are decoded in the program's decoder process, under
// its memory and time limits: pictures whose headers lie, or whose decoders
// keep far more than the picture, end there with a reason while the
// program's own memory stays where it was; a decoder that dies or stops
// answering is replaced; ordinary pictures come back whole and unchanged.
#include "tests/common/BusyProcessor.h"
#include "tests/common/HxTest.h"

#include "platform/PictureBudget.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureDecoderAnswer.h"
#include "platform/PictureDecoderWire.h"
#include "platform/PictureQueue.h"
#include "platform/PictureRule.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// The peak memory (VmHWM) of another process, in bytes; -1 when unknown.
qint64 peakOfProcess(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// A photo-like picture: smooth colours with noise, so it packs like a photo.
QImage photoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(noise.bounded(16));
            row[x] = qRgb((x * 255 / width + n) & 0xff, (y * 255 / height + n) & 0xff, (x + y + n) & 0xff);
        }
    }
    return picture;
}

QByteArray encodedPicture(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

using hxtest::pngChunk;

// A 16-bit PNG (colour type 2 RGB or 0 grey) of `side` x `side` pixels
// whose samples are `sample(x, y, channel)`, with a tRNS chunk naming
// `transparent` (one sample per channel) as its transparent colour.
template <typename Sample>
QByteArray sixteenBitPng(int side, int colorType, const QVector<quint16>& transparent, Sample sample) {
    const int channels = colorType == 2 ? 3 : 1;
    QByteArray ihdr = hxtest::bigEndian32(quint32(side)) + hxtest::bigEndian32(quint32(side));
    ihdr.append(char(16)).append(char(colorType)).append('\0').append('\0').append('\0');
    QByteArray trns;
    for (quint16 v : transparent) {
        trns.append(char(v >> 8)).append(char(v));
    }
    QByteArray raw;
    for (int y = 0; y < side; ++y) {
        raw.append('\0');
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < channels; ++c) {
                const quint16 v = sample(x, y, c);
                raw.append(char(v >> 8)).append(char(v));
            }
        }
    }
    const QByteArray packed = qCompress(raw).mid(4); // a zlib stream after Qt's length
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("tRNS", trns) +
           pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray());
}

// How many memory files of pictures process `pid` holds open.
int decoderFiles(qint64 pid) {
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    int files = 0;
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[256] = {};
        const QByteArray link = (folder + QLatin1Char('/') + fd).toLocal8Bit();
        if (readlink(link.constData(), target, sizeof target - 1) > 0 && std::strstr(target, "memfd:hoardex-picture")) {
            ++files;
        }
    }
    return files;
}

// The state letter of process `pid`'s main thread ('S' while it sleeps,
// 'R' while it runs); 0 when it cannot be read.
char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    const int at = text.lastIndexOf(')') + 2;
    return at > 1 && at < text.size() ? text.at(at) : char(0);
}

// The colour of pixel (x, y) of patternedPng: it changes from each pixel to
// the next and from one block of 256 x 256 to the next, so pixels read from
// the wrong place, or not read at all, show.
QRgb patternPixel(int x, int y) {
    return qRgb(x & 0xff, y & 0xff, ((x >> 8) * 16 + (y >> 8) * 3 + x + y) & 0xff);
}

// An 8-bit RGB PNG of width x height pixels of patternPixel, written here
// byte by byte, so what a decoder makes of it can be checked pixel by pixel
// without another decoder.
QByteArray patternedPng(int width, int height) {
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.append('\0');
        for (int x = 0; x < width; ++x) {
            const QRgb c = patternPixel(x, y);
            raw.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        }
    }
    QByteArray packed(int(compressBound(uLong(raw.size()))), Qt::Uninitialized);
    uLongf packedSize = uLongf(packed.size());
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                  uLong(raw.size()), 1) != Z_OK) {
        return QByteArray();
    }
    packed.resize(int(packedSize));
    QByteArray ihdr = hxtest::bigEndian32(quint32(width)) + hxtest::bigEndian32(quint32(height));
    ihdr.append(char(8)).append(char(2)).append('\0').append('\0').append('\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", packed) +
           pngChunk("IEND", QByteArray());
}

// The first pixel of `image` that is not patternPixel, as "(x, y): got for
// wanted"; empty when every pixel is.
QString notThePattern(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != patternPixel(x, y)) {
                return QStringLiteral("(%1, %2): %3 for %4")
                    .arg(x)
                    .arg(y)
                    .arg(row[x], 8, 16)
                    .arg(patternPixel(x, y), 8, 16);
            }
        }
    }
    return QString();
}

// The real decoder, run here and spoken to by hand as the program speaks to
// it (PictureDecoderWire.h), so that a test can take its time between the
// decoder's answer and the program's steps.
class DecoderByHand {
public:
    ~DecoderByHand() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start() {
        m_process.start(hxplatform::pictureDecoderPath(),
                        {QStringLiteral("--most-bytes"), QString::number(hxplatform::decoderMostWorkBytes)});
        char ready = 0;
        return m_process.waitForStarted(20000) && read(&ready, 1) && ready == hxplatform::decoderwire::readyByte;
    }
    qint64 pid() const { return m_process.processId(); }
    // Asks for `bytes` whole, with the memory a picture of the user's own
    // files may take.
    bool ask(const QByteArray& bytes) {
        hxplatform::decoderwire::Request request;
        request.allowance = hxplatform::PictureBudget::actionBytes;
        request.workBytes = hxplatform::PictureBudget::actionBytes;
        request.maxPixels = hxplatform::maxPicturePixels;
        request.bytes = bytes.size();
        m_process.write(reinterpret_cast<const char*>(&request), sizeof request);
        m_process.write(bytes);
        while (m_process.bytesToWrite() > 0) {
            if (!m_process.waitForBytesWritten(20000)) {
                return false;
            }
        }
        return true;
    }
    bool read(void* out, qint64 n) {
        auto* at = static_cast<char*>(out);
        while (n > 0) {
            if (m_process.bytesAvailable() == 0 && !m_process.waitForReadyRead(20000)) {
                return false;
            }
            const qint64 got = m_process.read(at, n);
            if (got <= 0) {
                return false;
            }
            at += got;
            n -= got;
        }
        return true;
    }
    bool tellCopied() {
        m_process.write(&hxplatform::decoderwire::copiedByte, 1);
        return m_process.waitForBytesWritten(20000);
    }

private:
    QProcess m_process;
};

// While it lives, `script` (a Python stand-in beside this test, given
// `arguments` before the decoder's own) is the picture decoder, started by a
// starter written into a folder of its own.
class StandInDecoder {
public:
    explicit StandInDecoder(const QString& script, const QStringList& arguments = {}) {
        QFile start(m_folder.filePath(QStringLiteral("hoardex-picture-decoder")));
        QByteArray line = "exec python3 '" + (hxtest::dataFolder() + script).toLocal8Bit() + "'";
        for (const QString& argument : arguments) {
            line += " '" + argument.toLocal8Bit() + "'";
        }
        if (start.open(QIODevice::WriteOnly)) {
            start.write("#!/bin/sh\n" + line + " \"$@\"\n");
            start.close();
            start.setPermissions(start.permissions() | QFileDevice::ExeOwner);
        }
        hxplatform::endPictureDecoder();
        hxplatform::setPictureDecoderPath(start.fileName());
    }
    ~StandInDecoder() {
        hxplatform::endPictureDecoder();
        hxplatform::setPictureDecoderPath(QString());
    }
    StandInDecoder(const StandInDecoder&) = delete;
    StandInDecoder& operator=(const StandInDecoder&) = delete;

private:
    QTemporaryDir m_folder;
};

// How a picture ends, as far as it holds on every computer: refused by
// its header before any pixel is made; refused by the decoder's memory
// limit, which it meets at once because its header lies or its decoder
// keeps more than the picture; refused for its memory or its time,
// whichever it meets first; decoded: what its header tells fits, and the
// time limit grows with the work the header tells (several times what
// this computer takes); or either way: its header tells no work (a
// drawing's), so the time limit alone decides. Every row holds to the
// memory bound and ends within its time limit on the clock.
enum class Ends { ByHeader, ByMemoryLimit, Refused, Decoded, EitherWay };

} // namespace

class TestPictureDecoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
        QVERIFY2(!hxplatform::pictureDecoderPath().isEmpty(), "the decoder is built beside the tests");
    }

    void bombsEndWithinBounds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("fitInside");
        QTest::addColumn<qint64>("extra");
        QTest::addColumn<int>("ends");
        // Each picture as a look-up result's row (small, and a pixmap copy)
        // and as a file imported into the image store (whole: an 8192 x
        // 8192 picture of four bytes a pixel is the budget).
        const QMap<QString, QPair<Ends, Ends>> ends = {
            {"icon holding a 16384 x 16384 PNG", {Ends::ByMemoryLimit, Ends::ByMemoryLimit}},
            // Whole, the icon's picture and its copy into the answer.
            {"icon holding an 8192 x 8192 PNG", {Ends::Decoded, Ends::Refused}},
            {"interlaced 8192 x 8192 RGBA PNG", {Ends::Decoded, Ends::Decoded}},
            // Every coefficient is kept until the last scan.
            {"progressive 8192 x 8192 JPEG", {Ends::ByMemoryLimit, Ends::ByMemoryLimit}},
            {"progressive CMYK 6144 x 6144 JPEG", {Ends::ByMemoryLimit, Ends::ByMemoryLimit}},
            {"16-bit 8192 x 8192 PNG", {Ends::Decoded, Ends::Decoded}},
            // The whole 8-bit picture, then a 32-bit copy of it.
            {"RLE8 8192 x 8192 BMP", {Ends::ByHeader, Ends::ByHeader}},
            {"drawing of 5^11 rectangles", {Ends::EitherWay, Ends::EitherWay}},
        };
        for (const hxtest::Bomb& bomb : hxtest::pictureBombs()) {
            QVERIFY2(ends.contains(bomb.name), qPrintable(bomb.name));
            QTest::addRow("%s in a result list", qPrintable(bomb.name))
                << bomb.bytes << QSize(64, 64) << qint64(4) << int(ends.value(bomb.name).first);
            QTest::addRow("%s imported whole", qPrintable(bomb.name))
                << bomb.bytes << QSize() << qint64(0) << int(ends.value(bomb.name).second);
        }
    }
    void bombsEndWithinBounds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, fitInside);
        QFETCH(qint64, extra);
        QFETCH(int, ends);
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        hxplatform::PictureBudget pictures;
        const QImage image = pictures.decode(bytes, fitInside, extra);
        const qint64 ms = clock.elapsed();
        // The decoder's own limit on the clock, and its start.
        const qint64 clockLimitMs =
            4 * qint64(hxplatform::decodeTimeLimitMs(bytes, hxplatform::PictureBudget::timeLimitMs)) + 20000;
        QVERIFY2(ms < clockLimitMs, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        // A small picture is all a list row may hold; a whole one, the budget.
        const qint64 grown = hxtest::peakResidentBytes() - before;
        const qint64 bound = (fitInside.isValid() ? 0 : hxplatform::PictureBudget::actionBytes) + 16 * kMiB;
        qInfo().noquote() << (image.isNull() ? QStringLiteral("refused") : QStringLiteral("decoded")) << "in" << ms
                          << "ms, the program grew" << grown / kMiB << "MB;" << pictures.refusal();
        QVERIFY2(grown < bound, qPrintable(QStringLiteral("%1 MB").arg(grown / kMiB)));
        switch (Ends(ends)) {
        case Ends::ByHeader:
            QVERIFY(image.isNull());
            QVERIFY2(pictures.refusal().contains(QLatin1String("more than the")), qPrintable(pictures.refusal()));
            break;
        case Ends::ByMemoryLimit:
            QVERIFY(image.isNull());
            QVERIFY2(pictures.refusal().contains(QLatin1String("could not be decoded within")),
                     qPrintable(pictures.refusal()));
            break;
        case Ends::Refused:
            QVERIFY(image.isNull());
            break;
        case Ends::Decoded:
            QVERIFY2(!image.isNull(), qPrintable(pictures.refusal()));
            break;
        case Ends::EitherWay:
            break;
        }
        if (image.isNull()) {
            QVERIFY(!pictures.refusal().isEmpty());
        } else if (fitInside.isValid()) {
            QVERIFY(image.width() <= fitInside.width() && image.height() <= fitInside.height());
        }
    }

    // One action's pictures share one budget: six hostile rows of one list
    // leave the program within it.
    void sixRowsOneBudget() {
        const QList<hxtest::Bomb> bombs = hxtest::pictureBombs();
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        hxplatform::PictureBudget pictures;
        for (int i = 0; i < 6; ++i) {
            const QImage image = pictures.decode(bombs.at(i % bombs.size()).bytes, QSize(64, 64), 4);
            QVERIFY(image.isNull() != pictures.refusal().isEmpty());
        }
        const qint64 grown = hxtest::peakResidentBytes() - before;
        QVERIFY2(grown < 16 * kMiB, qPrintable(QStringLiteral("%1 MB").arg(grown / kMiB)));
        QVERIFY(pictures.left() > hxplatform::PictureBudget::actionBytes - kMiB);
    }

    // The icon's directory says 16 x 16: only the decoder's memory limit can
    // stop it, and it does, below the limit.
    void memoryLimitIsReal() {
        hxplatform::PictureBudget pictures;
        QVERIFY(pictures.decode(hxtest::flatPng(8, 8)).size() == QSize(8, 8));
        const qint64 decoder = hxplatform::pictureDecoderProcessId();
        QVERIFY(decoder > 0);
        QVERIFY(pictures.decode(hxtest::lyingIco(hxtest::flatPng(16384, 16384)), QSize(64, 64)).isNull());
        QVERIFY2(pictures.refusal().contains("could not be decoded within"), qPrintable(pictures.refusal()));
        if (hxplatform::pictureDecoderProcessId() == decoder) {
            const qint64 peak = peakOfProcess(decoder);
            QVERIFY2(peak > 0 && peak < hxplatform::PictureBudget::actionBytes + 128 * kMiB,
                     qPrintable(QStringLiteral("%1 MB").arg(peak / kMiB)));
        }
    }

    // A decoder that is killed, or stops answering, is replaced for the
    // next picture; the picture it held is refused with the reason.
    void decoderReplaced_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("reason");
        QTest::addRow("killed between pictures") << int(SIGKILL) << "";
        QTest::addRow("stopped: no answer in time") << int(SIGSTOP) << "did not answer within 6 s";
    }
    void decoderReplaced() {
        QFETCH(int, signal);
        QFETCH(QString, reason);
        hxplatform::PictureBudget pictures;
        QCOMPARE(pictures.decode(hxtest::flatPng(8, 8)).size(), QSize(8, 8));
        const qint64 first = hxplatform::pictureDecoderProcessId();
        QVERIFY(first > 0);
        QCOMPARE(::kill(pid_t(first), signal), 0);
        QTest::qWait(100);
        QElapsedTimer clock;
        clock.start();
        const QImage held = pictures.decode(hxtest::flatPng(9, 9));
        QVERIFY2(clock.elapsed() < 20000, "hang guard");
        if (reason.isEmpty()) {
            // Found dead before the picture was sent, or while it was: either
            // way a new one serves the picture after.
            QVERIFY(held.isNull() || held.size() == QSize(9, 9));
        } else {
            QVERIFY(held.isNull());
            QVERIFY2(pictures.refusal().contains(reason), qPrintable(pictures.refusal()));
        }
        QCOMPARE(pictures.decode(hxtest::flatPng(10, 10)).size(), QSize(10, 10));
        QVERIFY(hxplatform::pictureDecoderProcessId() != first);
    }

    // A decoder that does not run for a while (stopped here for 8 s) is
    // waited for a few times the picture's time limit on the clock, which
    // grows with the work its header tells, as its processor time does: a
    // picture whose header tells seconds of work is decoded when the decoder
    // runs again, where one that tells none would be given up after 6 s.
    void stoppedDecoderWaitedForByTheHeader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("fitInside");
        QTest::addRow("interlaced 8192 x 8192 RGBA PNG imported whole")
            << hxtest::flatPngOf(8192, 8192, 6, 8, true) << QSize();
        QTest::addRow("icon holding an 8192 x 8192 PNG in a result list")
            << hxtest::lyingIco(hxtest::flatPng(8192, 8192)) << QSize(64, 64);
    }
    void stoppedDecoderWaitedForByTheHeader() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, fitInside);
        QCOMPARE(hxplatform::PictureBudget().decode(hxtest::flatPng(8, 8)).size(), QSize(8, 8));
        const qint64 decoder = hxplatform::pictureDecoderProcessId();
        QVERIFY(decoder > 0);
        hxplatform::PictureBudget pictures;
        QCOMPARE(::kill(pid_t(decoder), SIGSTOP), 0);
        std::thread resume([decoder] {
            std::this_thread::sleep_for(std::chrono::seconds(8));
            ::kill(pid_t(decoder), SIGCONT);
        });
        QElapsedTimer clock;
        clock.start();
        const QImage image = pictures.decode(bytes, fitInside, fitInside.isValid() ? 4 : 0);
        const qint64 ms = clock.elapsed();
        resume.join();
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("after %1 ms: %2").arg(ms).arg(pictures.refusal())));
        QVERIFY2(ms >= 8000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }

    // On a busy computer a decoder that waits for a processor is not given
    // up: its limits on the clock count only while it neither runs nor
    // waits to. Here an action's decoder (below the window's priority)
    // starts on one processor that eight threads keep busy, which makes its
    // start take many times the action's start limit on the clock.
    void busyComputerKeepsTheDecoder() {
        hxplatform::PictureQueue::Limits limits;
        limits.timeMs = 300000; // the action's own budget is not what is tried here
        limits.decoders = 1;
        hxplatform::PictureQueue queue(limits, nullptr);
        QSignalSpy decoded(&queue, &hxplatform::PictureQueue::decoded);
        const hxtest::BusyProcessor busy(8);
        QVERIFY(busy.pinned());
        QElapsedTimer clock;
        clock.start();
        queue.add(hxtest::flatPng(9, 9));
        QVERIFY2(decoded.wait(240000), "hang guard");
        qInfo("decoded in %lld ms, the start limit %d ms", clock.elapsed(), limits.startLimitMs);
        const QImage image = decoded.first().at(1).value<QImage>();
        QVERIFY2(!image.isNull(), qPrintable(decoded.first().at(2).toString()));
        QCOMPARE(image.size(), QSize(9, 9));
    }

    // Ordinary photos come back whole, pixel for pixel what Qt decodes.
    void ordinaryPicturesWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QImage picture = photoLike(4000, 3000);
        QTest::addRow("4000 x 3000 JPEG") << encodedPicture(picture, "JPG");
        QTest::addRow("4000 x 3000 PNG") << encodedPicture(picture, "PNG");
    }
    void ordinaryPicturesWhole() {
        QFETCH(QByteArray, bytes);
        hxplatform::PictureBudget pictures;
        const QImage image = pictures.decode(bytes);
        QVERIFY2(!image.isNull(), qPrintable(pictures.refusal()));
        QCOMPARE(image.size(), QSize(4000, 3000));
        QCOMPARE(image, QImage::fromData(bytes).convertToFormat(image.format()));
        QCOMPARE(pictures.left(), hxplatform::PictureBudget::actionBytes - image.sizeInBytes());
    }

    // The picture handed back is the program's own: drawing on it, as a
    // caller does with the picture the call returns, changes it; a copy
    // taken before stays as it was decoded.
    void decodedPictureCanBeDrawnOn() {
        const QByteArray png = encodedPicture(photoLike(300, 200), "PNG");
        hxplatform::PictureBudget pictures;
        QImage image = pictures.decode(png);
        QVERIFY2(!image.isNull(), qPrintable(pictures.refusal()));
        {
            QPainter painter(&image);
            painter.fillRect(QRect(0, 0, 10, 10), QColor(1, 2, 3));
        }
        image.setPixel(299, 199, qRgb(4, 5, 6));
        QCOMPARE(image.pixel(5, 5), qRgb(1, 2, 3));
        QCOMPARE(image.pixel(299, 199), qRgb(4, 5, 6));
        const QImage decoded = QImage::fromData(png).convertToFormat(image.format());
        QCOMPARE(image.pixel(150, 100), decoded.pixel(150, 100));

        QImage drawnOn = pictures.decode(png);
        QVERIFY2(!drawnOn.isNull(), qPrintable(pictures.refusal()));
        const QImage before = drawnOn;
        drawnOn.setPixel(0, 0, qRgb(7, 8, 9));
        QCOMPARE(drawnOn.pixel(0, 0), qRgb(7, 8, 9));
        QCOMPARE(before, decoded);
    }

    // The picture handed back is the program's own copy of the decoder's
    // memory file, which the decoder keeps for its next picture: the
    // program holds the picture once (its memory, mapped files included,
    // grows by the picture and little more) and maps nothing of the
    // decoder's, while the decoder still holds the file.
    void decodedPictureIsHeldOnce() {
        hxplatform::PictureBudget pictures;
        QCOMPARE(pictures.decode(hxtest::flatPng(8, 8)).size(), QSize(8, 8));
        const QByteArray png = hxtest::flatPng(4096, 4096);
        const qint64 before = hxtest::processStatusBytes("VmRSS:");
        const QImage image = pictures.decode(png);
        const qint64 grown = hxtest::processStatusBytes("VmRSS:") - before;
        QVERIFY2(!image.isNull(), qPrintable(pictures.refusal()));
        QVERIFY(before > 0);
        qInfo("a picture of %lld MB; the program grew %lld MB", image.sizeInBytes() / kMiB, grown / kMiB);
        QVERIFY2(grown < image.sizeInBytes() + image.sizeInBytes() / 8,
                 qPrintable(QStringLiteral("%1 MB").arg(grown / kMiB)));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("memfd:hoardex-picture"), mapped.constData());
        QVERIFY2(decoderFiles(hxplatform::pictureDecoderProcessId()) == 1, "the decoder keeps its file");
        QCOMPARE(image, QImage::fromData(png).convertToFormat(image.format()));
    }

    // What the decoder keeps for the next picture it gives back once no
    // picture came for a while (a second here), staying the same decoder.
    void keptFileGivenBackWhenIdle() {
        hxplatform::PictureBudget pictures;
        QCOMPARE(pictures.decode(hxtest::flatPng(2048, 2048)).size(), QSize(2048, 2048));
        const qint64 decoder = hxplatform::pictureDecoderProcessId();
        QVERIFY(decoder > 0);
        QCOMPARE(decoderFiles(decoder), 1);
        QTRY_COMPARE_WITH_TIMEOUT(decoderFiles(decoder), 0, 20000);
        QCOMPARE(hxplatform::pictureDecoderProcessId(), decoder);
        QCOMPARE(pictures.decode(hxtest::flatPng(9, 9)).size(), QSize(9, 9));
        QCOMPARE(hxplatform::pictureDecoderProcessId(), decoder);
    }

    // The decoder keeps a picture's memory file open and as it was until
    // the program says it has copied the picture, however long the program
    // takes, also where it gives the file back right after: a picture over
    // 64 MB, whose file it does not keep. Here the program opens the file
    // only once the decoder has done all it does before it reads again,
    // and the pixels it copies are those of the file.
    void pictureFileHeldUntilCopied() {
        namespace wire = hxplatform::decoderwire;
        const QByteArray png = patternedPng(4100, 4100);
        DecoderByHand decoder;
        QVERIFY(decoder.start());
        QVERIFY(decoder.ask(png));
        wire::Answer answer;
        QVERIFY(decoder.read(&answer, sizeof answer));
        QCOMPARE(answer.magic, wire::answerMagic);
        QCOMPARE(answer.imageFormat, qint32(QImage::Format_RGB32));
        QCOMPARE(QSize(answer.width, answer.height), QSize(4100, 4100));
        // Asleep: waiting for the program's word (or, had it not waited,
        // for the next picture, its file closed).
        QElapsedTimer asleep;
        asleep.start();
        while (asleep.elapsed() < 20000 && processState(decoder.pid()) != 'S') {
            QTest::qSleep(10);
        }
        QTest::qSleep(100);
        QCOMPARE(processState(decoder.pid()), 'S');
        const QByteArray path = QStringLiteral("/proc/%1/fd/%2").arg(decoder.pid()).arg(answer.segment).toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        QVERIFY2(fd >= 0, qPrintable(QStringLiteral("the picture's file %1 is closed before the program copied it: %2")
                                         .arg(QString::fromLocal8Bit(path))
                                         .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        QString why;
        const QImage image =
            wire::copySegment(fd, answer.width, answer.height, QImage::Format(answer.imageFormat), &why);
        QVERIFY2(!image.isNull(), qPrintable(why));
        QCOMPARE(notThePattern(image), QString());
        QVERIFY(decoder.tellCopied());
    }

    // After a refusal, and after a picture larger than the decoder keeps
    // (over 64 MB), the decoder gives its kept file back at once, not only
    // once no picture came for a second, and stays the same decoder.
    void keptFileGivenBackAtOnce_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        QTest::addRow("refused: not a picture") << QByteArray("not a picture, whatever it is called") << false;
        QTest::addRow("refused by its header: 16384 x 16384") << hxtest::flatPng(16384, 16384) << false;
        QTest::addRow("decoded: 4100 x 4100, over 64 MB") << patternedPng(4100, 4100) << true;
    }
    void keptFileGivenBackAtOnce() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        hxplatform::PictureBudget pictures;
        QCOMPARE(pictures.decode(hxtest::flatPng(600, 400)).size(), QSize(600, 400));
        const qint64 decoder = hxplatform::pictureDecoderProcessId();
        QVERIFY(decoder > 0);
        QCOMPARE(decoderFiles(decoder), 1);
        const QImage image = pictures.decode(bytes);
        QElapsedTimer clock;
        clock.start();
        if (decoded) {
            QVERIFY2(!image.isNull(), qPrintable(pictures.refusal()));
            QCOMPARE(notThePattern(image), QString());
        } else {
            QVERIFY(image.isNull());
            QVERIFY(!pictures.refusal().isEmpty());
        }
        // Given back at once, it is gone long before the second after which
        // an idle decoder gives it back.
        while (decoderFiles(decoder) != 0 && clock.elapsed() < 750) {
            QTest::qSleep(5);
        }
        QVERIFY2(decoderFiles(decoder) == 0,
                 qPrintable(QStringLiteral("the decoder still holds its file %1 ms after the answer")
                                .arg(clock.elapsed())));
        QCOMPARE(hxplatform::pictureDecoderProcessId(), decoder);
    }

    // The program reads a picture only from a memory file of exactly the
    // picture's size: a decoder that hands over a file on disk, or a memory
    // file shorter or longer than the picture, is refused with the reason,
    // the pixels unread.
    void handedOverFileChecked_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::addRow("a memory file of the picture's size") << "memory" << true;
        QTest::addRow("a file on disk of the picture's size") << "file" << false;
        QTest::addRow("a memory file half the picture's size") << "short" << false;
        QTest::addRow("a memory file a page longer than the picture") << "long" << false;
    }
    void handedOverFileChecked() {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        // The file on disk holds the very pixels: only what it is refuses it.
        // It lies beside the tests when the temporary folder is in memory.
        QTemporaryDir temporary;
        QTemporaryDir besideTests(QCoreApplication::applicationDirPath() + QStringLiteral("/handed-XXXXXX"));
        QString onDisk;
        for (const QTemporaryDir* folder : {&temporary, &besideTests}) {
            QFile file(folder->filePath(QStringLiteral("picture.raw")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const quint32 pixel = 0xff102030u;
            for (int i = 0; i < 64 * 48; ++i) {
                file.write(reinterpret_cast<const char*>(&pixel), sizeof pixel);
            }
            file.flush();
            if (fcntl(file.handle(), F_GET_SEALS) < 0) {
                onDisk = file.fileName();
                break;
            }
        }
        QVERIFY2(!onDisk.isEmpty(), "no folder on disk for the file");
        StandInDecoder standIn(QStringLiteral("handover_decoder.py"), {kind, onDisk});
        hxplatform::PictureBudget pictures;
        const QImage image = pictures.decode(hxtest::flatPng(8, 8));
        if (taken) {
            QVERIFY2(!image.isNull(), qPrintable(pictures.refusal()));
            QImage expected(64, 48, QImage::Format_RGB32);
            expected.fill(0xff102030u);
            QCOMPARE(image, expected);
        } else {
            QVERIFY2(image.isNull(), "the picture was read");
            QVERIFY2(pictures.refusal().contains(QLatin1String("the picture decoder answered nonsense")),
                     qPrintable(pictures.refusal()));
            QCOMPARE(hxplatform::pictureDecoderProcessId(), qint64(0)); // stopped
        }
    }

    // Whatever the decoder writes into its memory file once the program
    // has read a picture out of it never reaches a picture the program
    // holds: here a decoder that writes white over each picture as soon as
    // the program has copied it, and the real decoder, which writes its
    // next picture into the same file. The first two pictures are looked
    // at after the third has come, by when the decoder has written over
    // both.
    void pixelsCannotChangeAfterTheRead_data() {
        QTest::addColumn<bool>("rewriting");
        QTest::addColumn<QByteArrayList>("bytes");
        QTest::addRow("a decoder that writes over its pictures") << true << QByteArrayList{"1", "2", "3"};
        const QImage photo = photoLike(400, 300);
        QImage flat(400, 300, QImage::Format_RGB32);
        flat.fill(qRgb(200, 10, 90));
        QTest::addRow("the decoder's next picture in the same file")
            << false << QByteArrayList{encodedPicture(photo, "PNG"), encodedPicture(flat, "PNG"),
                                       encodedPicture(photo.mirrored(), "PNG")};
    }
    void pixelsCannotChangeAfterTheRead() {
        QFETCH(bool, rewriting);
        QFETCH(QByteArrayList, bytes);
        std::unique_ptr<StandInDecoder> standIn;
        if (rewriting) {
            standIn = std::make_unique<StandInDecoder>(QStringLiteral("rewriting_decoder.py"));
        }
        hxplatform::PictureBudget pictures;
        QList<QImage> images;
        for (const QByteArray& picture : bytes) {
            images.append(pictures.decode(picture));
            QVERIFY2(!images.last().isNull(), qPrintable(pictures.refusal()));
        }
        for (int i = 0; i < 2; ++i) {
            QImage expected;
            if (rewriting) {
                expected = QImage(64, 48, QImage::Format_RGB32);
                expected.fill(0xff000000u + uint(i + 1));
            } else {
                expected = QImage::fromData(bytes.at(i)).convertToFormat(images.at(i).format());
            }
            QVERIFY2(images.at(i) == expected, qPrintable(QStringLiteral("picture %1 changed").arg(i + 1)));
        }
    }

    // 16-bit pictures with a transparent colour, at their own size, in the
    // program and through the decoder: each pixel is the file's colour
    // (its high bytes, since every sample here is a byte repeated), and
    // those of the transparent colour are transparent.
    void transparentColourAtOwnSize_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoder");
        // RGB: the colour (32, 32, 128) is transparent and stands at four
        // places; grey: 16 is transparent, on the diagonal x + y = 4.
        const QByteArray rgb = sixteenBitPng(32, 2, {0x2020, 0x2020, 0x8080}, [](int x, int y, int c) {
            const int v = c == 0 ? (x % 16) * 8 : c == 1 ? (y % 16) * 8 : 128;
            return quint16(v * 257);
        });
        const QByteArray grey = sixteenBitPng(32, 0, {0x1010}, [](int x, int y, int) {
            return quint16((x + y) * 4 * 257);
        });
        QTest::addRow("16-bit RGB in the program") << rgb << false;
        QTest::addRow("16-bit RGB through the decoder") << rgb << true;
        QTest::addRow("16-bit grey in the program") << grey << false;
        QTest::addRow("16-bit grey through the decoder") << grey << true;
    }
    void transparentColourAtOwnSize() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoder);
        hxplatform::PictureBudget pictures;
        const QImage image = decoder ? pictures.decode(bytes)
                                     : hxplatform::decodeByRule(bytes, QByteArray(), QSize(), 0,
                                                                hxplatform::PictureBudget::actionBytes)
                                           .image;
        QCOMPARE(image.size(), QSize(32, 32));
        const bool rgb = bytes.mid(25, 1) == QByteArray(1, 2);
        int transparent = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb got = image.pixel(x, y);
                const QRgb file = rgb ? qRgb((x % 16) * 8, (y % 16) * 8, 128) : qRgb((x + y) * 4, (x + y) * 4, (x + y) * 4);
                const bool clear = rgb ? file == qRgb(32, 32, 128) : x + y == 4;
                if (clear) {
                    ++transparent;
                    QVERIFY2(qAlpha(got) == 0, qPrintable(QStringLiteral("(%1, %2) not transparent").arg(x).arg(y)));
                } else {
                    QVERIFY2(got == (file | 0xff000000u), qPrintable(QStringLiteral("(%1, %2): %3 for %4")
                                                                        .arg(x)
                                                                        .arg(y)
                                                                        .arg(got, 8, 16)
                                                                        .arg(file, 8, 16)));
                }
            }
        }
        QCOMPARE(transparent, rgb ? 4 : 5);
    }
};

HX_TEST(TestPictureDecoder)
#include "tst_picturedecoder.moc"
