#pragma once
// "Parser Settings": which database field receives each value a parser
// delivers. One row per value name, each a label and a list of the
// database's fields of a type the row offers. The rows come from
// ParserMapping; the dialog writes the mapping back when it is destroyed,
// whether it was shown or not.

#include "online/ScriptTypes.h"

#include <QDialog>
#include <QList>
#include <QString>

class AweasomeComboBox;
class CDataFile;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class ScrollArea;

class CParserSettings : public QDialog {
    Q_OBJECT
public:
    using sparserRow = ParserRow;
    struct sparserCombo {
        QString label;
        AweasomeComboBox* combo = nullptr;
        int type = -1;
    };

    // `declaration` is the parser's field declaration (empty: every row
    // shown); `updater` selects the book updater's own mapping.
    CParserSettings(CDataFile* file, const QString& declaration, QWidget* parent, bool updater);
    ~CParserSettings() override;

    CDataFile* dataFile = nullptr;
    QList<sparserRow> rows;
    QList<sparserCombo> combos;
    QString settingKey;
    QPushButton* doneButton = nullptr;
    ScrollArea* scrollArea = nullptr;
    QFrame* rowsFrame = nullptr;
    QVBoxLayout* mainLayout = nullptr;
    QGridLayout* rowsLayout = nullptr;
    QHBoxLayout* buttonLayout = nullptr;

    // The text the destructor stores: each list's current field id.
    QString chosenMapping() const;

public slots:
    void enableVerticalScrollBar();

private:
    void addRow(int index, const sparserRow& row);
    void placeFrame(int shownRows);
};

// The field id of the first mapping row whose label is `name`; "" for none.
QString getIdField(CParserSettings* settings, const QString& name);
