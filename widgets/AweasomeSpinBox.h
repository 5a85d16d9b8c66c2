#pragma once
// The toolkit's number and time inputs: the native step arrows are hidden
// and two icon-font glyphs are drawn at the right edge instead, with an
// underline in the theme's blue. On these inputs setStyleSheet appends.

#include "widgets/AweasomeComboBoxAbstract.h"
#include "widgets/CTimeEdit.h"

#include <QSpinBox>

class AweasomeSpinBox : public QSpinBox, public AweasomeComboBoxAbstract {
    Q_OBJECT
public:
    AweasomeSpinBox(QString parentClassName, CAppSettings* settings, fa::icon iconTop, fa::icon iconBottom,
                    QColor iconColor, QWidget* parent = nullptr);
    AweasomeSpinBox(QString parentClassName, CAppSettings* settings, fa::icon iconTop, fa::icon iconBottom,
                    QWidget* parent = nullptr);
    AweasomeSpinBox(QString parentClassName, CAppSettings* settings, QWidget* parent = nullptr);

    // Both append rules to the spin box's sheet.
    void addStyleSheet(QString rules);
    void setStyleSheet(QString rules) { addStyleSheet(rules); }
    void paintWrapper();
    fa::icon getFa_iconTop() const { return iconTop; }
    void setFa_iconTop(fa::icon icon) { iconTop = icon; }
    void initDefaultStyle() override {}
    void callBaseClassShowPopup() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    fa::icon iconTop = fa::angleup;
    StyleSheetRules ownRules;
};

class AweasomeTimeEdit : public CTimeEdit, public AweasomeComboBoxAbstract {
    Q_OBJECT
public:
    AweasomeTimeEdit(QString parentClassName, bool* modifierFlag, CAppSettings* settings, fa::icon iconTop,
                     fa::icon iconBottom, QColor iconColor, QWidget* parent = nullptr);
    AweasomeTimeEdit(QString parentClassName, bool* modifierFlag, CAppSettings* settings, fa::icon iconTop,
                     fa::icon iconBottom, QWidget* parent = nullptr);
    AweasomeTimeEdit(QString parentClassName, bool* modifierFlag, CAppSettings* settings, QWidget* parent = nullptr);

    // The rules built at construction; the owner applies them.
    QString getDefaultStyle() const { return defaultStyle; }
    void addStyleSheet(QString rules);
    void setStyleSheet(QString rules) { addStyleSheet(rules); }
    void paintWrapper();
    fa::icon getFa_iconTop() const { return iconTop; }
    void setFa_iconTop(fa::icon icon) { iconTop = icon; }
    void initDefaultStyle() override {}
    void callBaseClassShowPopup() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    fa::icon iconTop = fa::angleup;
    StyleSheetRules ownRules;
};
