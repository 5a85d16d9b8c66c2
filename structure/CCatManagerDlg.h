#pragma once

// The category manager's content: the values of one Tags field with the
// number of records that carry each, and the commands Add, Del, Rename
// Selected, Up, Down, A-Z and Z-A. A record's Tags value is a list of value
// positions, so Del, the moves and the sorts rewrite every record's ids (and
// those of the template record and of any working record handed in) in the
// same step as the value list. Everything changes the open database at once;
// nothing is rolled back and the caller marks the database changed.
//
// Above 4,000 records the listing and the record passes run on worker
// threads (the *Parallel members); the results are those of the serial path.
//
//   CCatManagerDlg.cpp         construction, window, listing, buttons
//   CCatManagerDlg_commands.cpp  the seven commands and the id rules
//   CCatManagerDlg_passes.cpp  the worker split and the parallel passes

#include "database/CDataFile.h"

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class AweasomeComboBox;
class AweasomeListWidget;
class CAppSettings;
class QLineEdit;
class QPushButton;

// A value's text and the position it had before a move or sort.
struct conformitySN {
    QString text;
    int number = 0;
};

// Code-unit order of the texts: A-Z and Z-A.
bool strCompareABC(const conformitySN& a, const conformitySN& b);
bool strCompareCBA(const conformitySN& a, const conformitySN& b);

class CCatManagerDlg : public QWidget {
    Q_OBJECT
public:
    CCatManagerDlg(CDataFile* file, CAppSettings* settings, QWidget* parent);
    ~CCatManagerDlg() override;

    void initStyle();
    // Makes the field with this index current (lists its values); nothing
    // when the combo does not offer it.
    void setCurrentCat(int fieldIndex);
    // Lists the values of the field with their record counts.
    void setCategories(int fieldIndex);
    void setCategoriesParallel(int fieldIndex);
    // A record outside the database (the entry form's new item or mass-edit
    // record) whose ids are rewritten like the template record's. Records of
    // the database and the template record itself are ignored.
    void addWorkingRecord(CDataFile::slinedata* record);

    // Seams for the boxes: the error box (title, text), the question (title,
    // text; 0 = Yes) and the name prompt (0 = Ok, 101 = Ok with an empty
    // name, anything else = cancelled; the name is edited in place).
    void setMessageFunction(std::function<void(const QString&, const QString&)> f) { m_messageFunction = std::move(f); }
    void setAskFunction(std::function<int(const QString&, const QString&)> f) { m_askFunction = std::move(f); }
    void setNameFunction(std::function<int(QString&)> f) { m_nameFunction = std::move(f); }

    // ---- the worker split of the parallel passes ----
    struct WorkSplit {
        int workers = 1;
        int chunk = 1;
    };
    // N = min(total, threads) (threads 0 counts as 4), 1 for no items; the
    // chunk is total / N rounded up, at least 1.
    static WorkSplit workSplit(int total, int hardwareThreads);
    // The items of worker w: [first, second), possibly empty.
    static QPair<int, int> workRange(const WorkSplit& split, int w, int total);
    // Runs work(first, last) over the split on worker threads that claim
    // their index under a mutex, and joins them. A thread that cannot be
    // started (startFails answers true for it) leaves its range to the
    // calling thread.
    static void runPass(int total, int hardwareThreads, const std::function<void(int, int)>& work,
                        const std::function<bool(int)>& startFails = {});
    // Above this record count the passes use worker threads.
    static constexpr int kSerialLimit = 4000;

    // ---- the id rules ----
    // Deletion: ids equal to a deleted position (ascending list) go, others
    // of 0 or more drop by the deleted positions below them, negatives go.
    static QList<int> deletionRule(const QList<int>& ids, const QList<int>& deleted);
    // newPosition[old] = the new position of the value at old, -1 when none;
    // ids without one stay.
    static QVector<int> newPositions(const QVector<conformitySN>& order, int valueCount);
    static QList<int> reorderingRule(const QList<int>& ids, const QVector<int>& newPosition);

    static constexpr int kWidth = 250;
    static constexpr int kHeight = 510;

    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    AweasomeComboBox* m_pFieldCombo = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    QPushButton* m_pAddButton = nullptr;
    QPushButton* m_pDelButton = nullptr;
    QPushButton* m_pRenameButton = nullptr;
    QPushButton* m_pUpButton = nullptr;
    QPushButton* m_pDownButton = nullptr;
    QPushButton* m_pAZButton = nullptr;
    QPushButton* m_pZAButton = nullptr;
    AweasomeListWidget* m_pList = nullptr;
    CAppSettings* m_pSettings = nullptr;
    CDataFile* m_pDataFile = nullptr;
    QList<int> checkedIds;

public slots:
    void OnOk();
    void OnCancel();
    void OnAddCat();
    void OnDelCatParallel();
    void OnDelCat();
    void OnReplaceSelCat();
    void OnUpSelCatParallel(bool isDown = false);
    void OnUpSelCat(bool isDown = false);
    void OnDownSelCat();
    void OnAZSelCatParallel(bool isZA);
    void OnAZSelCat(bool isZA = false);
    void OnZASelCat();
    void OnCurrentIndexChanged(int index);
    void slotUpdateButtons();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void placeControls();
    // The index of the combo's current field when it is a Tags field, else -1.
    int tagsField() const;
    QString fieldId(int fieldIndex) const;
    bool isParallel() const;
    void closeFrame();
    void appendRows(const QStringList& values, const QVector<int>& counts);
    // Counts, for values [first, last), the records that carry each.
    QVector<int> countValues(int fieldIndex, int first, int last) const;
    // Runs work over all records, on workers when `parallel`.
    void forEachRecord(bool parallel, const std::function<void(CDataFile::slinedata*)>& work) const;
    // The records beside the database's own that follow the value list.
    QList<CDataFile::slinedata*> extraRecords() const;
    // Asks for a name until it is valid; false when cancelled (or, with
    // emptyEnds, when Ok leaves the name empty).
    bool promptForName(QString& name, int maxLength, bool errorFirst, bool emptyEnds);
    bool isValidName(const QString& name, int maxLength, int fieldIndex) const;
    void delCat(bool parallel);
    void moveCat(bool isDown, bool parallel);
    void sortCat(bool isZA, bool parallel);
    void reorder(int fieldIndex, const QVector<conformitySN>& order, bool parallel);
    QVector<conformitySN> conformityList(int fieldIndex) const;
    QString currentBareText() const;

    QList<CDataFile::slinedata*> m_workingRecords;
    std::function<void(const QString&, const QString&)> m_messageFunction;
    std::function<int(const QString&, const QString&)> m_askFunction;
    std::function<int(QString&)> m_nameFunction;
};
