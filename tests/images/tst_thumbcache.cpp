// Thumbnail cache of the image store: file names and contents, sizes, the
// record table, the memory cache and cache maintenance.
#include "database/ThumbCacheNames.h"
#include "images/CStorage.h"
#include "tests/common/HxTest.h"
#include "tests/images/ImageFixtures.h"
#include "widgets/CProgressDialog.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

using namespace imgtest;

namespace {

// One complete JPEG stream: start marker first, end marker last and nowhere
// else (the coder stuffs every 0xFF byte inside the picture data).
bool isSingleJpegStream(const QByteArray& bytes) {
    // The first end marker must sit at size - 2, so a stream appended to an older one fails. With
    // two streams of 100 bytes back to back, the search finds the marker at 98, while the check
    // asks for 198.
    return bytes.startsWith("\xFF\xD8") && bytes.endsWith("\xFF\xD9") && bytes.indexOf("\xFF\xD9") == bytes.size() - 2;
}

// Cache file names are built from a picture's modification time, so tests set that time by hand
// instead of relying on the clock. A failing QVERIFY here leaves just this helper: the failure is
// recorded and the calling test goes on.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    // setFileTime needs an open file. ReadWrite leaves the contents as they are, whereas WriteOnly
    // would truncate the picture.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// _data table, so no files, settings or cached pictures pass from one test to the next. Several
// tests build a CCashThumbImages of their own to check the memory cache apart from the store.
class TestThumbCache : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cacheFileName();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void thumbsPerRecord();
    void touchedImageGetsNewCacheFile();
    void checkOnlyAcceptsEmptyFile();
    void checkBracketGivesTheSameTable();
    void previewNames();
    void memoryCacheEviction();
    void predecodedGetsTheSameImages();
    void unusedPredecodedAreDropped();
    void deleteRecordShiftsTables();
    void deleteSeveralRecords_data();
    void deleteSeveralRecords();
    void cellPicturesFollowDeletes_data();
    void cellPicturesFollowDeletes();
    void cellPicturesStayWithinBound();
    void recordWithoutImages();
    void scaledThumbImage();
    void syncDeletesStaleFiles();
    void fullRemoveKeepsForeignFiles();
    void cacheFolderNames_data();
    void cacheFolderNames();
    void cacheFileNamePattern_data();
    void cacheFileNamePattern();

private:
    // Declared before m_store, so even without cleanup the store would be destroyed first and the
    // folder it works in afterwards.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CStorage> m_store;
    // Both folder strings end in a slash, because file names are appended to them directly. The
    // cache folder string also goes into the digest of the cache file names, so the slash is part
    // of the expected value.
    QString m_docs;
    QString m_cache;
    QString image(int id, int w, int h);
};

// Both folders exist on disk before the store is created. The tests work with the store's default
// preview settings unless they change m_store->settings themselves.
void TestThumbCache::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_docs = m_dir->path() + "/db/";
    m_cache = m_dir->path() + "/cache/";
    QVERIFY(QDir().mkpath(m_docs));
    QVERIFY(QDir().mkpath(m_cache));
    CStorageSettings settings;
    settings.setDocFolder(m_docs);
    settings.setCacheFolder(m_cache);
    m_store = std::make_unique<CStorage>(nullptr, settings);
}

// The store goes first, while its folders still exist; resetting m_dir then deletes them with
// everything the test wrote.
void TestThumbCache::cleanup() {
    m_store.reset();
    m_dir.reset();
}

// Writes the picture where the store looks for this id and returns its path. The red part varies
// with the id, so pictures of equal size still differ: id 2 gives 40, id 13 gives 260 % 256 = 4.
QString TestThumbCache::image(int id, int w, int h) {
    const QString path = m_store->getNamebyID(id, false);
    writeImage(path, w, h, QColor(id * 20 % 256, 90, 160));
    return path;
}

// Pins the whole name: folder, "ij", the MD5 in hex of the folder followed by the picture's time
// in seconds, then the id as 16 hex digits, so 26 ends in 1a. A change to any part would leave
// existing cache files unfound.
void TestThumbCache::cacheFileName() {
    const QString path = image(26, 40, 30);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    setModified(path, when);
    const QString digest =
        QCryptographicHash::hash((m_cache + "1700000000").toUtf8(), QCryptographicHash::Md5).toHex();
    QCOMPARE(m_store->genNamebyID(26), m_cache + "ij" + digest + "000000000000001a");

    // A missing image counts as time 4294967295.
    const QString missing =
        QCryptographicHash::hash((m_cache + "4294967295").toUtf8(), QCryptographicHash::Md5).toHex();
    QCOMPARE(m_store->genNamebyID(27), m_cache + "ij" + missing + "000000000000001b");
}

