#pragma once
// The label that holds the item preview's page. While the main window
// rearranges its panels it can lock a floor under the label's size: with
// setAllowSetMinimumSize(false) the current minimum size is remembered, and
// the resize and minimum-size calls below never go under it.

#include <QLabel>
#include <QSize>

class CFastEdit : public QLabel {
    Q_OBJECT
public:
    explicit CFastEdit(QWidget* parent = nullptr);

    bool getAllowSetMinimumSize() const { return m_allowSetMinimumSize; }
    // false remembers the current minimum size as the floor; true keeps the
    // floor but stops applying it.
    void setAllowSetMinimumSize(bool allow);
    QSize getMinimumFloor() const { return m_minimumFloor; }

    // QWidget's operations, bounded below by the floor while it applies.
    void resize(int w, int h);
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    void setMinimumSize(int w, int h);
    void setMinimumSize(const QSize& size) { setMinimumSize(size.width(), size.height()); }
    void setMinimumWidth(int w);
    void setMinimumHeight(int h);

protected:
    // Keeps the label from standing right of its parent's left edge.
    void moveEvent(QMoveEvent* event) override;

private:
    bool m_allowSetMinimumSize = true;
    QSize m_minimumFloor{-1, -1};
};
