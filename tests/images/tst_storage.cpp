// Image files of the store: names, id allocation, imports, loads and the
// rewrite of oversized images.
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "platform/PictureBudget.h"
#include "settings/CAppSettings.h"
#include "tests/common/HeldDisk.h"
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"
#include "tests/images/ImageFixtures.h"
#include "widgets/CProgressDialog.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

using namespace imgtest;

// Each test works on a store of its own: init makes a temporary folder with db/ for the stored
// images and src/ for pictures to import, and cleanup removes both. The tests import through
// addImage or put files straight into db/, then check the returned id and name, the folder content
// and the store's settings or lastID.
class TestStorage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void names_data();
    void names();
    void allocationProbesPastFiles();
    void clearReusesDeletedId();
    void idsInUseAreNeverReused();
    void idBatchesKeepNamedIds_data();
    void idBatchesKeepNamedIds();
    void scaling_data();
    void scaling();
    void importNames();
    void failedImportsLeaveNothing();
    void importsWrittenAside_data();
    void importsWrittenAside();
    void importsFromOutside_data();
    void importsFromOutside();
    void importsHostilePictures_data();
    void importsHostilePictures();
    void importKeepsStoredForm_data();
    void importKeepsStoredForm();
    void getImageSharesWorkImage();
    void limitationImageSize();
    void limitationShowsProgress();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CStorage> m_store;
    // Ends with a slash, because file names are appended to it directly.
    QString m_folder;
    QString source(const QString& name, int w, int h);
};

// Runs before each test and again for each data row, so every row starts with an empty image
// folder and id 1 free.
void TestStorage::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path() + "/db/";
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QDir().mkpath(m_dir->path() + "/src"));
    CStorageSettings settings;
    settings.setDocFolder(m_folder);
    m_store = std::make_unique<CStorage>(nullptr, settings);
}

void TestStorage::cleanup() {
    // The store goes first, so that its folder still exists while it shuts down.
    m_store.reset();
    m_dir.reset();
}

// Writes a picture of the given size outside the image folder, so that it neither occupies an id
// nor shows up in listings of that folder, and returns its full path.
QString TestStorage::source(const QString& name, int w, int h) {
    const QString path = m_dir->path() + "/src/" + name;
    writeImage(path, w, h);
    return path;
}

void TestStorage::names_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("folderOnly");
    QTest::addColumn<QString>("file");
    // The id is written as eight lowercase hex digits with leading zeros: 26 is 1a.
    QTest::addRow("26") << 26 << false << "img0000001a.jpg";
    QTest::addRow("1") << 1 << false << "img00000001.jpg";
    QTest::addRow("largest int") << 0x7fffffff << false << "img7fffffff.jpg";
    // When just the folder is asked for, the id plays no part, so the expected file part is empty.
    QTest::addRow("26 folder") << 26 << true << "";
    QTest::addRow("0 folder") << 0 << true << "";
}

void TestStorage::names() {
    QFETCH(int, id);
    QFETCH(bool, folderOnly);
    QFETCH(QString, file);
    QCOMPARE(m_store->getNamebyID(id, folderOnly), m_folder + file);
}

void TestStorage::allocationProbesPastFiles() {
    writeImage(m_folder + "img00000001.jpg", 4, 4);
    writeImage(m_folder + "img00000002.jpg", 4, 4);
    const QString photo = source("photo.png", 8, 6);
    // Files 1 and 2 are on disk although the store never handed them out, so the search has to
    // step over them to 3. lastID then holds the next id to try, 4.
    QCOMPARE(m_store->addImage(photo).id, 3);
    QCOMPARE(m_store->lastID, 4);
    QCOMPARE(m_store->addImage(photo).id, 4);
    QVERIFY(QFileInfo::exists(m_folder + "img00000004.jpg"));

    // The id is both input and output: the search starts at 1, finds 1 to 4 taken and leaves 5 in
    // the variable.
    int id = 1;
    QCOMPARE(m_store->getUniqueNameID("img.jpg", id), m_folder + "img00000005.jpg");
    QCOMPARE(id, 5);
}

void TestStorage::clearReusesDeletedId() {
    const QString photo = source("photo.png", 8, 6);
    QCOMPARE(m_store->addImage(photo).id, 1);
    QCOMPARE(m_store->addImage(photo).id, 2);
    QVERIFY(QFile::remove(m_folder + "img00000002.jpg"));
    // Clear sets the search back to 1. File 1 still exists, file 2 is gone and no record names it,
    // so 2 may be given out again.
    m_store->Clear();
    QCOMPARE(m_store->lastID, 1);
    QCOMPARE(m_store->addImage(photo).id, 2);
}