// Records that name the same pictures: inside a check bracket each picture
// is checked once, and the table and the cache files are those of checks
// one by one. The bracket's answers end with it.
void TestThumbCache::checkBracketGivesTheSameTable() {
    image(1, 40, 30);
    image(2, 30, 40);
    // Pictures 1 and 2 recur across records, record 2 has no pictures, and record 4 starts with
    // picture 3, which has no file on disk.
    const QList<QList<idNameImg>> records{{{1, "a"}, {2, "b"}}, {{2, "b"}}, {}, {{1, "a"}}, {{3, "missing"}, {1, "a"}}};
    const auto checkAll = [&] {
        for (int i = 0; i < records.size(); ++i) {
            m_store->loadThumbIcon(i, {}, 0, records.at(i), false, true, -1);
        }
        return m_store->thumbFileNames();
    };
    const QHash<int, QStringList> single = checkAll();
    QVERIFY(QFileInfo::exists(m_store->genNamebyID(1)));
    QVERIFY(QFileInfo::exists(m_store->genNamebyID(3)));
    // The first pass left cache files and table entries behind. Both are cleared so that the
    // bracketed pass has to produce them itself; removeRecursively deletes the folder too, hence
    // the mkpath.
    QVERIFY(QDir(m_cache).removeRecursively() && QDir().mkpath(m_cache));
    m_store->clearThumbImage();

    m_store->beginThumbCheck();
    m_store->beginThumbCheck(); // brackets nest
    const QHash<int, QStringList> bracketed = checkAll();
    // Closes the inner bracket only. The outer one stays open while the table and the files are
    // compared, and ends at the second call.
    m_store->endThumbCheck();
    QCOMPARE(bracketed, single);
    QVERIFY(QFileInfo::exists(m_store->genNamebyID(1)));
    QVERIFY(QFileInfo::exists(m_store->genNamebyID(2)));
    m_store->endThumbCheck();

    // After the bracket a changed picture is checked again.
    setModified(m_store->getNamebyID(1, false), QDateTime::fromSecsSinceEpoch(1600000000));
    // Record 3 names picture 1 alone. Its new time gives it a new cache file name, so an answer
    // kept from the bracket would show up as the old name in the table.
    m_store->loadThumbIcon(3, {}, 0, records.at(3), false, true, -1);
    QCOMPARE(m_store->thumbFileNames().value(3), QStringList{m_store->genNamebyID(1)});
    QVERIFY(QFileInfo::exists(m_store->genNamebyID(1)));
}

// Qualities 1, 2 and 3 bound the longer side to 256, 384 and 512 pixels, and small pictures are
// enlarged to it. The shorter side is cut to whole pixels: 300 x 900 at 512 gives 300 * 512 / 900
// = 170.67, stored as 170. Qualities outside 1 to 3 make no thumbnail.
void TestThumbCache::thumbnailSizes_data() {
    QTest::addColumn<int>("quality");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("thumb"); // invalid: the cache file stays empty
    QTest::addRow("low, wide") << 1 << QSize(1000, 500) << QSize(256, 128);
    QTest::addRow("medium, wide") << 2 << QSize(1000, 500) << QSize(384, 192);
    QTest::addRow("medium, enlarged") << 2 << QSize(100, 50) << QSize(384, 192);
    QTest::addRow("high, tall") << 3 << QSize(300, 900) << QSize(170, 512);
    QTest::addRow("quality 0") << 0 << QSize(300, 200) << QSize();
    QTest::addRow("quality 4") << 4 << QSize(300, 200) << QSize();
}

void TestThumbCache::thumbnailSizes() {
    QFETCH(int, quality);
    QFETCH(QSize, image);
    QFETCH(QSize, thumb);
    m_store->settings.previewQuality = quality;
    // The fetched QSize named image hides the member function, hence this->.
    this->image(1, image.width(), image.height());
    m_store->loadThumbIcon(0, {}, 0, {{1, "a"}}, false, false, -1);
    const QByteArray bytes = contents(m_store->genNamebyID(1));
    QVERIFY(QFileInfo::exists(m_store->genNamebyID(1)));
    // A default QSize is -1 x -1 and so not valid. In those rows the cache file must exist and be
    // empty.
    if (!thumb.isValid()) {
        QVERIFY(bytes.isEmpty());
        return;
    }
    QVERIFY(isSingleJpegStream(bytes));
    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "JPG"));
    QCOMPARE(decoded.size(), thumb);
    // The picture handed out from memory has the size of the one on disk; no further scaling
    // happens on the way.
    QCOMPARE(m_store->getThumbImage(0).value(0).size(), thumb);
}

