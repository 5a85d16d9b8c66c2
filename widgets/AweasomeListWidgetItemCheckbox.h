/*
 * Holds the state and look of one row, which paintEvent reads afresh each time. Changing the
 * checked state or moving the mouse in or out schedules a repaint. The setters for text, paddings
 * and colours only store their value, so a caller who changes them on a visible row must call
 * update() to see the effect at once.
 */
#pragma once
// The row widget of a check-box list: the row's text beside a box that holds,
// when checked, a check glyph of the icon font; a light background under the
// mouse.

#include <QColor>
#include <QWidget>

class CAppSettings;

class AweasomeListWidgetItemCheckbox : public QWidget {
    Q_OBJECT
public:
    // settings may be null. The pointer is kept and read while painting, so the object must
    // outlive the widget.
    AweasomeListWidgetItemCheckbox(CAppSettings* settings, QWidget* parent = nullptr);

    bool getChecked() const { return checked; }
    // Stores the state and emits valueCustomChanged.
    void setChecked(bool on);
    // Emits only when emitSignal is set.
    void setChecked(bool on, bool emitSignal);

    int getIconWidth() const { return iconWidth; }
    void setIconWidth(int width) { iconWidth = width; }
    // Left and top padding move the icon area, while right and bottom padding enlarge it. The box
    // is centred in that area, so 4 pixels of right padding shift it by about 2 and push the text
    // 4 to the right.
    double getPaddingIconLeft() const { return paddingIconLeft; }
    void setPaddingIconLeft(double value) { paddingIconLeft = value; }
    double getPaddingIconTop() const { return paddingIconTop; }
    void setPaddingIconTop(double value) { paddingIconTop = value; }
    double getPaddingIconRight() const { return paddingIconRight; }
    void setPaddingIconRight(double value) { paddingIconRight = value; }
    double getPaddingIconBottom() const { return paddingIconBottom; }
    void setPaddingIconBottom(double value) { paddingIconBottom = value; }
    QColor getIconColor() const { return iconColor; }
    // Colours the tick only; the border of the box has a fixed colour.
    void setIconColor(const QColor& color) { iconColor = color; }
    QString getText() const { return text; }
    void setText(const QString& value) { text = value; }
    QColor getHoverBackgroundColor() const { return hoverBackgroundColor; }
    void setHoverBackgroundColor(const QColor& color) { hoverBackgroundColor = color; }
    QColor getTextColor() const { return textColor; }
    void setTextColor(const QColor& color) { textColor = color; }
    bool getIsMouseEntered() const { return isMouseEntered; }
    void resize(int width, int height) { QWidget::resize(width, height); }
    void resize(QSize size) { QWidget::resize(size); }

signals:
    // Carries no value, so receivers read getChecked(). It can arrive without a change of state.
    void valueCustomChanged();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text;
    int iconWidth = 20;
    bool checked = false;
    CAppSettings* settings = nullptr;
    double paddingIconLeft = 0;
    double paddingIconTop = 0;
    double paddingIconRight = 0;
    double paddingIconBottom = 0;
    QColor iconColor{"#A8A8A9"};
    int checkGlyph = 0xF00C;
    bool isMouseEntered = false;
    QColor hoverBackgroundColor{"#E5F3FF"};
    QColor textColor{"black"};
};
