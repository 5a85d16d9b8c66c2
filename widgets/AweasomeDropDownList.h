#pragma once
// A titled button that opens a columnar popup menu (sorting and other
// choices of the ribbon). The list is at least as wide as its title and can
// report its size changes to its owner.

#include "widgets/FaIcon.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class AweasomeAction;
class AweasomeActionComboBox;
class AweasomePopupMenuColumnar;
class AweasomePushButton;
class QAction;
class QMenu;

class AweasomeDropDownList : public QWidget {
    Q_OBJECT
public:
    // fa::noGlyph: the default arrow at the right of the title.
    AweasomeDropDownList(fa::icon icon, QWidget* parent);
    explicit AweasomeDropDownList(QWidget* parent = nullptr);
    AweasomeDropDownList(QString title, QWidget* parent);
    AweasomeDropDownList(fa::icon icon, QString title, QWidget* parent);
    ~AweasomeDropDownList() override;

    QString getTitle() const { return title; }
    // Measures text in the title button's font and widens the list to it.
    void resizeViaText(QString text);
    // The width is never below the measured title width; fixed.
    void setWidth(int width);
    void setHeight(int height);
    void resize(QSize size);
    void resize(int width, int height);
    int getTitleWidthOffset() const { return titleWidthOffset; }
    void setTitleWidthOffset(int offset) { titleWidthOffset = offset; }
    bool getNeedEmitSizeChanged() const { return needEmitSizeChanged; }
    void setNeedEmitSizeChanged(bool on) { needEmitSizeChanged = on; }
    void callCustomIconFIx(int extraTextWidth);

    void leaveEvent();
    bool getMouseEntered() const;
    AweasomePushButton* getTitleBtn() const { return titleButton; }
    AweasomePopupMenuColumnar* getAlignMenu() const { return menu; }
    void initAlignMenu() {}

    // Forwarded to the menu (nothing, or the value in brackets, without one).
    QAction* addAction(fa::icon glyph, QString text); // (null)
    AweasomeAction* addAction(QString text);          // (null)
    void addAction(AweasomeAction* action);
    void addMenu(QMenu* menu);
    QRect actionGeometry(QAction* action) const; // (empty)
    void clearActions();
    void setItemHeight(int height);
    int getItemHeight() const; // (-1)
    QFont getItemFont() const;
    QFont getFontItem() const;
    void setDisableIcon(bool off);
    bool getDisableIcon() const;
    QString getMenuStyleSheet() const;
    void setMenuItemBackgroundColorActive(QColor color);
    void setShowInCenter(bool on);
    bool getShowInCenter() const;

signals:
    void sizeChanged(QSize size);
    void showAlignMenuSignal();

public slots:
    void setTitle(QString value, bool setWidthToZero = true);
    void setTitle(AweasomeActionComboBox* action);
    void setEnabled(bool enabled);
    void setDisabled(bool disabled);
    void enterMouse();
    void mouseLeave();
    void slotAboutToHide();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Width follows the title (the drop-down combo box sets it).
    bool fitWidthToTitle = false;

private:
    void construct(fa::icon icon);

    QString title;
    int titleTextWidth = 0;
    bool openedByPress = false;
    int titleWidthOffset = 30;
    AweasomePopupMenuColumnar* menu = nullptr;
    AweasomePushButton* titleButton = nullptr;
    bool needEmitSizeChanged = false;
};
