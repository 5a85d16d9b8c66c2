// Many images imported on the main thread, their thumbnails built by pool
// tasks while the main thread keeps reading the record table.
#include "images/CStorage.h"
#include "tests/common/HxTest.h"
#include "tests/images/ImageFixtures.h"

#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace imgtest;

// Checks that thumbnail tasks running side by side leave the store's record table and cache folder
// complete. One test adds 200 pictures in turn, hands one task per record to an eight-thread pool,
// polls the table while they run, then compares table and files with the stored ids. The other
// starts 40 tasks and clears the table straight away. Both work in a temporary folder and compare
// results only after the store has waited for its tasks.
class TestThumbPool : public QObject {
    Q_OBJECT
private slots:
    void importsThenPoolThumbnails();
    void clearWaitsForTasks();
};

void TestThumbPool::importsThenPoolThumbnails() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString docs = dir.path() + "/db/", cache = dir.path() + "/cache/", sources = dir.path() + "/src/";
    QVERIFY(QDir().mkpath(docs) && QDir().mkpath(cache) && QDir().mkpath(sources));
    CStorageSettings settings;
    settings.setDocFolder(docs);
    settings.setCacheFolder(cache);
    // Matches the two images given to each record below.
    settings.thumbsPerRecord = 2;
    CStorage store(nullptr, settings);

    constexpr int Count = 200;
    QList<idNameImg> stored;
    for (int i = 0; i < Count; ++i) {
        const QString path = sources + QString("photo%1.png").arg(i);
        // The colour differs for every i, so no two files hold the same picture, though the sizes
        // repeat.
        QVERIFY(writeImage(path, 24 + i % 16, 16 + i % 8, QColor(i, 255 - i, i / 2)));
        stored.append(store.addImage(path));
        QVERIFY(stored.last().id > 0);
    }

    // Declared after the store, so it is destroyed first; its destructor waits for the tasks if a
    // check returns early.
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    for (int i = 0; i < Count; ++i) {
        LoadThumbIconArgs args;
        args.recordIndex = i;
        // Each record shows its own image and, second, its neighbour's, so
        // tasks also meet on the same cache files.
        args.images = {stored.at(i), stored.at((i + 1) % Count)};
        args.taskIndex = i;
        store.startLoadThumbIconThread(args, &pool);
    }
    // The main thread keeps using the table meanwhile.
    for (int n = 0; pool.activeThreadCount() > 0 && n < 100000; ++n) {
        store.thumbFileNames();
        store.getThumbImage(n % Count);
    }
    store.waitForThumbTasks();

    QSet<int> ids;
    QSet<QString> imageFiles, cacheFiles;
    for (const idNameImg& image : qAsConst(stored)) {
        ids.insert(image.id);
        imageFiles.insert(store.getNamebyID(image.id, false));
    }
    QCOMPARE(ids.size(), Count);
    QCOMPARE(filesIn(docs).size(), Count);

    const QHash<int, QStringList> table = store.thumbFileNames();
    QCOMPARE(table.size(), Count);
    for (int i = 0; i < Count; ++i) {
        const QStringList files = table.value(i);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0), store.genNamebyID(stored.at(i).id));
        QCOMPARE(files.at(1), store.genNamebyID(stored.at((i + 1) % Count).id));
        cacheFiles.insert(files.at(0));
        const QImage thumb(files.at(0), "JPG");
        QVERIFY2(!thumb.isNull(), qPrintable(files.at(0)));
        // The sources are at most 39 x 23, so a longer side of 256 means they were scaled up.
        QCOMPARE(qMax(thumb.width(), thumb.height()), 256);
    }
    QCOMPARE(cacheFiles.size(), Count);
    // Two records ask for each image, yet the 400 requests must leave 200 files, one per id.
    QCOMPARE(filesIn(cache).size(), Count);
}

void TestThumbPool::clearWaitsForTasks() {
    QTemporaryDir dir;
    const QString docs = dir.path() + "/db/", cache = dir.path() + "/cache/";
    QVERIFY(QDir().mkpath(docs) && QDir().mkpath(cache));
    CStorageSettings settings;
    settings.setDocFolder(docs);
    settings.setCacheFolder(cache);
    CStorage store(nullptr, settings);
    for (int id = 1; id <= 40; ++id) {
        writeImage(store.getNamebyID(id, false), 300, 200);
    }
    for (int i = 0; i < 40; ++i) {
        LoadThumbIconArgs args;
        args.recordIndex = i;
        args.images = {{i + 1, QString()}};
        store.startLoadThumbIconThread(args);
    }
    // Clearing waits for the tasks, so none refills the table afterwards.
    store.clearThumbImage();
    // Clearing empties the table but leaves the files; 40 of them show that every task had run.
    QCOMPARE(filesIn(cache).size(), 40);
    QVERIFY(store.thumbFileNames().isEmpty());
    // A task still running at the first check would have refilled the table by the second.
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(store.thumbFileNames().isEmpty());
}

HX_TEST(TestThumbPool)
#include "tst_thumbpool.moc"
