#pragma once
// The single-column popup menu: QMenu lays out the items under a style
// sheet built from the menu's settings; AweasomeActions appear as their
// rows. The minimum width grows to fit the longest title and never shrinks.

#include "widgets/AweasomeAction.h"
#include "widgets/AweasomePopupMenuAbstract.h"

class AweasomePopupMenu : public AweasomePopupMenuAbstract {
    Q_OBJECT
public:
    explicit AweasomePopupMenu(QWidget* parent = nullptr);

    // Replaces the menu's style sheet with the one its settings give.
    void initStyleSheet();

    // Any action: added to the QMenu, the menu widened for its title.
    void addAction(QAction* action);
    // Also takes the menu's icon scale and row height, and joins the list.
    void addAction(AweasomeAction* action);
    AweasomeAction* addAction(double scale, fa::icon glyph, QString text) override;
    AweasomeAction* addAction(fa::icon glyph, QString text) override;
    // A combo-box entry in the QMenu only (not in the action list).
    QAction* addAction(QString text) override;
    // A plain QMenu action.
    QAction* addAction(QIcon icon, QString text) override;
    // Empties the QMenu only; the list keeps its actions for clear().
    void clearActions() override;
    void setMenuItemBackgroundColorActive(QColor color) override;
    void setDisableIcon(bool off);
    void setItemHeightLeftpadding(int height, int padding);
    void setSettingsFrom(AweasomePopupMenuAbstract* other);

    // Raise the minimum width: to fit text in "Myriad Pro" 10 plus extra and
    // the padding, or to width.
    void updateSize(QString text, int extra);
    void updateSize(int width);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