// Cache files are made for all pictures of a record, while its table entry and the pictures in
// memory are limited by thumbsPerRecord, which starts out at one.
void TestThumbCache::thumbsPerRecord() {
    image(1, 60, 30);
    image(2, 30, 60);
    image(3, 50, 50);
    const QList<idNameImg> images{{1, "a"}, {2, "b"}, {3, "c"}};
    m_store->loadThumbIcon(4, {}, 0, images, false, false, -1);
    for (int id : {1, 2, 3}) {
        QVERIFY(QFileInfo::exists(m_store->genNamebyID(id)));
    }
    QCOMPARE(m_store->thumbFileNames().value(4), QStringList{m_store->genNamebyID(1)});
    const QList<QImage> one = m_store->getThumbImage(4);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.at(0).size(), QSize(256, 128));

    m_store->settings.thumbsPerRecord = 3;
    // The call to getThumbImage above left one picture for record 4 in memory, and a hit there is
    // returned without a look at the files. This load must therefore drop that entry as well as
    // widen the table, or the next call would still give one picture.
    m_store->loadThumbIcon(4, {}, 0, images, true, false, -1);
    const QList<QImage> three = m_store->getThumbImage(4);
    QCOMPARE(three.size(), 3);
    QCOMPARE(three.at(0).size(), QSize(256, 128));
    QCOMPARE(three.at(1).size(), QSize(128, 256));
    QCOMPARE(three.at(2).size(), QSize(256, 256));
}

// A new modification time means a new cache file name, so an outdated thumbnail is not overwritten
// but left beside the new one. Loading does not remove it; syncThumbsFolderImage does.
void TestThumbCache::touchedImageGetsNewCacheFile() {
    const QString path = image(5, 40, 20);
    setModified(path, QDateTime::fromSecsSinceEpoch(1600000000));
    m_store->loadThumbIcon(0, {}, 0, {{5, "e"}}, false, false, -1);
    const QString before = m_store->genNamebyID(5);
    QVERIFY(QFileInfo::exists(before));

    setModified(path, QDateTime::fromSecsSinceEpoch(1600000100));
    const QString after = m_store->genNamebyID(5);
    QVERIFY(after != before);
    m_store->loadThumbIcon(0, {}, 0, {{5, "e"}}, false, false, -1);
    QVERIFY(QFileInfo::exists(after));
    QVERIFY(QFileInfo::exists(before));

    m_store->syncThumbsFolderImage(nullptr);
    QVERIFY(QFileInfo::exists(after));
    QVERIFY(!QFileInfo::exists(before));
}

void TestThumbCache::checkOnlyAcceptsEmptyFile() {
    // An unreadable image leaves an empty cache file, which the load-time
    // check accepts and the full check rebuilds.
    const QString path = m_store->getNamebyID(7, false);
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1650000000);
    setModified(path, when);
    m_store->loadThumbIcon(0, {}, 0, {{7, "g"}}, false, false, -1);
    const QString cacheFile = m_store->genNamebyID(7);
    QVERIFY(QFileInfo::exists(cacheFile));
    QCOMPARE(QFileInfo(cacheFile).size(), 0);
    // A picture that can't be decoded still takes its place in the list, as a null image, so
    // callers have to test the entries and not just the size of the list.
    QCOMPARE(m_store->getThumbImage(0).size(), 1);
    QVERIFY(m_store->getThumbImage(0).at(0).isNull());

    // The image becomes readable under the same time stamp, so the name stays.
    writeImage(path, 20, 20);
    // Writing the picture moved its modification time. Without setting it back, the name would
    // change and the test would look at a different cache file.
    setModified(path, when);
    QCOMPARE(m_store->genNamebyID(7), cacheFile);
    // Sixth argument true: the load-time check, satisfied with a file that exists, so the empty
    // file stays although the picture could now be read.
    m_store->loadThumbIcon(0, {}, 0, {{7, "g"}}, false, true, -1);
    QCOMPARE(QFileInfo(cacheFile).size(), 0);
    // Fifth argument true: the full check, which replaces the empty file. The null image cached in
    // memory above must go too, since the last line expects 20 x 20 enlarged to 256 x 256.
    m_store->loadThumbIcon(0, {}, 0, {{7, "g"}}, true, false, -1);
    QVERIFY(isSingleJpegStream(contents(cacheFile)));
    QCOMPARE(m_store->getThumbImage(0).value(0).size(), QSize(256, 256));
}

