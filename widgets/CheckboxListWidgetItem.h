#pragma once
// One row of a check-box list. Its row widget (owned by the list) shows the
// text and the check glyph; the item keeps the state. skipSetCheckState is set
// from construction on: code that changes the state clears it first and sets
// it again afterwards, so stray calls from Qt's item machinery change nothing.

#include <QListWidgetItem>

class AweasomeListWidgetItemCheckbox;

class CheckboxListWidgetItem : public QListWidgetItem {
public:
    explicit CheckboxListWidgetItem(const QString& text);

    // The row widget's text when there is one, else the display text.
    QString text() const;
    bool getChecked() const { return checked; }
    AweasomeListWidgetItemCheckbox* getWgt() const { return wgt; }
    void setWgt(AweasomeListWidgetItemCheckbox* widget) { wgt = widget; }
    bool getSkipSetCheckState() const { return skipSetCheckState; }
    void setSkipSetCheckState(bool skip) { skipSetCheckState = skip; }

    void setCheckState(Qt::CheckState state, bool emitSignal);
    void setCheckState(Qt::CheckState state) { setCheckState(state, true); }

private:
    bool skipSetCheckState = true;
    bool checked = false;
    AweasomeListWidgetItemCheckbox* wgt = nullptr;
};
