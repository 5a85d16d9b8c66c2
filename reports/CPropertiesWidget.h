#pragma once
// The two-column "Property" / "Value" grid of the report designer. It is
// handed a list of rows (CPWItem), builds one editor per row, writes every
// edit back into its row and announces it with dataChanged(); the caller
// reads the new values from the rows.

#include <QVector>
#include <QWidget>

class AweasomeTableWidget;
class CAppSettings;
class CDataFile;
class CPWItem;
class QTableWidgetItem;

class CPropertiesWidget : public QWidget {
    Q_OBJECT
public:
    // Neither argument is owned; the database only goes on to the text style dialog.
    CPropertiesWidget(CDataFile* dataFile, CAppSettings* settings, QWidget* parent = nullptr);
    ~CPropertiesWidget() override;

    // Empties the grid and deletes its rows; reports nothing.
    void clear();
    // Shows the rows and takes them over; the rows shown before are deleted
    // first, so hand in new rows only. Building reports nothing.
    void setList(QVector<CPWItem*> rows);

    CDataFile* dataFile = nullptr;
    CAppSettings* settings = nullptr;
    QVector<CPWItem*> items;             // row i of the table is items[i]; owned
    AweasomeTableWidget* table = nullptr;

public slots:
    void OnItemsActions(CPWItem* row);
    void OnItemsChanged(QTableWidgetItem*);

signals:
    // A value of some row was edited (also after a cancelled dialog).
    void dataChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildValueCell(int row, CPWItem* item);
    void editColor(CPWItem* item);
    void editFont(CPWItem* item);
};
