// Stop in the progress box of the reports that walk the whole collection:
// the run ends, no file and no temporary are left, the collection and the
// grid are as they were, and the window takes input at once.
#include "reports/CCustomReport.h"
#include "reports/CCustomReportWin.h"
#include "platform/DiskWriter.h"
#include "reports/HtmlExport.h"
#include "reports/ReportOutput.h"
#include "tests/common/ProgressStop.h"
#include "tests/mainwindow/CsvAnswers.h"
#include "tests/mainwindow/ReportWindow.h"
#include "tests/reports/ReportFixture.h"
#include "widgets/CProgressDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <QThread>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using reportwindow::ReportWindow;

namespace {

using C = CDataFile;

constexpr int kPictures = 4; // the field after the fixture's four

// Every value of every record as the grid's text shows it, and the flag of
// unsaved changes.
QStringList collectionText(C* db) {
    QStringList text{db->localData.modified ? QStringLiteral("modified") : QStringLiteral("saved")};
    for (C::slinedata* record : qAsConst(db->doc.records)) {
        QStringList values{QString::number(record->key)};
        for (int n = 0; n < db->doc.docHeader.size(); ++n) {
            values << db->fieldToText(record, n, false, false);
        }
        text << values.join(QLatin1Char('|'));
    }
    return text;
}

// The grid's rows in their order, its current cell and its selection.
QStringList gridText(CDataGridView* grid) {
    QStringList text;
    for (int row = 0; row < grid->rowCount(); ++row) {
        text << grid->model()->index(row, 0).data().toString();
    }
    text << QStringLiteral("current %1,%2").arg(grid->currentIndex().row()).arg(grid->currentIndex().column());
    for (const QModelIndex& index : grid->selectionModel()->selectedIndexes()) {
        text << QStringLiteral("selected %1,%2").arg(index.row()).arg(index.column());
    }
    return text;
}

// The names in a folder and below it, hidden ones too.
QStringList namesIn(const QString& folder) {
    QStringList names;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        names << info.fileName();
        if (info.isDir()) {
            for (const QString& name : namesIn(info.filePath())) {
                names << info.fileName() + QLatin1Char('/') + name;
            }
        }
    }
    return names;
}

// Fills the window with `records` items (with `pictures`, each with a picture
// of its own), shows it, and makes `out`, where the reports write ("report"
// in it for those that ask for a file name).
bool showRecords(ReportWindow& w, int records, bool pictures, const QString& out) {
    for (int i = 0; i < records; ++i) {
        C::slinedata* r = w.record(QStringLiteral("Item %1").arg(i), i % 6, QStringLiteral("note %1").arg(i));
        const int id = 1000 + i;
        if (pictures) {
            QFile picture(w.content->m_pStorage->getNamebyID(id, false));
            if (!picture.open(QIODevice::WriteOnly)) {
                return false;
            }
            picture.write(QByteArray("picture ") + QByteArray::number(id));
            r->setListIdNameImg(kPictures, {idNameImg{id, QStringLiteral("p%1").arg(id)}}, "pictures");
        }
    }
    w.show();
    w.content->resize(1000, 700);
    w.content->show();
    w.saveName = out + QStringLiteral("/report");
    return QTest::qWaitForWindowExposed(w.content.get()) && QDir().mkpath(out);
}

// A design of one page per record showing its name.
bool writeNameDesign(C* db, CAppSettings* settings, const QString& path) {
    CReportPE doc(db, settings);
    reportfixture::place(doc.currentPage, CREPageItem::ItDataField, QStringLiteral("name"), QRectF(20, 20, 300, 40));
    return reportfixture::saveToFile(doc, path);
}

// Prints that design of the visible rows to a PDF at the window's save name
// through the report manager; gives what the manager told, or why nothing
// was printed.
QStringList printNameDesign(ReportWindow& w) {
    CCustomReportWin frame(w.db, w.content->settings, w.content.get());
    CCustomReport* manager = frame.content();
    if (!writeNameDesign(w.db, w.content->settings, manager->reportFolder() + "report1.hxr")) {
        return {"the design could not be written"};
    }
    manager->loadDBPreviews();
    manager->updateList();
    manager->itemViews = w.content->listWidget;
    manager->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return w.saveName; });
    manager->setPageSettingsFunction([](QPrinter*) { return 0; });
    manager->setPrintChoiceFunction([] { return -1; }); // the visible rows
    QStringList told;
    manager->setInfoFunction([&](const QString&, const QString& text) { told << text; });
    frame.show();
    manager->printReport(1);
    return told;
}

