// The left bar, the page switching and the database manager's bar of the
// main window's content.
#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CDedorazor.h"
#include "structure/CDBCreatorManagerWin.h"
#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/COpenFileDlgWin.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "settings/CAppSettings.h"
#include "sync/CBackupManagerDlgWin.h"
#include "sync/CDropBoxManagerDlg.h"
#include "sync/DropboxEndpoints.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/mainwindow/SampleFixture.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CEListWidget.h"
#include "widgets/EmptySpace.h"
#include "widgets/PasteLineEdit.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Looks a left-bar button up by the name the data tables use. "help tab" is the tab that shows the
// Help page and "help" the separate button at the bottom, so the two must not be mixed up. A name
// missing from the map gives a null pointer, which is why buttons() checks the result before using
// it.
AweasomePushButton* leftButton(CDedorazor& c, const QString& name) {
    const QMap<QString, AweasomePushButton*> buttons = {
        {"home", c.pHomeTabButton}, {"file", c.pFileTabButton},     {"tools", c.pToolsTabButton},
        {"setting", c.pSettingTabButton}, {"help tab", c.pHelpTabButton}, {"open", c.pOpenButton},
        {"save", c.pSaveButton},    {"add", c.pAddButton},          {"add web", c.pAddWebButton},
        {"help", c.pHelpButton}};
    return buttons.value(name);
}

// The one ribbon page shown, by name; "" when none or several are.
QString visiblePage(CDedorazor& c) {
    // Here the Help page's key is "help", while the button that shows it is "help tab" in
    // leftButton(); the rows of switching_data() therefore name page and button in separate
    // columns.
    const QMap<QString, QLabel*> pages = {{"home", c.pTab->m_pPageHome},
                                          {"file", c.pTab->m_pPageFile},
                                          {"tools", c.pTab->m_pPageTools},
                                          {"setting", c.pTab->m_pPageSetting},
                                          {"help", c.pTab->m_pPageHelp}};
    QStringList shown;
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        // isHidden() reads the page's own hidden flag, so the answer does not depend on whether
        // the window or a parent is on screen.
        if (!it.value()->isHidden()) shown << it.key();
    }
    // Two pages shown at once is as wrong as none. Both give an empty string, which equals no
    // expected page name, so the comparison in switching() fails.
    return shown.size() == 1 ? shown.first() : QString();
}

