#pragma once
// A plain item table for dialogs that list records or files outside the
// main grid: a styled table widget whose cells sort by a typed sort value.

#include "views/CTableItemBase.h"
#include "widgets/AweasomeTableWidget.h"

#include <QTableWidgetItem>

class CAppSettings;
class CCustomHeaderView;
class CDataFile;

class CDataGrid : public AweasomeTableWidget {
    Q_OBJECT
public:
    CDataGrid(CAppSettings* settings, QString name, QWidget* parent = nullptr);

    int selectedItemsCount() const;
    // The first or last selected cell in the order the table reports them;
    // null when nothing is selected.
    QTableWidgetItem* firstSelectedItem() const;
    QTableWidgetItem* lastSelectedItem() const;
    QTableWidgetItem* itemValue(int row, int column) const { return item(row, column); }

    CCustomHeaderView* header = nullptr; // owned by the table

public slots:
    // Selects every cell between signalSelectAllStart and signalSelectAllEnd.
    void selectAll() override;

signals:
    void mousePressEventSignal(QMouseEvent* event);
    void signalSelectAllStart();
    void signalSelectAllEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Left and Right scroll sideways; after Up or Down the first or last
    // selected cell is reported as clicked.
    void keyPressEvent(QKeyEvent* event) override;
};

// A cell that sorts by its sort value (g_nItemStrValueDataRole) and keeps
// its text searchable.
class MyTableWidgetItem : public QTableWidgetItem, public CTableItemBase {
public:
    MyTableWidgetItem(CDataFile* file, int type = Type);
    MyTableWidgetItem(CDataFile* file, const QString& text, int type = Type);
    MyTableWidgetItem(CDataFile* file, const QIcon& icon, const QString& text, int type = Type);
    MyTableWidgetItem(CDataFile* file, const QTableWidgetItem& other);
    ~MyTableWidgetItem() override;

    // Sets the display text and its searchable copy.
    void setText(QString text) override;
    bool operator<(const QTableWidgetItem& other) const override;
};
