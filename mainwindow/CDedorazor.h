#pragma once
// The main window's content and the hub of the program: it owns the
// settings, the open database and the status line, and its slots are the
// main window's commands. The views, the ribbon bar and the commands join it
// as they are built.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class AweasomePushButton;
class CAppSettings;
class CDataFile;
class CStatusWidget;
class CTab;
class EmptySpace;
class QHBoxLayout;
class QVBoxLayout;

class CDedorazor : public QWidget {
    Q_OBJECT
public:
    // Hands the current and the previous log to the report service;
    // `finished` receives whether the uploads were sent.
    using LogSender = std::function<void(std::function<void(bool sent)> finished)>;
    // Asks a yes/no question: 0 for yes, -1 for no or a closed box.
    using AskFunction = std::function<int(const QString& text, const QString& title)>;

    // parent: the main window HX.
    explicit CDedorazor(QWidget* parent);
    // Stores the window geometry into the settings and writes the settings file.
    ~CDedorazor() override;

    // The one content widget of the program (null while none exists).
    static CDedorazor* pDedorazor;

    CAppSettings* settings = nullptr; // child; loaded at construction
    CDataFile* datafile = nullptr; // owned; the open database (none at start)
    CStatusWidget* pStatusWidget = nullptr; // child, 220 x 44

    QString appTitle;
    bool autoSaveSuspended = false; // true between stopTmr() and startTmr()
    bool fullScreen = false; // set by the main window when it was last full screen

    // Installed by start-up: how logs reach the report service.
    void setLogSender(LogSender sender) { m_logSender = std::move(sender); }
    // Replaces the question box (tests answer without a dialog).
    void setAskFunction(AskFunction ask) { m_ask = std::move(ask); }

    void updateHxTitle();
    // Called by the main window when the pointer leaves it: hover clean-up.
    void leaveEvent();

    CTab* pTab = nullptr; // the ribbon bar, in the right column above the content host

    // Left bar and database manager's bar (CDedorazor_bars.cpp).
    AweasomePushButton* pHomeTabButton = nullptr;
    AweasomePushButton* pFileTabButton = nullptr;
    AweasomePushButton* pToolsTabButton = nullptr;
    AweasomePushButton* pSettingTabButton = nullptr;
    AweasomePushButton* pHelpTabButton = nullptr;
    EmptySpace* pTabSpacer = nullptr;
    AweasomePushButton* pOpenButton = nullptr;
    EmptySpace* pOpenSpacer = nullptr;
    AweasomePushButton* pSaveButton = nullptr; // disabled until a database is open
    // Placed by hand at the bottom of the left bar (placeLeftBarBottomButtons).
    AweasomePushButton* pAddButton = nullptr;
    AweasomePushButton* pAddWebButton = nullptr;
    AweasomePushButton* pHelpButton = nullptr;
    AweasomePushButton* pCurrentTabButton = nullptr; // shown checked; null at start
    QList<AweasomePushButton*> hoverButtons; // every bar button, for the hover clean-up
    int buttonLightFactor = 120;
    int rememberedTab = 1; // 1 home, 2 file, 3 tools, 4 setting, 5 help
    QWidget* pDbManagerBar = nullptr; // built on first use
    AweasomePushButton* pBackupButton = nullptr;
    AweasomePushButton* pBackupManagerButton = nullptr;
    AweasomePushButton* pDeleteDbButton = nullptr;
    bool previewsStale = true; // the manager must load its previews again

    // Style sheets of the content's children for the current theme and
    // interface scale (CDedorazor_style.cpp). Safe to run any number of times.
    void initStyle();
    void setWidgetStyleSheet(QWidget* widget, QString sheet);

public slots:
    // Takes a database path or file URL handed over by the desktop or by a
    // second start: registers it with the known databases and, when no
    // database is open, makes it the current database file. The file is not
    // read here. Ignored while a modal dialog runs (autosave suspended).
    void listenUPDParam(QString text);
    // Writes the log and uploads the current and the previous log. Unless
    // silent, says "Log sent" once the uploads were sent.
    void OnSendLogs(bool silent = false);
    // Exit handling and saving of the open database.
    void OnExit();
    void OnSaveDoc();
    // Backup commands (CDedorazor_backup.cpp). Backs the open database up
    // into a folder the user picks, with status lines.
    void manualBackupNow();
    void startTmr();
    void stopTmr();
    void resize(const QSize& size);
    void resize(int w, int h);

    void initMainMenu_leftBar();
    void showMainMenuTopBarTab_home();
    void showMainMenuTopBarTab_file();
    void showMainMenuTopBarTab_some();
    void showMainMenuTopBarTab_tools();
    void showMainMenuTopBarTab_help();
    void hideMainMenuTopBarTabs();
    void leftToolBar_tabBtnClicked(AweasomePushButton* b);
    void leftToolbar_tabBtn_setCurrent(AweasomePushButton* b);
    void setTabButtonsExceptHomeEnabled(bool enabled);
    void setMainMenuLeftBarEnabled(bool enabled);
    void initMainMenu_topBar();
    void initDatabaseManagerTopBar();
    void showDatabaseManagerTopBar();
    void hideDatabaseManagerTopBar();
    void onCreateNew();
    void OnBrowseWrapper();
    void OnDeleteWrapper();
    void onSyncDropBoxWraper();
    void refreshOpenFileDlgWin();
    void refreshOpenFileDlgWin(int w, int h);
    void refreshOpenFileDlgWin(QSize size);
    void refreshSize();
    void moveHelpUbgrade_bottomLeftButtons(int height);
    void moveHelpUbgrade_bottomLeftButtons();

protected:
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildFrame();
    void placeStatusLine();
    // Add, Add (Web) and Help at the bottom of the left bar for a content height h.
    void placeLeftBarBottomButtons(int h);
    void showRibbonPage(QWidget* page, AweasomePushButton* button, int code);
    int ask(const QString& text, const QString& title);

    // The frame of the content: the left bar and the right column with the
    // ribbon's place above the content host.
    QHBoxLayout* pMainLayout = nullptr;
    QWidget* pLeftBar = nullptr;
    QVBoxLayout* pLeftBarLayout = nullptr;
    QWidget* pRightColumn = nullptr;
    QVBoxLayout* pRightLayout = nullptr;
    QWidget* pContentHost = nullptr;
    QHBoxLayout* pContentLayout = nullptr;
    int topBarHeight = 60;

    LogSender m_logSender;
    AskFunction m_ask;
};
