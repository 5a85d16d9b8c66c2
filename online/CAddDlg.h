#pragma once
// The item look-up: the user types a title and a code, the dialog searches
// the online sources of the database's kind through the parser scripts
// while the user types, lists the found items with their pictures, and the
// chosen item becomes a new record (`newRecord`, taken by the caller after
// the frame closes; the dialog never adds it to the database).
//
// retCode: -1 closed without a result, 0 manual entry (the typed title and
// code), 1 the found values, 10 "Search on disc".

#include "online/CParserTools.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace hxpreview {
class ListPictures;
}
namespace hxplatform {
class NetworkAccess;
}

class AweasomeComboBox;
class AweasomeListWidget;
class AweasomePushButton;
class CAddDlg;
class CAppSettings;
class CWebPage;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QToolButton;
class Script;

class CAddDlg : public CParserTools {
    Q_OBJECT
public:
    CAddDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);
    // The picture a result row shows when its own was not taken.
    QImage noPictureImage() const;
    ~CAddDlg() override;

    // One tick of the input watch (the 200 ms timer calls it).
    void tick();
    // Cancel: the input watch stops, and a script that waits on a fetch
    // stops at its wait. OnExit and the window's close button run it.
    void stopLookUp();
    void checkOnCurenParser(const QString& title, const QString& code);
    void OnAdd(bool autoAdd);
    QString getNameIdParse(int& index);
    void enableUI();
    void disableUI();
    void reCreateWebPPage();
    void pexamineChildElements(QWebEnginePage* page);
    // The current field script (what the mapping learns the source delivers).
    QString currentFieldScript();

    bool resultsReady = true;
    bool pendingManual = false;
    QString dlgTitle;
    QLabel* titleLabel = nullptr;
    QLabel* codeLabel = nullptr;
    QLabel* sourceLabel = nullptr;
    QLabel* langLabel = nullptr;
    QLineEdit* titleEdit = nullptr;
    QLineEdit* codeEdit = nullptr;
    AweasomePushButton* clearTitleBut = nullptr;
    AweasomePushButton* clearCodeBut = nullptr;
    AweasomePushButton* autoAddBut = nullptr;
    AweasomePushButton* manualBut = nullptr;
    QToolButton* searchDiscBut = nullptr;
    QToolButton* prsSettingBut = nullptr;
    QLabel* searchIndexLabel = nullptr;
    AweasomeComboBox* giCBSearchIndex = nullptr;
    AweasomeListWidget* resultList = nullptr;
    AweasomeComboBox* giCBParser = nullptr;
    AweasomeComboBox* giCBLang = nullptr;
    int timerId = -1;
    CAppSettings* settings = nullptr;
    CWebPage* webPage = nullptr;
    QPointer<CWebPage> webPPage;
    QString searchedTitle;
    QString searchedCode;
    QString lastTitle;
    QString lastCode;
    int unchangedTicks = 0;
    bool searchPending = false;
    bool listFilling = false;
    bool pendingAdd = false;
    int retCode = -1;
    bool uiEnabled = true;
    Script* scriptEngine = nullptr;
    bool dragging = false;
    QPoint pressPos;
    // Bounds every detail load (a page or the host's detail step): 20,000 ms,
    // restarted per add, stopped when the values arrive or on failure.
    QTimer detailTimer;

signals:
    void signalNextStep();
    void addedEnd();
    // Every result row of the list has its picture, or the reason it has
    // none (the rows come at once; their pictures as they are decoded).
    void resultPicturesDone();

public slots:
    void getFields(QString str);
    void getFields();
    void OnExit();
    void OnHide();
    void OnAdd();
    void OnManual();
    void OnSearch();
    void OnItemDoubleClicked(QListWidgetItem* item);
    void pageFinished(bool resOk);
    void ppageFinished(bool resOk);
    void slotLoadCollectPage(QString url);
    void ppageTimeout();
    void slotParserSel(int id);
    void slotParserSel(QString sIndex, QString item);
    void slotParserSave(int id);
    void slotOpenParserSet();
    void searchResult(QStringList images, QStringList names, QStringList ids);
    void statusMes(QString message);
    void finish(bool b);
    void autoAddButtonClicked();
    void autoManualButtonClicked();

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A closed list stops fetching and decoding its pictures.
    void hideEvent(QHideEvent* event) override;

private:
    bool booksKind() const;
    bool stampsKind() const;
    void buildControls();
    void placeControls();
    void initStyle();
    void updateAweasomeButtonsBackgroundColor();
    void loadScripts();
    void restoreChoice();
    void connectChoiceSaving();
    void pageSearch(const QString& title, const QString& code);
    // The status row alone (the refusals of this look-up below it).
    void setStatusRow(const QString& text);
    // A request of the look-up's pages refused by the local-address rule:
    // told once per look-up, as a row below the results or the status.
    void noteRefusal(const QString& host, const QString& reason);
    static QListWidgetItem* refusalRow(const QString& text);
    void addRefusalRows();
    void failurePath();
    void startInputTimer();
    void stopInputTimer();
    bool isResultRow(int row) const;
    QDialog* frame() const;

    // The answer for a result row of the list filled as `generation`.
    void rowPicture(int generation, int row, const QImage& image, const QString& why);
    void stopRowPictures();

    int m_fillGeneration = 0;
    QStringList m_refusals; // told for the current look-up
    std::unique_ptr<hxplatform::NetworkAccess> m_pictureNetwork;
    std::unique_ptr<hxpreview::ListPictures> m_rowPictures; // those of the current list
};

// The frame of the item look-up; the caller runs exec() and then reads
// addDlg->retCode and addDlg->newRecord.
class CAddDlgWin : public QDialog {
    Q_OBJECT
public:
    CAddDlgWin(CDataFile* db, CAppSettings* settings, QWidget* parent);
    CAddDlg* addDlg = nullptr;
};
