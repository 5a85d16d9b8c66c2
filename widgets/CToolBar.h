#pragma once
// A tool bar that takes no mouse presses of its own and offers no context
// menu (so the user cannot hide or move it).

#include <QToolBar>

class CToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
