#pragma once
// "Show items with Tags": a tree of the database's Category, Fixed Category
// and Tags fields, each value that items carry listed with its count. Done
// writes the ticks into the database's tag filter (the database switch
// doc.tagFilterOn, per field catFilterOn and catFilter); a field with some,
// not all, values ticked filters. Lives in a CTagsDlgWin frame.

#include <QWidget>

class AweasomeTreeWidget;
class CAppSettings;
class CDataFile;
class QPushButton;

class CTagsDlg : public QWidget {
    Q_OBJECT
public:
    // Neither pointer is owned.
    CTagsDlg(CDataFile* file, CAppSettings* settings, QWidget* parent);

    // Rebuilds the tree from the records and the current filter state.
    void updateList();
    // Replaces the database's tag filter with the ticks of the tree.
    void applyTagsToDB();
    void initStyle();

    // The item data of the entry for items without a value (no tag); stored
    // untranslated in the filter whatever the language.
    static const QString uncategorized;
    static constexpr int dataRole = 256;
    static constexpr int dialogWidth = 400;
    static constexpr int dialogHeight = 500;

    QPushButton* clearButton = nullptr;
    QPushButton* doneButton = nullptr;
    AweasomeTreeWidget* tree = nullptr;

public slots:
    void OnAll();
    void OnNone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addField(int index);

    CAppSettings* settings = nullptr;
    CDataFile* df = nullptr;
};
