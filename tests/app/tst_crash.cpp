// The crash handler and the choice of the dump that is sent at the next start.
#include "app/CrashReporting.h"
#include "tests/common/HxTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void makeDump(const QString& path, qint64 size, const QDateTime& modified) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size)); // sparse: no real bytes written
    f.close();
    // Opened for reading and writing because WriteOnly alone would cut the file back to zero
    // bytes. The time is set last, so that the resize cannot replace it.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    // Entry i of sizes and hours describes one file, named from A on: sizes of 1 and 2 MiB at
    // hours 10 and 11 make A.dmp and the newer B.dmp. An empty chosen expects no dump to send and
    // an empty folder.
    void chooseDump_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<int>>("hours");
        QTest::addColumn<QString>("chosen");
        const qint64 mib = 1 << 20;
        QTest::addRow("newest wins") << QList<qint64>{mib, 2 * mib} << QList<int>{10, 11} << "B.dmp";
        // A too large dump neither is sent nor hides an older usable one.
        QTest::addRow("too large first") << QList<qint64>{60000000, mib} << QList<int>{11, 10} << "B.dmp";
        // The limit itself is still allowed: a dump of exactly kMaxDumpSize bytes is chosen, and
        // one byte more leaves nothing.
        QTest::addRow("limit sent") << QList<qint64>{kMaxDumpSize} << QList<int>{9} << "A.dmp";
        QTest::addRow("one over the limit") << QList<qint64>{kMaxDumpSize + 1} << QList<int>{9} << "";
    }
    void chooseDump() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, hours);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        for (int i = 0; i < sizes.size(); ++i) {
            makeDump(dir.filePath(QString(QChar('A' + i)) + ".dmp"), sizes[i],
                     QDateTime(QDate(2026, 3, 14), QTime(hours[i], 0)));
        }
        const QString result = chooseDumpToSend(dir.path());
        QCOMPARE(QFileInfo(result).fileName(), chosen);
        // Everything else is gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), chosen.isEmpty() ? 0 : 1);
    }

    void dumpPatternIgnoresCase() {
        QTemporaryDir dir;
        QVERIFY(!hasCrashDumps(dir.path()));
        // An empty file is enough here, as the name alone decides.
        QFile f(dir.filePath("A.DMP"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(hasCrashDumps(dir.path()));
    }

    // A child that crashes leaves a report the next start finds.
    void crashingChildLeavesDump() {
        QTemporaryDir dir;
        QProcess child;
        child.start(HX_APP_TESTHELPER, {"crash", dir.path()});
        QVERIFY(child.waitForFinished(20000));
        // The handler must write its report and still let the signal end the process. A normal
        // exit would mean that the child came past its raise.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList dumps = QDir(dir.path()).entryList({"*.dmp"}, QDir::Files);
        QCOMPARE(dumps.size(), 1);
        QFile dump(dir.filePath(dumps.first()));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray text = dump.readAll();
        // 11 is SIGSEGV, the signal the helper raises in its crash mode.
        QVERIFY(text.contains("signal: 11"));
        QVERIFY(text.contains("backtrace:"));
        QVERIFY(text.contains("modules:"));
        QVERIFY(hasCrashDumps(dir.path()));
        // The real dump also has to pass the choice tested above, so a report over the size limit
        // would fail here.
        QCOMPARE(QFileInfo(chooseDumpToSend(dir.path())).fileName(), dumps.first());
    }
};
HX_TEST(TestCrash)
#include "tst_crash.moc"
