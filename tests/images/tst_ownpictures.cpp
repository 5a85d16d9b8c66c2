// Large pictures from the user's own files (scans, camera pictures saved as
// PNG) added through the image store and through the entry form's image
// list: each is stored at the stored size (4096 x 4096 by default) and
// looks like the original, while the program grows by no more than one
// action's picture budget. The files are made once, at test time, row by
// row, so the test itself never holds their pixels.
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "platform/PictureBudget.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/common/PictureBombs.h"
#include "tests/common/PeakMemory.h"
#include "tests/images/ImageFixtures.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/CInfoDlgWin.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <jpeglib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// The picture every file holds: red across, green down, blue along the
// diagonal; where there is alpha, it falls from 255 to 128 across.
struct Pattern {
    int w = 0;
    int h = 0;
    int red(double x) const { return int(x * 255 / (w - 1) + 0.5); }
    int green(double y) const { return int(y * 255 / (h - 1) + 0.5); }
    int blue(double x, double y) const { return int((x + y) * 255 / (w + h - 2) + 0.5); }
    int alpha(double x) const { return 255 - int(x * 127 / (w - 1) + 0.5); }
};

// --- PNG, written row by row (or pass by pass) ---

using hxtest::bigEndian32;
using hxtest::pngChunk;

enum class PngKind { Rgba8, Rgb16, Palette8, Rgb8Interlaced };

// One pixel's samples, as the file stores them.
void appendSamples(QByteArray* row, PngKind kind, const Pattern& p, int x, int y) {
    switch (kind) {
    case PngKind::Rgba8:
        row->append(char(p.red(x))).append(char(p.green(y))).append(char(p.blue(x, y))).append(char(p.alpha(x)));
        break;
    case PngKind::Rgb16:
        // Sixteen bits whose high byte is the 8-bit value: any sound
        // reduction to 8 bits gives that value back.
        for (int v : {p.red(x), p.green(y), p.blue(x, y)}) {
            row->append(char(v)).append(char(v));
        }
        break;
    case PngKind::Palette8:
        row->append(char(p.red(x))); // entry i is (i, 255 - i, 64)
        break;
    case PngKind::Rgb8Interlaced:
        row->append(char(p.red(x))).append(char(p.green(y))).append(char(p.blue(x, y)));
        break;
    }
}

