#pragma once
// A handle on one Qt box layout, horizontal or vertical, set up as the
// ribbon needs it: no spacing, no margin, fixed size, left aligned. The Qt
// layout it creates belongs to the parent widget; the handle is a plain
// object its creator keeps.

#include <Qt>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

class BoxLayout {
public:
    BoxLayout(bool horizontal, QWidget* parent);

    void addWidget(QWidget* widget);
    void setAlignment(Qt::Alignment alignment);
    void setMargin(int margin);
    void setSpacing(int spacing);

    bool isHorizontal() const { return m_horizontal; }
    // The Qt layout in use.
    QBoxLayout* layout() const;

private:
    QHBoxLayout* m_hLayout = nullptr;
    QVBoxLayout* m_vLayout = nullptr;
    bool m_horizontal = true;
};
