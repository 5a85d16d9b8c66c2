#pragma once
// The main window's content and the hub of the program: it creates and owns
// the settings, the image store, the open database, the progress box, the
// status line, the splitters with the item views, the category tree and the
// preview, the ribbon bar, the item menu, the timers and the network
// managers; its slots are the main window's commands.
//
// The class is spread over several sources by topic:
//   CDedorazor.cpp           construction, ownership, destruction, the frame
//   CDedorazor_startup.cpp   start-up tasks, update and banner checks, add-ons
//   CDedorazor_autosave.cpp  autosave with suspension
//   CDedorazor_save.cpp      saving, restore copies, save a copy, exit
//   CDedorazor_sort.cpp      sorting, sub-sorting, header menu and grid columns
//   CDedorazor_state.cpp     enabling rules of the controls
//   CDedorazor_content.cpp   content host, view modes, grid rebinding, window services
//   CDedorazor_themes.cpp    colour themes and content layouts
//   CDedorazor_menu.cpp      the item menu and the ribbon's and views' connections
//   CDedorazor_csv.cpp       CSV export and import
//   CDedorazor_help.cpp      help, About, preview image clicks, password
//   CDedorazor_update.cpp    update prompt, news banners, script update
//   CDedorazor_reports.cpp   report manager, PDF list, page flow, print, HTML export
//   CDedorazor_fields.cpp    field calculator, formula editor, text replacement
//   CDedorazor_market.cpp    marketplace look-ups, stamp identification
//   CDedorazor_launchers.cpp layout manager, currency and authors dialogs, trash, refresh, cards menu,
//                            statistics of chosen items
//   CDedorazor_addons.cpp    parser and item-template downloads, the Details menu of templates
//   CDedorazor_catalogue.cpp online catalogue import and sync, book updater
//   CDedorazor_cloud.cpp     cloud fetch and send, authorisation-code prompt
//   CDedorazor_commands.cpp  the not-available notice, grid row height, card scale, logo
//
// Members whose class lives in a library that is not part of the program
// yet are declared with their final names and stay null; code that needs
// them checks first and logs "ERR <number> <member> == NULL".

#include "database/CDataFile.h"
#include "images/CStorageSettings.h"
#include "structure/IDatabaseCreator.h"
#include "structure/CLoadTemplateDlg.h"
#include "views/CTableWidgetItem.h"

#include <QEventLoop>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class AweasomeAction;
class AweasomeComboBox;
class AweasomePushButton;
class AweasomePopupMenu;
class AweasomePopupMenuColumnar;
class CAppSettings;
class CAppStyle;
class ScrollArea;
class CCategoryList;
class CCatManagerDlgWin;
class CEntryDlgWin;
class CheckBoxCEListWidget;
class QKeyEvent;
class QLineEdit;
class CItemPreview;
class CListWidget;
class CLoadTemplateDlgWin;
class CDBCreatorManagerWin;
class CTmplEditorWin;
class CDBStructureDlgWin;
class CDropBoxManager;
class CNewFileDlg;
class CNewFileDlgWin;
class COpenFileDlgWin;
class CProgressDialog;
class CStatusWidget;
class CTab;
class EmptySpace;
class CStorage;
class CTab;
class CWebPage;
class MyQWebEnginePage;
class QAction;
class QActionGroup;
class QHBoxLayout;
class QMenu;
class QNetworkAccessManager;
class QPushButton;
class QSplitter;
class InertTextDocument;
class QPrinter;
class QDialog;
class QVBoxLayout;
namespace Csv {
class RowConverter;
struct Leftovers;
}

class CDedorazor : public QWidget, public IDatabaseCreator {
    Q_OBJECT
public:
    // Hands the current and the previous log to the report service;
    // `finished` receives whether the uploads were sent, and why not.
    using LogSender = std::function<void(std::function<void(bool sent, const QString& reason)> finished)>;
    // Asks a yes/no question: 0 for yes, -1 for no or a closed box.
    using AskFunction = std::function<int(const QString& text, const QString& title)>;

    // Keeps autosave suspended while it lives: stopTmr() now, startTmr() on
    // every way out of the scope.
    class AutoSaveSuspension {
    public:
        explicit AutoSaveSuspension(CDedorazor* content);
        ~AutoSaveSuspension();
        AutoSaveSuspension(const AutoSaveSuspension&) = delete;
        AutoSaveSuspension& operator=(const AutoSaveSuspension&) = delete;

    private:
        QPointer<CDedorazor> m_content;
    };

    // parent: the main window HX (null in tests).
    explicit CDedorazor(QWidget* parent);
    // Stores the window geometry into the settings and writes the settings
    // file; waits for the thumbnail tasks of the image store.
    ~CDedorazor() override;

    // The one content widget of the program (null while none exists).
    static CDedorazor* pDedorazor;

    // ---- owned objects ----
    CAppSettings* settings = nullptr; // child; loaded at construction
    CStorageSettings* pStorageSettings = nullptr; // owned
    CStorage* m_pStorage = nullptr; // child
    CDataFile* datafile = nullptr; // owned; the open database (none at start)
    CDataFile::sdoc* doc = nullptr; // into datafile
    CDataFile::sLocalData* pDocFilter = nullptr; // into datafile: active filter and search
    CProgressDialog* loadingBarData = nullptr; // child, modal
    QNetworkAccessManager* pUpdateManager = nullptr; // child
    QNetworkAccessManager* pBannerManager = nullptr; // child
    QNetworkAccessManager* addOnManager = nullptr; // child; the add-on downloads' requests
    CStatusWidget* pStatusWidget = nullptr; // child, 220 x 44
    QTimer* pAutoSaveTimer = nullptr; // child
    InertTextDocument* pTextDocument = nullptr; // child
    QSplitter* pMainSplitter = nullptr; // [category tree | pRightSplitter]
    QSplitter* pRightSplitter = nullptr; // [item views | preview]
    CListWidget* listWidget = nullptr;
    CCategoryList* catList = nullptr;
    CItemPreview* itemPreview = nullptr;
    QMenu* pItemMenu = nullptr; // child; "Item"
    QMenu* pEbayMenu = nullptr; // sub-menu of pItemMenu
    QMenu* pStyleMenu = nullptr; // child of the main window
    QActionGroup* layoutActionGroup = nullptr; // the item-template entries of the Details menu
    QActionGroup* pStyleGroup = nullptr;
    QList<QAction*> styleActions; // colour themes, by theme index
    QList<QAction*> layoutActions; // the four content layouts, by layout index
    AweasomePopupMenuColumnar* fieldListMenu = nullptr; // owned
    AweasomePopupMenu* pColumnAlignMenu = nullptr; // child
    QPushButton* pLogoButton = nullptr; // child, hidden
    QTimer* pStartTimer = nullptr; // child until its first tick
    CWebPage* pReportPage = nullptr; // made by reportPage() on first use
    CWebPage* reportPage();
    QTimer addOnWatchdog; // single-shot guard of the parser file and template list requests
    QTimer updateTimer;
    CDataFile::sFormulaElement quickSearch; // the quick-search condition the views read
    QStringList addOnSources; // "extension|base URL" of the add-on indexes still to fetch
    QList<QAction*> cardActions;
    CEntryDlgWin* edlg = nullptr; // the current entry form, made per database
    MyQWebEnginePage* pEntryWebPage = nullptr; // the form's web page between two forms; owned

