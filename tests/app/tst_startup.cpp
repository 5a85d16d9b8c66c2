// Start-up: the argument list, the screen scale, the settings-file check,
// and the reports a crash leaves for the next start.
#include "app/CrashReporting.h"
#include "app/LogHandler.h"
#include "app/LogSending.h"
#include "app/Startup.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Checks start-up code at two levels. Argument parsing, option lookup and the screen scale are
// plain calls with expected values, while the usage text, crash dumps and log sending use real
// processes, temporary folders and a local HTTP server. The dump tests have two stages: crashChild
// runs a helper that dies and leaves one .dmp file, then google_breakpad::Init in this process
// plays the next start. The server's recorded requests and the files left in the folder show the
// outcome. The log folder is process-wide, so the log test remembers the earlier one.
QStringList dumpsIn(const QString& folder) {
    return QDir(folder).entryList({"*.dmp"}, QDir::Files);
}

// Opened without the Text flag, so the bytes land on disk as given. The QFile destructor flushes
// and closes, so the file is complete when this returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs the helper that crashes with the handler installed for `folder`.
void crashChild(const QString& folder) {
    QProcess child;
    child.start(HX_APP_TESTHELPER, {"crash", folder});
    QVERIFY(child.waitForFinished(20000));
    // An ordinary exit, even with an error code, is not enough: the helper must die from the crash
    // itself, and leave exactly one dump for the callers to count from.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(dumpsIn(folder).size(), 1);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void arguments_data() {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("database");
        QTest::addRow("database taken out") << QStringList{"hoardex", "/x/My Collection.hx"}
                                            << QStringList{"hoardex"} << "/x/My Collection.hx";
        // Whatever its name: the window asks the database reader.
        QTest::addRow("upper-case suffix") << QStringList{"hoardex", "/x/a.HX"} << QStringList{"hoardex"} << "/x/a.HX";
        QTest::addRow("renamed copy") << QStringList{"hoardex", "Coins copy"} << QStringList{"hoardex"} << "Coins copy";
        QTest::addRow("older stamps file") << QStringList{"hoardex", "/x/Old.shx"} << QStringList{"hoardex"}
                                           << "/x/Old.shx";
        QTest::addRow("a text file too") << QStringList{"hoardex", "/x/notes.txt"} << QStringList{"hoardex"}
                                         << "/x/notes.txt";
        QTest::addRow("an option is no file") << QStringList{"hoardex", "-style", "fusion"}
                                              << QStringList{"hoardex", "-style", "fusion"} << "";
        // The path stands in second place, behind "-v", so it is not taken as the database and the
        // list stays whole.
        QTest::addRow("only the first argument counts") << QStringList{"hoardex", "-v", "/x/b.hx"}
                                                        << QStringList{"hoardex", "-v", "/x/b.hx"} << "";
        QTest::addRow("no arguments") << QStringList{"hoardex"} << QStringList{"hoardex"} << "";
        // Removing the path closes the gap: "-style" moves from index 2 to index 1, and the order
        // of the rest is kept.
        QTest::addRow("later arguments kept") << QStringList{"hoardex", "/x/c.hx", "-style", "fusion"}
                                              << QStringList{"hoardex", "-style", "fusion"} << "/x/c.hx";
    }
    void arguments() {
        QFETCH(QStringList, given);
        QFETCH(QStringList, kept);
        QFETCH(QString, database);
        const sStartArguments start = prepareStartArguments(given);
        QCOMPARE(start.arguments, kept);
        QCOMPARE(start.databasePath, database);
        QVERIFY(!start.relaunched);
        // The web engine's security stays on.
        QVERIFY(!start.arguments.contains("--disable-web-security"));
    }

    // After the marker the path comes in two pieces, folder and file name. They stay in the
    // argument list as they are, and databasePath stays empty, even though "a.hx" would look like
    // a database.
    void relaunchMarker() {
        const sStartArguments start = prepareStartArguments({"hoardex", "HXRelaunched", "/x/", "a.hx"});
        QVERIFY(start.relaunched);
        QVERIFY(start.databasePath.isEmpty());
        QCOMPARE(start.arguments, (QStringList{"hoardex", "HXRelaunched", "/x/", "a.hx"}));
    }

    // "--help" prints the usage and ends, without a window (the program
    // runs without a display here); "-h" is taken as "--help".
    void helpPrintsUsage_data() {
        QTest::addColumn<QString>("option");
        QTest::addRow("--help") << "--help";
        QTest::addRow("-h") << "-h";
    }
    void helpPrintsUsage() {
        QFETCH(QString, option);
        QVERIFY(prepareStartArguments({"hoardex", option}).help);
        // Shares its first six characters with "--help", so a prefix match would wrongly accept
        // it.
        QVERIFY(!prepareStartArguments({"hoardex", "--helpful"}).help);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The xcb plugin needs an X display. Without one, creating the GUI application would abort
        // the process, so a normal exit with code 0 shows that the usage was printed before that
        // point.
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb"); // no display: a window could not open
        program.setProcessEnvironment(env);
        program.start(HX_PROGRAM, {option});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        QVERIFY2(out.startsWith("Usage: hoardex [FILE]\n"), qPrintable(out));
        QVERIFY2(out.contains("--help"), qPrintable(out));
    }

    void cmdOption() {
        // Writable arrays, because argv holds char* and a string literal would not convert. The
        // last option is the second plus one digit, which catches a match on the beginning alone.
        char a[] = "hoardex", b[] = "--not_open_again=1", c[] = "--not_open_again=10";
        char* argv[] = {a, b, c};
        QVERIFY(cmdOptionExists(argv, argv + 3, "--not_open_again=1"));
        // The end pointer is exclusive: with argv + 1 just the program name is searched, and the
        // option behind it must not be found.
        QVERIFY(!cmdOptionExists(argv, argv + 1, "--not_open_again=1"));
        QVERIFY(!cmdOptionExists(argv + 2, argv + 3, "--not_open_again=1"));
        // The reverse case: the text searched for is the beginning of both options given, and
        // still does not count as present.
        QVERIFY(!cmdOptionExists(argv, argv + 3, "--not_open_again"));
    }

    void scaleFactor2_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("scale");
        QTest::addRow("2560x1440 at 96") << QSize(2560, 1440) << 96.0 << 100;
        // Up to the 1280x800 row the expected scale grows as the width shrinks against 2560:
        // 2560/1920 is about 1.33 and gives 125, 2560/1440 about 1.78 gives 175, and 2560/1280 = 2
        // gives 200.
        QTest::addRow("1920x1080 at 96") << QSize(1920, 1080) << 96.0 << 125;
        QTest::addRow("1440x900 at 96: above 1.7") << QSize(1440, 900) << 96.0 << 175;
        QTest::addRow("1280x800 at 96") << QSize(1280, 800) << 96.0 << 200;
        QTest::addRow("1024x768 at 96: below 1.33 falls back") << QSize(1024, 768) << 96.0 << 100;
        // Same pixels as 1920x1080 turned on end, and the same 125: orientation must not change
        // the scale.
        QTest::addRow("portrait 1080x1920") << QSize(1080, 1920) << 96.0 << 125;
        QTest::addRow("wide 2560x1080 at 96") << QSize(2560, 1080) << 96.0 << 100;
        // For this wide screen the size stays fixed and the density decides. Against 96 dpi, 120
        // is 1.25 times and gives 125, 160 is about 1.67 times and gives 175, and 300 is 3.125
        // times but gives 200.
        QTest::addRow("wide 2560x1080 at 120") << QSize(2560, 1080) << 120.0 << 125;
        QTest::addRow("wide 2560x1080 at 160") << QSize(2560, 1080) << 160.0 << 175;
        QTest::addRow("wide 2560x1080 at 300") << QSize(2560, 1080) << 300.0 << 200;
    }
    void scaleFactor2() {
        QFETCH(QSize, screen);
        QFETCH(double, dpi);
        QFETCH(int, scale);
        QCOMPARE(scaleFactorForScreen(screen, dpi), scale);
    }

    void settingsFileCheck() {
        QTemporaryDir dir;
        QVERIFY(!isHxsettingsFileExist(dir.path()));
        writeFile(dir.filePath("hxset.cfg"), "x");
        QVERIFY(isHxsettingsFileExist(dir.path()));
    }

    // A dump left by a crash is found at the next start and sent when a
    // report endpoint is set; the server's 2xx answer removes it.
    void nextStartSendsDump() {
        QTemporaryDir dir;
        crashChild(dir.path());
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/report", {200, "text/plain", "ok"});
        // The UTF-8 buffers are temporaries that end with this statement, so the pointers are
        // valid during the call alone. The server's reply is set beforehand, as the upload may
        // start from here on.
        QVERIFY(google_breakpad::Init(dir.path().toUtf8().constData(), server.url("/report").toUtf8().constData(), ""));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 15000);
        google_breakpad::CleanUp();
        const auto parts = hxtest::parseMultipart(server.requests().first());
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts[1].headers.value("content-disposition").contains("name=\"file\""));
        // Signal 11 is SIGSEGV on Linux.
        QVERIFY(parts[1].body.contains("signal: 11"));
        // Needs its own wait: the server records the request before its answer has travelled back,
        // and the dump goes after that answer.
        QTRY_VERIFY(dumpsIn(dir.path()).isEmpty());
    }

    // Without an endpoint (the default) nothing leaves the machine and the
    // dump stays.
    void noEndpointKeepsDump() {
        QTemporaryDir dir;
        crashChild(dir.path());
        QVERIFY(google_breakpad::Init(dir.path().toUtf8().constData(), "", ""));
        google_breakpad::CleanUp();
        QTest::qWait(50); // let a queued upload run, if one was queued
        QCOMPARE(dumpsIn(dir.path()).size(), 1);
    }

    // The current log (as a copy) and the previous run's log go up together.
    void logsSent() {
        QTemporaryDir dir;
        const QString previous = logFolder();
        setLogFolder(dir.path());
        writeFile(logFilePath(), "current\n");
        writeFile(logCopyPath(), "previous\n");
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/report", {200, "text/plain", "ok"});
        // Counts calls, not just success: two files go up, yet the callback must come once for
        // both.
        int calls = 0;
        bool sent = false;
        sendLogsToServer(server.url("/report"), [&](bool ok) {
            ++calls;
            sent = ok;
        });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 15000);
        QVERIFY(sent);
        QCOMPARE(server.requests().size(), 2);
        QList<QByteArray> bodies;
        for (const auto& request : server.requests()) {
            // value(1) gives an empty part when the request has fewer than two, so a malformed
            // upload fails the checks below instead of reading past the list.
            bodies << hxtest::parseMultipart(request).value(1).body;
        }
        QVERIFY(bodies.contains("current\n"));
        QVERIFY(bodies.contains("previous\n"));
        // The log itself stays; the sent copies are gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"HXLogFile.log"});

        // No endpoint: nothing is copied, nothing is sent.
        calls = 0;
        // The count is checked right after the call with no event loop in between, so without an
        // endpoint the callback has to run before sendLogsToServer returns.
        sendLogsToServer(QString(), [&](bool ok) {
            ++calls;
            sent = ok;
        });
        QCOMPARE(calls, 1);
        QVERIFY(!sent);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"HXLogFile.log"});
        if (!previous.isEmpty()) {
            setLogFolder(previous);
        }
    }
};
HX_TEST(TestStartup)
#include "tst_startup.moc"
