#pragma once
// A CEListWidget of CheckboxListWidgetItem rows, each drawn by its own row
// widget; a click toggles the row. Serves the category editor, the choice of
// search fields and the field choice of the replace-text dialog.

#include "widgets/CEListWidget.h"

class CheckboxListWidgetItem;

class CheckBoxCEListWidget : public CEListWidget {
    Q_OBJECT
public:
    CheckBoxCEListWidget(CAppSettings* settings, bool* massEditFlag, QString parentClassName, QWidget* parent,
                         QWidget* owner);
    CheckBoxCEListWidget(CAppSettings* settings, QWidget* parent, QString parentClassName);

    // Appends the item as the last row with its row widget; clearItemText
    // leaves the text to the row widget alone.
    void addItem(CheckboxListWidgetItem* item, bool clearItemText);
    CheckboxListWidgetItem* item(int row) const;
    void setCheckedAll(bool checked, bool emitSignal);

    QString getDefaultStyleSheet() const { return defaultStyleSheet; }
    void addStyleSheet(QString text);
    void addDefaultStylesheet() { addStyleSheet(defaultStyleSheet); }

signals:
    void valuesCustomChanged();

public slots:
    void theItemClicked(CheckboxListWidgetItem* item);
    void theItemClickedWrapper(QListWidgetItem* item);

protected:
    void leaveEvent(QEvent* event) override;

private:
    void init();

    QString defaultStyleSheet;
    CAppSettings* settings = nullptr;
    QString parentClassName;
};
