// Files handed to a running window by a second start of the program: the
// window answers with its boxes, survives them, keeps unsaved changes unless
// the user lets them go, and ends with exit code 0 when another database
// takes its place, which then opens where the window was. The unsaved mark
// in the title after changes are declined at the Open button. And the other
// way: what the window hands to a desktop with no program for it is told of.
#include "database/CDataFile.h"
#include "tests/common/HxTest.h"
#include "tests/mainwindow/SampleFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace {

// One user's desktop: a new HOME, the agent's folder, the databases.
class Desktop {
public:
    Desktop() {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            env.remove(name);
        }
        env.insert("HX_AGENT_DIR", agent.path());
        // The window's web pages need a real display (the tests run on Xvfb),
        // whatever platform this test executable was given. Their engine
        // refuses to start as root inside its sandbox (CI runs as root), and
        // starts without the switches of this process's own connection gate.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    ~Desktop() {
        // Whatever still runs of this desktop's windows goes with it.
        for (const QString& line : lines()) {
            const qint64 pid = line.section(' ', 0, 0).toLongLong();
            if (pid > 0 && lines().filter(QRegularExpression("^" + QString::number(pid) + " exit ")).isEmpty()) {
                ::kill(pid_t(pid), SIGKILL);
            }
        }
    }

    QStringList lines() const {
        QFile file(agent.filePath("log"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Waits for a log line matching `pattern` (after the first `from` lines);
    // its index, or -1 once `process` (when given) has ended without it, or
    // after the time-out.
    int waitFor(const QString& pattern, int from = 0, const QProcess* process = nullptr,
                int timeoutMs = 60000) const {
        const QRegularExpression re(pattern);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            // Whether it had ended before this reading of the log.
            const bool ended = process && process->state() == QProcess::NotRunning;
            const QStringList all = lines();
            for (int i = from; i < all.size(); ++i) {
                if (re.match(all.at(i)).hasMatch()) {
                    return i;
                }
            }
            if (ended) {
                qWarning().noquote() << "the window ended (exit status" << process->exitStatus() << "code"
                                     << process->exitCode() << ") before:" << pattern;
                break;
            }
            QTest::qWait(50);
        }
        qWarning().noquote() << "not seen:" << pattern << "\n" << lines().join('\n');
        return -1;
    }

    // The program itself started a second time with `path`: it hands the
    // path to the running window and ends.
    bool handOver(const QString& path) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(HX_PROGRAM, {path});
        return second.waitForFinished(60000) && second.exitStatus() == QProcess::NormalExit &&
               second.exitCode() == 0;
    }
    void closeWindow(const QString& pid) {
        QFile f(agent.filePath("close-" + pid));
        f.open(QIODevice::WriteOnly);
    }

    QTemporaryDir home;
    QTemporaryDir agent;
    QProcessEnvironment env;
};

// The title a window of the desktop showed last, as its agent logged it.
QString lastTitle(const Desktop& desk, const QString& pid) {
    QString title;
    for (const QString& line : desk.lines()) {
        if (line.startsWith(pid + " window ")) {
            title = line.section(" | ", 1);
        }
    }
    return title;
}

int itemCount(const QString& path) {
    CDataFile::sDBFile info;
    return CDataFile::loadDBPreview(path, info, QString(), nullptr) ? info.itemCount : -1;
}

QString docName(const QString& path) {
    CDataFile::sDBFile info;
    CDataFile::loadDBPreview(path, info, QString(), nullptr);
    return info.docName;
}

// The files a test hands over: copies of two samples, the first to open and
// the other to hand over, and a text file that is no database.
struct HandedFiles {
    QTemporaryDir files;
    QString first = samplefixture::copySample("Coins.hx", files.path());
    QString other = samplefixture::copySample("Books.hx", files.path());
    QString notes = files.filePath("notes.txt");
    bool notesWritten = writeNotes();

    bool made() const { return !first.isEmpty() && !other.isEmpty() && notesWritten; }

private:
    bool writeNotes() const {
        QFile f(notes);
        return f.open(QIODevice::WriteOnly) && f.write("Shopping: stamp hinges, a loupe.\n") > 0;
    }
};

} // namespace

