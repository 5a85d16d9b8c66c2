#pragma once
// The Filter Editor: creates, renames and deletes the database's named
// filters, edits each filter's flat list of conditions and chooses the active
// filter (the list's row: 0 none, 1 the quick search, 2 on the named filters).
// Every change goes straight into CDataFile::doc.filters; there is no Cancel.
// Lives in a CDataFilterDlgWin frame; callers set and read the list's row.

#include "database/CDataFile.h"

#include <QWidget>

class AweasomeCheckBox;
class AweasomeComboBox;
class AweasomeListWidget;
class AweasomeTreeWidget;
class CAppSettings;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

class CDataFilterDlg : public QWidget {
    Q_OBJECT
public:
    // Neither pointer is owned.
    CDataFilterDlg(CDataFile* file, CAppSettings* settings, QWidget* parent);

    // Comparison codes 1..10 and logical codes 1..4 to combo rows and back;
    // an unknown code shows as the first row, no row stores code 1.
    static int opToID(int code);
    static int idToOp(int index);
    static int flopToID(int code);
    static int idToFlop(int index);

    void updateList();
    void updateTree();
    void updateState();
    void initStyle();

    static constexpr int dataRole = 256;
    static constexpr int dialogWidth = 800;
    static constexpr int dialogHeight = 600;

    AweasomeListWidget* filterList = nullptr;
    AweasomeTreeWidget* tree = nullptr;
    QPushButton* doneButton = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* deleteFilterButton = nullptr;
    QLineEdit* valueEdit = nullptr;
    AweasomeComboBox* fieldBox = nullptr;
    AweasomeComboBox* logicalBox = nullptr;
    AweasomeComboBox* comparisonBox = nullptr;
    AweasomeCheckBox* caseBox = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* deleteElemButton = nullptr;
    QPushButton* renameButton = nullptr;

public slots:
    void OnFilterItemChanged();
    void OnItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void OnNew();
    void OnRenameFolter();
    void OnDelete();
    void OnAddElem();
    void OnUpdateElem();
    void OnDelElem();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* makeButton(const char* text, QRect place, void (CDataFilterDlg::*slot)());
    AweasomeComboBox* makeBox(const QStringList& items, QRect place);
    void fillFields();
    // The named filter of the selected row, or null for "None" and "Search".
    CDataFile::sFilter* currentFilter();
    // The condition of the tree's current row, or null.
    CDataFile::sFormulaElement* currentElement();
    CDataFile::sFormulaElement elementFromControls() const;
    QString elementText(const CDataFile::sFormulaElement& element, bool first) const;

    CAppSettings* settings = nullptr;
    CDataFile* df = nullptr;
};