// Covers both directions between ids and cache file names. With true as second argument
// getNamePreviewbyID gives the folder alone; with false it gives an existing file's name, or the
// generated name if there is none.
void TestThumbCache::previewNames() {
    QCOMPARE(m_store->getNamePreviewbyID(3, true), m_cache);
    // A preview file under an older, 17 characters longer name is found.
    const QString longer = m_store->genNamebyID(3) + "_0000000000000000";
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QFile(longer).open(QIODevice::WriteOnly);
    QCOMPARE(m_store->getNamePreviewbyID(3, false), longer);
    QVERIFY(QFile::remove(longer));
    QCOMPARE(m_store->getNamePreviewbyID(3, false), m_store->genNamebyID(3));

    // The way back reads the id from the 16 hex digits and ignores the digest, which need not
    // match the picture's time. Digits that are not hex, as in the second name, give id 0, and the
    // third shows that a suffix after the digits does no harm.
    QCOMPARE(m_store->getNamebyPreview(m_cache + "ij0123456789abcdef0123456789abcdef000000000000001a"),
             m_docs + "img0000001a.jpg");
    QCOMPARE(m_store->getNamebyPreview(m_cache + "ij0123456789abcdef0123456789abcdef00000000000000zz"),
             m_docs + "img00000000.jpg");
    QCOMPARE(m_store->getNamebyPreview(m_cache + "ab000000000000001a.old.jpg"), m_docs + "img0000001a.jpg");
}

void TestThumbCache::memoryCacheEviction() {
    writeImage(m_cache + "thumb.jpg", 8, 8);
    // The same file twice counts as two images: the bound is on images held, not on records or
    // distinct files.
    const QList<QString> two{m_cache + "thumb.jpg", m_cache + "thumb.jpg"};
    CCashThumbImages cache;
    // 64 images fill the cache without eviction; the record loaded last may pass the bound.
    for (int key = 0; key < 32; ++key) {
        QCOMPARE(cache.getImage(key, two).size(), 2);
    }
    QCOMPARE(cache.imageCount(), 64);
    // The bound is checked before a record is loaded. With exactly 64 images nothing is evicted
    // yet, and the six new ones take the count to 70.
    QCOMPARE(cache.getImage(50, two + two + two).size(), 6);
    QCOMPARE(cache.imageCount(), 70);
    // Now 70 images exceed the bound, so records are evicted first and the two new images are
    // added after that. The record just asked for is thus never among those evicted by its own
    // call.
    const QList<QImage> loaded = cache.getImage(100, two);
    QCOMPARE(loaded.size(), 2);
    QVERIFY(!loaded.at(0).isNull());
    // Whole records go, in the table's order, until at most 64 remain; the last
    // record removed holds 2 or 6 images, so 58 to 64 stay before the new record's 2.
    const int kept = cache.imageCount() - 2;
    QVERIFY2(kept <= 64 && kept >= 58 && kept % 2 == 0, qPrintable(QString::number(kept)));
    QVERIFY(cache.contains(100));
    // A hit returns what is cached, whatever the files say.
    QCOMPARE(cache.getImage(100, {}).size(), 2);
    cache.delAllImage();
    QCOMPARE(cache.imageCount(), 0);
}

