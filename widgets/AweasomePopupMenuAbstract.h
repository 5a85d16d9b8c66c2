#pragma once
// The base of the toolkit's popup menus: the settings every menu hands to
// its rows, the ordered list of its AweasomeActions, the placement under its
// anchor widget and signalHide(), which owners use to end their own hover
// look when the menu goes away.

#include "widgets/FaIcon.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QSize>

class AweasomeAction;

class AweasomePopupMenuAbstract : public QMenu {
    Q_OBJECT
public:
    explicit AweasomePopupMenuAbstract(QWidget* parent = nullptr);
    ~AweasomePopupMenuAbstract() override;

    // Hides every listed row, deletes the listed actions, empties the list,
    // then clears the QMenu.
    virtual void clear();
    virtual QAction* addAction(double scale, fa::icon glyph, QString text) = 0;
    virtual QAction* addAction(fa::icon glyph, QString text) = 0;
    virtual QAction* addAction(QString text) = 0;
    virtual QAction* addAction(QIcon icon, QString text) = 0;
    virtual void clearActions() = 0;
    virtual void setMenuItemBackgroundColorActive(QColor color) = 0;

    // Shows the menu under its anchor (the parent, or its parent with a
    // distant parent): centred or left-aligned, pulled left to stay on the
    // screen. Without a parent it shows where it is.
    void show();
    QWidget* parentWidget() const;
    // Appends rules to the menu's style sheet and applies it.
    void addStylesheet(QString rules);

    bool getDisableIcon() const { return disableIcon; }
    void setDisableIcon(bool off) { disableIcon = off; }
    bool getShowInCenter() const { return showInCenter; }
    void setShowInCenter(bool on) { showInCenter = on; }
    int getItemHeight() const { return itemHeight; }
    void setItemHeight(int height) { itemHeight = height; }
    int getLeftPadding() const { return leftPadding; }
    void setItemHeightLeftpadding(int height, int padding);
    QFont getFontItem() const { return fontItem; }
    void setFontItem(const QFont& font) { fontItem = font; }
    bool getDistantParent() const { return distantParent; }
    void setDistantParent(bool on) { distantParent = on; }
    QString getVariableName() const { return variableName; }
    void setVariableName(const QString& name) { variableName = name; }
    QSize getScreenSize() const { return screenSize; }
    bool getAtLeastOneActionGroup() const { return atLeastOneChecked; }
    void setAtLeastOneActionGroup(bool on) { atLeastOneChecked = on; }
    QColor getMenuItemBackgroundColorActive() const { return menuItemBackgroundColorActive; }
    double getIconScale() const { return iconScale; }
    void setIconScale(double scale) { iconScale = scale; }
    QColor getBorderColor() const { return borderColor; }
    void setBorderColor(const QColor& color) { borderColor = color; }

signals:
    void signalHide();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The rows added through addAction(AweasomeAction*), in order; guarded,
    // so an action deleted elsewhere reads as null.
    QList<QPointer<AweasomeAction>> actionsList;
    bool disableIcon = false;
    bool showInCenter = true;
    int itemHeight = 40;
    int leftPadding = 15;
    QFont fontItem{QStringLiteral("Tahoma"), 12};
    bool distantParent = false;
    QString variableName;
    QSize screenSize;
    bool atLeastOneChecked = true;
    QColor menuItemBackgroundColorActive{"gray"};
    double iconScale = 1.0;
    QColor borderColor;
};