    // ---- values ----
    QString appTitle;
    bool autoSaveSuspended = false; // true between stopTmr() and startTmr()
    bool fullScreen = false; // set by the main window when it was last full screen
    int topBarHeight = 60;
    int gridRowHeight = 64; // before the interface scale
    bool autoUpdateCheck = false; // the running update check was not asked for by the user
    bool forcedAddOnUpdate = false;
    int startTicks = 0;
    bool startTickPassed = false; // the start-up tick has opened what it opens
    int searchTimerId = -1;

    // Installed by start-up: how logs reach the report service.
    void setLogSender(LogSender sender) { m_logSender = std::move(sender); }
    // Tells the user, once the handler that asked has returned, that the
    // desktop had no program to open url. The program installs it as the
    // handler of addresses not opened.
    void tellNotOpened(const QUrl& url);
    // Its text: what could not be started, and the address or file it was for.
    static QString notOpenedText(const QUrl& url);
    // Replaces the question box (tests answer without a dialog).
    void setAskFunction(AskFunction ask) { m_ask = std::move(ask); }

    void updateHxTitle();
    void deleteEdlg();
    // Called by the main window when the pointer leaves it: hover clean-up.
    void leaveEvent();

    CTab* pTab = nullptr; // the ribbon bar, in the right column above the content host

    // Entry form and the edit command (CDedorazor_edit.cpp).
    // Runs the entry form; tests answer it without a modal loop. Empty:
    // the form's own execWrapper().
    using FormRunner = std::function<int(CEntryDlgWin*)>;
    void setFormRunner(FormRunner run) { m_formRunner = std::move(run); }
    // Builds a new entry form for the open database's structure in place of
    // the current one (which is deleted, its web page kept for the new one).
    void createEdlg();
    // Makes the entry form an open left to be made later; every command that
    // works on the form calls it first.
    void ensureForm();
    int editedItemKey = -1; // run-time key of the item last opened for editing
    int lastShownItemIndex = -1; // record index last shown by a current-item change
    QString backupAfterOpen;     // the file whose day's backup follows the open, when one is due
    bool formPending = false;    // an open left the entry form to be made after its first item's page
    int formRound = 0;           // counts the opens, so a late timer of an earlier one does nothing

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

    // ---- opening a database, the database manager, per-database view state ----
    // (CDedorazor_open.cpp, CDedorazor_viewstate.cpp)
    // Starts the program anew with the arguments given; the default starts
    // the executable as a detached process and quits this one.
    using Relauncher = std::function<void(const QString& program, const QStringList& arguments)>;
    void setRelauncher(Relauncher relauncher) { m_relauncher = std::move(relauncher); }
    // The program's arguments as opening a database reads them (the
    // application's own unless set).
    void setStartArguments(const QStringList& arguments) { m_startArguments = arguments; }
    // Starts a new process for the database file folder/fileName
    // ("HXRelaunched", the folder, the file name) and ends this one.
    void relaunchWith(const QString& folder, const QString& fileName);
    // Reads the database named in datafile (folder and file name), asking
    // for its password first when it has one. False when it was not opened:
    // the user was told why and the database object is empty.
    bool loadDocument(bool showProgress);
    // Selects the item of the grid's first row; false when there is none.
    bool selectFirsItem();
    // Restores the open database's view state from its property map.
    void restoreViewState();
    void OnChectDBToUStaticID();
    COpenFileDlgWin* pDbManagerWin = nullptr; // child; made on the first OnOpenDoc(false)
    bool dbOpened = false; // the last manager run ended with a database to open
    bool deleteConnected = false;
    bool managerRunning = false; // the manager is shown and waits for the user
    bool saveDeclined = false;   // the user kept the changes unsaved when the manager was asked for
    // Whether the start-up tick opens a database (the named one, or the
    // manager). On in the program; test programs that build the window for
    // other reasons turn it off and open explicitly.
    static bool startTickOpens;
    // How long a database read goes on before its progress box is shown: a
    // short read never shows it (tests set 0 to see it at once).
    static int loadBoxDelayMs;

    // Style sheets of the content's children for the current theme and
    // interface scale (CDedorazor_style.cpp). Safe to run any number of times.
    void initStyle();
    // While set, initStyle leaves the sheets as they are when they were set
    // for the same theme and scale with no database open since: the first
    // open sets the database's theme, mostly the one the window wears from
    // its start, and setting a sheet again polishes every widget below it
    // anew (a tenth of a second in all).
    bool keepMatchingSheets = false;
    void setWidgetStyleSheet(QWidget* widget, QString sheet);
    QString errorString() const { return m_error; }

