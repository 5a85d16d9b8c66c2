#pragma once
// The book updater: refreshes the records selected in the main grid from an
// online source, one after another ("Amazon" through the script host,
// "Goodreads" through its pages and the parser's page steps), writing the
// found values through the updater's value-to-field mapping. Each row shows
// its outcome as its colour. retCode is 1 once a run was started.

#include "online/CParserTools.h"

#include <QDialog>
#include <QPoint>

class AweasomeCheckBox;
class AweasomeComboBox;
class CAppSettings;
class CDataGrid;
class CDataGridView;
class CStorage;
class CWebPage;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class Script;
class simpleIconDelegate;

class CBookUpdateDlg : public CParserTools {
    Q_OBJECT
public:
    CBookUpdateDlg(CDataFile* file, CAppSettings* settings, CDataGridView* view, CStorage* storage, QWidget* parent);
    ~CBookUpdateDlg() override;

    // Row colours by outcome: updated, nothing found, no usable id, timed out.
    static QColor statusColor(int status);

    void UpdateList();
    void UpdateListRow(int row, int recordPos);
    void SetItemData(int row, int column, int recordPos, const QString& text, const QVariant& sortValue);
    void parserSel(const QString& lang);
    QString getNameIdParse(int& pos);
    void initStyle();
    void startParse();
    void stopParse();
    void getFieldsUpdate();
    // Appends a row for the record at `recordPos` (construction uses it for
    // the grid's selection).
    void appendRecordRow(int recordPos);

    CStorage* storage = nullptr;
    int retCode = 0;
    int rowStatus = 0;
    bool running = false;
    QPushButton* startBut = nullptr;
    QPushButton* closeBut = nullptr;
    CAppSettings* settings = nullptr;
    bool dragging = false;
    QPoint pressPos;
    QString dlgTitle;
    QLabel* sourceLabel = nullptr;
    QLabel* langLabel = nullptr;
    CDataGrid* itemList = nullptr;
    simpleIconDelegate* thumbDelegate = nullptr;
    AweasomeComboBox* giCBParser = nullptr;
    AweasomeComboBox* giCBLang = nullptr;
    AweasomeCheckBox* autoSourceCheck = nullptr;
    QProgressBar* progressBar = nullptr;
    Script* scriptEngine = nullptr;
    scriptStruct bookParserSet;
    int curRecord = -1;
    CWebPage* webPage = nullptr;
    QString curLinkName;
    QToolButton* prsSettingBut = nullptr;

signals:
    void signalFieldUpdated();

public slots:
    void OnExit();
    void OnHide();
    void OnOk();
    void pageFinished();
    void imreplyFinished(QNetworkReply* reply);
    void slotTimeOut();
    void slotParserSel(int);
    void slotParserSave(int);
    void slotOpenParserSet();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Waits for `signal` of `sender` or 30,000 ms (then slotTimeOut).
    template <typename Signal>
    void waitFor(const typename QtPrivate::FunctionPointer<Signal>::Object* sender, Signal signal);
    void processRow(int row);
    void loadAndWait(const QUrl& url);
    void examineChildElements(QWebEnginePage* page, int step);

    // The text and sort value (role 33) of the record's field f, shown as
    // a column of type `type`: empty text and an invalid value for types
    // that show nothing or a field the record lacks.
    void cellOf(CDataFile::slinedata* record, int f, CDataFile::EntryTypes type, QString* text, QVariant* sort) const;
    // Each record gets a fresh image request manager; replies still due for
    // an earlier record go with the old one and change nothing.
    void renewImageManager();
    int m_waitMs = 30000;
    bool m_waiting = false;
    int m_fieldUpdates = 0; // getFieldsUpdate runs so far

public:
    // Tests shorten the waits.
    void setWaitMs(int ms) { m_waitMs = ms; }
};

class CBookUpdateDlgWin : public QDialog {
    Q_OBJECT
public:
    CBookUpdateDlgWin(CDataFile* file, CAppSettings* settings, CDataGridView* view, CStorage* storage,
                      QWidget* parent);
    CBookUpdateDlg* content = nullptr;
};