// Decoding ahead changes neither what getImage returns nor what the cache
// keeps and evicts: a cache that predecoded a paint's records and one that
// did not go through the same calls in step, across eviction, a record
// already cached, a file two records share, a file that does not decode and
// a record without files.
void TestThumbCache::predecodedGetsTheSameImages() {
    writeImage(m_cache + "a.jpg", 8, 6);
    writeImage(m_cache + "b.jpg", 5, 9);
    QFile broken(m_cache + "broken.jpg");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const QString a = m_cache + "a.jpg";
    const QString b = m_cache + "b.jpg";
    QHash<int, QStringList> files;
    for (int key = 0; key < 40; ++key) {
        // Multiples of 3 get one file and the others two, so records of different size are
        // evicted.
        files.insert(key, key % 3 ? QStringList{a, b} : QStringList{b});
    }
    files.insert(40, {m_cache + "broken.jpg", a});
    files.insert(41, {});
    CCashThumbImages plain;
    CCashThumbImages ahead;
    for (CCashThumbImages* cache : {&plain, &ahead}) {
        // Record 3 is in both caches beforehand, so predecode has to leave it out and the first
        // call of the loop below is a hit.
        cache->getImage(3, files.value(3));
    }
    ahead.predecode(files);
    // Of the keys 0 to 39, 26 have two files and 14 have one; record 3 is one of the latter and
    // already cached, which leaves 13. Record 40 adds two, the undecodable file included, and
    // record 41 none: 52 + 13 + 2 = 67. A file shared by records counts once for each.
    QCOMPARE(ahead.predecodedCount(), 2 * 26 + 13 + 2); // every file of every record not cached
    // The files of all records come to 68, so the bound of 64 is passed in the last few calls and
    // eviction is covered. Both caches must get the same calls in the same order, because eviction
    // follows the order of the table.
    for (int key : {3, 0, 1, 2, 40, 41, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}) {
        const QList<QImage> expected = plain.getImage(key, files.value(key));
        const QList<QImage> got = ahead.getImage(key, files.value(key));
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).isNull(), expected.at(i).isNull());
            QCOMPARE(got.at(i), expected.at(i));
        }
        QCOMPARE(ahead.imageCount(), plain.imageCount());
        // Compared after each call, not just at the end, so that a record evicted at a different
        // moment is noticed even if the final contents agree.
        for (int k = 0; k <= 41; ++k) {
            QCOMPARE(ahead.contains(k), plain.contains(k));
        }
    }
}

// What no call asked for goes with dropPredecoded, and a file changed after
// it is read again.
void TestThumbCache::unusedPredecodedAreDropped() {
    const QString file = m_cache + "t.jpg";
    writeImage(file, 8, 8);
    CCashThumbImages cache;
    // Two records share the file, which makes two predecoded entries. getImage uses up the one of
    // the record it is asked for, so after record 1 one is left.
    cache.predecode({{1, {file}}, {2, {file}}});
    QCOMPARE(cache.predecodedCount(), 2);
    QCOMPARE(cache.getImage(1, {file}).first().size(), QSize(8, 8));
    QCOMPARE(cache.predecodedCount(), 1);
    cache.dropPredecoded();
    QCOMPARE(cache.predecodedCount(), 0);
    writeImage(file, 4, 4);
    // Reading 4 x 4 proves that the file was decoded anew; a leftover of the predecoded picture
    // would still be 8 x 8.
    QCOMPARE(cache.getImage(2, {file}).first().size(), QSize(4, 4));
}

// Record r shows picture r + 1. All records are also loaded into memory, so the shift can be
// checked in the table of names and in the memory cache.
void TestThumbCache::deleteRecordShiftsTables() {
    for (int id = 1; id <= 10; ++id) {
        image(id, 10 + id, 10);
    }
    for (int record = 0; record < 10; ++record) {
        m_store->loadThumbIcon(record, {}, 0, {{record + 1, "x"}}, false, false, -1);
        QCOMPARE(m_store->getThumbImage(record).size(), 1);
    }
    const QHash<int, QStringList> before = m_store->thumbFileNames();
    // Despite its name delImageId takes a record number: record 5, which shows picture 6, goes,
    // and records 6 to 9 move down to 5 to 8.
    m_store->delImageId(5);
    const QHash<int, QStringList> after = m_store->thumbFileNames();
    QCOMPARE(after.size(), 9);
    for (int record = 0; record < 5; ++record) {
        QCOMPARE(after.value(record), before.value(record));
    }
    for (int record = 5; record < 9; ++record) {
        QCOMPARE(after.value(record), before.value(record + 1));
    }
    QVERIFY(!after.contains(9));
    QVERIFY(m_store->cashThumbImages.contains(8));
    QVERIFY(!m_store->cashThumbImages.contains(9));
    QCOMPARE(m_store->cashThumbImages.imageCount(), 9);
}

// Deleting several records in one call leaves the tables as deleting them
// one by one from the last to the first does.
void TestThumbCache::deleteSeveralRecords_data() {
    // The numbers in each row are in ascending order. The tests rely on this when they walk the
    // list backwards to delete from the last record to the first.
    QTest::addColumn<QVector<int>>("removed");
    QTest::addRow("first and last") << QVector<int>{0, 9};
    QTest::addRow("a run in the middle") << QVector<int>{4, 5, 6};
    QTest::addRow("scattered") << QVector<int>{1, 3, 8};
    QTest::addRow("all") << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::addRow("beyond the table") << QVector<int>{2, 15};
}

