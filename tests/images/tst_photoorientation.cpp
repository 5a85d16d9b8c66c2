// Phone photos tagged with an EXIF Orientation in the image store and the
// image list editor: upright in the store's picture, its thumbnails and
// their cache (also one cached on its side by an earlier version), the
// strip's icons; kept as their own bytes with the tag, or made anew upright
// without one; a damaged photo refused with its name; Save writing the
// stored file's own bytes.
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/common/TaggedPhotos.h"
#include "tests/images/ImageFixtures.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

// Named for the file: the tests are compiled in batches.
namespace storedorientation {

using Store = imgtest::StoreFolder;

QSize uprightOf(const QSize& stored, int orientation) {
    return hxtest::sideways(orientation) ? stored.transposed() : stored;
}

void orientations() {
    QTest::addColumn<int>("orientation");
    for (int o : {6, 8, 3, 2, 5}) {
        QTest::addRow("%d", o) << o;
    }
}

QImage iconOf(QListWidgetItem* item) {
    return item ? item->icon().pixmap(80, 80).toImage() : QImage();
}

} // namespace storedorientation

using namespace storedorientation;

class TestStoredOrientation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false")); }

    // Within the stored size: kept as its own bytes, the tag with them, and
    // shown upright.
    void keptPhotoShownUpright_data() { orientations(); }
    void keptPhotoShownUpright() {
        QFETCH(int, orientation);
        Store s;
        const QByteArray photo = hxtest::taggedPhoto(orientation);
        const idNameImg added = s.storage->addImage(s.source("photo.jpg", photo));
        QVERIFY2(added.id > 0, qPrintable(s.storage->addImageRefusal()));
        QCOMPARE(imgtest::contents(s.stored(added.id)), photo);
        QCOMPARE(hxtest::tagsOf(s.stored(added.id)), QString::number(orientation));
        const QImage* shown = s.storage->getImage(added.id);
        QVERIFY(shown);
        QCOMPARE(shown->size(), uprightOf(QSize(400, 300), orientation));
        QCOMPARE(hxtest::corners(*shown), hxtest::uprightCorners(orientation));
    }

    // Larger than the stored size, or in another format: made anew with
    // upright pixels and no tag that would turn them again.
    void photoMadeAnewUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("limit");
        for (int o : {6, 8, 3}) {
            QTest::addRow("%d larger than the stored size", o) << o << QByteArray("JPG") << QSize(200, 200);
            QTest::addRow("%d stored as PNG", o) << o << QByteArray("PNG") << QSize(-1, -1);
        }
    }
    void photoMadeAnewUpright() {
        QFETCH(int, orientation);
        QFETCH(QByteArray, format);
        QFETCH(QSize, limit);
        Store s([&](CStorageSettings& settings) {
            settings.imageFormat = format;
            settings.maxImageSize = limit;
        });
        const QString path = s.source("photo.jpg", hxtest::taggedPhoto(orientation));
        const QSize upright = uprightOf(QSize(400, 300), orientation);
        const QSize expected =
            limit.isValid() && limit.width() > 0 ? upright.scaled(limit, Qt::KeepAspectRatio) : upright;
        // Through the store alone, and as the entry form stores a picture
        // decoded in the picture decoder.
        const idNameImg direct = s.storage->addImage(path);
        QVERIFY2(direct.id > 0, qPrintable(s.storage->addImageRefusal()));
        hxplatform::PictureBudget budget;
        const QImage decoded = budget.decodeFile(path, s.storage->storedSizeLimit());
        const idNameImg viaForm = s.storage->addStoredForm(path, s.storage->storedForm(path, decoded));
        QVERIFY(viaForm.id > 0);
        for (int id : {direct.id, viaForm.id}) {
            QCOMPARE(hxtest::tagsOf(s.stored(id)), QString("none"));
            QImageReader reader(s.stored(id));
            reader.setAutoTransform(false); // the pixels as stored, whatever a tag would say
            const QImage pixels = reader.read();
            QCOMPARE(pixels.size(), expected);
            QCOMPARE(hxtest::corners(pixels), hxtest::uprightCorners(orientation));
        }
    }

    // Thumbnails built from a tagged photo, through the cache file, the
    // memory cache and the editor's scaled thumbnail.
    void thumbnailsUpright_data() { orientations(); }
    void thumbnailsUpright() {
        QFETCH(int, orientation);
        Store s;
        const idNameImg added = s.storage->addImage(s.source("photo.jpg", hxtest::taggedPhoto(orientation)));
        QVERIFY(added.id > 0);
        s.storage->loadThumbIcon(0, {}, 0, {added}, false, false, -1);
        const QList<QImage> thumbs = s.storage->getThumbImage(0);
        QCOMPARE(thumbs.size(), 1);
        QCOMPARE(thumbs.first().size(), uprightOf(QSize(256, 192), orientation));
        QCOMPARE(hxtest::corners(thumbs.first()), hxtest::uprightCorners(orientation));
        const QImage scaled = s.storage->getScaledThumbImage(added.id, 0, 80, 80);
        QCOMPARE(scaled.size(), uprightOf(QSize(80, 60), orientation));
        QCOMPARE(hxtest::corners(scaled), hxtest::uprightCorners(orientation));
    }

    // A collection made before: the cache holds thumbnails of tagged photos
    // on their side. The load's sync drops them (once a folder) and they
    // are built upright; a thumbnail of an untagged photo is kept as it is.
    void sidewaysCacheEntryNotUsed() {
        Store s;
        const idNameImg tagged = s.storage->addImage(s.source("tagged.jpg", hxtest::taggedPhoto(6)));
        const idNameImg plain = s.storage->addImage(s.source("plain.jpg", hxtest::jpegOf(hxtest::quarters())));
        QVERIFY(tagged.id > 0 && plain.id > 0);
        // As an earlier version wrote them: the stored pixels scaled.
        const QByteArray sideways = hxtest::jpegOf(hxtest::quarters(QSize(256, 192)), 75);
        QVERIFY(hxtest::writeBytes(s.storage->genNamebyID(tagged.id), sideways));
        QVERIFY(hxtest::writeBytes(s.storage->genNamebyID(plain.id), sideways));

        s.storage->clearThumbImage();
        s.storage->syncThumbsFolderImage(nullptr);
        QVERIFY(!QFileInfo::exists(s.storage->genNamebyID(tagged.id)));
        QCOMPARE(imgtest::contents(s.storage->genNamebyID(plain.id)), sideways);
        s.storage->loadThumbIcon(0, {}, 0, {tagged}, false, true, -1);
        s.storage->loadThumbIcon(1, {}, 0, {plain}, false, true, -1);
        QCOMPARE(hxtest::corners(s.storage->getThumbImage(0).value(0)), hxtest::uprightCorners(6));
        QCOMPARE(hxtest::corners(s.storage->getThumbImage(1).value(0)), hxtest::uprightCorners(1));

        // Checked once: a later load reads no photo's header again, and
        // keeps what the cache holds.
        const QByteArray rebuilt = imgtest::contents(s.storage->genNamebyID(tagged.id));
        s.storage->clearThumbImage();
        s.storage->syncThumbsFolderImage(nullptr);
        QCOMPARE(imgtest::contents(s.storage->genNamebyID(tagged.id)), rebuilt);
        QCOMPARE(imgtest::contents(s.storage->genNamebyID(plain.id)), sideways);
    }

    // The editor's strip reads the cache file without a load before it
    // (and a record's edit validates it): a sideways one is built again.
    void sidewaysCacheEntryRebuiltForTheStrip() {
        Store s;
        const idNameImg tagged = s.storage->addImage(s.source("tagged.jpg", hxtest::taggedPhoto(8)));
        QVERIFY(tagged.id > 0);
        QVERIFY(hxtest::writeBytes(s.storage->genNamebyID(tagged.id),
                                   hxtest::jpegOf(hxtest::quarters(QSize(256, 192)), 75)));
        QCOMPARE(hxtest::corners(s.storage->getScaledThumbImage(tagged.id, 0, 80, 80)), hxtest::uprightCorners(8));
        QCOMPARE(hxtest::corners(QImage(s.storage->genNamebyID(tagged.id), "JPG")), hxtest::uprightCorners(8));
        QVERIFY(hxtest::writeBytes(s.storage->genNamebyID(tagged.id),
                                   hxtest::jpegOf(hxtest::quarters(QSize(256, 192)), 75)));
        s.storage->loadThumbIcon(0, {}, 0, {tagged}, true, false, -1);
        QCOMPARE(hxtest::corners(s.storage->getThumbImage(0).value(0)), hxtest::uprightCorners(8));
    }

    // The rewrite of oversized files fits a tagged photo as it stands and
    // writes it upright, untagged.
    void oversizedRewriteUpright() {
        Store s;
        const QString path = s.stored(10);
        QVERIFY(hxtest::writeBytes(path, hxtest::taggedPhoto(6, QSize(800, 600))));
        CStorage::limitationImageSize(s.dir.path() + "/db", QSize(300, 400), nullptr, nullptr);
        QCOMPARE(hxtest::tagsOf(path), QString("none"));
        const QImage pixels = QImageReader(path).read();
        QCOMPARE(pixels.size(), QSize(300, 400));
        QCOMPARE(hxtest::corners(pixels), hxtest::uprightCorners(6));
    }

    // The strip's icon of a tagged photo added through the editor, and of
    // the entry shown again (from the thumbnail cache).
    void stripIconsUpright_data() { orientations(); }
    void stripIconsUpright() {
        QFETCH(int, orientation);
        Store s;
        CImageManager editor(nullptr, nullptr, 36, s.storage.get(), &s.settings, nullptr, 1.0);
        QVERIFY(editor.addImage(s.source("photo.jpg", hxtest::taggedPhoto(orientation))));
        imgtest::settle(&editor);
        QCOMPARE(editor.m_images.size(), 1);
        QCOMPARE(hxtest::corners(iconOf(editor.m_pImgList->item(0))), hxtest::uprightCorners(orientation));
        CImageManager reopened(nullptr, nullptr, 36, s.storage.get(), &s.settings, nullptr, 1.0);
        reopened.addImage(editor.m_images.first(), false);
        QCOMPARE(hxtest::corners(iconOf(reopened.m_pImgList->item(0))), hxtest::uprightCorners(orientation));
    }

    // A photo cut short is refused with a box naming the file and saying
    // it is damaged; nothing is stored. Harmless oddities are added.
    void damagedPhotoRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("added");
        const QByteArray jpeg = imgtest::photoJpeg();
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            hxtest::quarters().save(&buffer, "PNG");
        }
        QTest::addRow("first half of a JPEG") << jpeg.left(jpeg.size() / 2) << false;
        QTest::addRow("first half of a PNG") << png.left(png.size() / 2) << false;
        QTest::addRow("JPEG with bytes after its end") << jpeg + QByteArray(4096, '\0') << true;
    }
    void damagedPhotoRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, added);
        Store s;
        CImageManager editor(nullptr, nullptr, 36, s.storage.get(), &s.settings, nullptr, 1.0);
        QString message;
        if (!added) {
            hxtest::whenModal<CInfoDlgWin>([&message](CInfoDlgWin* box) {
                message = imgtest::boxText(box);
                box->close();
            });
        }
        const QString path = s.source("holiday.jpg", bytes);
        QVERIFY(editor.addImage(path));
        imgtest::settle(&editor);
        QCOMPARE(editor.m_images.size(), added ? 1 : 0);
        QCOMPARE(imgtest::filesIn(s.dir.path() + "/db").size(), added ? 1 : 0);
        if (!added) {
            QVERIFY2(message.contains("holiday.jpg") && message.contains("damaged"), qPrintable(message));
            // The store's own add says the same.
            QCOMPARE(s.storage->addImage(path).id, -1);
            QVERIFY2(s.storage->addImageRefusal().contains("damaged"), qPrintable(s.storage->addImageRefusal()));
            QVERIFY(imgtest::filesIn(s.dir.path() + "/db").isEmpty());
        }
    }

    // Save in the stored file's format writes its own bytes (quality and
    // tag kept); in another format the upright picture at the store's
    // quality. The box opens in the documents folder until a folder was
    // chosen.
    void saveWritesTheStoredFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ownBytes");
        QTest::addColumn<QByteArray>("photo");
        // A phone's photo of 4000 x 3000 at quality 92, tagged 6.
        const QByteArray camera = hxtest::tagged(imgtest::photoJpeg(), 6);
        QTest::addRow("as .jpeg") << "out.jpeg" << true << camera;
        QTest::addRow("as .jpg") << "out.jpg" << true << camera;
        QTest::addRow("as .png") << "out.png" << false << hxtest::taggedPhoto(6);
    }
    void saveWritesTheStoredFile() {
        QFETCH(QString, name);
        QFETCH(bool, ownBytes);
        QFETCH(QByteArray, photo);
        Store s([](CStorageSettings& settings) { settings.imageQuality = 92; });
        CImageManager editor(nullptr, nullptr, 36, s.storage.get(), &s.settings, nullptr, 1.0);
        QVERIFY(editor.addImage(s.source("photo.jpg", photo)));
        imgtest::settle(&editor);
        QCOMPARE(editor.m_images.size(), 1);
        const QString target = s.dir.path() + "/" + name;
        QString proposed;
        editor.setFileChoosers(nullptr, [&](QWidget*, const QString&, const QString& start, const QString&) {
            proposed = start;
            return target;
        });
        editor.m_pImgList->setCurrentRow(0);
        editor.OnSaveImage();
        QCOMPARE(proposed, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/photo.jpeg");
        QCOMPARE(s.settings.valueMap.value("saveImage"), s.dir.path());
        // Written aside from the window, put in place in one step.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 20000);
        const QByteArray saved = imgtest::contents(target);
        if (ownBytes) {
            QCOMPARE(saved.size(), photo.size());
            QVERIFY(saved == photo);
            QCOMPARE(hxtest::tagsOf(target), QString("6"));
        } else {
            QImage upright = *s.storage->getImage(editor.m_images.first().id);
            QByteArray expected;
            QBuffer buffer(&expected);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            writer.setQuality(92);
            QVERIFY(writer.write(upright));
            QCOMPARE(saved, expected);
            QCOMPARE(hxtest::corners(QImage::fromData(saved)), hxtest::uprightCorners(6));
        }
        // The next Save opens where this one saved (and is cancelled).
        editor.setFileChoosers(nullptr, [&](QWidget*, const QString&, const QString& start, const QString&) {
            proposed = start;
            return QString();
        });
        editor.OnSaveImage();
        QCOMPARE(proposed, s.dir.path() + "/photo.jpeg");
    }

    // A picture stored as PNG saved out as JPEG: encoded at the store's
    // quality, not the writer's default.
    void saveEncodesAtTheStoresQuality() {
        Store s([](CStorageSettings& settings) {
            settings.imageFormat = "PNG";
            settings.imageQuality = 92;
        });
        CImageManager editor(nullptr, nullptr, 36, s.storage.get(), &s.settings, nullptr, 1.0);
        QVERIFY(editor.addImage(s.source("photo.jpg", imgtest::photoJpeg())));
        imgtest::settle(&editor);
        QCOMPARE(editor.m_images.size(), 1);
        const QString target = s.dir.path() + "/out.jpeg";
        editor.setFileChoosers(nullptr,
                               [&](QWidget*, const QString&, const QString&, const QString&) { return target; });
        editor.m_pImgList->setCurrentRow(0);
        editor.OnSaveImage();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 20000);
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        QVERIFY(writer.write(*s.storage->getImage(editor.m_images.first().id)));
        QCOMPARE(imgtest::contents(target).size(), expected.size());
        QVERIFY(imgtest::contents(target) == expected);
    }
};

HX_TEST(TestStoredOrientation)
#include "tst_photoorientation.moc"
