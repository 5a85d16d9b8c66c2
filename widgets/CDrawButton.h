#pragma once
// A flat ribbon button that paints itself: a shaded rounded frame while it
// is pressed, checked or hovered, the icon and the text placed for its
// tool-button style. Its default icon is a small down-pointing triangle.

#include <QToolButton>

class CDrawButton : public QToolButton {
    Q_OBJECT
public:
    explicit CDrawButton(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // The 5 x 3 triangle the constructor sets as the icon.
    static QImage triangleImage();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
};