void TestThumbCache::deleteSeveralRecords() {
    QFETCH(QVector<int>, removed);
    for (int id = 1; id <= 10; ++id) {
        image(id, 10 + id, 10);
    }
    // Gives both runs the same start: ten table entries, with records 0, 2, 4, 6 and 8 in memory.
    // The gaps in memory make a wrong shift visible there.
    const auto fill = [this] {
        m_store->clearThumbImage();
        for (int record = 0; record < 10; ++record) {
            m_store->loadThumbIcon(record, {}, 0, {{record + 1, "x"}}, false, false, -1);
            if (record % 2 == 0) {
                m_store->getThumbImage(record); // every other record in memory too
            }
        }
    };
    fill();
    // Each deletion moves the later records down, so going backwards keeps the remaining numbers
    // valid. For 1, 3 and 8, records 0, 2, 4 and 6 stay in memory and end up at 0, 1, 2 and 4.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        m_store->delImageId(*it);
    }
    const QHash<int, QStringList> expected = m_store->thumbFileNames();
    QList<int> expectedCached;
    for (int record = 0; record < 10; ++record) {
        if (m_store->cashThumbImages.contains(record)) {
            expectedCached.append(record);
        }
    }
    // The loop above looks at numbers 0 to 9 only; the count would also reveal an entry left
    // elsewhere.
    const int expectedCount = m_store->cashThumbImages.imageCount();

    fill();
    m_store->delImageIds(removed);
    QCOMPARE(m_store->thumbFileNames(), expected);
    QList<int> cached;
    for (int record = 0; record < 10; ++record) {
        if (m_store->cashThumbImages.contains(record)) {
            cached.append(record);
        }
    }
    QCOMPARE(cached, expectedCached);
    QCOMPARE(m_store->cashThumbImages.imageCount(), expectedCount);
}

// A record's cell picture moves with it when records before it are deleted,
// one at a time or several at once, and a deleted record's goes.
void TestThumbCache::cellPicturesFollowDeletes_data() {
    deleteSeveralRecords_data();
}

void TestThumbCache::cellPicturesFollowDeletes() {
    QFETCH(QVector<int>, removed);
    // Built from the record's original number, which the picture keeps after a move. A lookup at
    // the new number therefore succeeds only if the right picture arrived there.
    const auto what = [](int record) {
        CCashThumbImages::CellPictureKey key;
        key.files = QStringList{QStringLiteral("thumb%1").arg(record)};
        key.cell = QSize(40, 20);
        return key;
    };
    for (bool together : {false, true}) {
        CCashThumbImages cache;
        for (int record = 0; record < 10; ++record) {
            CCashThumbImages::CellPicture picture;
            picture.image = QImage(38, 18, QImage::Format_ARGB32_Premultiplied);
            picture.width = record; // tells the records apart
            cache.keepCellPicture(record, what(record), picture);
        }
        if (together) {
            cache.delImageIds(removed);
        } else {
            for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
                cache.delImageId(*it, true);
            }
        }
        int kept = 0;
        for (int record = 0; record < 10; ++record) {
            if (removed.contains(record)) {
                continue;
            }
            const auto below = [record](int r) { return r < record; };
            // A record moves down by the number of deleted records before it. With 4, 5 and 6
            // deleted, record 8 is found at 8 - 3 = 5; with 2 and 15 deleted, record 9 is at 8, as
            // 15 lies behind it.
            const int key = record - int(std::count_if(removed.cbegin(), removed.cend(), below));
            const CCashThumbImages::CellPicture* picture = cache.cellPicture(key, what(record));
            QVERIFY2(picture, qPrintable(QStringLiteral("record %1 at %2").arg(record).arg(key)));
            QCOMPARE(picture->width, record);
            ++kept;
        }
        // The survivors were all found, so an equal count means that no deleted record's picture
        // is left.
        QCOMPARE(cache.cellPictureCount(), kept);
        // The format takes 4 bytes per pixel, so each picture accounts for 38 * 18 * 4 = 2736
        // bytes. The total has to shrink with the deletions, or the bound would be reached too
        // early.
        QCOMPARE(cache.cellPictureBytes(), qint64(kept) * 38 * 18 * 4);
    }
}