// Every write(2) of this process passes through the definition of write
// below (the program's calls and Qt's bind to it). While a folder is
// watched, it counts the writes into the files directly in that folder by
// the window's thread and by others; the first one by another thread waits
// until the window's thread has run an event posted then, as a slow disk
// holds a writer.
struct WriteWatch {
    std::atomic<bool> active{false};
    std::mutex mutex;
    QString folder;
    std::thread::id windowThread;
    int onWindowThread = 0;
    int aside = 0;
    bool eventsRan = false; // while the first write aside waited
};

WriteWatch& writeWatch() {
    static WriteWatch watch;
    return watch;
}

// Watches the writes into the files of `folder` while it lives.
struct WatchedWrites {
    explicit WatchedWrites(const QString& folder) {
        WriteWatch& watch = writeWatch();
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.folder = QFileInfo(folder).absoluteFilePath();
        watch.windowThread = std::this_thread::get_id();
        watch.onWindowThread = watch.aside = 0;
        watch.eventsRan = false;
        watch.active = true;
    }
    ~WatchedWrites() { writeWatch().active = false; }
};

void noteWrite(int fd) {
    WriteWatch& watch = writeWatch();
    char name[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), name, sizeof name);
    if (length <= 0) {
        return;
    }
    const QString path = QFile::decodeName(QByteArray(name, int(length)));
    bool waitForEvents = false;
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        if (QFileInfo(path).absolutePath() != watch.folder) {
            return;
        }
        if (std::this_thread::get_id() == watch.windowThread) {
            ++watch.onWindowThread;
            return;
        }
        waitForEvents = watch.aside++ == 0;
    }
    if (!waitForEvents) {
        return;
    }
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(qApp, [ran] { *ran = true; }, Qt::QueuedConnection);
    for (int i = 0; i < 500 && !*ran; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(watch.mutex);
    watch.eventsRan = *ran;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    // A write made while a write is noted (a warning printed) is not noted.
    static thread_local bool noting = false;
    if (writeWatch().active && !noting) {
        noting = true;
        noteWrite(fd);
        noting = false;
    }
    return ssize_t(::syscall(SYS_write, fd, data, size));
}

namespace {

} // namespace

