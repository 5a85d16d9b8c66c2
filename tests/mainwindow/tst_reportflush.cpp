// A report's file is flushed to disk whole before it is put in place, and the
// window's events run while that flush waits on the disk. Every flush of
// this process passes through the definitions of fsync and fdatasync below
// (the program's calls and Qt's bind to them): they note the flushes of the
// files in the folder a test watches, hold each one, as a slow disk does,
// until the window's thread has run an event posted then (which may click
// Stop), and can fail them as a broken disk does.
#include "platform/DiskWriter.h"
#include "tests/mainwindow/ReportWindow.h"
#include "widgets/CProgressDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPushButton>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using reportwindow::ReportWindow;

namespace {

struct Flush {
    QString path; // as the system names the file
    bool onWindowThread = false;
    bool eventsRan = false; // the window's thread ran an event while it lasted
    qint64 size = -1;       // the file's size then
    bool targetThere = false;
};

// What is watched, and what was seen; one for the process, since a file's
// writer may still be in its flush when the command has returned.
struct FlushWatch {
    std::mutex mutex;
    bool active = false;
    QString folder; // the files directly in it are watched
    QString target; // the report's file
    int failWith = 0;
    std::function<void()> duringFlush; // run by the window's thread
    std::thread::id windowThread;
    QList<Flush> flushes;
    int running = 0; // watched flushes not yet over
};

FlushWatch& flushWatch() {
    static FlushWatch watch;
    return watch;
}

QString openedPath(int fd) {
    char name[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), name, sizeof name);
    return length > 0 ? QFile::decodeName(QByteArray(name, int(length))) : QString();
}

int flushThrough(long call, int fd) {
    FlushWatch& watch = flushWatch();
    QString folder;
    QString target;
    int failWith = 0;
    std::function<void()> duringFlush;
    std::thread::id windowThread;
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        if (watch.active) {
            folder = watch.folder;
            target = watch.target;
            failWith = watch.failWith;
            duringFlush = watch.duringFlush;
            windowThread = watch.windowThread;
        }
    }
    const QString path = folder.isEmpty() ? QString() : openedPath(fd);
    if (folder.isEmpty() || QFileInfo(path).absolutePath() != folder) {
        return int(::syscall(call, fd));
    }
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        ++watch.running;
    }
    Flush flush;
    flush.path = path;
    flush.onWindowThread = std::this_thread::get_id() == windowThread;
    struct stat info {};
    flush.size = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : -1;
    flush.targetThere = QFileInfo::exists(target);
    if (!flush.onWindowThread) {
        const auto ran = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            qApp,
            [ran, duringFlush] {
                if (duringFlush) {
                    duringFlush();
                }
                *ran = true;
            },
            Qt::QueuedConnection);
        for (int i = 0; i < 500 && !*ran; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        flush.eventsRan = *ran;
    }
    const int result = failWith != 0 ? -1 : int(::syscall(call, fd));
    std::lock_guard<std::mutex> lock(watch.mutex);
    watch.flushes << flush;
    --watch.running;
    if (failWith != 0) {
        errno = failWith;
    }
    return result;
}

// Watches the flushes of the files in `folder` while it lives.
struct WatchedFlushes {
    WatchedFlushes(const QString& folder, const QString& target, int failWith,
                   const std::function<void()>& duringFlush) {
        FlushWatch& watch = flushWatch();
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.active = true;
        watch.folder = QFileInfo(folder).absoluteFilePath();
        watch.target = target;
        watch.failWith = failWith;
        watch.duringFlush = duringFlush;
        watch.windowThread = std::this_thread::get_id();
        watch.flushes.clear();
    }
    ~WatchedFlushes() {
        FlushWatch& watch = flushWatch();
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.active = false;
    }
    // The flushes seen, once those under way are over.
    QList<Flush> flushes() {
        FlushWatch& watch = flushWatch();
        const auto over = [&] {
            std::lock_guard<std::mutex> lock(watch.mutex);
            return watch.running == 0;
        };
        if (!QTest::qWaitFor(over, 10000)) {
            qWarning("a flush is still under way");
        }
        std::lock_guard<std::mutex> lock(watch.mutex);
        return watch.flushes;
    }
};

// One of the reports run with its file's flushes watched: the folder its
// file goes into, the file, and the flushes seen.
struct ReportRun {
    QString folder;
    QString target;
    QList<Flush> flushes;
};

ReportRun runReport(ReportWindow& w, const QString& command, int failWith = 0,
                    const std::function<void()>& duringFlush = {}) {
    ReportRun run;
    if (command == QLatin1String("HTML export")) {
        run.folder = w.dir.filePath(QStringLiteral("export"));
        run.target = run.folder + QStringLiteral("/index.html");
        w.content->setFolderFunction([folder = run.folder](const QString&, const QString&) { return folder; });
    } else {
        run.folder = w.dir.path();
        run.target = w.saveName + (command == QLatin1String("full report") ? QStringLiteral(".html")
                                                                             : QStringLiteral(".pdf"));
    }
    WatchedFlushes watched(run.folder, run.target, failWith, duringFlush);
    if (command == QLatin1String("full report")) {
        w.content->OnGenFullPDFReport();
    } else if (command == QLatin1String("HTML export")) {
        w.content->genHTMLReport(false);
    } else {
        w.content->genPDFReport();
    }
    run.flushes = watched.flushes();
    return run;
}

// Clicks Stop in the shown progress box.
void clickStop() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<CProgressDialog*>(window) && window->isVisible()) {
            if (auto* stop = window->findChild<QPushButton*>(QStringLiteral("reportCancel"))) {
                stop->click();
            }
        }
    }
}

QByteArray lastBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().right(64) : QByteArray();
}

