// One instance per user: a second start hands its path over and exits.
#include "app/SingleInstance.h"
#include "tests/common/HxTest.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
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

    // The receiver may show a box (an event loop of its own) in which the
    // second start hangs up and its socket goes: the path is handed on only
    // after the socket's handler has returned, so nothing returns into it.
    void receiverMayRunItsOwnLoop() {
        QTemporaryDir dir;
        const QString key = "hx-test-" + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(dir.path(), key);
        QVERIFY(first.acquire(0));
        QProcess second;
        int received = 0;
        connect(&first, &SingleInstance::pathReceived, this, [&](const QString&) {
            ++received;
            // Like a modal box: runs until the second start has ended.
            QEventLoop box;
            connect(&second, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &box, &QEventLoop::quit);
            QTimer::singleShot(10000, &box, &QEventLoop::quit);
            if (second.state() != QProcess::NotRunning) {
                box.exec();
            }
            QTest::qWait(200); // the hang-up and the socket's deletion
        });
        second.start(HX_APP_TESTHELPER, {"send", dir.path(), key, "/x/notes.txt"});
        QTRY_COMPARE_WITH_TIMEOUT(received, 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
        QTest::qWait(100);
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
