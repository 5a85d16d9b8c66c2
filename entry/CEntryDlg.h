#pragma once
// The entry form: the content widget in which one item is added or edited,
// several selected items are edited at once (mass edit), or the database's
// default field values are edited. Its frame CEntryDlgWin runs it modally.
//
// The form is built once per database structure (updateLayout(cdata, bool):
// one tab and page per database page plus "Web search", one caption and one
// editor per field at its stored place) and filled once per record
// (updateLayout(cdata, record, ...)). OnOk stores the editors back into the
// record; the caller reads m_nResult after the run:
//   -1  closed without storing (also whenever a new item is cancelled or
//       closed: the caller then frees the record and adds nothing)
//    0  the record was stored (Ok, Apply or leaving an editor)
//   10  the user asked for the template editor
//
// The sources are split by topic: CEntryDlg.cpp (frame, keys, sizes, tabs),
// CEntryDlg_layout.cpp (building the pages), CEntryDlg_load.cpp (a record
// into the editors), CEntryDlg_store.cpp (the editors into the record, the
// backup Cancel returns to, formula refresh). Main thread only.

#include "database/CDataFile.h"
#include "entry/FieldEditorFactory.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class AweasomeListWidget;
class AweasomePushButton;
class CAppSettings;
class CImageManager;
class CStorage;
class CWView;
class CWebPage;
class MyQWebEnginePage;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;
class QWebEnginePage;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTimer;
class ScrollArea;

class CEntryDlg : public QWidget {
    Q_OBJECT
public:
    // One field that got an editor.
    struct sFieldEditor {
        QList<QWidget*> widgets;           // [0] the caption label, [1] the editor widget
        int fieldIndex = -1;               // position of the field definition
        CFieldEditor* editor = nullptr;    // the editor's adapter, a child of widgets[1]
        // What the last load put in: `loaded` holds the source value whole
        // (texts not cut, the number and coordinates unrounded in the
        // members below), `shown` what the editor gave back right after.
        // An editor whose value still equals `shown` is written back as
        // `loaded`, so opening and leaving an item changes nothing.
        FieldValue loaded;
        FieldValue shown;
        double loadedNumber = 0.0;
        double loadedLatitude = 0.0;
        double loadedLongitude = 0.0;
        bool loadedValid = false;
    };

    // parent: the frame. storage may be null (no thumbnails are rebuilt).
    CEntryDlg(QWidget* parent, CStorage* storage, CAppSettings* settings, bool defaultValuesForm);
    ~CEntryDlg() override;

    // The form scale: textScale, lowered to (screenHeight - 100) / 570 when
    // 570 * textScale would not fit.
    static double formScale(double textScale, int screenHeight);

    void initStyle();
    // Shows the form and grows the frame to at least 800s x 570s.
    void show();
    // Styles round icon buttons (the form's and the layout manager's).
    static void processCircleButtons(QList<AweasomePushButton*> buttons, double scale);
    void setMinimumSize(const QSize& size) { QWidget::setMinimumSize(size); }
    void setMinimumSize(int w, int h) { QWidget::setMinimumSize(w, h); }

    // Builds the pages of the database's structure (once per form).
    void updateLayout(CDataFile* cdata, bool conectFormulaAutoupdate);
    // Shows one record (see the class comment); newLD: a new item, shown
    // with the template record's values; id: the item number formulas see.
    void updateLayout(CDataFile* cdata, CDataFile::slinedata* cld, bool newLD, int id, bool isMassEdit,
                      bool isFirstTab, bool conectFormulaAutoupdate);

    // The copy of the record that Cancel returns to.
    void backupLineData();
    void restoreLineData();

    // Called by the frame when its window closes: the record is let go, and
    // a new item that was not closed by Ok ends with result -1.
    void windowClosing();