void TestStorage::idsInUseAreNeverReused() {
    const QString photo = source("photo.png", 8, 6);
    CDataFile db(m_store.get(), nullptr, false);

    // A record names image 3 (its file is gone) and holds an entry of -1 as
    // older files do; the default values name 6 by an Icon; a person 9.
    auto* record = new CDataFile::slinedata;
    auto* list = new CDataFile::SDTImageList("images");
    // The -1 entry names no image; it must neither affect the next id nor appear among the ids in
    // use.
    list->listIdNameImg = {{3, "gone"}, {-1, "old"}};
    record->appendField(list, "images");
    db.doc.records.append(record);
    // The next id comes after the highest one named, so it is 4 although 1 and 2 are free. Reusing
    // 3 would make the old record show the new picture.
    QCOMPARE(m_store->addImage(photo).id, 4);

    auto* icon = new CDataFile::SDTIcon("icon");
    icon->value = 6;
    db.doc.defaultLine->appendField(icon, "icon");
    // Without the reset the search would simply go on from 5. After it, the store has to find the
    // icon's 6 in the default values and answer 7.
    m_store->Clear();
    QCOMPARE(m_store->addImage(photo).id, 7);

    CDataFile::sPersonInfo person;
    person.photos.listIdNameImg = {{9, "portrait"}};
    db.doc.persons.append(person);
    // The set holds ids named by the data, not files on disk: 4 and 7 were stored but no record
    // names them.
    QCOMPARE(CStorage::imageIdsInUse(db), (QSet<int>{3, 6, 9}));
    m_store->Clear();
    QCOMPARE(m_store->addImage(photo).id, 10);
}

void TestStorage::idBatchesKeepNamedIds_data() {
    QTest::addColumn<int>("batches");
    QTest::addRow("no batch") << 0;
    QTest::addRow("one batch") << 1;
    QTest::addRow("nested batches") << 2;
}

// Inside a batch the highest named id is searched for once; the ids handed
// out meanwhile must still count as named, and an id a record gains by
// another route after the batch must be seen by the next allocation.
void TestStorage::idBatchesKeepNamedIds() {
    QFETCH(int, batches);
    const QString photo = source("photo.png", 8, 6);
    CDataFile db(m_store.get(), nullptr, false);
    auto* record = new CDataFile::slinedata;
    auto* list = new CDataFile::SDTImageList("images");
    list->listIdNameImg = {{3, "gone"}};
    record->appendField(list, "images");
    db.doc.records.append(record);

    // Optionals let each batch end at a chosen point in the test; resetting one that was never
    // filled does nothing.
    std::optional<ImageIdBatch> outer;
    std::optional<ImageIdBatch> inner;
    if (batches >= 1) {
        outer.emplace(m_store.get());
    }
    if (batches >= 2) {
        inner.emplace(m_store.get());
    }
    int expected = 4;
    for (int i = 0; i < 40; ++i) {
        const idNameImg added = m_store->addImage(photo);
        QCOMPARE(added.id, expected++);
        // The record names the new id while a batch may be open, so that id has to count at the
        // next allocation without a new search.
        list->listIdNameImg.append(added);
        // At i = 9 the file of id 13 is deleted and the store reset. The next id must still be 14,
        // since the record goes on naming 13.
        if (i % 10 == 9) {
            // The newest file goes while its record keeps naming it, and the
            // store forgets where it stood.
            QVERIFY(QFile::remove(m_store->getNamebyID(added.id, false)));
            m_store->Clear();
        }
        // The inner batch ends halfway, after which the outer one has to stay in force for the
        // remaining 20 imports.
        if (i == 19) {
            inner.reset();
        }
    }
    // With all batches over, the next allocation must search the records again, or it would miss
    // the 100 added below.
    outer.reset();

    // A record gains an id the store did not hand out (its file is missing).
    record->setListIdNameImg(0, {{100, "pasted"}}, "images");
    const idNameImg after = m_store->addImage(photo);
    QCOMPARE(after.id, 101);
    list->listIdNameImg.append(after);
    QVERIFY(QFile::remove(m_store->getNamebyID(after.id, false)));
    m_store->Clear();
    // Opened after the record named 101 and that file was deleted, so the batch's own search has
    // to find 101 and lead to 102.
    const ImageIdBatch again(m_store.get());
    QCOMPARE(m_store->addImage(photo).id, 102);
}

