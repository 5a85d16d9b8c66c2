#pragma once
// A label that paints one icon-font glyph over its text and can turn it a
// quarter turn on every tick of a timer (the busy indicator, the glyph of a
// menu row).

#include "widgets/FaIcon.h"

#include <QColor>
#include <QLabel>
#include <QTimer>

class AweasomeLabel : public QLabel {
    Q_OBJECT
public:
    explicit AweasomeLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit AweasomeLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // When not displayed, nothing is painted at all (not even the text).
    bool getDisplayed() const { return displayed; }
    void setDisplayed(bool on) { displayed = on; }
    // Unset draws black.
    QColor getCurrentIconColor() const { return currentIconColor; }
    void setCurrentIconColor(const QColor& color) { currentIconColor = color; }
    fa::icon getFaIcon() const { return faIcon; }
    void setFaIcon(const fa::icon& icon) { faIcon = icon; }
    int getIconFontPixelSize() const { return iconFontPixelSize; }
    void setIconFontPixelSize(int size) { iconFontPixelSize = size; }
    // 0 stops the turning where it is; any other value turns every ms.
    int getRotateTime() const { return rotateTime; }
    void setRotateTime(int ms);
    int getAngle() const { return angle; }

public slots:
    void rotate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool displayed = true;
    QColor currentIconColor;
    fa::icon faIcon = fa::noGlyph;
    int iconFontPixelSize = 25;
    int rotateTime = 0;
    int angle = 0;
    QTimer timer;
};