bool writePng(const QString& path, PngKind kind, int w, int h) {
    const Pattern p{w, h};
    const int colorType = kind == PngKind::Rgba8 ? 6 : kind == PngKind::Palette8 ? 3 : 2;
    const int depth = kind == PngKind::Rgb16 ? 16 : 8;
    const bool interlaced = kind == PngKind::Rgb8Interlaced;
    QByteArray ihdr = bigEndian32(quint32(w)) + bigEndian32(quint32(h));
    ihdr.append(char(depth)).append(char(colorType)).append('\0').append('\0').append(char(interlaced ? 1 : 0));
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
    if (kind == PngKind::Palette8) {
        QByteArray palette;
        for (int i = 0; i < 256; ++i) {
            palette.append(char(i)).append(char(255 - i)).append(char(64));
        }
        png += pngChunk("PLTE", palette);
    }
    z_stream zs{};
    deflateInit(&zs, 1);
    QByteArray packed;
    const auto pack = [&zs, &packed](const QByteArray& raw, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        zs.avail_in = uInt(raw.size());
        do {
            char out[1 << 16];
            zs.next_out = reinterpret_cast<Bytef*>(out);
            zs.avail_out = sizeof(out);
            deflate(&zs, flush);
            packed.append(out, int(sizeof(out) - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    QByteArray row;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const int sx = interlaced ? x0[pass] : 0, sy = interlaced ? y0[pass] : 0;
        const int stepX = interlaced ? dx[pass] : 1, stepY = interlaced ? dy[pass] : 1;
        for (int y = sy; y < h; y += stepY) {
            row.clear();
            row.append('\0'); // no filter
            for (int x = sx; x < w; x += stepX) {
                appendSamples(&row, kind, p, x, y);
            }
            pack(row, Z_NO_FLUSH);
        }
    }
    pack(QByteArray(), Z_FINISH);
    deflateEnd(&zs);
    png += pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

// --- JPEG, written by libjpeg in a child process: a progressive encoder
// keeps every coefficient, which is not the test's own memory ---

bool writeJpeg(const QString& path, int w, int h, bool progressive) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        FILE* out = std::fopen(name.constData(), "wb");
        if (!out) {
            _exit(1);
        }
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr errors{};
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, out);
        cinfo.image_width = JDIMENSION(w);
        cinfo.image_height = JDIMENSION(h);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        if (progressive) {
            jpeg_simple_progression(&cinfo);
        }
        jpeg_start_compress(&cinfo, TRUE);
        const Pattern p{w, h};
        std::vector<JSAMPLE> row(size_t(w) * 3);
        while (cinfo.next_scanline < cinfo.image_height) {
            const int y = int(cinfo.next_scanline);
            for (int x = 0; x < w; ++x) {
                row[size_t(x) * 3] = JSAMPLE(p.red(x));
                row[size_t(x) * 3 + 1] = JSAMPLE(p.green(y));
                row[size_t(x) * 3 + 2] = JSAMPLE(p.blue(x, y));
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        std::fclose(out);
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The largest difference of a channel between the stored picture and the
// pattern at the centre of each stored pixel, on a grid of 48 x 36 points
// away from the edges. For pictures with alpha the stored JPEG has dropped
// it: the colours count.
int worstDifference(const QImage& stored, const QSize& full, bool palette) {
    const Pattern p{full.width(), full.height()};
    int worst = 0;
    for (int gy = 1; gy < 36; ++gy) {
        for (int gx = 1; gx < 48; ++gx) {
            const int X = gx * stored.width() / 48;
            const int Y = gy * stored.height() / 36;
            const double x = (X + 0.5) * full.width() / stored.width() - 0.5;
            const double y = (Y + 0.5) * full.height() / stored.height() - 0.5;
            const QColor c = stored.pixelColor(X, Y);
            const int expected[3] = {p.red(x), palette ? 255 - p.red(x) : p.green(y), palette ? 64 : p.blue(x, y)};
            const int got[3] = {c.red(), c.green(), c.blue()};
            for (int i = 0; i < 3; ++i) {
                worst = qMax(worst, qAbs(expected[i] - got[i]));
            }
        }
    }
    return worst;
}

struct OwnFile {
    const char* name;
    QSize size;
    bool png;
    PngKind kind;
    bool progressive;
};

const OwnFile kFiles[] = {
    {"5000 x 3000 RGBA PNG", QSize(5000, 3000), true, PngKind::Rgba8, false},
    {"8000 x 6000 16-bit PNG", QSize(8000, 6000), true, PngKind::Rgb16, false},
    {"8192 x 8192 palette PNG", QSize(8192, 8192), true, PngKind::Palette8, false},
    {"12000 x 9000 interlaced PNG", QSize(12000, 9000), true, PngKind::Rgb8Interlaced, false},
    {"8000 x 6000 baseline JPEG", QSize(8000, 6000), false, PngKind::Rgba8, false},
    {"12000 x 9000 progressive JPEG", QSize(12000, 9000), false, PngKind::Rgba8, true},
};

} // namespace

class TestOwnPictures : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;
    QStringList m_paths;

    struct Store {
        QTemporaryDir dir;
        CAppSettings settings{nullptr, nullptr};
        std::unique_ptr<CStorage> storage;
        Store() {
            QDir(dir.path()).mkpath("db");
            QDir(dir.path()).mkpath("cache");
            CStorageSettings s;
            s.docFolder = dir.path() + "/db/";
            s.cacheFolder = dir.path() + "/cache/";
            s.imageQuality = 95;
            storage = std::make_unique<CStorage>(nullptr, s);
        }
        QString only() const {
            const QStringList files = imgtest::filesIn(dir.path() + "/db");
            return files.size() == 1 ? dir.path() + "/db/" + files.first() : QString();
        }
    };

    // Every file, or only the largest of each format (the entry form adds
    // them through the same decoding as the store, at the size it keeps).
    void table(bool largestOnly) {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(sizeof kFiles / sizeof kFiles[0]); ++i) {
            if (!largestOnly || kFiles[i].size.width() == 12000) {
                QTest::addRow("%s", kFiles[i].name) << i;
            }
        }
    }

    // Adds file `index` with `add`, then checks the one stored picture.
    template <typename Add> void addAndCheck(int index, Add add) {
        const OwnFile& own = kFiles[index];
        Store store;
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        add(store, m_paths.at(index));
        QVERIFY2(clock.elapsed() < 60000, "hang guard");
        const qint64 grown = hxtest::peakResidentBytes() - before;
        QVERIFY2(grown < hxplatform::PictureBudget::actionBytes,
                 qPrintable(QStringLiteral("%1 MB").arg(grown / kMiB)));
        const QString stored = store.only();
        QVERIFY2(!stored.isEmpty(), "one picture stored");
        const QSize expected = own.size.scaled(4096, 4096, Qt::KeepAspectRatio);
        QCOMPARE(imgtest::imageSize(stored), expected);
        const int worst = worstDifference(QImage(stored), own.size, own.kind == PngKind::Palette8 && own.png);
        QVERIFY2(worst <= 6, qPrintable(QStringLiteral("a channel off by %1").arg(worst)));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
        for (const OwnFile& own : kFiles) {
            const QString path = m_files.filePath(QString::fromLatin1(own.name).replace(' ', '_') +
                                                  (own.png ? ".png" : ".jpg"));
            QVERIFY(own.png ? writePng(path, own.kind, own.size.width(), own.size.height())
                            : writeJpeg(path, own.size.width(), own.size.height(), own.progressive));
            m_paths << path;
        }
    }

    void storedThroughTheImageStore_data() { table(false); }
    void storedThroughTheImageStore() {
        QFETCH(int, index);
        addAndCheck(index, [](Store& store, const QString& path) {
            const idNameImg result = store.storage->addImage(path);
            QVERIFY2(result.id >= 0, qPrintable(store.storage->addImageRefusal()));
        });
    }

    void storedThroughTheEntryForm_data() { table(true); }
    void storedThroughTheEntryForm() {
        QFETCH(int, index);
        addAndCheck(index, [](Store& store, const QString& path) {
            CImageManager editor(nullptr, nullptr, 36, store.storage.get(), &store.settings, nullptr, 1.0);
            auto box = std::make_shared<QString>();
            // No box is expected: the guard goes with the editor, or it
            // would close the next test's box.
            hxtest::whenModal<CInfoDlgWin>(
                [box](CInfoDlgWin* shown) {
                    *box = QStringLiteral("a box was shown");
                    shown->close();
                },
                5000, &editor);
            QVERIFY(editor.addImage(path));
            QTRY_VERIFY_WITH_TIMEOUT(!editor.isAdding(), 60000);
            QVERIFY2(box->isEmpty(), qPrintable(*box));
            QCOMPARE(editor.m_images.size(), 1);
        });
    }
};

HX_TEST(TestOwnPictures)
#include "tst_ownpictures.moc"