class TestReportStop : public QObject {
    Q_OBJECT
private slots:
    // Stop as the box shows and a third into the run; what the run would write
    // goes into the "out" folder (the CSV file's pictures beside it, the
    // HTML export's pages below it).
    void stopLeavesNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("records");
        QTest::addColumn<double>("fraction");
        // Enough records for each run to last a good many turns of the
        // event loop, which the commands space by time.
        const struct {
            const char* command;
            int records;
        } commands[] = {{"full report", 20000}, {"HTML export", 200}, {"CSV export", 2000}, {"designed report", 600}};
        for (const auto& c : commands) {
            QTest::addRow("%s, at once", c.command) << c.command << c.records << 0.0;
            QTest::addRow("%s, a third in", c.command) << c.command << c.records << 0.3;
        }
    }
    void stopLeavesNothing() {
        QFETCH(QString, command);
        QFETCH(int, records);
        QFETCH(double, fraction);
        ReportWindow w({{C::etImageList, QStringLiteral("Pictures")}});
        // The CSV file's records each have a picture of their own to copy.
        const QString out = w.dir.filePath(QStringLiteral("out"));
        QVERIFY(showRecords(w, records, command == QLatin1String("CSV export"), out));
        w.grid()->setCurrentIndex(w.grid()->model()->index(3, 1));
        w.content->setFolderFunction([&](const QString&, const QString&) { return out; });
        csvanswers::answerCsvCommands(*w.content, w.saveName, &w.messages);
        const QStringList collection = collectionText(w.db);
        const QStringList grid = gridText(w.grid());

        auto stop = std::make_unique<hxtest::ProgressStop>(fraction);
        if (command == QLatin1String("full report")) {
            w.content->OnGenFullPDFReport();
            // A run may end when a page loaded in the window's web page.
            QVERIFY(QTest::qWaitFor([&] { return !w.content->pageProgress; }, 20000));
        } else if (command == QLatin1String("HTML export")) {
            w.content->genHTMLReport(false);
        } else if (command == QLatin1String("CSV export")) {
            w.content->OnExportCSV();
        } else {
            QCOMPARE(printNameDesign(w), QStringList());
        }
        QVERIFY2(stop->clicked(), "the run ended without a turn that showed its box");
        QVERIFY2(stop->value() < stop->maximum(), qPrintable(QStringLiteral("Stop came at %1 of %2: the run was over")
                                                                 .arg(stop->value())
                                                                 .arg(stop->maximum())));
        stop.reset();

        QCOMPARE(namesIn(out), QStringList());
        QCOMPARE(collectionText(w.db), collection);
        QCOMPARE(gridText(w.grid()), grid);
        QCOMPARE(w.messages, QStringList());
        QVERIFY(w.opened.urls().isEmpty());
        // Nothing of the run holds the window.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY2(!qobject_cast<CProgressDialog*>(window) || !window->isVisible(), "a progress box is still up");
        }
        QVERIFY(w.content->isEnabled());
    }

    // The PDF's bytes are written by a thread aside, never by the window's,
    // whose events run while a write waits on the disk.
    void pdfBytesWrittenAside_data() {
        QTest::addColumn<QString>("command");
        QTest::addRow("PDF list report") << "PDF list report";
        QTest::addRow("designed report") << "designed report";
    }
    void pdfBytesWrittenAside() {
        QFETCH(QString, command);
        ReportWindow w;
        const QString out = w.dir.filePath(QStringLiteral("out"));
        QVERIFY(showRecords(w, 40, false, out));
        int onWindowThread = 0;
        int aside = 0;
        bool eventsRan = false;
        QStringList told;
        {
            WatchedWrites watched(out);
            if (command == QLatin1String("PDF list report")) {
                w.content->genPDFReport();
            } else {
                told = printNameDesign(w);
            }
            WriteWatch& watch = writeWatch();
            std::lock_guard<std::mutex> lock(watch.mutex);
            onWindowThread = watch.onWindowThread;
            aside = watch.aside;
            eventsRan = watch.eventsRan;
        }
        QCOMPARE(told, QStringList());
        QCOMPARE(w.messages, QStringList());
        QVERIFY(hxreports::pdfComplete(w.saveName + QStringLiteral(".pdf")));
        QVERIFY2(onWindowThread == 0,
                 qPrintable(QStringLiteral("%1 writes of the PDF on the window's thread").arg(onWindowThread)));
        QVERIFY2(aside > 0, "no write of the PDF by a thread aside");
        QVERIFY2(eventsRan, "the window's events did not run while the PDF's bytes waited on the disk");
    }

    // Stopped late, an export has many files to take away again (the HTML
    // export its pages, the CSV exports the pictures they copied beside the
    // file): the bar goes back to nothing step by step as they go, a few
    // hundred files a step, and the window's own events run between every
    // two steps, before the command returns.
    void stoppedLateUndoesInSight_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<double>("fraction");
        QTest::addRow("HTML export") << "HTML export" << 0.8;
        QTest::addRow("CSV export") << "CSV export" << 0.5;
        QTest::addRow("CSV export of the visible rows") << "CSV visible" << 0.5;
    }
    void stoppedLateUndoesInSight() {
        QFETCH(QString, command);
        QFETCH(double, fraction);
        ReportWindow w({{C::etImageList, QStringLiteral("Pictures")}});
        const bool csv = command.startsWith(QLatin1String("CSV"));
        // Enough files at the Stop for several steps back.
        const int records = int(6 * hxreports::HtmlExportRun::kRollbackPace / fraction);
        const QString out = w.dir.filePath(QStringLiteral("out"));
        QVERIFY(showRecords(w, records, csv, out));
        w.content->setFolderFunction([&](const QString&, const QString&) { return out; });
        csvanswers::answerCsvCommands(*w.content, w.saveName, &w.messages);

        QList<int> after;    // the bar's values from the Stop on
        int drops = 0;       // the times the bar went back
        int ranAfter = 0;    // the last drop after which a posted event ran
        int interleaved = 0; // drops that came after the previous drop's event ran
        bool returned = false;
        QPointer<CProgressDialog> box;
        auto stop = std::make_unique<hxtest::ProgressStop>(fraction);
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (box || !stop->clicked()) {
                return;
            }
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<CProgressDialog*>(window); progress && progress->isVisible()) {
                    box = progress;
                }
            }
            QVERIFY(box);
            after << box->value();
            connect(box->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this, [&](int value) {
                if (!after.isEmpty() && value < after.last()) {
                    ++drops;
                    if (drops > 1 && ranAfter == drops - 1) {
                        ++interleaved;
                    }
                    const int drop = drops;
                    QTimer::singleShot(0, this, [&, drop] {
                        if (!returned) {
                            ranAfter = std::max(ranAfter, drop);
                        }
                    });
                }
                after << value;
            });
        });
        watch.start(0);
        if (command == QLatin1String("CSV visible")) {
            w.content->OnExportCSVVisible();
        } else if (csv) {
            w.content->OnExportCSV();
        } else {
            w.content->genHTMLReport(false);
        }
        returned = true;
        QVERIFY(stop->clicked());
        QStringList went;
        for (const int value : qAsConst(after)) {
            went << QString::number(value);
        }
        QVERIFY2(after.size() > 1 && after.first() > 0, qPrintable("the bar went " + went.join(' ')));
        for (int i = 1; i < after.size(); ++i) {
            QVERIFY2(after.at(i) <= after.at(i - 1), qPrintable("the bar went " + went.join(' ')));
        }
        QCOMPARE(after.last(), 0);
        // Several steps back, each after the window's events of the one
        // before had run.
        QVERIFY2(drops >= 3, qPrintable("the bar went " + went.join(' ')));
        QVERIFY2(interleaved == drops - 1,
                 qPrintable(QStringLiteral("%1 of %2 steps back came before the events posted at the step before ran")
                                .arg(drops - 1 - interleaved)
                                .arg(drops - 1)));
        QVERIFY2(ranAfter == drops, "the events posted at the last step ran only after the command returned");
        QCOMPARE(namesIn(out), QStringList());
        QCOMPARE(w.messages, QStringList());
    }

    // On a slow disk the exports' files wait for the writer aside: Stop
    // halfway drops those not yet written at once and takes away those
    // that were, long before the rest could have been written, and leaves
    // nothing.
    void stopOnSlowDiskLeavesNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addRow("HTML export") << "HTML export";
        QTest::addRow("CSV export") << "CSV export";
    }
    void stopOnSlowDiskLeavesNothing() {
        QFETCH(QString, command);
        constexpr int kRecords = 200;
        constexpr int kRequestMs = 5;
        ReportWindow w({{C::etImageList, QStringLiteral("Pictures")}});
        const QString out = w.dir.filePath(QStringLiteral("out"));
        QVERIFY(showRecords(w, kRecords, true, out));
        w.content->setFolderFunction([&](const QString&, const QString&) { return out; });
        csvanswers::answerCsvCommands(*w.content, w.saveName, &w.messages);
        std::atomic<int> requests{0};
        hxplatform::DiskWriter::shared()->setBeforeRequestHook([&requests] {
            ++requests;
            QThread::msleep(kRequestMs);
        });
        auto stop = std::make_unique<hxtest::ProgressStop>(0.5);
        if (command == QLatin1String("HTML export")) {
            w.content->genHTMLReport(false);
        } else {
            w.content->OnExportCSV();
        }
        const double sinceClick = stop->sinceClickMs();
        const int made = requests;
        hxplatform::DiskWriter::shared()->setBeforeRequestHook({});
        QVERIFY2(stop->clicked(), "the run ended without a turn that showed its box");
        stop.reset();
        qInfo("returned %.0f ms after the click, after %d requests", sinceClick, made);
        QCOMPARE(namesIn(out), QStringList());
        QCOMPARE(w.messages, QStringList());
        // Each file takes at least three requests (create, write, rename):
        // the half not written would take longer than this.
        QVERIFY2(sinceClick < kRecords / 2 * 3 * kRequestMs,
                 qPrintable(QStringLiteral("Stop took %1 ms, after %2 requests").arg(sinceClick).arg(made)));
    }
};

HX_TEST(TestReportStop)
#include "tst_reportstop.moc"