    // ---- saving, restore copies and exit (CDedorazor_save.cpp) ----
    // Asks a question with three answers: 0 yes, 1 no, -1 cancel or a closed box.
    using ChoiceFunction = std::function<int(const QString& text, const QString& title)>;
    // Shows a message and waits until the user closes it.
    using InfoFunction = std::function<void(const QString& text, const QString& title)>;
    // Asks for the path of a file to write; empty when cancelled.
    using SaveNameFunction =
        std::function<QString(const QString& caption, const QString& folder, const QString& filter)>;
    // Replace the boxes and the file dialog (tests answer without a dialog).
    void setChoiceFunction(ChoiceFunction choice) { m_choice = std::move(choice); }
    void setInfoFunction(InfoFunction info) { m_info = std::move(info); }
    void setSaveNameFunction(SaveNameFunction saveName) { m_saveName = std::move(saveName); }
    // Ends the application after OnExit (QCoreApplication::exit by default).
    // Qt keeps an exit asked for while no application loop runs, and every
    // later dialog would then return at once, so tests record it instead.
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }
    // Writes the open database to its file name + ".tmp", fsyncs it, rotates
    // the restore copies and renames the temporary file over the database.
    // The bytes are made in memory a slice of records at a time, the
    // window's events turning between slices with user input held (a
    // change to the collection meanwhile makes them again at once); the disk
    // work then runs on the writer aside while the window draws, and the
    // call returns when the file is in place or the save failed.
    // With isTemplate the records are left out and the database's file name,
    // folder, id and name are set back from the saved* members afterwards.
    // False when nothing was saved: the database file and the unsaved-changes
    // flag are as they were, "Can't save DB!" was shown and errorString()
    // says why.
    bool saveDocument(bool isTemplate);
    // Keeps up to six older versions of dbPath as ".000" to ".005" (graded by
    // age against dbTime, the database file's modification time in ms since
    // the epoch, 0 when it has none) with their ".tmphx" side copies, removes
    // duplicate copies, then renames tmpPath over dbPath in one step. The
    // database file itself is never removed. False when the rename failed.
    bool createRestoreDBFiles(const QString& dbPath, const QString& tmpPath, qint64 dbTime);
    // Returns once no save is being made or written: the bytes of one still
    // being made are made at once and handed to the writer.
    void awaitSaves();
    // At most this many records are made between two turns of the window
    // during a save (tests); 0, the default, cuts the slices by time only.
    void setSaveSliceRecords(int records) { m_saveSliceRecords = records; }
    // Identity of the open database while a template copy is written.
    QString savedFileName;
    QString savedFilePath;
    QString savedDbId;
    QString savedDbName;

    // ---- online template gallery (CDedorazor_save.cpp) ----
    // The template a new database is made from, filled by the gallery.
    TemplateBuffers templateBuffers;
    // Writes the template database of templateBuffers as `path` (never over
    // an existing file) and its pictures into `imageFolder`, making both
    // folders. False with *error naming file and reason when a write fails;
    // the caller removes what was made.
    bool writeTemplateFiles(const QString& path, const QString& imageFolder, QString* error) const;
    // Replaces the gallery's exec() (tests drive the gallery without a loop).
    void setGalleryRunner(std::function<void(CLoadTemplateDlgWin*)> runner) { m_galleryRunner = std::move(runner); }

    // ---- dialog runners (CDedorazor_dialogs.cpp) ----
    // Runs the Preferences dialog modally over the window and returns its
    // result: 0 after Ok, 1 after Cancel or the close button. Installed at
    // construction; tests replace it.
    using PreferencesRunner = std::function<int()>;
    PreferencesRunner preferencesRunner;
    void installDialogRunners();

    // ---- localizing and the category manager (CDedorazor_structure.cpp) ----
    // Asks, then translates the open database's captions, list values and
    // Category values into the current language and sets "localized". False
    // for "English", no language, no database or a declined question. Marks
    // nothing changed: the callers do.
    bool OnLocalize();
    // The translation itself, without asking.
    static void localizeTexts(CDataFile* file);
    // Makes the entry form's Tags editor run the manager through the window
    // that is open (pDedorazor).
    static void installCategoryManagerRunner();
    // Runs the category manager for the Tags editor's field; `record` is the
    // editor's record when it is none of the database's (a new item).
    void runCategoryManager(CDataFile* file, CAppSettings* appSettings, int fieldIndex, QWidget* parent,
                            CDataFile::slinedata* record);
    // Replaces the manager's exec() (tests drive it without a loop).
    void setCatManagerRunner(std::function<void(CCatManagerDlgWin*)> runner) {
        m_catManagerRunner = std::move(runner);
    }
    std::function<void(CCatManagerDlgWin*)> m_catManagerRunner;

    // ---- new databases (CDedorazor_new.cpp) ----
    TemplateBuffers& templateTarget() override;
    // Offers to save changes (not for a template), runs newDedorazor and
    // opens the new database; "New document created" in the status line.
    void OnNewDoc(bool isTemplate = false) override;
    // Asks for the folder ("Add DataBase"), runs the wizard and writes the
    // new database: built from a kind, or the template buffers with the
    // wizard's name, icon, preview settings and a new id. False when nothing
    // was created.
    bool newDedorazor(bool isTemplate);
    // The views, tree menu and entry form after a new database was localized.
    void refreshAfterLocalize();
    // Runs the "Create New" chooser.
    void slotCreatDBDialog();
    // Seams for the tests: the folder dialog (caption, start folder; empty
    // when cancelled), the wizard's and the chooser's exec().
    void setFolderChooser(std::function<QString(const QString&, const QString&)> f) { m_folderChooser = std::move(f); }
    void setWizardRunner(std::function<void(CNewFileDlgWin*)> f) { m_wizardRunner = std::move(f); }
    void setCreatorRunner(std::function<void(CDBCreatorManagerWin*)> f) { m_creatorRunner = std::move(f); }
    // Runs the template editor's frame (exec() unless a test replaces it).
    void setTemplateEditorRunner(std::function<void(CTmplEditorWin*)> f) { m_templateEditorRunner = std::move(f); }
    // Runs the database settings dialog's frame (exec() unless a test replaces it).
    void setStructureRunner(std::function<void(CDBStructureDlgWin*)> f) { m_structureRunner = std::move(f); }

    // ---- search, filter and tag commands (CDedorazor_search.cpp) ----
    // Shows the prompt over the window; ids and op receive the ticked field
    // ids and the comparison whatever the answer. 0 for Ok, -1 otherwise.
    int slotSearchSetting(QStringList& ids, CDataFile::FILTERS_OP& op);
    // Rebuilds the thumbnail table of every record; newUid gives every
    // record a new icon id first.
    void addThumbToCash(bool newUid);
    bool searchRefocus = false; // a search was typed: the box gets the focus back
    CheckBoxCEListWidget* searchFieldsList = nullptr; // the open prompt's list, else null
    QUrl lastUserFilesUrl; // the user files folder last opened

    // ---- sorting, sub-sorting and grid columns (CDedorazor_sort.cpp) ----
    QList<AweasomeAction*> columnActions; // column entries of the header menu shown last
    QActionGroup* pAlignGroup = nullptr;  // the menu's alignment entries; replaced at each opening
    QActionGroup* pSpareColumnGroup = nullptr; // made at the first opening, kept
    int startScreenWidth = 0;              // width of the primary screen at construction
    // The grid header's sort indicator stands for the open database's sort
    // (rebuilding the grid and saving store it back): after the database
    // was read or built anew it takes that database's stored sort, never the
    // one of the collection shown before.
    void takeStoredSort();
    // Sorts the grid by the stored sub-sort (when its field has a grid
    // column), then by `column`; the sort is stable, so rows equal in
    // `column` keep the sub-sort's order, as the sort boxes show it.
    void sortGridWithSubSort(int column, Qt::SortOrder order);

    // ---- rules of the start-up tasks, for the tests ----
    // Days between automatic update checks for the stored choice: 1 every
    // day, 2 once a week, 3 once a month; 0 (never) and unknown values give 0.
    static int updateCheckDays(int choice);
    static bool isUpdateCheckDue(int choice, const QDateTime& lastCheck, const QDateTime& now);
    // host + path when the host may be reached: https, or http to a loopback
    // address; an empty or other host gives an empty URL (nothing is sent).
    static QUrl remoteUrl(const QString& host, const QString& path);
    // Whether the shipped preview templates are copied over the local ones.
    static bool templatesNeedCopy(const QStringList& localNames, const QStringList& resourceNames, bool refresh);
    // Grid row height and icon size for a row height before scaling, the
    // interface scale and the number of pictures per row.
    static int scaledRowHeight(int rowHeight, double uiScale);
    static QSize gridIconSize(int rowHeight, double uiScale, int imageCount);

    // Keys of the settings' value map. The remote hosts (scheme and host, no
    // final "/") are empty by default, and an empty host sends nothing: the
    // update host serves the update check and the news banners, the add-on
    // host the parser and template indexes. The set-up guide is the page
    // opened at the first start (empty: none).
    static const QString updateHostKey;
    static const QString addOnHostKey;
    static const QString setupGuideKey;

    // ---- marketplace look-ups and stamp identification (CDedorazor_market.cpp) ----
    // Settings keys: the stamp-identification program's path (default the
    // maker's install path) and the page about it (empty: none). The look-up
    // site hosts are keys "lookup<Site>Host" (scheme and host; https, or http
    // to a loopback address; empty: the site's own host).
    static const QString philorbPathKey;
    static const QString philorbPageKey;

    // ---- cards menu and layout manager (CDedorazor_launchers.cpp) ----
    // The cards menu under the ribbon's Cards button: the ribbon's Manager
    // and Scale entries, "Default" and one entry per stored card layout
    // (cardActions, "Default" first), nested in " Next" submenus when they
    // do not fit on the screen. Rebuilt at every popup.
    AweasomePopupMenu* pCardsMenu = nullptr; // child, made on first use
    QActionGroup* pCardsGroup = nullptr;     // exclusive; the entries of cardActions
    QList<QMenu*> cardSubmenus;              // the " Next" submenus of the last build
    // Rebuilds the cards menu for the open database's card layouts; returns
    // the point the menu pops up at.
    QPoint rebuildCardMenu();

    // ---- add-on downloads and the item-template menu (CDedorazor_addons.cpp) ----
    // The chain runs one add-on source ("suffix|parser base URL") at a time:
    // parser list, parser file when newer or forced, template list and the
    // templates. Every file comes from the add-on host only, is bounded in
    // size, is kept only when its reply arrived whole with a 2xx status and
    // it reads, and replaces the installed file in one rename; otherwise the
    // installed file stays.
    QString addOnSuffix; // parser-file suffix of the source in progress
    QStringList parserFilesToLoad; // names, relative to addOnBaseUrl, still to fetch
    QList<QByteArray> loadedParserFiles; // the checked parser file fetched (at most one)
    QStringList knownItemTemplates; // the "*.html" names of the template folder
    bool addOnCancelled = false; // set by a cancel or a time-out; every step returns while set
    int addOnWatchdogMs = 30000;
    int addOnFileTimeoutMs = 20000; // each template and asset file
    QList<QAction*> templateMenuEntries; // the Details menu's own entries of the last build
    // The body of a GET of url, waited for at most addOnFileTimeoutMs and
    // bounded in size by addOnReplyBounds; *ok says whether it passed the
    // reply checks (refused address, error status, cut short, too large:
    // false).
    QByteArray qerRequest(QString url, bool* ok = nullptr);
    // A name that may become one file name: one component of
    // [A-Za-z0-9 _.-], not "." or "..".
    static bool isSafeAddOnName(const QString& name);
    // Whether path names something below folder once both are made
    // absolute and clean (the folder itself is not below it).
    static bool liesInside(const QString& folder, const QString& path);
    // Whether bytes are a parser file that reads and whose scripts all
    // compile (in a fresh sandbox, without running them).
    static bool parserFilePasses(const QByteArray& bytes);
    // address when it lies on the add-on host (same scheme, host and port;
    // https, or http to a loopback address); else an empty URL.
    QUrl addOnUrl(const QString& address) const;
    // Template list and files: the add-on host + "/hx/layouts3/".
    QString templateBaseUrl() const;
    QString addOnFolder() const; // local data + "/TavrinHX/"
    QString templateFolder() const;
    // Reads a finished reply within the add-on bounds into *body (an error
    // page too); true when it passes the reply checks.
    bool readCheckedReply(QNetworkReply* reply, QByteArray* body) const;
    // A GET of url on addOnManager, bounded by addOnReplyBounds.
    QNetworkReply* sendAddOnRequest(const QUrl& url);
    // Moves the chain from `current` to the template list request.
    void requestTemplateList(void (CDedorazor::*current)(QNetworkReply*));
    void closeAddOnProgress();

    // ---- field calculator (CDedorazor_fields.cpp) ----
    static const QString calcFieldScriptKey; // "calcFieldScript"
    static const QString calcFieldIdKey;     // "calcFieldId"
    // The calculator's script line while its dialog exists, else null.
    QLineEdit* calcScriptEdit = nullptr;

    // ---- help, About, update prompt and news banners (CDedorazor_help.cpp,
    // CDedorazor_update.cpp) ----
    // Keys of the settings' value map for the maker's pages (scheme and
    // host and path) and support mail address; empty opens nothing.
    static const QString webSiteKey;
    static const QString supportMailKey;
    static const QString whatsNewKey;
    static const QString downloadPageKey;
    // The platform named in the About text and the mail subjects.
    static const QString platformSuffix;
    // major.minor.patch of a version packed one byte each.
    static QString versionText(quint32 packed);
    // Where the parser and template indexes are fetched from, for the add-on
    // host setting; empty when the host may not be reached.
    static QUrl parserBaseUrl(const QString& addOnHost);
    // One news banner command "#OPENWEB,code,url": opens the page the first
    // time its code is seen and remembers the code. False when the command
    // has another form (nothing is stored then).
    bool tryOpenWeb(QString command);
    // The local picture a preview image address names, when it is a file of
    // the database's image or thumbnail folder; empty otherwise.
    QString clickedImagePath(QString source) const;

