// The log: line format, the write on the special message and the cut to the
// last 1,000 lines.
#include "app/LogHandler.h"
#include "tests/common/HxTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Checks the log code in two ways: formatLogLine and ShrinkFileSize are called directly with known
// input, while the message tests install customMessageHandler, log through qDebug and read the
// file back. The log folder and the collected text are shared by the whole process, so each test
// that uses them first points setLogFolder at a fresh temporary folder. The earlier handler goes
// back in place before the results are checked, because a failing QVERIFY returns at once and
// would skip that step.
void writeLines(const QString& path, int count) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream s(&f);
    for (int i = 1; i <= count; ++i) {
        s << "line " << i << '\n';
    }
}

QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList lines;
    QTextStream s(&f);
    while (!s.atEnd()) {
        lines << s.readLine();
    }
    return lines;
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void lineFormat_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        const QString date = "[14/03/2026 09:05:07] ";
        QTest::addRow("debug") << int(QtDebugMsg) << date + "{Debug} \t\t abc";
        QTest::addRow("warning") << int(QtWarningMsg) << date + "{Warning} \t abc";
        QTest::addRow("critical") << int(QtCriticalMsg) << date + "{Critical} \t abc";
        // The text "abc" is passed for this type too, but neither it nor a label is expected after
        // the date.
        QTest::addRow("information keeps the date only") << int(QtInfoMsg) << date;
    }
    void lineFormat() {
        QFETCH(int, type);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2026, 3, 14), QTime(9, 5, 7));
        QCOMPARE(formatLogLine(QtMsgType(type), "abc", when), expected);
    }

    void shrink_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("firstKept");
        QTest::addColumn<int>("kept");
        QTest::addRow("999 untouched") << 999 << 1 << 999;
        QTest::addRow("1000 rewritten unchanged") << 1000 << 1 << 1000;
        // 1500 - 1000 = 500 lines go from the front, so the first one left is 501.
        QTest::addRow("1500 keeps 501..1500") << 1500 << 501 << 1000;
    }
    void shrink() {
        QFETCH(int, lines);
        QFETCH(int, firstKept);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        writeLines(path, lines);
        QVERIFY(ShrinkFileSize(path, 1000));
        const QStringList result = readLines(path);
        QCOMPARE(result.size(), kept);
        QCOMPARE(result.first(), QString("line %1").arg(firstKept));
        QCOMPARE(result.last(), QString("line %1").arg(lines));
        QVERIFY(!QFile::exists(path + ".tmp"));
    }

    // Only the exact text writes the log; the file is private to the user.
    void specialMessageWrites() {
        QTemporaryDir dir;
        setLogFolder(dir.path() + "/TavrinHX/");
        const QtMessageHandler previous = qInstallMessageHandler(customMessageHandler);
        qDebug("first");
        qDebug("save logs to file");
        qDebug("Save LOGS to file ");
        // Taken before the special message goes out, but checked once the handler has been put
        // back.
        const bool missingBefore = !QFile::exists(logFilePath());
        qDebug("%s", kSaveLogsMessage);
        qInstallMessageHandler(previous);
        QVERIFY(missingBefore);
        const QStringList lines = readLines(logFilePath());
        QCOMPARE(lines.size(), 5); // four lines and the empty line after the batch
        QVERIFY(lines[0].endsWith("{Debug} \t\t first"));
        QVERIFY(lines[3].endsWith(kSaveLogsMessage));
        QVERIFY(lines[4].isEmpty());
        // 0x0077 covers the group and other bits of QFileDevice::Permissions; the owner and user
        // bits stay out of the comparison.
        QCOMPARE(QFile::permissions(logFilePath()) & 0x0077, QFileDevice::Permissions());
        QVERIFY(collectedLogText().isEmpty());
    }

    // A log file that cannot be opened keeps the lines for the next write.
    void unwritableFileKeepsLines() {
        QTemporaryDir dir;
        setLogFolder(dir.path() + "/");
        QVERIFY(QDir().mkpath(logFilePath())); // a folder where the file should be
        const QtMessageHandler previous = qInstallMessageHandler(customMessageHandler);
        qDebug("kept line");
        qDebug("%s", kSaveLogsMessage);
        qInstallMessageHandler(previous);
        QVERIFY(collectedLogText().contains("kept line"));
        // With the folder gone the path is free, so the lines still held in memory can now be
        // written.
        QDir(logFilePath()).removeRecursively();
        QVERIFY(writeCollectedLog());
        QVERIFY(readLines(logFilePath()).join('\n').contains("kept line"));
    }

    void previousRunCopy() {
        QTemporaryDir dir;
        setLogFolder(dir.path() + "/");
        writeLines(logFilePath(), 3);
        makeLogsFileCopy();
        // The log is moved aside, not duplicated: nothing may remain at its old path.
        QVERIFY(!QFile::exists(logFilePath()));
        QCOMPARE(readLines(logCopyPath()).size(), 3);
    }
};
HX_TEST(TestLog)
#include "tst_log.moc"