void TestStorage::scaling_data() {
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("maxAfter");
    // An unset limit of -1 x -1 becomes 4096 x 4096 and is written back to the settings. The
    // height scales to 3000 * 4096 / 5000 = 2457.6, cut to 2457.
    QTest::addRow("unset, larger") << QSize(-1, -1) << QSize(5000, 3000) << QSize(4096, 2457) << QSize(4096, 4096);
    QTest::addRow("unset, wide at the limit") << QSize(-1, -1) << QSize(4096, 8) << QSize(4096, 8)
                                              << QSize(4096, 4096);
    QTest::addRow("unset, tall at the limit") << QSize(-1, -1) << QSize(8, 4096) << QSize(8, 4096)
                                              << QSize(4096, 4096);
    // The height is the tighter side here: 300 shrinks to 100, and the width 50 to 16.67, cut to
    // 16.
    QTest::addRow("set, taller") << QSize(100, 100) << QSize(50, 300) << QSize(16, 100) << QSize(100, 100);
    QTest::addRow("set, exact") << QSize(100, 50) << QSize(100, 50) << QSize(100, 50) << QSize(100, 50);
    // A zero side, or a negative one beside a positive one, means no scaling at all, and the
    // setting is left as it was; just -1 x -1 counts as unset.
    QTest::addRow("zero") << QSize(0, 0) << QSize(1500, 20) << QSize(1500, 20) << QSize(0, 0);
    QTest::addRow("negative height") << QSize(1024, -5) << QSize(1500, 20) << QSize(1500, 20) << QSize(1024, -5);
}