signals:
    void updateSize(int size);
    void loadedBytes(int bytes);
    void ignoreDiaeresisChangedRelativeInitValue(bool value);
    void itemTemplatesLoaded();

public slots:
    // ---- start-up tasks and autosave ----
    void runFirstStartCopies();
    void checkForUpdates();
    void checkForBanners();
    void onUpdateAddOns();
    void loadNextAddOnSource();
    void slotRepFinPars(QNetworkReply* reply);
    void slotLoadParsersList(QNetworkReply* reply);
    void slotLoadItemTemplates(QNetworkReply* reply);
    void replyFinished(QNetworkReply* reply);
    void replyFinishedBan(QNetworkReply* reply);
    void slotDownloadDataClose();
    void startTmr();
    void stopTmr();
    void OnAutoSave();
    void OnSaveAfterClosing();
    void updateControlStatus(bool isSelectedGrid = false, bool notSetTableFocus = false);

    // ---- content host, view modes and window services ----
    void setContentWidget(QWidget* w);
    void clearRedesignContentLayput();
    void addWidgetleftToolbarLayout(QWidget* w);
    void clearLeftToolbarLayout();
    void OnList();
    void OnThumb();
    void OnDetails();
    void OnStat();
    void OnRowList(bool skipSwitch = false);
    void slotPopupScaleThumbsWrapper();
    void initWview();
    void UpdateList(bool keepState = true, bool showProgress = false, QString text = QString());
    // After a change of the filters alone (a search, a category choice): the
    // grid shows the rows that pass, in the order it has, without a rebuild;
    // rebuilds it (UpdateList) when it is not bound to the open database.
    void UpdateListRows();
    // After records changed in place, were added (records first .. first +
    // count - 1) or removed (`rows`, their positions before): the grid moves,
    // shows or hides those rows alone; rebuilds it (UpdateList) when it is
    // not bound to the open database.
    void UpdateListRecordsChanged(const QVector<int>& rows);
    void UpdateListRecordsAdded(int first, int count);
    void UpdateListRecordsRemoved(const QVector<int>& rows);
    void OnLUTimer();
    void OnMaximize();
    void OnHide();
    void resize(const QSize& size);
    void resize(int w, int h);

    // ---- colour themes and layouts ----
    void OnStyleChange();
    void OnApplyStyle(int theme);
    void OnApplyStyle(int theme, bool setchecked);
    void OnLayoutChange();

    // ---- desktop hand-over and logs ----
    // Takes a database path or file URL handed over by the desktop, by a
    // second start or on the command line: a file the database reader knows
    // by its signature (whatever its name) is registered with the known
    // databases and, when no database is open, made the current database
    // file (the start-up tick opens it); with one open, or once the window
    // runs, it opens in a new process. Any other file gets a box naming it
    // and why. Ignored while a modal dialog runs (autosave suspended); the
    // database manager waiting in the content is none.
    void listenUPDParam(QString text);
    // Writes the log and uploads the current and the previous log. Unless
    // silent, says "Log sent" once the uploads were sent, or why they were not.
    void OnSendLogs(bool silent = false);

    // ---- commands of the ribbon, the left bar, the item menu and the views ----
    // Offers to save unsaved changes and ends the event loop. False when the
    // user cancelled or the save failed: the program goes on.
    bool OnExit();
    void OnOpenDoc(bool isSkipDlg = false);
    void OnSaveDoc();
    void OnSaveCopy(bool isTemplate = false);
    void OnSaveTemplate();
    // Offers to save unsaved changes, then runs the online template gallery.
    void OnLoadTemplate();
    void OnSetPassword();
    void OnFilter();
    void OnTagsTrig();
    void slotSubSorting();
    void slotOnSearchSetting();
    void slotOnSearch(QString text = QString());
    void OnClearSelSearchFiled();
    void OnSelAllSearchFiled();
    void ignoreDiaeresisChecked(bool checked);
    void OnThumbSelSet();
    void slotOnThumbSet();
    void OnLayoutManager();
    void OnPrintPreview();
    void OnExportCSV();
    void OnExportCSVVisible();
    void OnExportCSVSel();
    // The grid's selected rows (or all its rows with isVisible) as CSV.
    void OnExportCSVSel(bool isVisible);
    void OnImportCSV();
    void OnSendDropBox();
    void onImportColnect();
    void onSyncColnect();
    // True when a database was fetched from the cloud and opened.
    bool onSyncDropBox();
    // Backup commands (CDedorazor_backup.cpp): a backup into a folder the
    // user picks, and the backup manager with the restored database opened.
    void manualBackupNow();
    void OnBackupManager();
    void OnDataDefValues();
    void OnEditTemplate();
    // isTemplate: called on a template's behalf; no question, and the
    // layouts are not synchronised afterwards.
    void OnEditTemplate(bool isTemplate);
    void OnAuthorsMgr();
    void OnChangeStructure(bool skipDialog = false);
    void OnCurSettings();
    void OnRefreshAll();
    void OnImagesTrash();
    // Writes a script's result into one Number, Integer or Rating field of
    // every record (CDedorazor_fields.cpp); the script and the field are
    // kept in the database properties calcFieldScriptKey and calcFieldIdKey.
    void OnFieldCalculator();
    // Edits the calculator's script; updates calcScriptEdit when it exists.
    void OnShowFormulaEditor();
    // Replaces text in String and Text fields (CReplaceFieldDialog).
    void OnFieldReplace();
    void OnPreferences();
    void OnShowUserFiles();
    void onForcedUpdate();
    void onUpdate();
    void OnManual();
    void OnAbout();
    void OnContact();
    void OnRequest(bool isContact = false);
    void OnSupport();
    void OnLogo();
    void OnTACT();
    void slotOnContentList();
    void slotOnCards();
    void genPDFReport();
    void OnGenFullPDFReport();
    void genHTMLReport();
    void OnGFPDFLoadFinished(bool ok = true);
    void OnAddItemNoWeb();
    void OnAddItemWeb();
    void OnEditItem();
    void OnEditItems();
    void OnBookUpdater();
    void OnCopyItem();
    void OnPrintItem();
    void OnSaveHTMLItem();
    // Statistics of the selected rows (all rows with isVis); no row means
    // all records (CDedorazor_launchers.cpp).
    void OnCalcSelectedItemsStat();
    void OnCalcSelectedItemsStat(bool isVis);
    void OnCalcVisibleItemsStat();
    void OnDelItem();
    void OnStampIdentification();
    void OnLookDelcampe();
    // eBay look-up of the selected rows; domen is the site's search address
    // up to and including "_nkw=" (CDedorazor_market.cpp).
    void OnLookEBay(QString domen);
    void OnLookEBayCom();
    void OnLookEBayCoUk();
    void OnLookEBayFr();
    void OnLookEBayDe();
    void OnLookEBayEs();
    void OnLookEBayIt();
    void OnLookAmazon();
    void OnLookSW();
    void OnUpdateTemplatesSet();
    void OnTemplateSelected();
    void OnCatItemSelected(int id);
    void OnCatChange();
    void OnThreeMouseContext(QPoint pos);
    void OnThumbItemDoubleClickedCheck();
    void OnThumbItemDoubleClicked();
    void OnThumbMouseContext(QPoint pos);
    void slotScaledThumbs(int percent);
    void slotScaledGrid(int value);
    void OnGridItemDoubleClicked(CTableWidgetItem* item);
    void OnGridListMouseClick(QMouseEvent* event);
    void OnGridMouseClick(QMouseEvent* event);
    void OnGridMouseClicked(int column, Qt::SortOrder order);
    void OnSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void OnSectionResized(int logicalIndex, int oldSize, int newSize);
    void selectAllStart();
    void selectAllEnd();
    void itemViewImageClicked(QString host, QString source);
    void testOnTempPageLoadFinished(bool ok);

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

    // ---- sorting, sub-sorting and grid columns (CDedorazor_sort.cpp) ----
    // Refills both ribbon sort boxes from the grid columns and selects the
    // current sort and the stored sub-sort.
    void slotSubSortingList();
    void OnClickColumnAlign();
    void OnGridRowListChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void buildStorageAndDatabase();
    // The view refresh after a filter or tag change.
    void refreshAfterFilter();
    // The quick-search fields and comparison stored in the database.
    void loadQuickSearchFields();
    void fillSearchFieldsList(CheckBoxCEListWidget* list);
    void buildNetwork();
    void buildViews();
    void buildItemMenu();
    void buildStyleAndLayoutEntries();
    // Fonts, row heights and icons of the tree's, the header's and the
    // alignment pop-ups, taken from the ribbon's lists.
    void setupRibbonMenus();
    void connectRibbon();
    void fillReportList();
    // The steps of initStyle that set style sheets (1 to 16); those that
    // need the theme object are styleThemedParts.
    void styleSheets(CAppStyle* style, double scale);
    void styleThemedParts(CAppStyle& style, double scale, ScrollArea* pageArea);
    // The theme and interface scale the sheets were set for with no database
    // open since (-1: none, or a database was opened since).
    int sheetsTheme = -1;
    double sheetsScale = 0;
    // The List/Cards and Details/Statistic/Edit buttons show the current views.
    void mirrorViewButtons(bool list, bool cards);
    void mirrorPreviewButtons(bool details, bool stat);
    // After the form stored the record at `index`: the views, the tree, the
    // statistics and the preview follow, and the database is marked changed.
    void showStoredItem(int index);
    // Tells the grid that the form stored the record at `index`: its row
    // alone moves to where a fresh sort (sub-sort included) puts it, or,
    // after formulas were recounted over every record, the grid is built
    // afresh. True when it was built afresh.
    bool showStoredRow(int index);
    void connectViews();
    void buildFrame();
    void runStartupTasks();
    void copyParsers();
    void copyPreviewTemplates();
    void applyStoredThemeAndLayout();
    void placeStatusLine();
    // Add, Add (Web) and Help at the bottom of the left bar for a content height h.
    void placeLeftBarBottomButtons(int h);
    void showRibbonPage(QWidget* page, AweasomePushButton* button, int code);
    void sendCheckRequest(QNetworkAccessManager* manager);
    // What the views report in passing (clicks, resized columns) and the
    // window leaves alone: only logged.
    void notYetHandled(const char* handler);
    // Takes the grid header's signals off the commands, or back on.
    void connectGridHeader(bool on);
    int ask(const QString& text, const QString& title);
    // The calculator's destination list: the Number, Integer and Rating
    // fields, the stored one current (else the first).
    void fillCalcDestinations(AweasomeComboBox* box);
    // Look-ups: opens pageOf(record) for each selected row, at most ten, and
    // stops at a row naming no record or when the first field is missing.
    void lookUpSelected(const std::function<QUrl(int record)>& pageOf);
    // The ids of the fields a look-up reads for the database's kind.
    QStringList lookupFieldIds() const;
    // The display text of a record's field (empty without such a field).
    QString lookupFieldText(int record, const QString& fieldId) const;
    QString eBaySearchBase(int site) const;
    // The record of the grid's current row, -1 when none.
    int currentRecordIndex();
    QString philorbPath() const;
    // Shows the grid's current item in the preview again.
    void refreshCurrentPreview();
    // After the grid was rebuilt (a search, a filter, the tag filter): the
    // preview shows the grid's current item, the item it showed when the
    // grid still lists it (made current again), or an empty page.
    void showListedItem();
    // An information box, or the installed InfoFunction.
    void inform(const QString& text, const QString& title);
    // Hands url to the desktop. False when there is no address (noAddress
    // is shown) or no program took it (notOpenedText is shown).
    bool openOrTell(const QUrl& url, const QString& noAddress);
    // Opens the page a settings key names (see webSiteKey); noAddress is
    // shown when the key holds none.
    void openSettingPage(const QString& key, const QString& noAddress);
    // A mail to the support address with this subject and body (body may be empty).
    void sendMail(const QString& subject, const QString& body);

    // Saving (CDedorazor_save.cpp).
    void storeViewState();
    void reportSaveFailure(const QString& reason);
    int askChoice(const QString& text, const QString& title);
    ChoiceFunction m_choice;
    InfoFunction m_info;
    SaveNameFunction m_saveName;
    std::function<void()> m_quit;

    // Sorting (CDedorazor_sort.cpp).
    void setupSorting();
    // Connects or disconnects both sort boxes' currentIndexChanged to slotSubSorting.
    void connectSortBoxes(bool on);
    // Rebuilds the grid column list from the field definitions, keeping the
    // current item and the columns' previous display positions.
    void rebuildColumnList();
    // The field index header section `section` shows; -1 when none.
    int fieldIndexOfSection(int section) const;

    // The frame of the content: the left bar and the right column with the
    // ribbon above the content host.
    QHBoxLayout* pMainLayout = nullptr;
    QWidget* pLeftBar = nullptr;
    QVBoxLayout* pLeftBarLayout = nullptr;
    QWidget* pRightColumn = nullptr;
    QVBoxLayout* pRightLayout = nullptr;
    QWidget* pContentHost = nullptr;
    QHBoxLayout* pContentLayout = nullptr;

    // The item-menu entries whose state follows the open database.
    QAction* pUpdateSelectedAction = nullptr;
    QAction* pPhilorbAction = nullptr;
    QAction* pAmazonAction = nullptr;
    QAction* pSwAction = nullptr;

    QString addOnBaseUrl; // of the add-on source in progress, ends with "/"
    QPointer<QNetworkReply> addOnReply; // the chain's request in progress

    FormRunner m_formRunner;
    LogSender m_logSender;
    AskFunction m_ask;
    std::function<void(CLoadTemplateDlgWin*)> m_galleryRunner;
    std::function<QString(const QString&, const QString&)> m_folderChooser;
    std::function<void(CNewFileDlgWin*)> m_wizardRunner;
    std::function<void(CDBCreatorManagerWin*)> m_creatorRunner;
    std::function<void(CTmplEditorWin*)> m_templateEditorRunner;
    std::function<void(CDBStructureDlgWin*)> m_structureRunner;
    bool createFromKind(const QString& path, int previewImages, int quality);
    bool createFromTemplate(CNewFileDlg* dlg, const QString& path, int previewImages, int quality);
    Relauncher m_relauncher;
    std::optional<QStringList> m_startArguments;
    // Acts on the manager's result (OnOpenDoc from step 6 on).
    void finishOpenDoc(bool relaunchArguments);
    // Shows the manager again when the window is left without a database.
    void reopenManager();
    // The end every way through OnOpenDoc but the relaunch takes.
    void endOpenDoc();
    // The pause before the first item is chosen, in which a pending entry
    // form is made once the rows have been painted.
    void pauseBeforeFirstItem();
    void refreshLayouts();
    void applyEditedTemplate(bool isTemplate);
    // The steps after the database settings: image settings into the store
    // and the database, the views, the entry form, autosave.
    void applyImageSettings(bool qualityChanged, bool localize);
    void refreshStructureViews();
    void endStructureChange();
    // Translates the database into the current language when asked to.
    void localizeDatabase(bool localize);
    QString m_error;
    int m_savesPending = 0; // saves being made or written, not yet told done
    struct SaveMaking;
    SaveMaking* m_making = nullptr; // the save whose bytes are being made, if any
    int m_saveSliceRecords = 0;
    // Save As's box while its save runs: it moves with the making of the
    // bytes, then with their writing.
    QPointer<CProgressDialog> m_saveBox;
    bool m_autoSaveDue = false; // an autosave came while a save was written

    // ---- item commands: add, mass edit, images, duplicate, delete, selection,
    // current item, item menu and fast edit (CDedorazor_items.cpp,
    // CDedorazor_images.cpp, CDedorazor_fastedit.cpp) ----