    // ---- state read and set by the main window and the frame ----
    CStorage* m_pStorage = nullptr;
    CAppSettings* m_pSettings = nullptr;
    CDataFile* m_pDataFile = nullptr;
    bool m_bDefaultValuesForm = false;
    double m_dScale = 1.0;
    int m_nBottomHeight = 40;
    int m_nResult = -1;
    int m_nLineIndex = 0;
    CDataFile::slinedata* m_pLineData = nullptr;
    bool m_bKeyFlag = false;
    bool m_bReturnHeld = false;
    bool m_bMassEdit = false;
    bool m_bDoOnOkNotExit = true;
    QString m_windowTitle;

    // ---- parts of the frame ----
    ScrollArea* m_pScrollArea = nullptr;
    QStackedWidget* m_pPageStack = nullptr;
    AweasomeListWidget* m_pTabList = nullptr;
    QPushButton* m_pApplyButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QPushButton* m_pEditTemplateButton = nullptr;
    QPushButton* m_pPrevButton = nullptr;
    QPushButton* m_pNextButton = nullptr;
    QList<QPushButton*> m_arrowButtons;
    QSize m_viewPageSize;
    bool m_bViewPageSizeValid = false;

    // ---- built by updateLayout(cdata, bool) ----
    QList<sFieldEditor> m_fieldEditors;
    QList<QWidget*> m_pages;               // database pages, the web search page, a spare page
    QList<QListWidgetItem*> m_tabItems;    // tabs of the database pages
    QSize m_contentSize;
    bool m_bLayoutBuilt = false;
    bool m_bFirstPageShown = true;
    QList<AweasomePushButton*> m_circleButtons;
    QWidget* m_pMainImageManager = nullptr; // editor of an Image List field at position 2
    QRect m_mainImageRect;
    QWidget* m_pWebHintLabel = nullptr;
    QList<QLineEdit*> m_webEdits;          // [0] search phrase, [1] address (the web search page)
    QTimer* m_pResizeTimer = nullptr;

    // ---- backup (CEntryDlg_store.cpp) ----
    QVector<CDataFile::SDT_ClassName*> m_backupFields;
    QDateTime m_backupTime;
    bool m_bBackupOwned = false;           // m_backupFields still owns its copies

    // The form shows an item that is not in the database yet (not the
    // defaults, not a mass edit).
    bool m_bNewItem = false;

    // Whether the last OnOk kept an editor's old value because its text did
    // not read as a number (the editor is marked and the window stays open).
    bool m_bStoreRefused = false;

    // ---- web search page (CEntryDlg_websearch.cpp) ----
    // The web view is made when the page is first shown, or at the build
    // when a page is handed over in m_pKeptWebPage; until then it is null.
    // The hidden page m_pWebPage is made at the first search. A form that
    // never shows the tab starts no web engine.
    QPushButton* m_pEBayButton = nullptr;
    QPushButton* m_pAmazonButton = nullptr;
    QPushButton* m_pDelcampeButton = nullptr;
    QPushButton* m_pOpenUrlButton = nullptr;
    AweasomePushButton* m_pWebBackButton = nullptr;
    AweasomePushButton* m_pWebCaptureButton = nullptr;
    QWidget* m_pWebSearchPage = nullptr;
    QWidget* m_pWebFrame = nullptr;
    QGraphicsScene* m_pWebScene = nullptr; // owned; holds the web view
    QGraphicsView* m_pWebGraphicsView = nullptr;
    CWView* m_pWview = nullptr;
    // A page carried over from the previous form (set before the build);
    // the form's web view shows it and the form owns it from then on.
    MyQWebEnginePage* m_pKeptWebPage = nullptr;
    QTimer* m_pWviewUpdateTimer = nullptr; // runs only while the page is shown
    CWebPage* m_pWebPage = nullptr;        // owned
    QTimer* m_pPageTimeoutTimer = nullptr;
    QString m_jQueryScript;
    int m_nSearchSite = 0;
    QStringList m_imageLinks;

    // Installs the web view (null is ignored). The view shows m_pKeptWebPage
    // when one is kept, else a page of its own.
    void setWview(CWView* view);
    // The web view, or null.
    CWView* getWview() const { return m_pWview; }
    // Gives up the page of the web view (or the kept one) so that the next
    // form can show it: the caller owns it from then on, and this form no
    // longer keeps it over a rebuild. Null when the form has no page.
    MyQWebEnginePage* takeWebPage();
    // The main image list as an image editor, or null.
    CImageManager* mainImageManager() const;

