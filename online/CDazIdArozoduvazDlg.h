#pragma once
// Import from, or sync with, the user's list on the online catalogue. Mode 0
// imports the items (all, or only those no record links to); mode 1 adds the
// items no record links to and deletes the records whose catalogue link
// names no item of the list. Records are matched through the links field
// the value mapping's "Links" row names.
//
// completion: 0 idle, running or after an error; 1 after a successful run;
// -1 when the dialog closes otherwise after records were added or deleted.
// Deleted records are freed with the dialog, after the caller refreshed its
// views.
//
// A sync deletes only once every item of the list was fetched: until then
// the records it will delete are only marked, and an error or an abort puts
// the record list back as it was before the run (the items added by then
// go too).

#include "online/CParserTools.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <functional>

class AweasomeCheckBox;
class AweasomeComboBox;
class AweasomePushButton;
class CAppSettings;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Script;

class CDazIdArozoduvazDlg : public CParserTools {
    Q_OBJECT
public:
    CDazIdArozoduvazDlg(CDataFile* file, int mode, QWidget* parent);
    ~CDazIdArozoduvazDlg() override;

    void loadScripts();
    QString getNameIdParse(int& index);

    int decimalPlaces = 1;
    int completion = 0;
    int mode = 0;
    QLabel* progressLabel = nullptr;
    QLabel* loginLabel = nullptr;
    QLabel* categoriesLabel = nullptr;
    QLabel* localizationLabel = nullptr;
    AweasomeComboBox* categoryList = nullptr;
    AweasomeComboBox* localizationList = nullptr;
    QLineEdit* loginEdit = nullptr;
    QPushButton* abortButton = nullptr;
    QPushButton* startButton = nullptr;
    AweasomeCheckBox* onlyNewCheck = nullptr;
    AweasomeCheckBox* wishListCheck = nullptr;
    QProgressBar* progressBar = nullptr;
    CAppSettings* settings = nullptr;
    AweasomePushButton* settingsButton = nullptr;
    Script* script = nullptr;
    int linksFieldIndex = -1;
    bool onlyNew = true;

    // Where the ids to fetch go (the host's setCheckedLink); tests record.
    std::function<void(const QStringList&)> checkedLinkSink;
    // Asks a two-choice question: 0 for the first choice.
    std::function<int(const QString& title, const QString& text, const QString& ok, const QString& cancel)> ask;
    // Shows an information box.
    std::function<void(const QString& title, const QString& text)> inform;

    int addedCount() const { return m_added; }
    int deletedCount() const { return m_removed.size(); }
    // Records a running sync deletes once all items were fetched.
    int pendingDeletionCount() const { return m_pendingRemoval.size(); }

public slots:
    void onStart();
    void onAbort();
    void checkLinks(QStringList ids);
    void finishDetailSearch(bool blocked);
    void getFields();
    void progressSync(double val, QString mes);
    void messageSuccessful(QString mes);
    void error(QString mes);
    void setDecimaPlaces(int val);
    void slotSetOnlyNew(bool b);
    void slotOpenParserSet();
    void slotParserSel(QString lang);
    void slotParserSelLang(int);
    void enableControls();
    void disableControls();

private:
    void buildControls();
    QString linksValue(CDataFile::slinedata* record) const;
    void recordsChanged();
    // The end of a sync run: its marked deletions done, or the record list
    // as it was before the run.
    void applyPendingRemoval();
    void restoreRecords();

    QList<CDataFile::slinedata*> m_removed;
    QList<CDataFile::slinedata*> m_discarded; // added by a run that was put back
    // A sync run in progress: the record list and changed flag before it,
    // and the records it deletes when it succeeds.
    bool m_syncRunning = false;
    bool m_syncPutBack = false; // the last run failed and was put back
    QVector<CDataFile::slinedata*> m_recordsBefore;
    bool m_modifiedBefore = false;
    int m_completionBefore = 0;
    QSet<CDataFile::slinedata*> m_pendingRemoval;
    int m_added = 0;
    // The links values of the records, for the duplicate check of delivered
    // items; rebuilt when the records changed otherwise.
    QSet<QString> m_links;
    bool m_linksValid = false;
};

class CDazIdArozoduvazDlgWin : public QDialog {
    Q_OBJECT
public:
    CDazIdArozoduvazDlgWin(CDataFile* file, int mode, QWidget* parent);
    CDazIdArozoduvazDlg* content = nullptr;
};