public:
    // What the online look-up dialog hands back: the record it produced
    // (owned by the caller; null for none) and its result code (negative:
    // closed without a choice; 300: the dialog appended the record itself).
    struct LookupResult {
        CDataFile::slinedata* record = nullptr;
        int code = -1;
    };
    using LookupRunner = std::function<LookupResult(CDataFile* db, CAppSettings* settings, QWidget* parent)>;
    // The delete question: 0 yes, anything else no; *dontAsk receives the
    // "Do not ask me again" tick.
    using DeleteAskFunction = std::function<int(const QString& title, const QString& text, bool* dontAsk)>;

    // Installed by the online look-ups; without one a look-up add says that
    // look-ups are not available and adds nothing.
    void setLookupRunner(LookupRunner runner) { m_lookupRunner = std::move(runner); }
    // Installs the item look-up dialog as the runner (CDedorazor_online.cpp).
    void installLookupRunner();
    void setDeleteAskFunction(DeleteAskFunction ask) { m_deleteAsk = std::move(ask); }

    // Fills the mass-edit working record from the items at `indexes`: the
    // values they share, the reset value of the type where they differ.
    // Image lists and icons are not filled; Authors only in books (kind 100).
    static void massEditPrefill(CDataFile* db, CDataFile::slinedata* work, const QList<int>& indexes);
    // Writes every field the working record still holds into the items at
    // `indexes`. A Location coordinate that is NaN in the working record was
    // not edited and is left as each item has it.
    static void massEditApply(CDataFile* db, CDataFile::slinedata* work, const QList<int>& indexes);
    // Removes the records with these run-time keys (unknown keys skipped),
    // drops their thumbnails, and recomputes the formulas of the rest.
    // Returns the number removed. The form's record pointer is cleared when
    // it pointed at a removed record.
    int deleteRecordsByKey(const QList<int>& keys);
    // The same for any database and image store; `forget` sees each record
    // just before it is freed.
    static int removeRecordsByKey(CDataFile* db, CStorage* storage, const QList<int>& keys,
                                  const std::function<void(CDataFile::slinedata*)>& forget = {});
    // Whether the record is hidden by the database's filter or the category
    // tree's choice.
    bool checkItemFilter(CDataFile::slinedata* record);
    // Run-time keys of the rows whose column-0 cell is selected, top to bottom.
    QList<int> selectedRowKeys();
    // The view rows of the selection, top to bottom.
    QVector<int> selectedGridRows() const;
    // The record index of a grid row's key, -1 when it names none.
    int rowRecordIndex(int row);
    // Record positions of the grid's rows, top to bottom: all of them, or
    // the selected ones; -1 for a row whose key names no record.
    QVector<int> gridRecordIndexes(bool all);

    bool altKeyDown = false; // the Option (Alt) key is held
    bool aKeyDown = false;   // the A key is held
    QString shownCategoryName;
    // -2 before the first category selection, so that one always rebuilds.
    int shownCategoryField = -2;
    CProgressDialog* pCopyProgress = nullptr;
    QStringList imagesToAdd;
    CProgressDialog* pImageItemsProgress = nullptr;
    bool fastEditKeepButtons = false;
    // The record the fast edit shows, as it was loaded or last stored: a
    // store that leaves its values as they were changes nothing.
    int fastEditShownKey = -1;
    QByteArray fastEditShownValues;
    QDateTime fastEditShownTime;
    QMap<int, qint64> fastEditShownIconUids; // by the Icon fields' positions
    bool fastEditStoreChanged = true; // the last store of the fast edit changed a value