void TestStorage::scaling() {
    QFETCH(QSize, maxSize);
    QFETCH(QSize, image);
    QFETCH(QSize, stored);
    QFETCH(QSize, maxAfter);
    m_store->settings.maxImageSize = maxSize;
    m_store->settings.imageQuality = 10; // sizes matter here, and low quality writes fast
    QImage picture(image, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const idNameImg result = m_store->addImage(&picture, "pic");
    QCOMPARE(result.id, 1);
    QCOMPARE(imageSize(m_store->getNamebyID(1, false)), stored);
    QCOMPARE(m_store->settings.maxImageSize, maxAfter);
}

void TestStorage::importNames() {
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // An empty name is replaced by the id as text.
    QCOMPARE(m_store->addImage(&picture, ""), (idNameImg{1, "1"}));
    QCOMPARE(m_store->addImage(&picture, "front"), (idNameImg{2, "front"}));
    QCOMPARE(m_store->addImage(source("photo.png", 8, 6)), (idNameImg{3, "photo.png"}));

    QImage none;
    // A null image or null pointer has no name to report. A file that cannot be read still returns
    // its file name with id -1, so a caller can tell which one failed.
    QCOMPARE(m_store->addImage(&none, "x"), (idNameImg{-1, ""}));
    QCOMPARE(m_store->addImage(nullptr, "x").id, -1);
    QFile text(m_dir->path() + "/src/notes.jpg");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QCOMPARE(m_store->addImage(text.fileName()), (idNameImg{-1, "notes.jpg"}));
    QCOMPARE(m_store->addImage(m_dir->path() + "/src/missing.png"), (idNameImg{-1, "missing.png"}));
    // Three imports succeeded and the four failures used up no id, so the next one is still 4.
    QCOMPARE(m_store->lastID, 4);
}

void TestStorage::failedImportsLeaveNothing() {
    const QString photo = source("photo.png", 8, 6);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
    // An unknown format makes the write itself fail, after the picture was read. No partial file
    // may stay behind, and the id must not be spent.
    m_store->settings.imageFormat = "no-such-format";
    QCOMPARE(m_store->addImage(photo).id, -1);
    QCOMPARE(filesIn(m_folder), QStringList());
    QCOMPARE(m_store->lastID, 1);

    m_store->settings.imageFormat = "JPG";
    m_store->setDocFolder(m_dir->path() + "/missing/");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
    QCOMPARE(m_store->addImage(photo).id, -1);
    // The store must not create a folder that does not exist.
    QVERIFY(!QFileInfo::exists(m_dir->path() + "/missing"));

    // No folder at all must not write into the working directory.
    m_store->setDocFolder(QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no image folder"));
    QCOMPARE(m_store->addImage(photo).id, -1);
    // With an empty folder the file name alone would be a relative path, and the image would land
    // in the working directory.
    QVERIFY(!QFileInfo::exists("img00000001.jpg"));
}

// A picture added from a file, as an image or as its stored bytes is written
// by the disk writer while the window's events run; the call answers once the
// file is in place, or with id -1 and the reason when it could not be written.
void TestStorage::importsWrittenAside_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("folderGone");
    QTest::addRow("a file") << "file" << false;
    QTest::addRow("an image") << "image" << false;
    QTest::addRow("stored bytes") << "bytes" << false;
    QTest::addRow("a file, the folder gone while held") << "file" << true;
    QTest::addRow("an image, the folder gone while held") << "image" << true;
}

void TestStorage::importsWrittenAside() {
    QFETCH(QString, how);
    QFETCH(bool, folderGone);
    const QString photo = source("photo.png", 80, 60);
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // Prepared before the disk is held, so that just the add itself has to wait for the writer.
    const QByteArray bytes = m_store->storedForm(photo, QImage(photo));
    hxtest::HeldDisk disk;
    // Runs in the window's events while the add waits: the file is not in
    // place before the writer goes on.
    bool turned = false;
    // The starting text is not an empty list, so the comparison below fails if the timer never got
    // its turn.
    QStringList filesWhileHeld{"(the window's events did not run)"};
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Acts once, and not before the writer has been asked for something; otherwise the listing
        // would say nothing about a write in progress.
        if (turned || disk.requests == 0) {
            return;
        }
        turned = true;
        // Noted here and compared after the add, since a failing QCOMPARE in the lambda would just
        // leave the lambda.
        filesWhileHeld = filesIn(m_folder);
        if (folderGone) {
            // The folder has to go before the release, so that the write finds it gone.
            QDir(m_folder).removeRecursively();
        }
        disk.release();
    });
    poll.start();
    if (folderGone) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
    }
    const idNameImg added = how == "file"    ? m_store->addImage(photo)
                            : how == "image" ? m_store->addImage(&image, QString())
                                             : m_store->addStoredForm(photo, bytes);
    poll.stop();
    QVERIFY2(turned, "the picture was not written by the disk writer while the window's events ran");
    QCOMPARE(filesWhileHeld, QStringList());
    // Once the add has answered, no write may still be under way.
    QCOMPARE(m_store->storesRunning(), 0);
    if (folderGone) {
        QCOMPARE(added.id, -1);
        QVERIFY2(m_store->addImageRefusal().contains("missing"), qPrintable(m_store->addImageRefusal()));
        QVERIFY(!QFileInfo::exists(m_folder));
        return;
    }
    QCOMPARE(added.id, 1);
    // The image was added with an empty name, so its id 1 serves as the name; the other two ways
    // use the file name.
    QCOMPARE(added.name, how == "image" ? QString("1") : QString("photo.png"));
    QCOMPARE(filesIn(m_folder), QStringList{"img00000001.jpg"});
    QCOMPARE(imageSize(m_folder + "img00000001.jpg"), QSize(80, 60));
    QCOMPARE(m_store->addImageRefusal(), QString());
}

// Files imported from outside: their size is read first; an ordinary photo
// is stored whole, a larger one at the stored size (a scan of 16384 x 16384
// pixels too), and a picture past the pixel limit of the user's own files is
// refused without decoding it (an invalid `stored` size).
void TestStorage::importsFromOutside_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stored");
    QTest::addRow("4000 x 3000 JPEG whole") << "JPG" << QSize(4000, 3000) << QSize(4000, 3000);
    // The width is the tighter side: 4500 * 4096 / 6000 = 3072.
    QTest::addRow("6000 x 4500 JPEG at the stored size") << "JPG" << QSize(6000, 4500) << QSize(4096, 3072);
    QTest::addRow("16384 x 16384 PNG at the stored size") << "flat" << QSize(16384, 16384) << QSize(4096, 4096);
    // One column more than the limit, to catch an off-by-one in the size check.
    QTest::addRow("16385 x 16384 PNG refused") << "flat" << QSize(16385, 16384) << QSize();
}

