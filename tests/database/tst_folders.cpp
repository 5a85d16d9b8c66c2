// Database folders on disk: tree copy and removal, deleting a database, sizes
// and their user texts, free names, the image trash and the header preview.
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"
#include "tests/database/FolderFixtures.h"
#include "tests/database/RecordingImageStore.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "widgets/CProgressDialog.h"

#include <QApplication>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace folderfixtures;

namespace {

// The progress a copy or a removal tells; it may stop the work after some.
class RecordingWork : public hxplatform::DiskWriter::Work {
public:
    // With the default of -1 this is false for the whole run. Otherwise it turns true once that
    // many reports have been stored, and stays so: with cancelAfter at 2, the second report is
    // still recorded and the next question is answered with a stop.
    bool cancelled() const override { return cancelAfter >= 0 && told.size() >= cancelAfter; }
    // Stores the reports in the order they arrive, bytes or entries done first and the total
    // second, so a test can check both the last pair and how the numbers grew.
    void progress(qint64 done, qint64 total) override { told.append(qMakePair(done, total)); }
    QList<QPair<qint64, qint64>> told;
    int cancelAfter = -1;
};

} // namespace

// Each test builds its own small tree under one temporary folder, runs a static function of
// CDataFile on it and compares what is left on disk. Qt Test calls init() before every test
// function and every data row, and a slot named with _data fills the rows for the slot of the same
// name. The tests share nothing but m_dir, so they can run in any order or alone.
class TestFolders : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Joins the text as it stands, without cleaning it. The row "src/" in
    // copyRefusesItsOwnTree_data relies on this, since its trailing slash must reach cpDir.
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private slots:
    // Gives every test and every data row an empty folder, so rows may reuse names such as
    // Coins.hx without seeing the files of the row before.
    void init() {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        // removeRecursively() deletes the folder itself along with its contents, so it has to be
        // made again before a test writes into it.
        QDir().mkpath(m_dir.path());
    }

    // The rows sit on the edges between units. Kb and Mb are whole numbers rounded up: 1025 bytes
    // are just over 1Kb and read 2Kb, and 1048575 bytes, one short of a Mb, read 1Mb and not
    // 1024Kb. Gb carries two decimals and is the largest unit, so 2^40 bytes read 1024.00Gb.
    void sizeToUserStr_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << quint64(0) << "0b";
        QTest::addRow("below a Kb") << quint64(1023) << "1023b";
        QTest::addRow("one Kb") << quint64(1024) << "1Kb";
        QTest::addRow("rounded up to Kb") << quint64(1025) << "2Kb";
        QTest::addRow("just below a Mb") << quint64(1048575) << "1Mb";
        QTest::addRow("rounded up to Mb") << quint64(1048577) << "2Mb";
        QTest::addRow("one Gb") << (quint64(1) << 30) << "1.00Gb";
        QTest::addRow("one and a half Gb") << quint64(1610612736) << "1.50Gb";
        QTest::addRow("a Tb in Gb") << (quint64(1) << 40) << "1024.00Gb";
    }
    void sizeToUserStr() {
        QFETCH(quint64, bytes);
        QTEST(CDataFile::sizeToUserStr(bytes), "text");
    }

    // A name counts as taken when either a database file or a folder has it, and the answer comes
    // back without the extension. Coins.hx blocks the plain name, the folder Coins1 blocks the
    // first number and Coins2.hx the second, which leaves Coins3.
    void freePath() {
        const QString base = path("Coins");
        QCOMPARE(CDataFile::getFreePath(base), base);
        writeFile(base + ".hx");
        QCOMPARE(CDataFile::getFreePath(base), base + "1");
        QDir().mkpath(base + "1");
        writeFile(base + "2.hx");
        QCOMPARE(CDataFile::getFreePath(base), base + "3");
    }

    // Both removals treat a path that isn't there as success, so a caller needn't check for it
    // first.
    void removeMissingPath() {
        QVERIFY(CDataFile::rmDir(path("missing")));
        QVERIFY(CDataFile::removeDir(path("missing"), nullptr, nullptr));
    }

    // Two equal trees show how the removals differ. rmDir passes over hidden entries, so its
    // folder can't go and it returns false; removeDir takes hidden entries too and leaves nothing.
    void rmDirKeepsHiddenRemoveDirDoesNot() {
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
            writeFile(path(name + "/img.jpg"));
            writeFile(path(name + "/sub/deep.txt"));
            writeFile(path(name + "/.hidden"));
        }
        QVERIFY(!CDataFile::rmDir(path("a")));
        // A false from rmDir doesn't mean the tree is intact: the visible files and the subfolder
        // are already gone by then.
        QCOMPARE(treeOf(path("a")), QStringList{".hidden"});
        QVERIFY(CDataFile::removeDir(path("b"), nullptr, nullptr));
        QVERIFY(!QFileInfo::exists(path("b")));
    }

    // Covers a link inside the tree and a link given as the root itself. In both cases only the
    // link may go, while the folder it points to keeps its file.
    void removalNeverFollowsLinks() {
        writeFile(path("outside/keep.jpg"));
        writeFile(path("tree/file.txt"));
        QVERIFY(QFile::link(path("outside"), path("tree/link")));
        QVERIFY(QFile::link(path("outside"), path("rootlink")));
        QVERIFY(CDataFile::removeDir(path("tree"), nullptr, nullptr));
        QVERIFY(CDataFile::rmDir(path("rootlink")));
        QVERIFY(!QFileInfo::exists(path("tree")));
        // exists() looks through a link at its target, so it can't tell whether the link itself is
        // left. isSymLink() asks about the link, even one that points nowhere.
        QVERIFY(!QFileInfo(path("rootlink")).isSymLink());
        QVERIFY(QFileInfo::exists(path("outside/keep.jpg")));
    }

    // The copy replaces the visible contents of the target instead of merging into them: old.jpg
    // disappears. Hidden files are ignored on both sides, so .hidden isn't brought over and .keep
    // survives.
    void copyTree() {
        writeFile(path("from/img1.jpg"), "one");
        writeFile(path("from/custom-files/doc.pdf"), "pdf");
        writeFile(path("from/.hidden"), "secret");
        writeFile(path("to/old.jpg"));
        writeFile(path("to/.keep"), "kept");
        CAppSettings settings;
        QVERIFY(CDataFile::cpDir(path("from"), path("to"), &settings, nullptr));
        QCOMPARE(treeOf(path("to")), (QStringList{".keep", "custom-files/", "custom-files/doc.pdf", "img1.jpg"}));
        QFile copied(path("to/custom-files/doc.pdf"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("pdf"));
        // No progress window may stay on screen once cpDir has returned. One that is hidden but
        // not yet deleted still passes.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY(!qobject_cast<CProgressDialog*>(window) || !window->isVisible());
        }
    }

    // With no file to copy, the target folder must still be made, and the call counts as a
    // success.
    void copyEmptyFolder() {
        QDir().mkpath(path("empty"));
        QVERIFY(CDataFile::cpDir(path("empty"), path("copy"), nullptr, nullptr));
        QVERIFY(QFileInfo(path("copy")).isDir());
        QVERIFY(treeOf(path("copy")).isEmpty());
    }

    // Source and target may not overlap in either direction. Since a copy clears old files from
    // its target, copying src/sub onto src would delete the very files being copied. The slash and
    // link rows show that comparing the two path texts isn't enough.
    void copyRefusesItsOwnTree_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addRow("itself") << "src" << "src";
        QTest::addRow("itself with a trailing slash") << "src" << "src/";
        QTest::addRow("a folder inside it") << "src" << "src/sub";
        QTest::addRow("a new folder inside it") << "src" << "src/new";
        QTest::addRow("the folder holding it") << "src/sub" << "src";
        QTest::addRow("itself through a link") << "src" << "srclink";
    }
    void copyRefusesItsOwnTree() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        writeFile(path("src/a.jpg"));
        writeFile(path("src/sub/b.jpg"));
        // The link is made for every row, though only the last one uses it. It lies beside src, so
        // it doesn't show up in the tree listing of src.
        QVERIFY(QFile::link(path("src"), path("srclink")));
        const QStringList before = treeOf(path("src"));
        QVERIFY(!CDataFile::cpDir(path(from), path(to), nullptr, nullptr));
        // The refusal must come before any change on disk. For the row with src/new, even an empty
        // new folder would make the lists differ.
        QCOMPARE(treeOf(path("src")), before);
    }

    // Makes one file fail by the length of its target path. The folder has 4000 characters and
    // "/to/" adds 4, so a.jpg ends at 4009 and fits, while the name of 124 characters ends at
    // 4128, beyond the 4096 bytes Linux allows for a path.
    void copyFailingPartWayReports() {
        writeFile(path("from/a.jpg"));
        writeFile(path("from/" + QString(120, QLatin1Char('z')) + ".jpg"));
        const QString deep = deepFolder(path("deep"), 4000);
        // The sums above hold only for a folder path of exactly this length, so it is checked
        // before the copy.
        QCOMPARE(deep.size(), 4000);
        QVERIFY(!CDataFile::cpDir(path("from"), deep + "/to", nullptr, nullptr));
        QVERIFY(QFileInfo::exists(deep + "/to/a.jpg")); // the copy did start
        // A failed copy must leave both source files in place.
        QCOMPARE(treeOf(path("from")).size(), 2);
    }

    void copyOfAnUnreadableFile() {
        // Root isn't held back by permission bits, so the copy would succeed and the test would
        // fail for the wrong reason.
        if (geteuid() == 0) {
            QSKIP("root reads every file");
        }
        writeFile(path("from/a.jpg"));
        writeFile(path("from/b.jpg"));
        // An empty set of flags takes away all access, the owner's included.
        QVERIFY(QFile::setPermissions(path("from/b.jpg"), QFileDevice::Permissions()));
        const bool copied = CDataFile::cpDir(path("from"), path("to"), nullptr, nullptr);
        // The rights are put back before the checks, because a failing QVERIFY returns from the
        // test at once and would skip this line.
        QFile::setPermissions(path("from/b.jpg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // One unreadable file makes the whole result false, yet a.jpg must have been copied all
        // the same.
        QVERIFY(!copied);
        QVERIFY(QFileInfo::exists(path("to/a.jpg")));
    }

    // The copy tells its bytes as they go, within a large file too; the box
    // moves by them. A copy stopped part-way removes the file it was writing.
    void copyTellsItsBytes() {
        // Three full pieces and 5 bytes more, so the file needs several steps and its last piece
        // is a short one.
        const QByteArray large(int(3 * hxplatform::DiskWriter::kPieceBytes + 5), 'x');
        writeFile(path("from/large.jpg"), large);
        writeFile(path("from/sub/small.jpg"), "small");
        RecordingWork work;
        QVERIFY(CDataFile::copyTreeHere(path("from"), path("to"), work));
        // The 5 is the length of "small", the content of the second file. The total covers the
        // whole tree, and each report from the second on is checked to carry it.
        const qint64 total = large.size() + 5;
        QVERIFY(!work.told.isEmpty());
        QCOMPARE(work.told.last(), qMakePair(total, total));
        int within = 0;
        for (int i = 1; i < work.told.size(); ++i) {
            QVERIFY(work.told.at(i).first >= work.told.at(i - 1).first);
            QCOMPARE(work.told.at(i).second, total);
            // Counts the reports that lie strictly between nothing and the size of the large file.
            // With one report per file, there would be none if the large file came first and one
            // (at 5 bytes) if the small one did, so asking for two proves reports from inside the
            // large file in either order.
            within += work.told.at(i).first > 0 && work.told.at(i).first < large.size() ? 1 : 0;
        }
        QVERIFY2(within >= 2, "the bytes of the large file were not told as they were copied");
        QCOMPARE(readAll(path("to/large.jpg")), large);

        RecordingWork stopped;
        // From the second report on the copy is told to stop. It must then return false and leave
        // no partial large.jpg that could pass for a finished one.
        stopped.cancelAfter = 2;
        QVERIFY(!CDataFile::copyTreeHere(path("from"), path("stopped"), stopped));
        QVERIFY(!QFileInfo::exists(path("stopped/large.jpg")));
    }

    // A removal tells each entry it removed, folders' entries too.
    void removalTellsEachEntry() {
        for (int i = 0; i < 5; ++i) {
            writeFile(path(QString("tree/sub/%1.jpg").arg(i)));
        }
        RecordingWork work;
        QVERIFY(CDataFile::removeTreeHere(path("tree"), work));
        QVERIFY(!QFileInfo::exists(path("tree")));
        // Five files and the folder sub make six. The root folder is removed as well but isn't
        // counted, and the total in the last report follows the same rule.
        QCOMPARE(work.told.size(), 6);
        QCOMPARE(work.told.last(), qMakePair(qint64(6), qint64(6)));
    }

    // Links in a copied tree: one to a file inside the tree is copied as that
    // file; one to a file outside it (absolute or relative, at any depth) and
    // one to a folder are left out, so nothing from outside comes in.
    void copyLeavesOutLinksOutOfTheTree() {
        writeFile(path("outside/secret.txt"), "secret");
        writeFile(path("from/a.jpg"), "a");
        writeFile(path("from/sub/b.jpg"), "b");
        QVERIFY(QFile::link(path("outside/secret.txt"), path("from/leak.jpg")));
        // A relative link is resolved from the folder it lies in, so two steps up from from/sub
        // lead to the temporary folder and then into outside.
        QVERIFY(QFile::link(QStringLiteral("../../outside/secret.txt"), path("from/sub/relative.jpg")));
        QVERIFY(QFile::link(path("from/sub/b.jpg"), path("from/inner.jpg")));
        QVERIFY(QFile::link(path("outside"), path("from/folderlink")));
        // A link to nothing is left out like the others and doesn't make the copy fail.
        QVERIFY(QFile::link(path("nowhere.jpg"), path("from/dangling.jpg")));
        QVERIFY(CDataFile::cpDir(path("from"), path("to"), nullptr, nullptr));
        QCOMPARE(treeOf(path("to")), (QStringList{"a.jpg", "inner.jpg", "sub/", "sub/b.jpg"}));
        QCOMPARE(readAll(path("to/inner.jpg")), QByteArray("b"));
        // Reading the content alone would also succeed through a link, so this makes sure that a
        // real file was written.
        QVERIFY(!QFileInfo(path("to/inner.jpg")).isSymLink());
    }

    // The column "left" lists the whole temporary folder after the call, so each row also proves
    // that Other.hx was spared. A refused .shx file keeps its images too. In the last two rows the
    // database lies in a folder bearing its own file name: that folder goes once it is empty, but
    // notes.txt is enough to keep it.
    void removeDatabase_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("left");
        QTest::addRow("database and images") << "Coins.hx" << true << QStringList{"Other.hx"};
        QTest::addRow("stamps file refused") << "Stamps.shx" << false
                                             << QStringList{"Other.hx", "Stamps/", "Stamps/img.jpg", "Stamps.shx"};
        QTest::addRow("missing file") << "Missing.hx" << false << QStringList{"Other.hx"};
        QTest::addRow("own empty folder goes") << "Box.hx/Box.hx" << true << QStringList{"Other.hx"};
        QTest::addRow("own folder with more stays")
            << "Full.hx/Full.hx" << true << QStringList{"Full.hx/", "Full.hx/notes.txt", "Other.hx"};
    }
    void removeDatabase() {
        QFETCH(QString, file);
        QFETCH(bool, removed);
        writeFile(path("Other.hx"));
        // The row for the missing file must find neither a database nor an image folder, so
        // nothing is written for it.
        if (!file.startsWith("Missing")) {
            writeFile(path(file));
            writeFile(imageFolderOf(path(file)) + "/img.jpg");
        }
        if (file.startsWith("Full")) {
            writeFile(path("Full.hx/notes.txt"));
        }
        QCOMPARE(CDataFile::removeDBFull(path(file)), removed);
        QTEST(treeOf(m_dir.path()), "left");
    }

    // The sum takes in hidden and nested files but not the link: 1000 + 24 + 2000 = 3024, without
    // the 100 bytes of Coins.hx that the link points to. Passing -1 for both limits lets the walk
    // run to its end.
    void folderSize() {
        writeFile(path("Coins.hx"), QByteArray(100, 'a'));
        writeFile(path("Coins/img1.jpg"), QByteArray(1000, 'b'));
        writeFile(path("Coins/.hidden"), QByteArray(24, 'c'));
        writeFile(path("Coins/custom-files/f.bin"), QByteArray(2000, 'd'));
        QVERIFY(QFile::link(path("Coins.hx"), path("Coins/link")));
        QCOMPARE(CDataFile::dir_size(path("Coins"), -1, -1), qint64(3024));
        // A path to a file instead of a folder gives 0, not the size of that file.
        QCOMPARE(CDataFile::dir_size(path("Coins.hx"), -1, -1), qint64(0));
        // A spent budget stops the walk after the first entry.
        QCOMPARE(CDataFile::dir_size(path("Coins"), 0, 0), qint64(24));
        // The database file is added to its folder, 100 + 3024 = 3124 bytes, which rounds up to
        // 4Kb.
        QCOMPARE(CDataFile::calcDbSize(path("Coins.hx")), CDataFile::sizeToUserStr(3124));
        QCOMPARE(CDataFile::calcDbSize(path("Missing.hx")), QString("0b"));
    }

    // The two functions sort the same folder differently. calcDbImagesSize takes upper-case
    // extensions and hidden pictures, giving four. calcDbIamgesAndFilesSize counts only img1.jpg
    // and scan.tiff as images, puts photo.JPG among the files and leaves the hidden one out.
    void pictureAndFileSizes() {
        writeFile(path("Coins.hx"));
        writeFile(path("Coins/img1.jpg"), QByteArray(1500, 'a'));
        writeFile(path("Coins/photo.JPG"), QByteArray(100, 'b'));
        writeFile(path("Coins/scan.tiff"), QByteArray(10, 'c'));
        writeFile(path("Coins/custom-files/manual.pdf"), QByteArray(5000, 'd'));
        writeFile(path("Coins/.hidden.jpg"), QByteArray(7, 'e'));
        int count = -1;
        QCOMPARE(CDataFile::calcDbImagesSize(path("Coins.hx"), &count), CDataFile::sizeToUserStr(1500 + 100 + 10 + 7));
        QCOMPARE(count, 4);
        QString images, files;
        int imageCount = -1, fileCount = -1;
        CDataFile::calcDbIamgesAndFilesSize(path("Coins.hx"), &images, &imageCount, &files, &fileCount);
        QCOMPARE(imageCount, 2);
        QCOMPARE(images, CDataFile::sizeToUserStr(1510));
        QCOMPARE(fileCount, 2); // photo.JPG and the custom-files folder
        // The subfolder counts as one entry with the size of the folder entry itself, not the 5000
        // bytes inside it. That size depends on the file system, so it is read here and not
        // written as a number.
        QCOMPARE(files, CDataFile::sizeToUserStr(100 + QFileInfo(path("Coins/custom-files")).size()));

        QString untouched = "same";
        int n = 9;
        // One null among the output pointers is enough for the call to leave all the others as
        // they were.
        CDataFile::calcDbIamgesAndFilesSize(path("Coins.hx"), &untouched, &n, nullptr, &n);
        QCOMPARE(untouched, QString("same"));
        QCOMPARE(n, 9);
        CDataFile::calcDbIamgesAndFilesSize(path("Missing.hx"), &images, &imageCount, &files, &fileCount);
        // For a missing database this function does write its outputs: two texts of "0b" and two
        // counts that add up to 0, joined here into one string.
        QCOMPARE(images + files + QString::number(imageCount + fileCount), QString("0b0b0"));
        count = 5;
        QCOMPARE(CDataFile::calcDbImagesSize(path("Missing.hx"), &count), QString("0b"));
        // Unlike the function above, this one returns "0b" but leaves the caller's count alone.
        QCOMPARE(count, 5);
    }

    // 3 << 30 is 3221225472, more than a signed 32-bit number can hold (2147483647), so a sum kept
    // in an int anywhere along the way would show here.
    void sizesAboveTwoGigabytes() {
        writeFile(path("Big.hx"));
        writeFile(path("Big/img1.jpg"));
        QFile big(path("Big/img1.jpg"));
        QVERIFY(big.resize(qint64(3) << 30)); // sparse: takes no room on disk
        QCOMPARE(CDataFile::dir_size(path("Big"), -1, -1), qint64(3) << 30);
        QCOMPARE(CDataFile::calcDbImagesSize(path("Big.hx"), nullptr), QString("3.00Gb"));
        QString images, files;
        int imageCount = 0, fileCount = 0;
        CDataFile::calcDbIamgesAndFilesSize(path("Big.hx"), &images, &imageCount, &files, &fileCount);
        QCOMPARE(images, QString("3.00Gb"));
    }

    // A picture is trash when its name fits the pattern and nothing refers to its number.
    // References come from image lists, icon fields, the default record and the photos of persons,
    // and each of these is used here once or more. The number in the name is hexadecimal: id 26
    // belongs to img0000001a.jpg.
    void imageTrash() {
        BehaviourFixture f;
        RecordingImageStore store;
        store.docFolder = path("Coins/");
        f.df->storage = &store;
        const int images = f.addField(CDataFile::etImageList, "images");
        const int icon = f.addField(CDataFile::etIcon, "icon");
        f.open();
        CDataFile::slinedata* record = f.addRecord();
        record->setListIdNameImg(images, {idNameImg{26, "a"}, idNameImg{2, "b"}}, f.id(images));
        static_cast<CDataFile::SDTIcon*>(f.addRecord()->getField(icon))->value = 3;
        // An icon value of 0 means no reference, so img00000000.jpg is still expected in the
        // trash.
        static_cast<CDataFile::SDTIcon*>(f.df->doc.defaultLine->getField(icon))->value = 0;
        f.df->doc.defaultLine->setListIdNameImg(images, {idNameImg{4, "default"}}, f.id(images));
        CDataFile::sPersonInfo person;
        person.photos.listIdNameImg = {idNameImg{5, "face"}};
        f.df->doc.persons.append(person);

        for (const char* name : {"img0000001a.jpg", "img00000002.JPG", "img00000003.jpg", "img00000004.jpg",
                                 "img00000005.jpg", "img00000006.jpg", "img_copy.jpg", "img00000000.jpg",
                                 "other.jpg", "img00000007.png"}) {
            writeFile(path(QStringLiteral("Coins/") + name));
        }
        QDir().mkpath(path("Coins/img00000009.jpg")); // a folder, not a picture
        // The lists are compared in order, so the result has to be sorted by name. Files 1a and 2
        // to 5 are in use, other.jpg and the .png don't fit the pattern, and the folder named like
        // a picture is passed over.
        const QStringList expected{path("Coins/img00000000.jpg"), path("Coins/img00000006.jpg"),
                                   path("Coins/img_copy.jpg")};
        QCOMPARE(f.df->getTrashImages(), expected);
        f.df->deleteTrashImages();
        QVERIFY(f.df->getTrashImages().isEmpty());
        QVERIFY(QFileInfo::exists(path("Coins/img0000001a.jpg")));
        QVERIFY(QFileInfo::exists(path("Coins/img00000003.jpg")));
        QVERIFY(QFileInfo::exists(path("Coins/other.jpg")));
        f.df->deleteTrashImages({path("Coins/missing.jpg")}); // skipped silently
        // store is declared after f and is therefore destroyed first. Clearing the pointer keeps
        // the teardown of f from reaching a store that is already gone.
        f.df->storage = nullptr;
    }

    // Each row holds the raw bytes of a header and whether the preview should accept them. Three
    // magics are known, an old version is still read and a newer one is refused.
    void headerPreview_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        HeaderSpec general;
        HeaderSpec books;
        books.magic = "BooksHoardexFile->";
        HeaderSpec stamps;
        stamps.magic = "StampsHoardexFile->";
        HeaderSpec newer;
        newer.version = 536;
        HeaderSpec older;
        older.version = 7;
        HeaderSpec other;
        other.magic = "CoinsHoardexFile->";
        QTest::addRow("general magic") << headerBytes(general) << true;
        QTest::addRow("books magic") << headerBytes(books) << true;
        QTest::addRow("stamps magic") << headerBytes(stamps) << true;
        QTest::addRow("an old version") << headerBytes(older) << true;
        QTest::addRow("a newer version") << headerBytes(newer) << false;
        QTest::addRow("another magic") << headerBytes(other) << false;
        QTest::addRow("twenty bytes of noise") << QByteArray(24, 'q') << false;
        QTest::addRow("empty") << QByteArray() << false;
        // A header cut anywhere before the end of its icon is no database.
        HeaderSpec withIcon;
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        withIcon.icon = icon;
        QTest::addRow("cut short after the version") << headerBytes(general).left(22) << false;
        QTest::addRow("thirty bytes") << headerBytes(general).left(30) << false;
        // The next row shows that 4 bytes follow the icon, so cutting 24 takes away the last 20
        // bytes of the icon itself.
        QTest::addRow("cut inside the icon") << headerBytes(withIcon).chopped(24) << false;
        // What follows the icon isn't needed for a preview, so a header that ends right there is
        // still accepted.
        QTest::addRow("nothing after the icon") << headerBytes(withIcon).chopped(4) << true;
    }
    void headerPreview() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        writeFile(path("Coins.hx"), bytes);
        // The same bytes are read once from the file and once from memory, and both ways must
        // agree. The file is written in either case, because its time and path are expected in the
        // result even when the data is passed in.
        for (const bool fromData : {false, true}) {
            CDataFile::sDBFile info;
            info.docName = "before";
            const bool ok = CDataFile::loadDBPreview(path("Coins.hx"), info, QString(), fromData ? &bytes : nullptr);
            QCOMPARE(ok, read);
            // The time is filled in even when the header is refused. The path is then empty, and
            // docName keeps the value it had before the call.
            QCOMPARE(info.lastModified, QFileInfo(path("Coins.hx")).lastModified());
            QCOMPARE(info.filePath, read ? path("Coins.hx") : QString());
            if (!read) {
                QCOMPARE(info.docName, QString("before"));
            }
        }
    }

    // Type and count get different numbers, so a mix-up in reading order would show. The password
    // is expected back exactly as it was stored.
    void headerPreviewFields() {
        HeaderSpec h;
        h.name = "My coins";
        h.cfuid = "abc";
        h.access = 1;
        h.password = "scrambled";
        h.type = 23;
        h.count = 42;
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        h.icon = icon;
        writeFile(path("Coins.hx"), headerBytes(h));
        CDataFile::sDBFile info;
        QVERIFY(CDataFile::loadDBPreview(path("Coins.hx"), info, QString(), nullptr));
        QCOMPARE(info.docName, h.name);
        QCOMPARE(info.cfuid, h.cfuid);
        QCOMPARE(info.accessMode, 1);
        QCOMPARE(info.password, h.password);
        QCOMPARE(info.docType, 23);
        QCOMPARE(info.itemCount, 42);
        QCOMPARE(info.icon.size(), QSize(8, 8));
        QCOMPARE(info.flag, 1);

        // Without an icon the placeholder picture stands in.
        QImage placeholder(4, 4, QImage::Format_RGB32);
        // The placeholder measures 4 by 4 and the icon above 8 by 8, so the size alone tells which
        // picture was loaded.
        placeholder.fill(Qt::blue);
        QVERIFY(placeholder.save(path("noimage.png")));
        writeFile(path("Plain.hx"), headerBytes(HeaderSpec()));
        CDataFile::sDBFile plain;
        QVERIFY(CDataFile::loadDBPreview(path("Plain.hx"), plain, path("noimage.png"), nullptr));
        QCOMPARE(plain.icon.size(), QSize(4, 4));

        CDataFile::sDBFile missing;
        QVERIFY(!CDataFile::loadDBPreview(path("Missing.hx"), missing, QString(), nullptr));
        // With no file there is no time to report, so lastModified stays invalid, in contrast to a
        // file whose header is refused.
        QVERIFY(!missing.lastModified.isValid());
    }

private:
    // Works out the image folder separately from the code under test. baseName() stops at the
    // first dot, so Coins.hx gives Coins beside it, and Box.hx/Box.hx gives Box inside the folder
    // Box.hx.
    static QString imageFolderOf(const QString& file) {
        const QFileInfo info(file);
        return info.absolutePath() + QLatin1Char('/') + info.baseName();
    }
};

HX_TEST(TestFolders)
#include "tst_folders.moc"
