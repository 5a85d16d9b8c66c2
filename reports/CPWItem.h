#pragma once
// One row of the property grid: a caption, a row type and a value of that
// type, plus the editor widget the grid made for it. Callers fill a row
// before handing it to the grid and read its value after dataChanged().

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

class AweasomeComboBox;
class QPushButton;

class CPWItem : public QObject {
    Q_OBJECT
public:
    // Row types.
    enum RowType { RtText = 0, RtColor = 1, RtFont = 2, RtAlignment = 3, RtNone = 4, RtChoice = 5, RtEditChoice = 6 };

    CPWItem();
    // Alignment and choice rows (the caller then sets alignment, or values and index).
    CPWItem(const QString& name, int type);
    CPWItem(const QString& name, const QString& text);
    CPWItem(const QString& name, const QColor& color);
    // A font row; `text` is the sample the text style dialog shows.
    CPWItem(const QString& name, const QFont& font);

    // Turns the combo box's popup fix on with `option` (5 for -1).
    void initComboBox(int option);

    int type = RtText;
    QString name;          // caption, already translated
    QString text;          // text row value; editable choice text; font sample
    QColor color;          // colour row value
    QFont font;            // font row value
    int alignment = 0;     // 1 left, 4 centre, 2 right
    int index = 0;         // chosen entry of a choice row
    QStringList values;    // entries of a choice row
    QPushButton* button = nullptr;   // made by the grid; owned by its table
    AweasomeComboBox* combo = nullptr; // made by the grid; owned by its table

public slots:
    void OnItemButton();
    void OnItemCombo(int);

signals:
    // The row's button was clicked or its combo box changed.
    void itemButtonClicked(CPWItem* item);
};
