#pragma once
// A ribbon control of two painted buttons stacked vertically: a large upper
// button with its text under the icon and a thin lower button with the
// drop-down triangle.

#include <QWidget>

class CDrawButton;

class CComboButton : public QWidget {
    Q_OBJECT
public:
    explicit CComboButton(QWidget* parent = nullptr);

    CDrawButton* upperButton() const { return m_upper; }
    CDrawButton* lowerButton() const { return m_lower; }

private:
    CDrawButton* m_upper = nullptr;
    CDrawButton* m_lower = nullptr;
};
