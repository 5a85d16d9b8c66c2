#pragma once
// A label of the colour dialog that reports mouse clicks: the spectrum and
// the brightness strip report positions (also while the mouse is dragged
// with a button down), the basic-colour swatches report their colour.

#include <QColor>
#include <QLabel>
#include <QPoint>

class CModLabel : public QLabel {
    Q_OBJECT
public:
    explicit CModLabel(QWidget* parent = nullptr);

    // The swatch colour; not used by the spectrum and the strip.
    QRgb rgb = 0;
    bool isPressed() const { return m_pressed; }

signals:
    // The mouse position in the label, rounded to whole pixels.
    void signalClick(QPoint pos);
    // The swatch colour.
    void signalClick(QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