class TestHandOver : public QObject {
    Q_OBJECT
private slots:
    // Each row is one window and what is handed to it in turn, each box
    // answered as the step says (ok, yes, no, cancel, or close: the box's
    // window button):
    //   text <answer>    notes.txt handed over
    //   db <answer>      the other database handed over while the open one
    //                    has unsaved changes ("Would you like to save changes?")
    //   db               the other database handed over, no question
    // The window lives on after each box but the last, and ends with exit
    // code 0; the first database on disk has lost `removed` items (one was
    // deleted unsaved at the start when `change` is set); the other database
    // opens in a new process, at the place the window was moved to, or
    // maximised as it was.
    void handOver_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("removed"); // items gone from the first database on disk
        QTest::addColumn<bool>("maximized");
        QTest::addRow("manager only: text file both ways, then a database")
            << false << QStringList{"text ok", "text close", "db"} << 0 << false;
        QTest::addRow("unsaved: text both ways, the database cancelled and closed, then saved")
            << true << QStringList{"text ok", "text close", "db cancel", "db close", "db yes"} << 1 << false;
        QTest::addRow("unsaved: the database taken without saving") << true << QStringList{"db no"} << 0 << false;
        QTest::addRow("unsaved, maximised: text, then the database saved")
            << true << QStringList{"text ok", "db yes"} << 1 << true;
    }
    void handOver() {
        QFETCH(bool, change);
        QFETCH(QStringList, steps);
        QFETCH(int, removed);
        QFETCH(bool, maximized);
        Desktop desk;
        const HandedFiles handed;
        QVERIFY(handed.made());
        const QString& first = handed.first;
        const QString& other = handed.other;
        const QString& notes = handed.notes;
        const int items = itemCount(first);
        QVERIFY(items > 1);

        // With a database named at start, one item is deleted unsaved
        // ("Do You want to delete selected item?"). Named at the first start,
        // a text file gets its box first; the preferences of a first start
        // without a database come once it is answered, not on top of it.
        const QStringList startAnswers = change ? QStringList{"yes"} : QStringList{"ok", "close"};
        QStringList answers = startAnswers;
        for (const QString& step : steps) {
            if (step.contains(' ')) {
                answers << step.section(' ', 1);
            }
        }
        desk.env.insert("HX_AGENT_ANSWERS", answers.join(','));
        desk.env.insert("HX_AGENT_CHANGE", change ? "1" : "0");
        desk.env.insert("HX_AGENT_GEOMETRY", maximized ? "max" : "60,40,1100,720");
        // How the window reports its place: the same after the relaunch.
        const QString place = maximized ? QString("\\d+,\\d+ \\d+x\\d+ maximized") : QString("60,40 1100x720");
        QProcess window;
        window.setProcessEnvironment(desk.env);
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        window.start(HX_APP_TESTHELPER, {change ? first : notes});
        QVERIFY(window.waitForStarted(20000));
        const QString pid = QString::number(window.processId());
        int at = -1;
        if (change) {
            at = desk.waitFor("^" + pid + " changed " + QString::number(items - 1) + " 1$", 0, &window);
        } else {
            at = desk.waitFor("^" + pid + " answer close$", 0, &window);
            QVERIFY(at >= 0);
            QCOMPARE(desk.lines().filter(QRegularExpression("^" + pid + " (box|answer) ")),
                     (QStringList{pid + " box Open | " + QDir::toNativeSeparators(notes) +
                                      " cannot be opened: it is not a Hoardex database.",
                                  pid + " answer ok", pid + " box Preferences | CSettingsDlgWin",
                                  pid + " answer close"}));
        }
        QVERIFY(at >= 0);
        QVERIFY(desk.waitFor("^" + pid + " window " + place + " \\| ", at, &window) >= 0);

        for (const QString& step : steps) {
            const QString kind = step.section(' ', 0, 0);
            const QString word = step.section(' ', 1);
            QVERIFY(desk.handOver(kind == "text" ? notes : other));
            if (kind == "text") {
                at = desk.waitFor("^" + pid + " box Open \\| .*notes\\.txt cannot be opened: it is not a Hoardex "
                                  "database\\.$",
                                  at, &window);
            } else if (!word.isEmpty()) {
                at = desk.waitFor("^" + pid + " box Warning \\| Would you like to save changes\\?$", at, &window);
            }
            QVERIFY2(at >= 0, qPrintable(step));
            if (!word.isEmpty()) {
                QCOMPARE(desk.waitFor("^" + pid + " answer ", at + 1, &window), at + 1);
                QCOMPARE(desk.lines().at(++at), pid + " answer " + word);
            }
            const bool ends = kind == "db" && word != "cancel" && word != "close";
            if (!ends) {
                // The window lives on after its box, changes and all: it
                // reports the box gone from its own event loop.
                at = desk.waitFor("^" + pid + " ready$", at, &window);
                QVERIFY2(at >= 0, qPrintable(step));
            }
        }
        QVERIFY(window.waitForFinished(60000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        QCOMPARE(itemCount(first), items - removed);
        // No other box came up than those answered.
        QCOMPARE(desk.lines().filter(QRegularExpression("^" + pid + " box ")).size(), answers.size());

        const int next = desk.waitFor(" start relaunched$", at);
        QVERIFY(next >= 0);
        {
            const QString again = desk.lines().at(next).section(' ', 0, 0);
            // The other database, in the window as it was left.
            QVERIFY(desk.waitFor("^" + again + " window " + place + " \\| Hoardex - " +
                                     QRegularExpression::escape(docName(other)) + "$",
                                 next) >= 0);
            desk.closeWindow(again);
            QVERIFY(desk.waitFor("^" + again + " exit 0$", next) >= 0);
            QCOMPARE(desk.lines().filter(QRegularExpression("^" + again + " box ")), QStringList());
        }
    }

    // The database manager waiting in the window, at a start that is not
    // the first (no preferences come before it) or after the left bar's
    // Open button: a file that is no database gets its box and the window
    // lives on; a database handed over opens in a new process, without a
    // second question about changes the user left unsaved at the Open
    // button. Autosave stays off while the manager waits, after the box
    // too: its timer, run in milliseconds instead of minutes, saves none of
    // those changes.
    void handOverToManager_data() {
        QTest::addColumn<bool>("named"); // the first database named at start, then the Open button
        QTest::addColumn<bool>("change");
        QTest::addColumn<QStringList>("answers"); // to the boxes before the manager shows
        QTest::addRow("at start") << false << false << QStringList{};
        QTest::addRow("after the Open button") << true << false << QStringList{};
        QTest::addRow("after the Open button, changes left unsaved")
            << true << true << QStringList{"yes", "no"}; // delete the item; do not save it
    }
    void handOverToManager() {
        QFETCH(bool, named);
        QFETCH(bool, change);
        QFETCH(QStringList, answers);
        Desktop desk;
        const HandedFiles handed;
        QVERIFY(handed.made());
        const QString& first = handed.first;
        const QString& other = handed.other;
        const QString& notes = handed.notes;
        const int items = itemCount(first);
        QVERIFY(items > 1);
        {
            // A first start shows its preferences before the manager; the
            // window under test is the next start, with the settings file
            // this one leaves.
            desk.env.insert("HX_AGENT_ANSWERS", "close");
            QProcess once;
            once.setProcessEnvironment(desk.env);
            once.setProcessChannelMode(QProcess::ForwardedChannels);
            once.start(HX_APP_TESTHELPER, QStringList());
            QVERIFY(once.waitForStarted(20000));
            const QString pid = QString::number(once.processId());
            QVERIFY(desk.waitFor("^" + pid + " manager shown$", 0, &once) >= 0);
            desk.closeWindow(pid);
            QVERIFY(once.waitForFinished(60000));
            QCOMPARE(once.exitCode(), 0);
        }
        const int from = desk.lines().size();
        desk.env.insert("HX_AGENT_ANSWERS", (answers + QStringList{"ok"}).join(','));
        desk.env.insert("HX_AGENT_CHANGE", change ? "1" : "0");
        desk.env.insert("HX_AGENT_MANAGER", named ? "1" : "0");
        desk.env.insert("HX_AGENT_AUTOSAVE_MS", "100");
        QProcess window;
        window.setProcessEnvironment(desk.env);
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        window.start(HX_APP_TESTHELPER, named ? QStringList{first} : QStringList());
        QVERIFY(window.waitForStarted(20000));
        const QString pid = QString::number(window.processId());
        int at = desk.waitFor("^" + pid + " manager shown$", from, &window);
        QVERIFY(at >= 0);
        // The autosave time came while the manager waited.
        at = desk.waitFor("^" + pid + " autosave tick$", at, &window);
        QVERIFY(at >= 0);

        QVERIFY(desk.handOver(notes));
        at = desk.waitFor("^" + pid + " box Open \\| .*notes\\.txt cannot be opened: it is not a Hoardex database\\.$",
                          at, &window);
        QVERIFY(at >= 0);
        QVERIFY2(desk.lines().value(at + 1) == pid + " answer ok", qPrintable(desk.lines().join('\n')));
        at = desk.waitFor("^" + pid + " ready$", at, &window);
        QVERIFY(at >= 0);
        QVERIFY(window.state() == QProcess::Running);
        // Nothing saved when the box went, nor at the next autosave time.
        QCOMPARE(itemCount(first), items);
        QVERIFY(desk.waitFor("^" + pid + " autosave tick$", at, &window) >= 0);
        QCOMPARE(itemCount(first), items);

        QVERIFY(desk.handOver(other));
        QVERIFY(window.waitForFinished(60000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        // No other box came up than those answered: no question at the hand-over.
        QCOMPARE(desk.lines().mid(from).filter(QRegularExpression("^" + pid + " box ")).size(), answers.size() + 1);
        // The changes left unsaved at the Open button stay unsaved.
        QCOMPARE(itemCount(first), items);

        const int next = desk.waitFor(" start relaunched$", at);
        QVERIFY(next >= 0);
        const QString again = desk.lines().at(next).section(' ', 0, 0);
        QVERIFY(desk.waitFor("^" + again + " window .* \\| Hoardex - " + QRegularExpression::escape(docName(other)) +
                                 "$",
                             next) >= 0);
        desk.closeWindow(again);
        QVERIFY(desk.waitFor("^" + again + " exit 0$", next) >= 0);
    }

    // "No" to the save question at the left bar's Open button leaves the
    // change in memory behind the manager: the title keeps its mark, and
    // Home goes back to the change. Choosing the collection again lets the
    // change go: the new process shows the collection as saved, without the
    // mark, and keeps it so once the window has settled. Nothing is saved.
    void declinedChangeAndTheTitle_data() {
        QTest::addColumn<bool>("home"); // Home, else the collection's tile
        QTest::addRow("the collection chosen again") << false;
        QTest::addRow("Home") << true;
    }
    void declinedChangeAndTheTitle() {
        QFETCH(bool, home);
        Desktop desk;
        const HandedFiles handed;
        QVERIFY(handed.made());
        const QString& first = handed.first;
        const int items = itemCount(first);
        QVERIFY(items > 1);
        const QString title = "Hoardex - " + docName(first);
        desk.env.insert("HX_AGENT_ANSWERS", "yes,no"); // delete the item; do not save it
        desk.env.insert("HX_AGENT_CHANGE", "1");
        desk.env.insert("HX_AGENT_MANAGER", "1");
        desk.env.insert("HX_AGENT_PICK", home ? QString("home") : QFileInfo(first).fileName());
        QProcess window;
        window.setProcessEnvironment(desk.env);
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        window.start(HX_APP_TESTHELPER, {first});
        QVERIFY(window.waitForStarted(20000));
        const QString pid = QString::number(window.processId());
        int at = desk.waitFor("^" + pid + " changed " + QString::number(items - 1) + " 1$", 0, &window);
        QVERIFY(at >= 0);
        at = desk.waitFor("^" + pid + " box Warning \\| Would you like to save changes\\?$", at, &window);
        QVERIFY(at >= 0);
        QCOMPARE(desk.lines().value(at + 1), pid + " answer no");
        at = desk.waitFor("^" + pid + " manager shown$", at, &window);
        QVERIFY(at >= 0);
        if (home) {
            at = desk.waitFor("^" + pid + " holds ", at, &window);
            QVERIFY(at >= 0);
            QCOMPARE(desk.lines().at(at), pid + " holds " + QString::number(items - 1) + " 1");
            QTest::qWait(1000);
            QCOMPARE(lastTitle(desk, pid), title + "*");
            QCOMPARE(itemCount(first), items);
            // The window goes with its change unsaved.
            window.kill();
            window.waitForFinished(20000);
            return;
        }
        QCOMPARE(lastTitle(desk, pid), title + "*");
        QVERIFY(window.waitForFinished(60000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        QCOMPARE(itemCount(first), items);

        const int next = desk.waitFor(" start relaunched$", at);
        QVERIFY(next >= 0);
        const QString again = desk.lines().at(next).section(' ', 0, 0);
        QVERIFY(desk.waitFor("^" + again + " window .* \\| " + QRegularExpression::escape(title) + "$", next) >= 0);
        // The entry form is made a second after the open; the title stays.
        QTest::qWait(3000);
        QCOMPARE(lastTitle(desk, again), title);
        desk.closeWindow(again);
        QVERIFY(desk.waitFor("^" + again + " exit 0$", next) >= 0);
        QCOMPARE(desk.lines().filter(QRegularExpression("^" + again + " box ")), QStringList());
        QCOMPARE(itemCount(first), items);
    }

    // The other way: what the window hands to a desktop that has no program
    // for it (no browser or file opener on its path) is told of by the
    // program itself, naming it, once, and the window runs on.
    void desktopWithoutAProgramIsToldOf_data() {
        QTest::addColumn<QString>("address"); // "%N": the text file
        QTest::addColumn<QString>("told");
        QTest::addRow("a web page") << "https://example.org/collectors/guide"
                                    << "No web browser could be started to open https://example.org/collectors/guide.";
        QTest::addRow("a file") << "%N" << "No program could be started to open %N.";
    }
    void desktopWithoutAProgramIsToldOf() {
        QFETCH(QString, address);
        QFETCH(QString, told);
        Desktop desk;
        const HandedFiles handed;
        QVERIFY(handed.made());
        address.replace("%N", handed.notes);
        told.replace("%N", handed.notes);
        const QTemporaryDir noPrograms;
        desk.env.insert("PATH", noPrograms.path());
        for (const char* name : {"BROWSER", "DEFAULT_BROWSER"}) {
            desk.env.remove(name);
        }
        desk.env.insert("HX_AGENT_OPEN", address);
        desk.env.insert("HX_AGENT_ANSWERS", "ok");
        QProcess window;
        window.setProcessEnvironment(desk.env);
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        window.start(HX_APP_TESTHELPER, {handed.first});
        QVERIFY(window.waitForStarted(20000));
        const QString pid = QString::number(window.processId());
        int at = desk.waitFor("^" + pid + " handed ", 0, &window);
        QVERIFY(at >= 0);
        QCOMPARE(desk.lines().at(at), pid + " handed " + address + ": not opened");
        at = desk.waitFor("^" + pid + " box ", at, &window);
        QVERIFY(at >= 0);
        QCOMPARE(desk.lines().at(at), pid + " box Message | " + told);
        at = desk.waitFor("^" + pid + " ready$", at, &window);
        QVERIFY(at >= 0);
        desk.closeWindow(pid);
        QVERIFY(window.waitForFinished(60000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        QCOMPARE(desk.lines().filter(QRegularExpression("^" + pid + " box ")).size(), 1);
    }
};
HX_TEST(TestHandOver)
#include "tst_handover.moc"
