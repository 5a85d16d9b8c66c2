// Opening a database in the window: through the manager, the relaunch when
// one is open, files that are cut short, passwords and the view state.
#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/COpenFileDlgWin.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "preview/CPreviewView.h"
#include "preview/PreviewFaces.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "tests/common/HxTest.h"
#include "tests/common/StyleChanges.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/mainwindow/RecordingStatsFace.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CEListWidget.h"
#include "widgets/CProgressDialog.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <utility>

namespace {

// Windows built by this program's tests open only when a test asks: the
// start-up tick would otherwise show the manager or a file's error box in
// the middle of tests about other things.
QString sample(const QString& name) {
    return hxtest::resourcesFolder() + "samples/" + name;
}

// Reads the Coins sample, lets `change` alter it and writes it as dir/name.
bool writeCoins(const QString& dir, const QString& name, const std::function<void(CDataFile&)>& change) {
    CAppSettings settings;
    CDataFile db(nullptr, &settings, false);
    QFile in(sample("Coins.hx"));
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream read(&in);
    if (db.load(read, hxtest::resourcesFolder() + "samples/", "Coins.hx", nullptr) != 0) {
        return false;
    }
    db.setCFilePath(dir);
    db.setCFileName(name);
    if (change) {
        change(db);
    }
    QFile out(dir + "/" + name);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream write(&out);
    return db.save(write, dir + "/", name, false, true);
}

// Types `typed` into the password box whenever one is asked.
void answerOpenPassword(BoxAnswerer& answerer, const QString& typed) {
    answerer.onBox = [typed](CInfoDlgWin* box) {
        if (QLineEdit* edit = box->findChild<QLineEdit*>()) {
            edit->setText(typed);
        }
    };
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_window(widget) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    // The window's own and its children's: a window covered by its children
    // may get none of its own.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            paints += widget == m_window || m_window->isAncestorOf(widget) ? 1 : 0;
        }
        return false;
    }

private:
    QWidget* m_window;
};

// Every sheet under the content, keyed by class, for comparing runs.
QStringList contentSheets(QWidget* root) {
    QStringList sheets{root->styleSheet()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        sheets << QString::fromLatin1(w->metaObject()->className()) + ": " + w->styleSheet();
    }
    return sheets;
}

// Records every value the bar of any progress box shows from its first
// showing on.
class ProgressValues : public QObject {
public:
    explicit ProgressValues(QList<int>* values) : m_values(values) { qApp->installEventFilter(this); }
    ~ProgressValues() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        auto* box = qobject_cast<CProgressDialog*>(receiver);
        if (event->type() == QEvent::Show && box && !m_watched.contains(box)) {
            m_watched.insert(box);
            QProgressBar* bar = box->findChild<QProgressBar*>();
            if (bar) {
                m_values->append(bar->value());
                connect(bar, &QProgressBar::valueChanged, this, [this](int value) { m_values->append(value); });
            }
        }
        return false;
    }

private:
    QList<int>* m_values;
    QSet<QObject*> m_watched;
};

// The title and width of every progress box as it is shown.
class ShownProgressBoxes : public QObject {
public:
    ShownProgressBoxes() { qApp->installEventFilter(this); }
    ~ShownProgressBoxes() override { qApp->removeEventFilter(this); }
    QList<QPair<QString, int>> shown;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        auto* box = qobject_cast<CProgressDialog*>(receiver);
        if (event->type() == QEvent::Show && box) {
            shown.append({box->windowTitle(), box->width()});
        }
        return false;
    }
};

// The text of the page the item preview shows now.
QString openDocPageText(CDedorazor& content) {
    QString text;
    bool done = false;
    content.itemPreview->getPreview()->page()->toPlainText([&](const QString& page) {
        text = page;
        done = true;
    });
    QTest::qWaitFor([&] { return done; }, 5000);
    return text;
}

// Shows the manager with the known databases and waits for their tiles.
COpenFileDlg* showManager(CDedorazor& content, const QStringList& databases) {
    content.settings->databases = databases;
    content.OnOpenDoc(false);
    COpenFileDlg* manager = content.pDbManagerWin->getContent();
    QTest::qWaitFor([&] { return manager->pList->count() == databases.size(); }, 20000);
    return manager;
}

