// The memory cache of CStorage::getImage: a picture read once is handed out
// again without reading its file, until the file changes.
#include "images/CStorage.h"
#include "tests/common/HxTest.h"
#include "tests/images/ImageFixtures.h"

#include <QFile>
#include <QTemporaryDir>

class TestStorageImageCache : public QObject {
    Q_OBJECT
private slots:
    void changedFilesAreReadAgain() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/db/";
        QVERIFY(QDir().mkpath(folder));
        CStorageSettings settings;
        settings.setDocFolder(folder);
        CStorage store(nullptr, settings);
        const QString path = folder + "img00000001.jpg";
        imgtest::writeImage(path, 7, 5);
        QCOMPARE(store.getImage(1)->size(), QSize(7, 5));
        QCOMPARE(store.getImage(1)->size(), QSize(7, 5));
        // Another picture under the same name is read anew. It differs in
        // size on disk too: two writes within one clock tick of the file
        // system share their modification time.
        imgtest::writeImage(path, 30, 90);
        QCOMPARE(store.getImage(1)->size(), QSize(30, 90));
        // A removed file gives no picture, whatever the cache held.
        QVERIFY(QFile::remove(path));
        QVERIFY(!store.getImage(1));
    }
};

HX_TEST(TestStorageImageCache)
#include "tst_storageimagecache.moc"