const char* const kCommands[] = {"full report", "HTML export", "PDF list report"};

// Shows the window with three records; gives the names in its folder then.
QStringList showThreeRecords(ReportWindow& w) {
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        w.record(QString::fromLatin1(name), 1);
    }
    w.show();
    return QDir(w.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int fsync(int fd) {
    return flushThrough(SYS_fsync, fd);
}

extern "C" int fdatasync(int fd) {
    return flushThrough(SYS_fdatasync, fd);
}

class TestReportFlush : public QObject {
    Q_OBJECT
private slots:
    // The file is flushed once, whole, before its name holds it, by another
    // thread than the window's, whose events run meanwhile; then it is in
    // place and nothing else is left beside it.
    void flushedWholeWithTheWindowRunning_data() {
        QTest::addColumn<QString>("command");
        for (const char* command : kCommands) {
            QTest::addRow("%s", command) << command;
        }
    }
    void flushedWholeWithTheWindowRunning() {
        QFETCH(QString, command);
        ReportWindow w;
        const QStringList before = showThreeRecords(w);
        const ReportRun run = runReport(w, command);
        QCOMPARE(w.messages, QStringList());
        QCOMPARE(run.flushes.size(), 1);
        const Flush& flush = run.flushes.first();
        QVERIFY2(!flush.onWindowThread, qPrintable(flush.path));
        QVERIFY2(flush.eventsRan, "the window's thread ran no event while the file was flushed");
        QVERIFY(!flush.targetThere);
        QVERIFY(QFileInfo::exists(run.target));
        QCOMPARE(flush.size, QFileInfo(run.target).size());
        QCOMPARE(w.opened.urls().size(), command == QLatin1String("HTML export") ? 0 : 1);
        QStringList expected = command == QLatin1String("HTML export") ? QStringList{"index.html", "items"} : before;
        if (command != QLatin1String("HTML export")) {
            expected << QFileInfo(run.target).fileName();
        }
        expected.sort();
        QCOMPARE(QDir(run.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 expected);
        const QByteArray tail = lastBytes(run.target);
        QVERIFY2(tail.contains(command == QLatin1String("PDF list report") ? "%%EOF" : "</html>"), tail.constData());
    }

    // A flush that fails is reported, and neither the file nor its
    // temporary is left.
    void failedFlushIsReported_data() { flushedWholeWithTheWindowRunning_data(); }
    void failedFlushIsReported() {
        QFETCH(QString, command);
        ReportWindow w;
        const QStringList before = showThreeRecords(w);
        const ReportRun run = runReport(w, command, EIO);
        QCOMPARE(run.flushes.size(), 1);
        QCOMPARE(w.messages, QStringList{"Can't create file!"});
        QVERIFY(!QFileInfo::exists(run.target));
        QVERIFY(w.opened.urls().isEmpty());
        const QStringList left = QDir(run.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (command == QLatin1String("HTML export")) {
            QVERIFY2(!left.join('|').contains("index"), qPrintable(left.join('|')));
        } else {
            QCOMPARE(left, before);
        }
    }

    // Stop clicked while the file is flushed to disk: the report ends there,
    // with nothing left and nothing said.
    void stopDuringTheFlushLeavesNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addRow("full report") << "full report";
        QTest::addRow("HTML export") << "HTML export";
        QTest::addRow("PDF list report") << "PDF list report";
    }
    void stopDuringTheFlushLeavesNothing() {
        QFETCH(QString, command);
        ReportWindow w;
        const QStringList before = showThreeRecords(w);
        const ReportRun run = runReport(w, command, 0, clickStop);
        QCOMPARE(run.flushes.size(), 1);
        QVERIFY(run.flushes.first().eventsRan);
        QCOMPARE(w.messages, QStringList());
        QVERIFY(w.opened.urls().isEmpty());
        QVERIFY(!QFileInfo::exists(run.target));
        QCOMPARE(QDir(run.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 command == QLatin1String("HTML export") ? QStringList() : before);
        QVERIFY(!w.content->pageProgress);
    }

    // The HTML export's item pages get no flush each: they are written by
    // the writer aside and put on the disk with the whole export, before
    // the index that names them is placed. The writer never writes after
    // the index is in place.
    void htmlPagesFlushedWithTheWhole() {
        ReportWindow w;
        showThreeRecords(w);
        const QString folder = w.dir.filePath(QStringLiteral("export"));
        const QString index = folder + QStringLiteral("/index.html");
        w.content->setFolderFunction([folder](const QString&, const QString&) { return folder; });
        std::atomic<int> requests{0};
        std::atomic<int> afterIndex{0};
        hxplatform::DiskWriter::shared()->setBeforeRequestHook([&] {
            ++requests;
            if (QFileInfo::exists(index)) {
                ++afterIndex;
            }
        });
        QList<Flush> flushes;
        {
            WatchedFlushes watched(folder + QStringLiteral("/items"), index, 0, {});
            w.content->genHTMLReport(false);
            flushes = watched.flushes();
        }
        hxplatform::DiskWriter::shared()->setBeforeRequestHook({});
        QStringList flushed;
        for (const Flush& flush : qAsConst(flushes)) {
            flushed << QFileInfo(flush.path).fileName();
        }
        QCOMPARE(flushed, QStringList());
        QCOMPARE(QDir(folder + QStringLiteral("/items")).entryList({QStringLiteral("item*.html")}, QDir::Files).size(), 3);
        QVERIFY(QFileInfo::exists(index));
        QCOMPARE(w.messages, QStringList());
        QVERIFY2(requests >= 3, "the writer aside wrote no page");
        QCOMPARE(int(afterIndex), 0);
    }
};

HX_TEST(TestReportFlush)
#include "tst_reportflush.moc"