void name(CDedorazor& content, const QString& path) {
    const QFileInfo info(path);
    content.datafile->setCFilePath(info.absolutePath());
    content.datafile->setCFileName(info.fileName());
}

// The Coins sample opened in a window whose loading box waits the given
// delay before it shows; the delay is put back when the window goes.
struct CoinsOpenWithLoadingDelay {
    explicit CoinsOpenWithLoadingDelay(int delayMs)
        : savedDelay(std::exchange(CDedorazor::loadBoxDelayMs, delayMs)) {
        content.settings->firstStart = false;
    }
    ~CoinsOpenWithLoadingDelay() { CDedorazor::loadBoxDelayMs = savedDelay; }

    bool opened() {
        if (!writeCoins(dir.path(), "Coins.hx", nullptr))
            return false;
        name(content, dir.filePath("Coins.hx"));
        content.OnOpenDoc(true);
        return !content.datafile->isDocEmpty();
    }

    QTemporaryDir dir;
    const int savedDelay;
    CDedorazor content{nullptr};
    BoxAnswerer answerer;
    ShownProgressBoxes boxes;
};

} // namespace

class TestOpenDoc : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QFile::remove(CAppSettings().settingsFilePath());
        qApp->setProperty("FileOpenedAfterRelaunch", false);
    }

    // The manager lists the known database; a double-click on its tile
    // loads it into the empty window with the first row selected.
    void openThroughManager() {
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // not a first start: the preferences step stays out
        QStringList stats;
        content.itemPreview->setStatsFace(std::make_unique<RecordingStatsFace>(&stats));
        content.resize(1200, 800);
        content.show();
        content.settings->databases = QStringList{dir.filePath("Coins.hx")};
        content.OnOpenDoc(false);
        QVERIFY(content.managerRunning);
        COpenFileDlg* manager = content.pDbManagerWin->getContent();
        QTRY_COMPARE_WITH_TIMEOUT(manager->pList->count(), 1, 20000);
        emit manager->pList->itemDoubleClicked(manager->pList->item(0));
        QTRY_VERIFY_WITH_TIMEOUT(!content.managerRunning, 10000);
        QVERIFY(!content.datafile->isDocEmpty());
        QCOMPARE(content.datafile->doc.docName, QString("Coins"));
        QCOMPARE(content.listWidget->gridView->model()->rowCount(), 40);
        QCOMPARE(content.listWidget->gridView->currentIndex().row(), 0);
        QCOMPARE(manager->lastOpenedRow, 0);
        QVERIFY(content.datafile->doc.records.first()->staticID != 0);
        // The preview shows the record of the first row.
        const int key = content.listWidget->gridView->model()->index(0, 0).data(256).toInt();
        QVERIFY(content.itemPreview->currentRecord);
        QCOMPARE(content.itemPreview->currentRecord->key, key);
        // The statistics stop drawing when the choice is made and are read
        // again from the opened database before they draw.
        QVERIFY(!stats.isEmpty());
        QCOMPARE(stats.first(), QString("draw off"));
        const QString restored = QStringList{"load", "draw on", "clear", "update"}.join(',');
        QVERIFY2(stats.join(',').contains(restored), qPrintable(stats.join(',')));
        QTRY_COMPARE_WITH_TIMEOUT(content.windowTitle(), QString("Hoardex - Coins"), 10000);
        // The category tree holds the database's categories once its pane
        // has width (the default layout gives it none).
        content.layoutActions.at(0)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(content.catList->tree->topLevelItemCount() > 0, 10000);
    }

    // With a database open, choosing another starts a new process with
    // exactly three arguments and loads nothing here.
    void otherDatabaseRelaunches() {
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        QVERIFY(writeCoins(dir.path(), "Other.hx", [](CDataFile& db) { db.doc.docName = "Other"; }));
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // not a first start: the preferences step stays out
        QList<QStringList> launches;
        content.setRelauncher([&](const QString&, const QStringList& arguments) { launches << arguments; });
        name(content, dir.filePath("Coins.hx"));
        content.OnOpenDoc(true);
        QCOMPARE(content.datafile->doc.docName, QString("Coins"));
        content.settings->databases = QStringList{dir.filePath("Other.hx"), dir.filePath("Coins.hx")};
        content.OnOpenDoc(false);
        COpenFileDlg* manager = content.pDbManagerWin->getContent();
        QTRY_COMPARE_WITH_TIMEOUT(manager->pList->count(), 2, 20000);
        emit manager->pList->itemDoubleClicked(manager->pList->item(0));
        QTRY_COMPARE_WITH_TIMEOUT(launches.size(), 1, 10000);
        QCOMPARE(launches.first(), (QStringList{"HXRelaunched", QDir(dir.path()).absolutePath(), "Other.hx"}));
        QCOMPARE(content.datafile->doc.docName, QString("Coins"));
        QCOMPARE(content.datafile->getCFileName(), QString("Coins.hx"));
    }

    // A process started with the marker, a folder and a file name opens
    // that file without the manager, asking for its password; without both
    // values after the marker the manager is shown. The arguments serve one
    // opening: the next shows the manager.
    void relaunchArguments_data() {
        QTest::addColumn<int>("valuesAfterMarker");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addRow("folder and name") << 2 << "Coins.hx" << "" << true;
        QTest::addRow("right password") << 2 << "Locked.hx" << "secret" << true;
        QTest::addRow("wrong password") << 2 << "Locked.hx" << "guess" << false;
        QTest::addRow("marker next to last") << 1 << "Coins.hx" << "" << false;
        QTest::addRow("marker last") << 0 << "Coins.hx" << "" << false;
    }
    void relaunchArguments() {
        QFETCH(int, valuesAfterMarker);
        QFETCH(QString, file);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        QVERIFY(writeCoins(dir.path(), "Locked.hx", [](CDataFile& db) { db.setPassword("secret"); }));
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // not a first start: the preferences step stays out
        BoxAnswerer answerer;
        answerOpenPassword(answerer, typed);
        const QStringList values{QDir(dir.path()).absolutePath(), file};
        content.setStartArguments(QStringList{"hoardex", "HXRelaunched"} + values.mid(0, valuesAfterMarker));
        content.OnOpenDoc(false);
        const bool usedArguments = valuesAfterMarker == 2;
        // A file that did not open brings the manager back.
        QCOMPARE(content.managerRunning, !usedArguments || !opens);
        QCOMPARE(!content.datafile->isDocEmpty(), opens);
        if (!typed.isEmpty()) {
            QVERIFY(answerer.texts.first().startsWith("Password request"));
        }
        if (!opens && usedArguments) {
            QCOMPARE(answerer.texts.last(), QString("Error: Wrong password!"));
        }
        if (usedArguments) {
            content.OnOpenDoc(false);
            QVERIFY(content.managerRunning);
        }
    }

    // A file cut short anywhere shows the error and never opens partly.
    void truncatedFilesNeverOpen() {
        QTemporaryDir dir;
        QFile source(sample("Coins.hx"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // a failed open shows the manager, without the preferences step
        BoxAnswerer answerer;
        const int cuts = 20;
        for (int i = 0; i < cuts; ++i) {
            // From inside the header to just before the end of the records.
            const int length = 10 + int(qint64(bytes.size() - 20) * i / cuts);
            const QString path = dir.filePath(QString("Cut%1.hx").arg(i));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes.left(length));
            out.close();
            name(content, path);
            content.OnOpenDoc(true);
            QVERIFY2(content.datafile->isDocEmpty(), qPrintable(QString("cut at %1").arg(length)));
            QVERIFY(content.datafile->doc.records.isEmpty());
            // The manager came back; closed, the next file is tried.
            QVERIFY(content.managerRunning);
            content.pDbManagerWin->reject();
            QTRY_VERIFY(!content.managerRunning);
        }
        QCOMPARE(answerer.texts.size(), cuts);
        QVERIFY(answerer.texts.first().startsWith("Error: Can't open file!"));
    }

    // The progress box's Cancel stops an open that is busy with its
    // formulas: the window stays empty, no error is shown and the file is
    // as it was.
    void cancelStopsTheOpen() {
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Endless.hx", [](CDataFile& db) {
            CDataFile::sdtype def;
            def.type = CDataFile::etFormula;
            def.fieldId = QStringLiteral("endless");
            def.caption = QStringLiteral("Endless");
            db.doc.docHeader.append(def);
            int n = 0;
            for (CDataFile::slinedata* r : qAsConst(db.doc.records)) {
                r->appendField(db.newField(CDataFile::etFormula, def.fieldId), def.fieldId);
                r->setFormulaValue(db.doc.docHeader.size() - 1, QStringLiteral("while(true){} // %1").arg(n++),
                                   def.fieldId);
            }
        }));
        QFile file(dir.filePath("Endless.hx"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // a failed open shows the manager, without the preferences step
        BoxAnswerer answerer;
        bool cancelled = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<CProgressDialog*>(window);
                if (progress && progress->isVisible() && progress->button()->isVisible() && !cancelled) {
                    progress->button()->click();
                    cancelled = true;
                }
            }
        });
        poll.start();
        name(content, dir.filePath("Endless.hx"));
        content.OnOpenDoc(true);
        poll.stop();
        QVERIFY(cancelled);
        QVERIFY(content.datafile->isDocEmpty());
        QVERIFY(content.datafile->doc.records.isEmpty());
        QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join('|')));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The progress box of a large open moves forward only, over one range
    // from 0 to 100: the records, the picture cache's upkeep and the end.
    void progressMovesForwardOnly() {
        QTemporaryDir dir;
        QProcess maker;
        maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/hx_samplemaker"),
                    {QStringLiteral("bench"), dir.path(), QStringLiteral("100000")});
        QVERIFY2(maker.waitForFinished(300000) && maker.exitCode() == 0, maker.readAllStandardError().constData());
        const QString path = dir.filePath(QStringLiteral("Bench100000.hx"));
        QVERIFY(QFileInfo::exists(path));
        CDedorazor content(nullptr);
        content.settings->firstStart = false;
        BoxAnswerer answerer;
        QList<int> values;
        ProgressValues recorder(&values);
        name(content, path);
        // The box is watched from its first value: shown at once, not once
        // the read has lasted, which a quick machine's read hardly does.
        const int savedDelay = std::exchange(CDedorazor::loadBoxDelayMs, 0);
        content.OnOpenDoc(true);
        CDedorazor::loadBoxDelayMs = savedDelay;
        QCOMPARE(content.datafile->doc.records.size(), 100000);
        QVERIFY(values.size() > 10);
        QCOMPARE(values.last(), 100);
        for (int i = 1; i < values.size(); ++i) {
            QVERIFY2(values.at(i) >= values.at(i - 1),
                     qPrintable(QStringLiteral("%1 after %2").arg(values.at(i)).arg(values.at(i - 1))));
        }
    }

    // The loading box is wide enough for its title in a window manager's
    // title bar, beside the bar's icon and buttons (about 100 pixels).
    void loadingBoxShowsItsWholeTitle() {
        CoinsOpenWithLoadingDelay open(0);
        QVERIFY(open.opened());
        const ShownProgressBoxes& boxes = open.boxes;
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().first, QString("Loading database..."));
        const int title = QFontMetrics(QApplication::font()).horizontalAdvance(boxes.shown.first().first);
        QVERIFY2(boxes.shown.first().second >= title + 100, qPrintable(QString::number(boxes.shown.first().second)));
    }

    // The loading box shows once a read has lasted its delay, and a read
    // over before that never shows it; the database opens either way.
    void loadingBoxOnlyForALongRead_data() {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("boxesShown");
        QTest::addRow("no delay: shown as the read starts") << 0 << 1;
        QTest::addRow("a read shorter than the delay: never shown") << 3600 * 1000 << 0;
    }
    void loadingBoxOnlyForALongRead() {
        QFETCH(int, delayMs);
        QFETCH(int, boxesShown);
        CoinsOpenWithLoadingDelay open(delayMs);
        QVERIFY(open.opened());
        QCOMPARE(open.boxes.shown.size(), boxesShown);
        QVERIFY(open.content.itemPreview->currentRecord);
    }

    // The window's repaints are held back only while the records are read:
    // after a file that opens and after one that fails it paints again, and
    // the progress box (a window of its own) paints throughout.
    void windowPaintsAgainAfterTheRead_data() {
        QTest::addColumn<int>("keptBytes");
        QTest::addRow("opened") << -1;
        QTest::addRow("cut short in the records") << 4000;
    }
    void windowPaintsAgainAfterTheRead() {
        QFETCH(int, keptBytes);
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        if (keptBytes > 0) {
            QFile file(dir.filePath("Coins.hx"));
            QVERIFY(file.resize(keptBytes));
        }
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // a failed open shows the manager, without the preferences step
        BoxAnswerer answerer;
        content.resize(1200, 800);
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        name(content, dir.filePath("Coins.hx"));
        content.OnOpenDoc(true);
        QCOMPARE(content.datafile->isDocEmpty(), keptBytes > 0);
        QVERIFY(content.updatesEnabled());
        // Asked the way the program asks, through the event loop: a
        // synchronous repaint may be put off while the web preview's
        // composition is pending.
        PaintCounter window(&content);
        content.update();
        QTRY_VERIFY(window.paints > 0);
    }

    // A protected database asks for its password before it is read.
    void passwordIsAsked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addRow("right password") << "secret" << true;
        QTest::addRow("wrong password") << "guess" << false;
    }
    void passwordIsAsked() {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Locked.hx", [](CDataFile& db) { db.setPassword("secret"); }));
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // a failed open shows the manager, without the preferences step
        BoxAnswerer answerer;
        answerOpenPassword(answerer, typed);
        name(content, dir.filePath("Locked.hx"));
        content.OnOpenDoc(true);
        QCOMPARE(!content.datafile->isDocEmpty(), opens);
        QVERIFY(answerer.texts.first().startsWith("Password request"));
        if (!opens) {
            QCOMPARE(answerer.texts.last(), QString("Error: Wrong password!"));
            QVERIFY(content.datafile->doc.records.isEmpty());
        }
    }

    // The file's name in the box reads as typed.
    void failedOpenShowsTheNameAsTyped() {
        // A file name holds no slash: the end tag loses it.
        const QString name = QStringLiteral("Tom & Jerry <b>1<b>.hx");
        QTemporaryDir dir;
        QFile out(dir.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a database");
        out.close();
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // a failed open shows the manager, without the preferences step
        BoxAnswerer answerer;
        ::name(content, out.fileName());
        content.OnOpenDoc(true);
        QVERIFY(content.datafile->isDocEmpty());
        QVERIFY(!answerer.texts.isEmpty());
        QCOMPARE(shownLines(answerer.texts.first()).value(1), name);
        if (content.managerRunning) {
            content.pDbManagerWin->reject();
            QTRY_VERIFY(!content.managerRunning);
        }
    }

    // An open that fails through the manager (a refused password, a
    // cancelled password box, a damaged file) shows the manager again, and
    // the next choice opens.
    void failedOpenShowsTheManagerAgain_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("answerOk");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addRow("wrong password") << "Locked.hx" << true << "guess"
                                        << QStringList{"Password request", "Error: Wrong password!"};
        QTest::addRow("password box cancelled")
            << "Locked.hx" << false << "" << QStringList{"Password request", "Error: Can't open file!"};
        QTest::addRow("damaged file") << "Cut.hx" << true << "" << QStringList{"Error: Can't open file!"};
    }
    void failedOpenShowsTheManagerAgain() {
        QFETCH(QString, file);
        QFETCH(bool, answerOk);
        QFETCH(QString, typed);
        QFETCH(QStringList, boxes);
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Locked.hx", [](CDataFile& db) { db.setPassword("secret"); }));
        QVERIFY(writeCoins(dir.path(), "Cut.hx", nullptr));
        QVERIFY(QFile(dir.filePath("Cut.hx")).resize(4000));
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // not a first start: the preferences step stays out
        content.resize(1200, 800);
        content.show();
        COpenFileDlg* manager = showManager(content, {dir.filePath(file)});
        QCOMPARE(manager->pList->count(), 1);
        {
            BoxAnswerer answerer(answerOk);
            answerOpenPassword(answerer, typed);
            emit manager->pList->itemDoubleClicked(manager->pList->item(0));
            QTRY_VERIFY_WITH_TIMEOUT(content.managerRunning, 10000);
            QCOMPARE(answerer.texts.size(), boxes.size());
            for (int i = 0; i < boxes.size(); ++i) {
                QVERIFY2(answerer.texts.at(i).startsWith(boxes.at(i)), qPrintable(answerer.texts.at(i)));
            }
        }
        QVERIFY(content.datafile->isDocEmpty());
        QVERIFY(content.pDbManagerWin->isVisible());
        QVERIFY(!content.pDbManagerBar->isHidden());
        // The manager works as before: a good choice opens.
        QVERIFY(writeCoins(dir.path(), "Cut.hx", nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(manager->pList->count(), 1, 20000);
        QTest::qWait(300); // the reload the manager started when it came back
        BoxAnswerer answerer;
        answerOpenPassword(answerer, "secret");
        emit manager->pList->itemDoubleClicked(manager->pList->item(0));
        QTRY_VERIFY_WITH_TIMEOUT(!content.datafile->isDocEmpty(), 10000);
        QVERIFY(!content.managerRunning);
        QCOMPARE(content.datafile->doc.records.size(), 40);
    }

    // Back from the manager without a choice, the item page shows the item
    // of the selected row, not the welcome text.
    void backFromTheManagerShowsTheSelectedItem() {
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        CDedorazor content(nullptr);
        content.settings->firstStart = false;
        content.resize(1200, 800);
        content.show();
        name(content, dir.filePath("Coins.hx"));
        content.OnOpenDoc(true);
        QVERIFY(!content.datafile->isDocEmpty());
        showManager(content, {dir.filePath("Coins.hx")});
        QVERIFY(content.managerRunning);
        content.pDbManagerWin->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!content.managerRunning, 5000);
        CDataGridView* grid = content.listWidget->gridView;
        QCOMPARE(grid->currentIndex().row(), 0);
        const int key = grid->model()->index(0, 0).data(256).toInt();
        QVERIFY(content.itemPreview->currentRecord);
        QCOMPARE(content.itemPreview->currentRecord->key, key);
        QTRY_VERIFY_WITH_TIMEOUT(!openDocPageText(content).isEmpty() &&
                                     !openDocPageText(content).contains("Welcome to Tavrin Hoardex!"),
                                 10000);
    }

    // The window's first paint does not wait for the web engine's helper
    // processes: the window makes no web page; the open makes the item's
    // view in its pause, once the rows are painted, and shows the first item.
    void webViewMadeByTheOpen() {
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        CDedorazor content(nullptr);
        content.resize(1280, 720);
        content.show();
        content.itemPreview->setDefaulText(); // as the start-up tick does
        QVERIFY(content.findChildren<QWebEnginePage*>().isEmpty());
        QVERIFY(!content.itemPreview->hasPreview());
        name(content, dir.filePath("Coins.hx"));
        content.OnOpenDoc(true);
        QVERIFY(content.itemPreview->hasPreview());
        QVERIFY(content.itemPreview->currentRecord);
        QTRY_VERIFY_WITH_TIMEOUT(!openDocPageText(content).isEmpty() &&
                                     !openDocPageText(content).contains("Welcome to Tavrin Hoardex!"),
                                 10000);
    }

    // The entry form is made once the first item's page has had time to
    // show, and leaves the focus where the user put it meanwhile; a command
    // that needs the form before then makes it, for the item chosen.
    void formMadeAfterTheFirstPage_data() {
        QTest::addColumn<bool>("commandFirst");
        QTest::addRow("made after the page") << false;
        QTest::addRow("an edit before it") << true;
    }
    void formMadeAfterTheFirstPage() {
        QFETCH(bool, commandFirst);
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        CDedorazor content(nullptr);
        content.resize(1280, 720);
        content.show();
        name(content, dir.filePath("Coins.hx"));
        content.OnOpenDoc(true);
        QVERIFY(!content.edlg);
        CDataFile::slinedata* const chosen = content.itemPreview->currentRecord;
        QVERIFY(chosen);
        if (commandFirst) {
            CDataFile::slinedata* edited = nullptr;
            content.setFormRunner([&edited](CEntryDlgWin* form) {
                edited = form->m_pEntryDlg->m_pLineData;
                form->m_pEntryDlg->m_nResult = -1;
                return 0;
            });
            content.OnEditItem();
            QCOMPARE(edited, chosen);
            QVERIFY(content.edlg);
            // The timer of the open makes no second form.
            QPointer<CEntryDlgWin> made = content.edlg;
            QTest::qWait(1500);
            QCOMPARE(content.edlg, made.data());
            return;
        }
        QWidget* box = content.pTab->m_pFastSearch->lineEdit;
        box->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(content.edlg && content.edlg->m_pEntryDlg->m_bLayoutBuilt, 10000);
        QCOMPARE(content.window()->focusWidget(), box);
    }

    // Every reload of the manager reads the headers again: a database saved
    // meanwhile shows its new item count on its tile.
    void managerTilesFollowASave() {
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Coins.hx", nullptr));
        QVERIFY(writeCoins(dir.path(), "Few.hx", [](CDataFile& db) {
            while (db.doc.records.size() > 3) {
                delete db.doc.records.takeLast();
            }
        }));
        CDedorazor content(nullptr);
        content.settings->firstStart = false;
        content.resize(1200, 800);
        content.show();
        const QStringList both{dir.filePath("Coins.hx"), dir.filePath("Few.hx")};
        COpenFileDlg* manager = showManager(content, both);
        QCOMPARE(manager->pList->count(), 2);
        QVERIFY2(manager->pList->item(1)->text().contains("Items: 3\n"), qPrintable(manager->pList->item(1)->text()));
        content.pDbManagerWin->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!content.managerRunning, 5000);
        // Saved elsewhere with all 40 items.
        QVERIFY(writeCoins(dir.path(), "Few.hx", nullptr));
        showManager(content, both);
        QTRY_VERIFY_WITH_TIMEOUT(manager->pList->item(1)->text().contains("Items: 40\n"), 20000);
        QVERIFY(manager->pList->item(0)->text().contains("Items: 40\n"));
    }

    // What the property map and the header keep comes back on opening;
    // indexes out of their lists fall back to theme 0, field 0, no filter.
    void viewStateRestored_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("fieldIndex");
        QTest::addColumn<int>("filterId");
        QTest::addRow("not numbers") << "not a number" << "x" << "y" << 0 << 0 << 0;
        QTest::addRow("past the lists") << "999" << "999" << "999" << 0 << 0 << 0;
        QTest::addRow("negative") << "-1" << "-3" << "-2" << 0 << 0 << 0;
        QTest::addRow("in range") << "1" << "2" << "1" << 1 << 2 << 1;
    }
    void viewStateRestored() {
        QFETCH(QString, style);
        QFETCH(QString, field);
        QFETCH(QString, filter);
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "State.hx", [&](CDataFile& db) {
            db.doc.docProperties["StyleID"] = style;
            db.doc.docProperties["fastSearchParam.fieldid"] = field;
            db.doc.docProperties["fastSearchParam.op"] = "3";
            db.doc.docProperties["filterId"] = filter;
            db.doc.docProperties["lastFilterId"] = filter;
            db.doc.sortState = 65539;
            db.doc.viewScale = 10;
        }));
        CDedorazor content(nullptr);
        content.settings->style->currentTheme = 2;
        name(content, dir.filePath("State.hx"));
        content.OnOpenDoc(true);
        QFETCH(int, theme);
        QFETCH(int, fieldIndex);
        QFETCH(int, filterId);
        QCOMPARE(content.settings->style->currentTheme, theme);
        QVERIFY(content.styleActions.at(theme)->isChecked());
        QCOMPARE(content.quickSearch.fieldIndex, fieldIndex);
        QCOMPARE(content.datafile->localData.filterId, filterId);
        CCustomHeaderView* header = content.listWidget->gridView->header;
        QCOMPARE(header->sortIndicatorSection(), 3);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(content.gridRowHeight, 22);
        QVERIFY(!content.datafile->localData.modified);
    }

    // An open sets the database's theme. The first open after the start,
    // of the theme the window wears from it, keeps the sheets set then;
    // another theme, or an open after another database, sets them again.
    // Either way the sheets come out as those of an open that sets them.
    void openSetsTheThemesSheets_data() {
        QTest::addColumn<bool>("otherTheme");
        QTest::addRow("the theme worn") << false;
        QTest::addRow("another theme") << true;
    }
    void openSetsTheThemesSheets() {
        QFETCH(bool, otherTheme);
        QTemporaryDir dir;
        CDedorazor first(nullptr);
        CDedorazor later(nullptr);
        const int worn = first.settings->style->currentTheme;
        QCOMPARE(later.settings->style->currentTheme, worn);
        const int theme = otherTheme ? (worn + 1) % first.styleActions.size() : worn;
        const auto themed = [](int n) {
            return [n](CDataFile& db) { db.doc.docProperties["StyleID"] = QString::number(n); };
        };
        QVERIFY(writeCoins(dir.path(), "Before.hx", themed(worn)));
        QVERIFY(writeCoins(dir.path(), "Themed.hx", themed(theme)));
        name(later, dir.filePath("Before.hx"));
        later.OnOpenDoc(true);
        QVERIFY(!later.datafile->isDocEmpty());

        const auto open = [&](CDedorazor& content) {
            content.resize(1280, 720);
            // The two windows are compared: neither may take the pointer of
            // the screen the tests share, which other tests move, since a
            // button the pointer crossed keeps its sheet in another form.
            content.setWindowFlag(Qt::WindowTransparentForInput);
            content.show();
            StyleChanges changes(&content);
            name(content, dir.filePath("Themed.hx"));
            content.OnOpenDoc(true);
            return changes.count;
        };
        QCOMPARE(open(first) > 0, otherTheme);
        QVERIFY(open(later) > 0);
        for (CDedorazor* content : {&first, &later}) {
            QCOMPARE(content->datafile->getCFileName(), QStringLiteral("Themed.hx"));
            QCOMPARE(content->settings->style->currentTheme, theme);
        }
        // The entry forms too, made after the first item's page or by the
        // first command that needs them.
        first.ensureForm();
        later.ensureForm();
        QCOMPARE(contentSheets(&first), contentSheets(&later));
        // Rules on a button's state (a disabled button's grey text) follow
        // the buttons the open enabled.
        const auto parts = [](CDedorazor& content) {
            return QList<QWidget*>{content.pTab, content.listWidget, content.catList};
        };
        for (int i = 0; i < parts(first).size(); ++i) {
            QCOMPARE(parts(first).at(i)->grab().toImage(), parts(later).at(i)->grab().toImage());
        }
    }

    // "Geometry" sizes both splitters when it has exactly four parts. The
    // splitters spread their whole width in the proportions of the stored
    // sizes, so the shares are compared.
    void splitterSizesRestored_data() {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<bool>("applied");
        QTest::addRow("four parts") << "100#200#300#400" << true;
        QTest::addRow("three parts") << "100#200#300" << false;
        QTest::addRow("empty") << "" << false;
    }
    void splitterSizesRestored() {
        QFETCH(QString, geometry);
        QFETCH(bool, applied);
        QTemporaryDir dir;
        QVERIFY(writeCoins(dir.path(), "Sizes.hx",
                           [&](CDataFile& db) { db.doc.docProperties["Geometry"] = geometry; }));
        CDedorazor content(nullptr);
        content.resize(1200, 800);
        content.show();
        content.pMainSplitter->show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        content.pMainSplitter->setSizes({250, 900});
        content.pRightSplitter->setSizes({500, 400});
        name(content, dir.filePath("Sizes.hx"));
        content.OnOpenDoc(true);
        QVERIFY(!content.datafile->isDocEmpty());
        const QList<int> outer = content.pMainSplitter->sizes();
        const QList<int> inner = content.pRightSplitter->sizes();
        QCOMPARE(outer.size(), 2);
        QCOMPARE(inner.size(), 2);
        const auto share = [](const QList<int>& sizes) { return double(sizes.at(0)) / (sizes.at(0) + sizes.at(1)); };
        const double outerShare = applied ? 100.0 / 300 : 250.0 / 1150;
        const double innerShare = applied ? 300.0 / 700 : 500.0 / 900;
        QVERIFY2(qAbs(share(outer) - outerShare) < 0.01, qPrintable(QString::number(share(outer))));
        QVERIFY2(qAbs(share(inner) - innerShare) < 0.01, qPrintable(QString::number(share(inner))));
    }
};

HX_TEST(TestOpenDoc)
#include "tst_opendoc.moc"