// Sends a real press and release at a point inside the 50 x 42 button. As with a user's click, a
// disabled button does not react.
void click(AweasomePushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

// Counts the messages whose whole text equals the given one. Messages already there count too, so
// a test that wants only new ones takes the count before and after and subtracts.
int statusCount(CDedorazor& c, const QString& text) {
    int n = 0;
    for (const CStatusWidget::sMessage& message : c.pStatusWidget->messages()) {
        n += message.text == text ? 1 : 0;
    }
    return n;
}

// Gives a test its own copy of the sample in its temporary folder and returns the copy's path, so
// that the sample itself is not the file being opened.
QString copyCoins(const QString& folder) {
    return samplefixture::copySample("Coins.hx", folder);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data fills the table
// for the slot without it, one run per row. Each test builds its own CDedorazor, so the settings
// file is what could carry over from one to the next.
class TestLeftBar : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and after every row. Removing the settings file
    // makes the next CDedorazor start from defaults, which startState() and the first-start
    // handling depend on.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void buttons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QColor>("iconColour");
        QTest::addColumn<bool>("tab"); // tab look: checked colours and light factor
        QTest::addRow("Home") << "home" << int(fa::home) << "Home" << QColor("white") << true;
        QTest::addRow("File") << "file" << int(fa::file) << "File" << QColor("white") << true;
        QTest::addRow("Tools") << "tools" << int(fa::sharealt) << "Tools" << QColor("white") << true;
        QTest::addRow("Setting") << "setting" << int(fa::cogs) << "Setting" << QColor("white") << true;
        QTest::addRow("Help tab") << "help tab" << int(fa::questioncircle) << "Help" << QColor("white") << true;
        // Open shows no ribbon page but counts as a tab here, because it is the current button
        // while the database manager's bar is shown.
        QTest::addRow("Open") << "open" << int(fa::foldero) << "Open" << QColor("white") << true;
        QTest::addRow("Save") << "save" << int(fa::floppyo) << "Save" << QColor("white") << false;
        QTest::addRow("Add") << "add" << int(fa::pluscircle) << "Add" << QColor("#8bc3f1") << false;
        QTest::addRow("Add (Web)") << "add web" << int(fa::plussquare) << "Add (Web)" << QColor("#70c3f1") << false;
        QTest::addRow("Help") << "help" << int(fa::infocircle) << "Help" << QColor("#8bc34a") << false;
    }
    void buttons() {
        QFETCH(QString, button);
        QFETCH(int, glyph);
        QFETCH(QString, tooltip);
        QFETCH(QColor, iconColour);
        QFETCH(bool, tab);
        CDedorazor content(nullptr);
        AweasomePushButton* b = leftButton(content, button);
        // QVERIFY leaves the function when it fails, so the lines below do not run with a null
        // button.
        QVERIFY(b);
        QCOMPARE(int(b->getFaIcon()), glyph);
        QCOMPARE(b->toolTip(), tooltip);
        QCOMPARE(b->getIconColor(), iconColour);
        QCOMPARE(b->size(), QSize(50, 42));
        QCOMPARE(b->getBackgroundColor(), QColor("black"));
        QCOMPARE(b->getBackgroundColorActive(), QColor("#495364"));
        QCOMPARE(b->parentWidget()->width(), 50);
        QVERIFY(content.hoverButtons.contains(b));
        if (tab) {
            QCOMPARE(b->getCheckedBackgroundColor(), QColor(53, 63, 79));
            QCOMPARE(b->getCheckedIconColor(), QColor("#8BC34A"));
            QVERIFY(b->getMustEmitClickSignal());
        }
        // "add" matches both "add" and "add web". Save and the bottom Help button fall outside the
        // condition, so their light factor is not compared.
        if (tab || button.startsWith("add")) {
            QCOMPARE(b->getBackgroundColorLightKoeficient(), content.buttonLightFactor);
        }
    }

    // The program starts with the manager's bar in place of the ribbon.
    void startState() {
        CDedorazor content(nullptr);
        QVERIFY(content.pDbManagerBar);
        // The window is never shown in this test, so isVisible() would be false for every child.
        // isHidden() still tells which of the two bars has been put away.
        QVERIFY(!content.pDbManagerBar->isHidden());
        QVERIFY(content.pTab->isHidden());
        QCOMPARE(content.pCurrentTabButton, content.pOpenButton);
        QCOMPARE(content.buttonLightFactor, 120);
        // Leaving the manager's bar is what enables File, Tools and Setting, not opening a
        // database: switching() opens none and still finds them enabled at the end of each row.
        for (AweasomePushButton* b : {content.pFileTabButton, content.pToolsTabButton, content.pSettingTabButton,
                                      content.pAddButton, content.pAddWebButton, content.pSaveButton})
            QVERIFY(!b->isEnabled());
        // These stay usable beside the manager's bar. Home and Help also lead out of it, as the
        // rows of switching_data() that start with them show.
        for (AweasomePushButton* b :
             {content.pHomeTabButton, content.pHelpTabButton, content.pOpenButton, content.pHelpButton})
            QVERIFY(b->isEnabled());
        // Hidden and disabled are separate states: the two Add buttons start out as both, while
        // Save is checked only for being disabled.
        QVERIFY(content.pAddButton->isHidden());
        QVERIFY(content.pAddWebButton->isHidden());
        QVERIFY(!content.pHelpButton->isHidden());
    }

    void switching_data() {
        QTest::addColumn<QStringList>("clicks"); // left-bar buttons; "close" ends the manager
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("current");
        // The number of the last ribbon page: Home 1, File 2, Tools 3, Setting 4, Help 5. Open has
        // no number of its own, since showing the manager must not overwrite the page to come back
        // to.
        QTest::addColumn<int>("remembered");
        // The first close leads to Home (1), File makes it 2 and Home makes it 1 again. Open
        // leaves the 1 alone, so the last close returns to Home and not to File, the page visited
        // before it.
        QTest::addRow("File, Home, Open, close: back on Home")
            << QStringList{"close", "file", "home", "open", "close"} << "home" << "home" << 1;
        // Differs from the row above in the missing Home click: File sets 2, Open keeps it, and
        // close brings the File page back.
        QTest::addRow("File, Open, close: back on File")
            << QStringList{"close", "file", "open", "close"} << "file" << "file" << 2;
        // No "close" step is needed: clicking the Help tab while the manager's bar is shown must
        // put that bar away by itself.
        QTest::addRow("Help from the manager") << QStringList{"help tab"} << "help" << "help tab" << 5;
        QTest::addRow("Tools tab shows the Tools page") << QStringList{"home", "tools"} << "tools" << "tools" << 3;
        QTest::addRow("Setting tab shows the Setting page")
            << QStringList{"home", "setting"} << "setting" << "setting" << 4;
        // No page has been clicked yet, so this row fixes the default: Home, remembered as 1.
        QTest::addRow("closing at start shows Home") << QStringList{"close"} << "home" << "home" << 1;
    }
    void switching() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, page);
        QFETCH(QString, current);
        QFETCH(int, remembered);
        CDedorazor content(nullptr);
        // Given a size and shown first, because click() sends mouse events to a position inside
        // the buttons.
        content.resize(1000, 700);
        content.show();
        for (const QString& step : clicks) {
            if (step == "close") {
                content.hideDatabaseManagerTopBar();
            } else if (step == "open") {
                // The opening command shows the manager.
                content.showDatabaseManagerTopBar();
                // Checked at each "open" step, because the checks after the loop see only the
                // final state, when the manager's bar is gone again.
                QVERIFY(content.pTab->isHidden());
                QCOMPARE(content.pCurrentTabButton, content.pOpenButton);
            } else {
                AweasomePushButton* b = leftButton(content, step);
                // A click on a disabled button would do nothing and show up only later as a wrong
                // page; this check stops at the step that caused it.
                QVERIFY(b->isEnabled());
                click(b);
            }
        }
        // Every row ends outside the manager, so these checks hold for all of them, whichever way
        // the bar was left.
        QVERIFY(content.pDbManagerBar->isHidden());
        QVERIFY(!content.pTab->isHidden());
        QCOMPARE(visiblePage(content), page);
        QCOMPARE(content.pCurrentTabButton, leftButton(content, current));
        QCOMPARE(content.rememberedTab, remembered);
        QVERIFY(content.previewsStale);
        for (AweasomePushButton* b : {content.pFileTabButton, content.pToolsTabButton, content.pSettingTabButton})
            QVERIFY(b->isEnabled());
    }

    void currentButton() {
        CDedorazor content(nullptr);
        // A null button must leave the current one as it was, here Open from the start state.
        content.leftToolbar_tabBtn_setCurrent(nullptr);
        QCOMPARE(content.pCurrentTabButton, content.pOpenButton);
        content.leftToolBar_tabBtnClicked(content.pHelpTabButton);
        QCOMPARE(content.pCurrentTabButton, content.pHelpTabButton);
    }

    void enabling() {
        CDedorazor content(nullptr);
        // Save starts disabled. Enabling it first makes the check below meaningful: the call with
        // false must leave an enabled Save alone.
        content.pSaveButton->setEnabled(true);
        content.setTabButtonsExceptHomeEnabled(false);
        // The method spares more than its name says: besides Home, the Help tab, Open, Save and
        // the bottom Help button also keep their state.
        for (AweasomePushButton* b : {content.pHomeTabButton, content.pHelpTabButton, content.pOpenButton,
                                      content.pSaveButton, content.pHelpButton})
            QVERIFY(b->isEnabled());
        content.setTabButtonsExceptHomeEnabled(true);
        for (AweasomePushButton* b : {content.pFileTabButton, content.pToolsTabButton, content.pSettingTabButton,
                                      content.pAddButton, content.pAddWebButton})
            QVERIFY(b->isEnabled());
    }

    // The bottom buttons follow the content's height.
    void bottomButtons_data() {
        // The rows sit on both sides of two limits. Between 600 and 599 the Add buttons change
        // their placing and the spacer at Open goes from 50 to 0; between 451 and 450 the tab
        // spacer drops from 20 to 0.
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("addY");
        QTest::addColumn<int>("addWebY");
        QTest::addColumn<int>("tabSpacer");
        QTest::addColumn<int>("openSpacer");
        // From 600 up, Add sits 190 and Add (Web) 140 above the lower edge: 900 - 190 = 710 and
        // 900 - 140 = 760.
        QTest::addRow("900: fixed offsets") << 900 << 710 << 760 << 50 << 50;
        QTest::addRow("600: fixed offsets") << 600 << 410 << 460 << 50 << 50;
        // Below 600 the offsets are multiples of the button height of 42: 599 - 126 = 473 for Add
        // and 599 - 84 = 515 for Add (Web), which leaves no gap between the two.
        QTest::addRow("599: stacked on Help") << 599 << 599 - 42 * 3 << 599 - 42 * 2 << 20 << 0;
        QTest::addRow("451: tab spacer 20") << 451 << 451 - 42 * 3 << 451 - 42 * 2 << 20 << 0;
        QTest::addRow("450: tab spacer collapses") << 450 << 450 - 42 * 3 << 450 - 42 * 2 << 0 << 0;
    }
    void bottomButtons() {
        QFETCH(int, height);
        QFETCH(int, addY);
        QFETCH(int, addWebY);
        QFETCH(int, tabSpacer);
        QFETCH(int, openSpacer);
        CDedorazor content(nullptr);
        // Lifts the minimum size, which could otherwise keep the window from shrinking to the
        // smallest rows. The height check after the resize confirms that the wanted height was
        // reached.
        content.setMinimumSize(0, 0);
        // Qt holds back the resize event of a hidden widget until it is shown, so the content must
        // be on screen for the new height to reach the layout code at once.
        content.show();
        content.resize(1000, height);
        QCOMPARE(content.height(), height);
        QCOMPARE(content.pAddButton->pos(), QPoint(0, addY));
        QCOMPARE(content.pAddWebButton->pos(), QPoint(0, addWebY));
        // Help keeps the same distance from the lower edge at every height, its own 42 plus a
        // margin of 20: at 900 it sits at 838, at 450 at 388.
        QCOMPARE(content.pHelpButton->pos(), QPoint(0, height - 42 - 20));
        QCOMPARE(content.pTabSpacer->height(), tabSpacer);
        QCOMPARE(content.pOpenSpacer->height(), openSpacer);
        QCOMPARE(content.pTabSpacer->width(), 150);
    }

    void managerBar_data() {
        // Position among the bar's direct children, which Qt lists in the order they were added.
        // Inserting or moving a button shifts these numbers here, in managerBarMembers() and in
        // managerBarCommands_data().
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("circle");
        QTest::addColumn<QColor>("circleActive");
        QTest::addColumn<int>("light");
        QTest::addRow("New") << 0 << int(fa::file) << "New" << QColor("#4b73eb") << QColor("#8AA4F2") << 200;
        QTest::addRow("Add") << 1 << int(fa::filetexto) << "Add" << QColor("#4b73eb") << QColor("#8AA4F2") << 200;
        QTest::addRow("Backup") << 2 << int(fa::database) << "Backup" << QColor("#a562a6") << QColor("#C599C5") << 150;
        QTest::addRow("Manager") << 3 << int(fa::hddo) << "Manager" << QColor("#a562a6") << QColor("#C599C5") << 150;
        QTest::addRow("Dropbox") << 4 << int(fa::dropbox) << "Dropbox" << QColor("#67b254") << QColor("#a1cf96")
                                 << 150;
        QTest::addRow("Delete") << 5 << int(fa::times) << "Delete" << QColor("#e96e5f") << QColor("#F1A298") << 200;
    }
    void managerBar() {
        QFETCH(int, index);
        QFETCH(int, glyph);
        QFETCH(QString, text);
        QFETCH(QColor, circle);
        QFETCH(QColor, circleActive);
        QFETCH(int, light);
        CDedorazor content(nullptr);
        const QList<AweasomePushButton*> buttons =
            content.pDbManagerBar->findChildren<AweasomePushButton*>(QString(), Qt::FindDirectChildrenOnly);
        // Checked before at(), which must not be given an index outside the list.
        QCOMPARE(buttons.size(), 6);
        AweasomePushButton* b = buttons.at(index);
        QCOMPARE(int(b->getFaIcon()), glyph);
        QCOMPARE(b->text(), text);
        // 60 x 60; a text wider than that widens the button.
        QCOMPARE(b->height(), 60);
        QVERIFY(b->width() >= 60);
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(b->getEnabledIconCircleBackground());
        QVERIFY(b->getEnableiconCircleBackgroundColorPressed());
        QCOMPARE(b->getIconCircleBackgroundColor(), circle);
        QCOMPARE(b->getIconCircleBackgroundColorActive(), circleActive);
        QCOMPARE(b->getTextColor(), circle);
        QCOMPARE(b->getTextColorActive(), circleActive);
        QCOMPARE(b->getBackgroundColorLightKoeficient(), light);
        QCOMPARE(b->getIconCircleScale(), 0.8);
        QCOMPARE(b->getIconCircleOffset(), QPointF(0.1, -0.25));
        QVERIFY(content.hoverButtons.contains(b));
        QCOMPARE(content.pDbManagerBar->height(), 60);
    }

    void managerBarMembers() {
        CDedorazor content(nullptr);
        const QList<AweasomePushButton*> buttons =
            content.pDbManagerBar->findChildren<AweasomePushButton*>(QString(), Qt::FindDirectChildrenOnly);
        // Ties the named members to the positions the tables use: 2 is Backup, 3 is Manager and 5
        // is Delete.
        QCOMPARE(content.pBackupButton, buttons.at(2));
        QCOMPARE(content.pBackupManagerButton, buttons.at(3));
        QCOMPARE(content.pDeleteDbButton, buttons.at(5));
        // Built once: a second show keeps the same bar.
        QWidget* bar = content.pDbManagerBar;
        content.showDatabaseManagerTopBar();
        content.initDatabaseManagerTopBar();
        QCOMPARE(content.pDbManagerBar, bar);
        // This search also goes into nested widgets, unlike the first one, so a second set of
        // buttons would be noticed at whatever depth it was added.
        QCOMPARE(bar->findChildren<AweasomePushButton*>().size(), buttons.size());
    }

    // Add and Add (Web) at the bottom reach their commands once each: the
    // entry form for a new record, and the web look-up (not built yet).
    void bottomCommands() {
        // Declared before the content, so it is destroyed after it and the folder outlives the
        // window that has a file open in it.
        QTemporaryDir dir;
        const QString file = copyCoins(dir.path());
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // not a first start: the preferences step stays out
        content.settings->backupCount = 0;
        content.datafile->setCFilePath(dir.path());
        content.datafile->setCFileName("Coins.hx");
        // With true, the file named by the path and name set above is opened. managerBarCommands()
        // passes false and gets the database manager instead.
        content.OnOpenDoc(true);
        QVERIFY(!content.datafile->isDocEmpty());
        int forms = 0;
        // Takes the place of running the entry form, which would otherwise wait for a user. It
        // counts the calls and leaves a result of -1; the unchanged record count below shows that
        // nothing was added.
        content.setFormRunner([&forms](CEntryDlgWin* form) {
            ++forms;
            form->m_pEntryDlg->m_nResult = -1;
            return 0;
        });
        const int records = content.datafile->doc.records.size();
        content.pAddButton->click();
        QCOMPARE(forms, 1);
        content.pAddWebButton->click();
        // Still 1: Add (Web) must not open the entry form as well, only leave its status line.
        QCOMPARE(forms, 1);
        QCOMPARE(statusCount(content, "Look-ups are not available yet"), 1);
        QCOMPARE(content.datafile->doc.records.size(), records);
        // Makes sure the manager is not running yet, so that the check after the click proves that
        // Open started it.
        QVERIFY(!content.managerRunning);
        click(content.pOpenButton);
        QVERIFY(content.managerRunning);
        QVERIFY(!content.pDbManagerBar->isHidden());
        // The copy still has the sample's size after the opening, the dismissed form and the
        // switch to the manager.
        QCOMPARE(QFileInfo(file).size(), QFileInfo(hxtest::resourcesFolder() + "samples/Coins.hx").size());
    }

    // Each button of the manager's bar runs its command once, with the
    // manager showing one known database, its tile current.
    void managerBarCommands_data() {
        QTest::addColumn<int>("index");
        // Number of file or folder choosers the command opens. Each is cancelled by the
        // BoxAnswerer, so Add and Backup stop there without changing anything.
        QTest::addColumn<int>("choosers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("managers");    // backup manager runs
        QTest::addColumn<int>("notAvailable"); // "Not available yet" lines
        QTest::addColumn<bool>("stillRunning"); // the database manager still waits
        // New runs the "Create New" chooser; closed, it brings the manager back.
        QTest::addRow("New") << 0 << 0 << QStringList{} << 0 << 0 << true;
        QTest::addRow("Add") << 1 << 1 << QStringList{} << 0 << 0 << true;
        QTest::addRow("Backup") << 2 << 1 << QStringList{} << 0 << 0 << true;
        QTest::addRow("Manager") << 3 << 0 << QStringList{} << 1 << 0 << true;
        // Dropbox: no database is open, so nothing is asked; the cloud
        // dialog (or its login prompt) comes and is closed without a fetch.
        QTest::addRow("Dropbox") << 4 << 0 << QStringList{} << 0 << 0 << true;
        // The question is answered No, so the database must still be in the list afterwards. The
        // text is compared in full, line breaks included.
        QTest::addRow("Delete") << 5 << 0
                                << QStringList{"Question: Remove this collection from the list?\r\nCoins\r\n"
                                               "Its database file and pictures stay on the disk."}
                                << 0 << 0 << true;
    }
    void managerBarCommands() {
        QFETCH(int, index);
        QFETCH(QStringList, boxes);
        QFETCH(bool, stillRunning);
        QTemporaryDir dir;
        const QString file = copyCoins(dir.path());
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // not a first start: the preferences step stays out
        content.resize(1200, 800);
        content.show();
        // Points the backups into the temporary folder, so whatever a command might write there
        // goes away with it.
        content.settings->backupFolder = dir.filePath("backups/");
        content.settings->databases = QStringList{file};
        content.OnOpenDoc(false);
        QVERIFY(content.managerRunning);
        COpenFileDlg* manager = content.pDbManagerWin->getContent();
        // Keeps the event loop running until the manager lists the one database, for at most 20
        // seconds; only then is there a tile to make current.
        QTRY_COMPARE_WITH_TIMEOUT(manager->pList->count(), 1, 20000);
        manager->pList->setCurrentRow(0);
        const int linesBefore = statusCount(content, "Not available yet"); // the preferences at first start

        // Must exist before the button is clicked, since the boxes open inside that click and the
        // test cannot act until they are gone.
        BoxAnswerer answer(false); // questions answered No, choosers cancelled
        int managers = 0;
        // The cloud service is a closed port on this machine.
        for (const QString& key :
             {sDropboxEndpoints::apiHostKey, sDropboxEndpoints::contentHostKey, sDropboxEndpoints::authHostKey}) {
            // Replaces all three service addresses before the click, so the Dropbox row cannot
            // reach the real service and does not depend on a network.
            content.settings->valueMap.insert(key, QStringLiteral("http://127.0.0.1:9"));
        }
        QTimer closer;
        // A modal dialog runs its own event loop inside click(), so the test stands still until it
        // closes. Timers still fire in that loop, which lets this function close the dialog from
        // within.
        connect(&closer, &QTimer::timeout, [&managers] {
            if (auto* frame = qobject_cast<CBackupManagerDlgWin*>(QApplication::activeModalWidget())) {
                // Counted when the dialog is found. Closing it at once ends its time as the active
                // modal widget, so one run should count once.
                ++managers;
                frame->close();
            }
            // The active modal widget is asked for again each time, because closing the one before
            // may have changed it.
            if (auto* cloud = qobject_cast<CDropBoxManagerDlgWin*>(QApplication::activeModalWidget())) {
                cloud->close();
            }
            // The login prompt has no class of its own to test for, so it is recognised by its
            // PasteLineEdit. Other dialogs without such a field are left alone.
            if (auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                prompt && prompt->findChild<PasteLineEdit*>()) {
                prompt->reject();
            }
            if (auto* chooser = qobject_cast<CDBCreatorManagerWin*>(QApplication::activeModalWidget())) {
                chooser->close();
            }
        });
        // Started before the click for the same reason: nothing after the click runs while a
        // dialog is open.
        closer.start(20);
        const QList<AweasomePushButton*> buttons =
            content.pDbManagerBar->findChildren<AweasomePushButton*>(QString(), Qt::FindDirectChildrenOnly);
        buttons.at(index)->click();
        QTRY_COMPARE_WITH_TIMEOUT(content.managerRunning, stillRunning, 10000);
        // QTEST compares with the named column of the current row directly, so "choosers",
        // "managers" and "notAvailable" need no QFETCH above.
        QTEST(answer.choosersSeen, "choosers");
        // Compares the whole list, so in the rows that expect no box an unexpected one fails the
        // test.
        QCOMPARE(answer.texts, boxes);
        QTEST(managers, "managers");
        QTEST(statusCount(content, "Not available yet") - linesBefore, "notAvailable");
        // Holds for every row, as each command is cancelled, closed or answered No: the list and
        // the file on disk must be as before.
        QCOMPARE(content.settings->databases, QStringList{file});
        QVERIFY(QFileInfo::exists(file));
    }

    // Leaving the window ends the highlight of a bar button; others are left alone.
    void hoverCleanUp() {
        CDedorazor content(nullptr);
        content.showMainMenuTopBarTab_home();
        AweasomePushButton* hovered = content.pFileTabButton;
        AweasomePushButton* other = content.pSaveButton;
        // Called directly, so the test does not depend on where the mouse pointer really is.
        hovered->enterEvent();
        // Without this check the one after leaveEvent() would also pass if the highlight had never
        // begun.
        QVERIFY(hovered->getMouseEntered());
        // The style sheet is kept as text to show that leaving the window does not restyle a
        // button that was not highlighted.
        const QString otherSheet = other->styleSheet();
        content.leaveEvent();
        QVERIFY(!hovered->getMouseEntered());
        QCOMPARE(other->styleSheet(), otherSheet);
    }
};
// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included at the
// end, after the class it refers to.
HX_TEST(TestLeftBar)
#include "tst_leftbar.moc"