// However many cells are painted, the kept pictures stay within their bound,
// and the ones painted last are among those kept.
void TestThumbCache::cellPicturesStayWithinBound() {
    CCashThumbImages cache;
    const qint64 each = 100 * 100 * 4;
    // Enough pictures of 40000 bytes for three times the bound, so older ones have to be dropped
    // along the way.
    const int records = int(3 * CCashThumbImages::MaxCellPictureBytes / each);
    CCashThumbImages::CellPictureKey what;
    what.cell = QSize(102, 102);
    for (int record = 0; record < records; ++record) {
        CCashThumbImages::CellPicture picture;
        picture.image = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
        cache.keepCellPicture(record, what, picture);
        QVERIFY(cache.cellPictureBytes() <= CCashThumbImages::MaxCellPictureBytes);
        // Record 0 is painted again every time: it is never the one dropped.
        QVERIFY(cache.cellPicture(0, what));
    }
    QCOMPARE(cache.cellPictureBytes(), cache.cellPictureCount() * each);
    // Keeping within the bound must not empty the cache: more than half of the pictures that fit
    // have to remain.
    QVERIFY(cache.cellPictureCount() > CCashThumbImages::MaxCellPictureBytes / each / 2);
    QVERIFY(cache.cellPicture(records - 1, what));
    // A picture kept again for the same record replaces the old one.
    const int count = cache.cellPictureCount();
    CCashThumbImages::CellPicture smaller;
    smaller.image = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    cache.keepCellPicture(records - 1, what, smaller);
    QCOMPARE(cache.cellPictureCount(), count);
    // The replaced picture's 40000 bytes are taken off and the new one's 10 * 10 * 4 = 400 added,
    // while the other count - 1 pictures stay.
    QCOMPARE(cache.cellPictureBytes(), (count - 1) * each + 400);
    cache.delAllImage();
    QCOMPARE(cache.cellPictureCount(), 0);
    QCOMPARE(cache.cellPictureBytes(), 0);
}

void TestThumbCache::recordWithoutImages() {
    m_store->loadThumbIcon(2, {}, 0, {}, false, false, -1);
    QVERIFY(!m_store->thumbFileNames().contains(2));
    QVERIFY(m_store->getThumbImage(2).isEmpty());
    // Asked a second time on purpose: the first call must not leave an entry in memory for a
    // record that has no table entry.
    QVERIFY(m_store->getThumbImage(2).isEmpty());
    QVERIFY(!m_store->cashThumbImages.contains(2));
}

void TestThumbCache::scaledThumbImage() {
    image(9, 400, 200);
    // The result fits into 64 x 64 with its proportions kept, so 400 x 200 becomes 64 x 32. The
    // call also writes the cache file, without any loadThumbIcon before it.
    const QImage thumb = m_store->getScaledThumbImage(9, 0, 64, 64);
    QCOMPARE(thumb.size(), QSize(64, 32));
    QVERIFY(isSingleJpegStream(contents(m_store->genNamebyID(9))));
    // Picture 10 has no file. Unlike loadThumbIcon, which leaves an empty cache file for a missing
    // picture, this call must create none.
    QVERIFY(m_store->getScaledThumbImage(10, 0, 64, 64).isNull());
    QVERIFY(!QFileInfo::exists(m_store->genNamebyID(10)));
}

void TestThumbCache::syncDeletesStaleFiles() {
    image(1, 20, 20);
    image(2, 20, 20);
    m_store->loadThumbIcon(0, {}, 0, {{1, "a"}, {2, "b"}}, false, false, -1);
    const QString kept1 = m_store->genNamebyID(1);
    const QString kept2 = m_store->genNamebyID(2);
    // A second, older-style file of image 1, a file of a deleted image and
    // files that are not the cache's own.
    const QString duplicate = m_cache + "it" + kept1.mid(m_cache.size() + 2);
    // The id 63 in hex is 99, for which no picture exists. The name "ijk" in the list below starts
    // like a cache file but lacks the digits, so it has to stay.
    const QString orphan = m_cache + "ij" + QString(32, 'a') + "0000000000000063";
    for (const QString& name : {duplicate, orphan, m_cache + "notes.txt", m_cache + "ijk"}) {
        QFile(name).open(QIODevice::WriteOnly);
    }
    CProgressDialog dialog;
    m_store->syncThumbsFolderImage(&dialog);
    // The hidden mark of a folder checked for thumbnails on their side stays.
    QCOMPARE(filesIn(m_cache), (QStringList{".upright-thumbnails", QFileInfo(kept1).fileName(),
                                             QFileInfo(kept2).fileName(), "ijk", "notes.txt"}));
    QVERIFY(dialog.value() >= 5 && dialog.value() <= 10);

    // With no image files every cache file goes; a null dialog is fine.
    QFile::remove(m_store->getNamebyID(1, false));
    QFile::remove(m_store->getNamebyID(2, false));
    m_store->syncThumbsFolderImage(nullptr);
    // The parentheses around the list keep the commas in its braces from splitting the macro's
    // arguments.
    QCOMPARE(filesIn(m_cache), (QStringList{".upright-thumbnails", "ijk", "notes.txt"}));
}

