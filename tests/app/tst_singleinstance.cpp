// One instance per user: a second start hands its path over and exits.
#include "app/SingleInstance.h"
#include "tests/common/HxTest.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsOverPath() {
        QTemporaryDir dir;
        const QString key = "hx-test-" + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(dir.path(), key);
        QVERIFY(first.acquire(0));
        QSignalSpy received(&first, &SingleInstance::pathReceived);

        QProcess second;
        second.start(HX_APP_TESTHELPER, {"send", dir.path(), key, "/x/My Collection.hx"});
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        QCOMPARE(received.first().first().toString(), QString("/x/My Collection.hx"));
        // Keep our event loop running: the child waits for our answer.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
    }

    // Once the first instance is gone, the lock can be taken again.
    void lockReleased() {
        QTemporaryDir dir;
        const QString key = "hx-test-" + QUuid::createUuid().toString(QUuid::Id128);
        {
            SingleInstance first(dir.path(), key);
            QVERIFY(first.acquire(0));
            SingleInstance other(dir.path(), key);
            QVERIFY(!other.acquire(100));
        }
        SingleInstance again(dir.path(), key);
        QVERIFY(again.acquire(0));
    }
};
HX_TEST(TestSingleInstance)
#include "tst_singleinstance.moc"