public slots:
    void OnAddItem(bool isMassEdit = false, QList<int>* listId = nullptr, bool isWeb = false,
                   bool doOnOkNoExit = true);
    void OnCopyItemContinue();
    void onSelectItem(int index);
    void UpdateListRow(int row, int column);
    void createItemFromImage(QStringList images);
    QFuture<void> createItemFromImage(QString imagePath, int threadId);
    QFuture<void> createItemFromImage(QString imagePath);
    // Waits, with the event loop running, until the store's thumbnail tasks
    // have finished: before records are deleted, before another database
    // loads and at exit.
    void awaitThumbTasks();
    void OnGridItemChanged(CTableWidgetItem* item);
    void OnGridItemChanged(CTableWidgetItem* item, CTableWidgetItem* prev);
    void OnThumbItemChanged(bool isNotUpdateSelection);
    void OnThumbItemChanged();
    void OnFastEdit(bool showHiddenButtons);
    void OnFastEdit();
    // The form's previous and next arrows: select the grid row above or
    // below the current one (nothing at either end); the form and the
    // preview follow the current item.
    void OnMoveLeft(bool isReverse = false);
    void OnMoveRight();
    // Draws the grid's current row from its record again.
    void OnUpdateCellData(CDataFile::slinedata* unused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void runForm();
    // The item's thumbnails from its first Icon and Image List fields.
    void rebuildThumbs(int index, bool dropCached);
    // Statistics panel refresh after the records changed.
    void refreshStatistics();
    // The grid row showing the record with this key, -1 when none does.
    int gridRowOfKey(int key);
    // Keeps the grid's current-item signals away from the commands, or back.
    void connectCurrentItemSignals(bool on);
    // The fast edit stored a field of `record`: its grid row and, when it is
    // the one shown, the preview's page follow.
    void onFastEditStored(CDataFile::slinedata* record);
    // The fast edit's store reaches the grid as the form's does
    // (showStoredRow); the grid's current row stays.
    void showFastEditRow(CDataFile::slinedata* record);
    // The record's values as the file holds them, without its time.
    QByteArray recordValues(CDataFile::slinedata* record);
    // The uids of the record's Icon fields, by their positions.
    QMap<int, qint64> iconUids(CDataFile::slinedata* record);
    // Remembers the record the fast edit now shows.
    void rememberFastEditRecord(CDataFile::slinedata* record);
    // Lays the header menu out for the room at a press on the screen and
    // moves it there, lifted where the room below the press is too small.
    void placeFieldListMenu(const QPoint& press);

    LookupRunner m_lookupRunner;
    DeleteAskFunction m_deleteAsk;

    // ---- CSV export and import (CDedorazor_csv.cpp) ----
public:
    // Runs the CSV options dialog in `mode` (0 export, 1 import): false on
    // Cancel, otherwise the codec name and the delimiter text.
    using CsvOptionsFunction = std::function<bool(int mode, QString* codecName, QString* delimiter)>;
    // Asks for the path of a file to read; empty when cancelled.
    using OpenNameFunction =
        std::function<QString(const QString& caption, const QString& folder, const QString& filter)>;
    // Replace the dialogs (tests answer without them).
    void setCsvOptionsFunction(CsvOptionsFunction options) { m_csvOptions = std::move(options); }
    void setOpenNameFunction(OpenNameFunction openName) { m_openName = std::move(openName); }
    // A new record made from one CSV data row (owned by the caller), or
    // `record` unchanged when the row has no cells or not one per column.
    // folder: the CSV file's folder with a trailing "/".
    CDataFile::slinedata* importCSVLine(QStringList row, QList<int> columnMap, QString& folder, double progress,
                                        double step, CProgressDialog* dialog, CDataFile::slinedata* record);
    // The report stop flag: cleared by a report command when it shows its
    // progress box, set by onStopReport, read between units of work.
    bool reportStopped = false;
    // The time the pictures of an import naming `pictures` files may take
    // together to decode: 20 s and a quarter of a second for each.
    static int csvPictureBudgetMs(int pictures);

public slots:
    void onStopReport() { reportStopped = true; }

private:
    bool runCsvOptions(int mode, QString* codecName, QString* delimiter);
    CProgressDialog* makeCsvExportProgress(QPoint cancelAt);
    void addCsvCancelButton(CProgressDialog* progress, QPoint at);
    std::function<bool(int)> csvExportProgress(CProgressDialog* progress, int count);
    // For a stopped run that takes its files away again: the bar goes back
    // from where it stood to nothing as they go, and the window's events run.
    static std::function<void(int removed, int total)> undoProgress(CProgressDialog* progress);
    void reportCsvExportFailure(const QString& reason, CProgressDialog* progress);
    // The names of pictures a CSV export could not put beside its file, in one box.
    void reportCsvPicturesNotCopied(const QStringList& pictures);
    // Shows a message box (or hands it to the test's info function).
    void informCsv(const QString& text, const QString& title);
    // The question of an import about its pictures: asked once per import
    // for pictures outside the CSV's folder. Pictures that could not be
    // stored are told of in the closing message.
    void installCsvImportQuestions(Csv::RowConverter& converter);
    // Decodes the pictures the converted rows named in the picture decoder,
    // side by side within one budget for the import, stores each as its
    // answer comes and places them into the records; the window goes on
    // with its events meanwhile. False when the import was cancelled.
    bool storeCsvPictures(Csv::RowConverter& converter, CProgressDialog* progress);
    void finishCsvImport();
    // The import's closing message: the records made and, by column and by
    // field with counts, whatever the file held that they did not take.
    QString csvImportSummary(int made, int skipped, const QStringList& header, const Csv::Leftovers& leftovers) const;
    // The lines of that message naming the pictures not found or refused.
    static QStringList csvPicturesLeftOut(const Csv::Leftovers& leftovers);
    void renewAllThumbnails();
    CsvOptionsFunction m_csvOptions;
    OpenNameFunction m_openName;

    // ---- report output (CDedorazor_reports.cpp) ----
public:
    // The "Selected"/"Visible" question: 0 selected, -1 visible, -2 closed.
    using PrintChoiceFunction = std::function<int()>;
    // The page settings prompt on a printer: 0 when confirmed.
    using PageSettingsFunction = std::function<int(QPrinter* printer)>;
    // Asks for a folder; empty when cancelled.
    using FolderFunction = std::function<QString(const QString& caption, const QString& folder)>;
    // Runs a report window or wizard frame modally (tests answer without a loop).
    using DialogRunner = std::function<void(QDialog* frame)>;
    void setPrintChoiceFunction(PrintChoiceFunction choice) { m_printChoice = std::move(choice); }
    void setPageSettingsFunction(PageSettingsFunction ask) { m_pageSettings = std::move(ask); }
    void setFolderFunction(FolderFunction folder) { m_folder = std::move(folder); }
    void setReportDialogRunner(DialogRunner run) { m_reportRunner = std::move(run); }

    QList<int> reportItems; // record positions (or grid rows for genHTMLReport(true)) of the running report
    int reportItemPos = 0;
    QString pageHtml;
    QString pageTarget; // file the page flow writes; empty: the user is asked
    CProgressDialog* pageProgress = nullptr;
    QEventLoop pageFlowLoop; // a print waits in it until its page flow has ended

public slots:
    void OnReport();
    void genHTMLReport(bool isSelected);
    void slotOnContentList(int mode);
    void printPreview(QPrinter* printer);

private:
    int askPrintChoice();
    int askPageSettings(QPrinter* printer);
    void showReportError();
    void runReportDialog(QDialog* frame);
    // The rows a report covers: the selected ones or all shown ones, after
    // asking when the grid has a selection; false when the prompt was closed.
    bool chooseReportRows(QList<int>* rows);
    // The file of a page flow, asked for: ".html" is added to a name
    // without it; empty when the user chose none.
    QString askPageFileName();
    PrintChoiceFunction m_printChoice;
    PageSettingsFunction m_pageSettings;
    FolderFunction m_folder;
    DialogRunner m_reportRunner;

    // ---- online catalogue, book updater and cloud commands
    // (CDedorazor_catalogue.cpp, CDedorazor_cloud.cpp) ----
public:
    // Runs these commands' dialogs: the updater, the catalogue and the cloud
    // dialogs and the authorisation-code prompt (exec() unless a test
    // replaces it).
    void setOnlineDialogRunner(DialogRunner run) { m_onlineRunner = std::move(run); }
    CDropBoxManager* dropBoxManager = nullptr; // child; made by the first "Send to Dropbox"
    QDialog* dropBoxCodeDialog = nullptr;      // child; the last authorisation-code prompt
    QLineEdit* dropBoxCodeEdit = nullptr;      // its code field; null until the first prompt

public slots:
    // Shows a message of the cloud manager as it stands.
    void outMessageBox(QString text);
    void cancelConnectWrapper();
    // Asks for a new authorisation code; link is the service's authorisation page.
    void dropBoxTokenExpired(QString link);
    // Hands the entered code to the cloud manager.
    void regDropBox();

private:
    void runOnlineDialog(QDialog* frame);
    // Import (mode 0) or sync (mode 1) with the catalogue, autosave held.
    void runCatalogue(int mode);
    DialogRunner m_onlineRunner;
};
