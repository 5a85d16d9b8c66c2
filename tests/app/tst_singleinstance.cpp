// One instance per user: a second start hands its path over and exits.
#include "app/SingleInstance.h"
#include "tests/common/HxChildRun.h"
#include "tests/common/HxTest.h"

#include <QLocalSocket>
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

    // The receiver may show a box (an event loop of its own) in which the
    // second start hangs up and its socket goes: the path is handed on only
    // after the socket's handler has returned, so nothing returns into it.
    // Run in a child whose allocator overwrites freed memory at once and
    // keeps no per-thread cache, so such a return faults every time.
    void receiverMayRunItsOwnLoop() {
        hxtest::ChildOptions options;
        options.environment.insert("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=165");
        options.environment.insert("QT_QPA_PLATFORM", "offscreen");
        const hxtest::ChildResult child = hxtest::runChild("SingleInstanceReceiverChild", "ownLoop", options);
        QVERIFY2(child.exitCode == 0, child.output.constData());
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
// The child of receiverMayRunItsOwnLoop: the running instance's side.
class SingleInstanceReceiverChild : public QObject {
    Q_OBJECT
private slots:
    void ownLoop() {
        QTemporaryDir dir;
        const QString key = "hx-test-" + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(dir.path(), key);
        QVERIFY(first.acquire(0));
        QProcess second;
        int received = 0;
        bool socketGone = false;
        connect(&first, &SingleInstance::pathReceived, this, [&](const QString&) {
            ++received;
            // Like a modal box: runs until the second start has hung up and
            // its socket has been deleted.
            QTRY_VERIFY_WITH_TIMEOUT(first.findChildren<QLocalSocket*>().isEmpty(), 20000);
            socketGone = true;
        });
        second.start(HX_APP_TESTHELPER, {"send", dir.path(), key, "/x/notes.txt"});
        QTRY_COMPARE_WITH_TIMEOUT(received, 1, 20000);
        QVERIFY(socketGone);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);
    }
};

HX_TEST(TestSingleInstance)
[[maybe_unused]] static const int kChildRegistered =
    hxtest::childClassRequested("SingleInstanceReceiverChild")
        ? hxtest::registerTest("SingleInstanceReceiverChild",
                               [] { return static_cast<QObject*>(new SingleInstanceReceiverChild); })
        : 0;
#include "tst_singleinstance.moc"