void TestThumbCache::fullRemoveKeepsForeignFiles() {
    image(1, 20, 20);
    m_store->loadThumbIcon(0, {}, 0, {{1, "a"}}, false, false, -1);
    // Loads the picture into memory too, so that the zero count after the removal means something.
    QCOMPARE(m_store->getThumbImage(0).size(), 1);
    QFile(m_cache + "readme").open(QIODevice::WriteOnly);
    m_store->fullRemoveCahce();
    // Just the foreign file may be left. The hidden mark, which a sync keeps, must not remain
    // here.
    QCOMPARE(filesIn(m_cache), QStringList{"readme"});
    QVERIFY(m_store->thumbFileNames().isEmpty());
    QCOMPARE(m_store->cashThumbImages.imageCount(), 0);

    // An unset cache folder never means the working directory.
    m_store->setCacheFolder(QString());
    m_store->fullRemoveCahce();
    m_store->syncThumbsFolderImage(nullptr);
    m_store->loadThumbIcon(0, {}, 0, {{1, "a"}}, false, false, -1);
    // Cache file names are the folder followed by "ij" and digits. Without a folder they would be
    // relative paths, so a stray file would turn up in the current directory.
    QVERIFY(QDir::current().entryList({"ij*"}).isEmpty());
}

// In plain rows the folder is named id + base as given; the others must get a name of 32 hex
// digits instead, so that no slash, leading dot or excessive length reaches the file system.
void TestThumbCache::cacheFolderNames_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("plain");
    QTest::addRow("ordinary") << "1a2b3c" << "My Stamps" << true;
    QTest::addRow("dots and dashes") << "x-1_2" << "coins.v2" << true;
    QTest::addRow("slash") << "1" << "../../etc" << false;
    QTest::addRow("leading dot") << "" << ".hidden" << false;
    QTest::addRow("non-ASCII") << "7" << "Марки" << false;
    QTest::addRow("empty") << "" << "" << false;
    QTest::addRow("very long") << "1" << QString(300, 'a') << false;
}

void TestThumbCache::cacheFolderNames() {
    QFETCH(QString, id);
    QFETCH(QString, base);
    QFETCH(bool, plain);
    const QString folder = thumbCacheFolderFor("/data/app", id, base);
    QVERIFY(folder.startsWith("/data/app/TavrinHX/"));
    QVERIFY(folder.endsWith(".cch/"));
    // The prefix "/data/app/TavrinHX/" has 19 characters and the ending ".cch/" has 5; what
    // remains is the folder's own name.
    const QString name = folder.mid(19).chopped(5);
    QVERIFY(!name.contains('/'));
    if (plain) {
        QCOMPARE(name, id + base);
    } else {
        QCOMPARE(name.size(), 32);
        // fromHex skips characters that are not hex digits and toHex writes lower case, so the
        // name survives the round trip only if it consists of lower-case hex digits.
        QCOMPARE(QString::fromLatin1(QByteArray::fromHex(name.toLatin1()).toHex()), name);
    }
}

// Accepted are "ij" or "it" with 32 + 16 lower-case hex digits, and "it" with 16 digits alone. The
// rejected rows each break one rule, such as upper case, 12 digits for the id, or text after the
// digits.
void TestThumbCache::cacheFileNamePattern_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own");
    const QString digest(32, 'c');
    QTest::addRow("current") << "ij" + digest + "000000000000001a" << true;
    QTest::addRow("older it name") << "it" + digest + "000000000000001a" << true;
    QTest::addRow("short it name") << "it000000000000001a" << true;
    QTest::addRow("upper case current") << "ij" + digest.toUpper() + "000000000000001A" << false;
    QTest::addRow("current, too short") << "ij" + digest + "00000000001a" << false;
    QTest::addRow("with suffix") << "ij" + digest + "000000000000001a.jpg" << false;
    QTest::addRow("other file") << "image.jpg" << false;
    QTest::addRow("database") << "stamps.hx" << false;
}

void TestThumbCache::cacheFileNamePattern() {
    QFETCH(QString, name);
    QFETCH(bool, own);
    // The function gets the bare file name, without its folder.
    QCOMPARE(isThumbCacheFileName(name), own);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below,
// after the class.
HX_TEST(TestThumbCache)
#include "tst_thumbcache.moc"