void TestStorage::importsFromOutside() {
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QSize, stored);
    const QString path = m_dir->path() + "/src/outside." + (kind == "JPG" ? "jpg" : "png");
    if (kind == "flat") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The PNG bytes are generated directly; painting a picture of 16384 x 16384 at four bytes
        // a pixel would take 1 GiB in the test itself.
        file.write(hxtest::flatPng(size.width(), size.height()));
    } else {
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(QColor(120, 90, 60));
        QVERIFY(photo.save(path, "JPG", 50));
    }
    m_store->settings.imageQuality = 10;
    // Reset after the source file is made, so that the memory for creating it does not count
    // towards the import.
    QVERIFY(hxtest::resetPeak());
    const qint64 before = hxtest::peakResidentBytes();
    if (!stored.isValid()) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("picture not added: .*16385 x 16384 pixels is larger than the "
                                                "16384 x 16384 pixels allowed"));
    }
    const idNameImg result = m_store->addImage(path);
    if (!stored.isValid()) {
        QCOMPARE(result.id, -1);
        QCOMPARE(filesIn(m_folder), QStringList());
        const qint64 grown = hxtest::peakResidentBytes() - before;
        // Four bytes for each pixel would take over 1 GiB, so growth below 64 MiB shows that the
        // picture was refused without decoding.
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
        return;
    }
    QCOMPARE(result.id, 1);
    QCOMPARE(imageSize(m_store->getNamebyID(1, false)), stored);
}

// Small files that decoders would make gigabytes or minutes of, imported
// from outside: each ends within the import's budget and a few seconds,
// stored at the stored size or refused with the reason the store gives its
// callers (a CSV import shows it); nothing is left in the image folder.
void TestStorage::importsHostilePictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    for (const hxtest::Bomb& bomb : hxtest::pictureBombs()) {
        QTest::addRow("%s", qPrintable(bomb.name)) << bomb.bytes << bomb.suffix;
    }
}

void TestStorage::importsHostilePictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    const QString path = m_dir->path() + "/src/hostile." + suffix;
    {
        // The inner scope closes the file, so all bytes are on disk before the import reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Which warnings appear depends on the picture, so they are silenced for the import instead of
    // being expected one by one.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false\nhx.pictures=false"));
    QVERIFY(hxtest::resetPeak());
    const qint64 before = hxtest::peakResidentBytes();
    QElapsedTimer clock;
    clock.start();
    const idNameImg result = m_store->addImage(path);
    QVERIFY2(clock.elapsed() < 30000, "hang guard");
    QLoggingCategory::setFilterRules(QString());
    const qint64 grown = hxtest::peakResidentBytes() - before;
    // The import may use its whole memory budget; the extra 16 MiB leave room for what the process
    // allocates besides.
    QVERIFY2(grown < hxplatform::PictureBudget::actionBytes + 16 * 1024 * 1024, qPrintable(QString::number(grown)));
    // Either outcome is accepted, but it must be consistent: a refusal gives a reason and leaves
    // no file, a success gives no reason and leaves a file within the limit.
    if (result.id < 0) {
        QVERIFY(!m_store->addImageRefusal().isEmpty());
        QCOMPARE(filesIn(m_folder), QStringList());
    } else {
        QVERIFY(m_store->addImageRefusal().isEmpty());
        const QSize size = imageSize(m_store->getNamebyID(result.id, false));
        QVERIFY(size.width() <= 4096 && size.height() <= 4096); // the default stored size
    }
}

// A file already in the stored format and within the stored size is kept
// byte for byte; any other is decoded and written again at the stored size.
void TestStorage::importKeepsStoredForm_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("kept");
    const QSize unset(-1, -1);
    QTest::addRow("JPEG within the unset size") << QByteArray("JPG") << false << unset << QSize(300, 200)
                                                << QSize(300, 200) << true;
    QTest::addRow("progressive JPEG") << QByteArray("JPG") << true << unset << QSize(64, 48) << QSize(64, 48) << true;
    QTest::addRow("JPEG at the set size") << QByteArray("JPG") << false << QSize(300, 200) << QSize(300, 200)
                                          << QSize(300, 200) << true;
    // Right format but too large, so it is written anew: 200 * 100 / 300 = 66.67, cut to 66.
    QTest::addRow("JPEG over the set size") << QByteArray("JPG") << false << QSize(100, 100) << QSize(300, 200)
                                            << QSize(100, 66) << false;
    // Small enough but in another format, so it has to be converted; size alone does not decide.
    QTest::addRow("PNG") << QByteArray("PNG") << false << unset << QSize(30, 20) << QSize(30, 20) << false;
}

