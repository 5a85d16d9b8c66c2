#pragma once
// The toolkit's combo boxes: a drop-down glyph of the icon font, rules scoped
// to the holding dialog's class, popup corrections; the plain combo ignores
// the mouse wheel (it reaches the widgets behind it, a scrolling form).
// Owners call updateStyle() after CAppStyle::setWidgetStyle.

#include "widgets/AweasomeComboBoxAbstract.h"

#include <QComboBox>
#include <QFontComboBox>

class AweasomeComboBox : public QComboBox, public AweasomeComboBoxAbstract {
    Q_OBJECT
public:
    // popupPaddingFix adds the popup padding rule (the property grid's).
    AweasomeComboBox(bool popupPaddingFix, QString parentClassName, CAppSettings* settings, fa::icon glyph,
                     QColor iconColor, QWidget* parent = nullptr);
    AweasomeComboBox(bool popupPaddingFix, QString parentClassName, CAppSettings* settings, fa::icon glyph,
                     QWidget* parent = nullptr);
    AweasomeComboBox(bool popupPaddingFix, QString parentClassName, CAppSettings* settings,
                     QWidget* parent = nullptr);
    ~AweasomeComboBox() override;

    void showPopup() override;
    void callBaseClassShowPopup() override;
    void initDefaultStyle() override;
    // Appends to the combo's own sheet.
    void addStylesheet(QString rules) { addStyleSheet(rules); }
    QString getDefaultStyle() const { return defaultStyle; }
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool popupPaddingFix = false;
};

class AweasomeFontComboBox : public QFontComboBox, public AweasomeComboBoxAbstract {
    Q_OBJECT
public:
    AweasomeFontComboBox(QString parentClassName, CAppSettings* settings, fa::icon glyph, QColor iconColor,
                         QWidget* parent = nullptr);
    AweasomeFontComboBox(QString parentClassName, CAppSettings* settings, fa::icon glyph, QWidget* parent = nullptr);
    AweasomeFontComboBox(QString parentClassName, CAppSettings* settings, QWidget* parent = nullptr);
    ~AweasomeFontComboBox() override;

    void showPopup() override;
    void callBaseClassShowPopup() override;
    void initDefaultStyle() override;
    void resize(int width, int height) { QWidget::resize(width, height); }
    void resize(QSize size) { QWidget::resize(size); }
    void setGeometry(int x, int y, int w, int h) { QWidget::setGeometry(x, y, w, h); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
