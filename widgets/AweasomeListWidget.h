#pragma once
// A list widget wearing the themed scroll bars, scoped to the class of the
// dialog that holds it. Subclasses keep rules of their own in the default
// style-sheet text, which updateStylesheet() applies.

#include "widgets/StyleSheetRules.h"

#include <QListWidget>

class CAppSettings;

class AweasomeListWidget : public QListWidget {
    Q_OBJECT
public:
    AweasomeListWidget(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);
    ~AweasomeListWidget() override;

    QString getDefaultStyleSheet() const { return defaultStyleSheet; }
    QString getParentClassName() const { return parentClassName; }
    // Appends rules to the widget's sheet and applies it.
    void addStylesheet(QString rules);
    void updateStylesheet() { addStylesheet(defaultStyleSheet); }

protected:
    QString defaultStyleSheet;
    QString parentClassName;

private:
    StyleSheetRules rules;
};