void TestStorage::importKeepsStoredForm() {
    QFETCH(QByteArray, format);
    QFETCH(bool, progressive);
    QFETCH(QSize, maxSize);
    QFETCH(QSize, size);
    QFETCH(QSize, stored);
    QFETCH(bool, kept);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // A gradient gives the encoder real content, unlike a single flat colour.
            picture.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
        }
    }
    picture.setText("Comment", "kept"); // a segment before the frame header
    const QString path = m_dir->path() + "/src/photo." + format.toLower();
    QImageWriter writer(path, format);
    writer.setQuality(93);
    writer.setProgressiveScanWrite(progressive);
    QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    m_store->settings.maxImageSize = maxSize;
    const idNameImg result = m_store->addImage(path);
    QCOMPARE(result.id, 1);
    const QString file = m_store->getNamebyID(1, false);
    QCOMPARE(imageSize(file), stored);
    // Whatever the source format, the stored file must be a JPEG.
    QCOMPARE(QImageReader(file).format(), QByteArray("jpeg"));
    // Compares in both directions: a kept file must match byte for byte, and a rewritten one must
    // differ.
    QCOMPARE(contents(file) == contents(path), kept);
}

void TestStorage::getImageSharesWorkImage() {
    writeImage(m_folder + "img00000001.jpg", 7, 5);
    writeImage(m_folder + "img00000002.jpg", 3, 9);
    QImage* first = m_store->getImage(1);
    QVERIFY(first);
    QCOMPARE(first->size(), QSize(7, 5));
    QImage* second = m_store->getImage(2);
    // Both calls return the same object, and the second load overwrites the first. A caller that
    // needs a picture beyond the next getImage must copy it, and must not delete the pointer.
    QCOMPARE(second, first);
    QCOMPARE(first->size(), QSize(3, 9));
    // A negative id and an id without a file both give null.
    QVERIFY(!m_store->getImage(-1));
    QVERIFY(!m_store->getImage(3));
}

void TestStorage::limitationImageSize() {
    // Four cases: a name without eight hex digits, a stored image over the limit, one within it,
    // and an unrelated photo. Both foreign files exceed the limit, so just their names protect
    // them.
    writeImage(m_folder + "imgXYZ.jpg", 1100, 1000);
    writeImage(m_folder + "img0000000a.jpg", 5000, 3000);
    writeImage(m_folder + "img0000000b.jpg", 800, 600);
    writeImage(m_folder + "photo.jpg", 1100, 1100);
    const QByteArray foreign = contents(m_folder + "imgXYZ.jpg");
    const QByteArray fitting = contents(m_folder + "img0000000b.jpg");
    const QByteArray other = contents(m_folder + "photo.jpg");

    // The folder is passed without its trailing slash here and with it further down; both forms
    // have to work.
    CStorage::limitationImageSize(m_folder.chopped(1), QSize(1024, 1024), nullptr, nullptr);

    // 3000 * 1024 / 5000 = 614.4, cut to 614.
    QCOMPARE(imageSize(m_folder + "img0000000a.jpg"), QSize(1024, 614));
    QCOMPARE(contents(m_folder + "imgXYZ.jpg"), foreign);
    QCOMPARE(contents(m_folder + "img0000000b.jpg"), fitting);
    QCOMPARE(contents(m_folder + "photo.jpg"), other);
    // The list also shows that the rewrite left no temporary file behind.
    QCOMPARE(filesIn(m_folder), (QStringList{"img0000000a.jpg", "img0000000b.jpg", "imgXYZ.jpg", "photo.jpg"}));

    // An empty limit rewrites nothing.
    const QByteArray rewritten = contents(m_folder + "img0000000a.jpg");
    // Here -1 x -1 means no limit, whereas addImage turns the same value into 4096 x 4096.
    CStorage::limitationImageSize(m_folder, QSize(-1, -1), nullptr, nullptr);
    QCOMPARE(contents(m_folder + "img0000000a.jpg"), rewritten);
}

void TestStorage::limitationShowsProgress() {
    writeImage(m_folder + "img00000001.jpg", 300, 200);
    CAppSettings settings;
    // Unlike the calls in the previous test, this one passes settings, so the pass can show its
    // progress window.
    CStorage::limitationImageSize(m_folder, QSize(100, 100), &settings, nullptr);
    QCOMPARE(imageSize(m_folder + "img00000001.jpg"), QSize(100, 66));
    // The window is gone once the pass ends.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QVERIFY(!qobject_cast<CProgressDialog*>(widget));
    }
}

HX_TEST(TestStorage)
#include "tst_storage.moc"