    void checkEBay(QString phrase);
    void checkAmazon(QString phrase);
    void checkDelcampe(QString phrase);
    void examineChildElements(QWebEnginePage* page);
    void loadJQueryToPage(QWebEnginePage* page);
    void disableWebReq(bool disable);
    void OnWebClick(QImage image);

public slots:
    void OnApply();
    void OnOk();
    void OnOk(bool noExit);
    void OnCancel();
    void OnEditTemplate();
    void OnOkNotExit();
    void OnChangeTab(QListWidgetItem* current, QListWidgetItem* previous);
    void timerResize();
    void keyPressEvent(QKeyEvent* event) override;
    void OnFormulaUpdated();
    void OnFormulaUpdateInMotion();
    // Web search (CEntryDlg_websearch.cpp).
    void OnEBaySearch();
    void OnAmazonSearch();
    void OnDelcampe();
    void OnGoogleSearch();
    void OnWebBack();
    void OnWebCaptured();
    void OnWebClick(QPixmap pix);
    void wviewLoadFinished(bool ok);
    void wviewUpdateTimerOut();
    void pageFinished(bool ok);
    void pageTimeout();
    void pageFinishedProcess(bool);
    void pageFinishedProcess();
    void reinitGscene(bool);
    void wviewResize(int extraWidth);

signals:
    void moveLeft();
    void moveRight();
    void itemUpdated(CDataFile::slinedata* ld);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Shows and hides of the web search page start and stop its timer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction pieces (CEntryDlg.cpp).
    void createButtons();
    void createTabList();
    QPushButton* makeButton(const QString& text, int w, int h);
    void closeWindow();
    // The bottom row of buttons for a form of width W.
    void placeButtons(int W, int H);

    // Building (CEntryDlg_layout.cpp).
    void clearPages();
    void addPageTab(const CDataFile::sForm& form, const QFont& font, bool first);
    void buildWebSearchPage(const QFont& font);
    sFieldEditor* buildField(int i, QWidget* page, bool conectFormulaAutoupdate);
    void connectEditor(const sFieldEditor& entry);
    void sortTabOrder(QList<QWidget*>& widgets) const;

    // Loading (CEntryDlg_load.cpp).
    bool bearsEditor(const CDataFile::sdtype& def) const;
    void setMassEditMarks(bool isMassEdit);
    void fillEditor(sFieldEditor& entry, int i, CDataFile::slinedata* source, bool newLD);
    QString searchPhrase(CDataFile::slinedata* record) const;
    void placeWindow();

    // Storing (CEntryDlg_store.cpp).
    void storeEditor(sFieldEditor& entry);
    // Returns once the photos handed to the form's picture editors are
    // stored, the window drawn meanwhile; the form may be gone on return.
    void waitForImageStores();
    void storeText(int x, const QString& text, CDataFile::EntryTypes type, const QString& fieldId);
    void storeImages(int x, const QList<idNameImg>& images, const QString& fieldId);
    void dropUntouchedMassFields();
    void freeBackup();
    bool ignoreDiaeresis() const;

    // Web search (CEntryDlg_websearch.cpp).
    void buildWebSearchControls(QWidget* page);
    void ensureWebView();
    CWebPage* webPage();
    void startSearch(int site);
    void storeWebImage(const QImage& image);
    void placeMainImageOnWebPage();
    // The bottom strip of the web search page that the main image list takes.
    QRect webImageStrip() const;
    // The main image list, the hint above it and the web frame for the
    // current tab and size.
    void placeWebSearchParts();
    void releaseWebParts();
    int webSearchPageIndex() const { return m_pages.size() - 2; }

    bool m_bClosingByCommand = false;
    bool m_bWebShutDown = false; // the destructor runs: script results are dropped
    MyQWebEnginePage* m_pGivenWebPage = nullptr; // taken by takeWebPage, not ours
    QGraphicsProxyWidget* m_pWebProxy = nullptr;
};
