#pragma once
// The multi-column popup menu behind the drop-down lists and the ribbon and
// main-window menus. It does not use QMenu's layout: the rows are child
// widgets placed in as many columns as the screen space below the anchor
// requires. Item rows are item height px high, separators 1 px.

#include "widgets/AweasomeAction.h"
#include "widgets/AweasomePopupMenuAbstract.h"

#include <QList>
#include <QPoint>

class AweasomePopupMenuColumnar : public AweasomePopupMenuAbstract {
    Q_OBJECT
public:
    // A menu without parent is placed by its owner (setGlobalPos before its
    // first layout).
    explicit AweasomePopupMenuColumnar(QWidget* parent = nullptr);
    ~AweasomePopupMenuColumnar() override;

    // Appends the action and adopts its row (the caller keeps the action).
    void addAction(AweasomeAction* action);
    // These create the action (owned by the menu) and return it.
    AweasomeAction* addAction(QString text) override;
    AweasomeAction* addAction(double scale, fa::icon glyph, QString text) override;
    AweasomeAction* addAction(fa::icon glyph, QString text) override;
    // The icon is not used.
    AweasomeAction* addAction(QIcon icon, QString text) override;
    AweasomeAction* addSeparator();
    // A columnar menu has no sub-menus and sections: these return objects
    // parented to the menu that are never shown.
    QAction* addMenu(QMenu* menu);
    QMenu* addMenu(const QString& title);
    QMenu* addMenu(const QIcon& icon, const QString& title);
    QAction* addSection(const QString& text);
    QAction* addSection(const QIcon& icon, const QString& text);

    // Deletes every listed action.
    void clear() override;
    // Hides every listed row and forgets them; deletes nothing.
    void clearActions() override;
    int getActionsCount() const { return actionsList.size(); }

    void setFontItem(QFont font);
    void setFontItemSize(int pointSize);
    void setItemHeight(int height);
    void setIconScale(double scale);
    void setDisableIcon(bool off);
    void setEnableIconScaleFix(bool on);
    void setMenuItemBackgroundColorActive(QColor color) override;
    void setBorderColor(QColor color);
    void setSettingsFrom(AweasomePopupMenuColumnar* other);

    int getMaxMenuHeight() const { return maxMenuHeight; }
    // Stored rounded down to a whole number of item heights.
    void setMaxMenuHeight(int height);
    QPoint getGlobalPos() const { return globalPos; }
    // The anchor of the space measurement from now on.
    void setGlobalPos(const QPoint& pos);
    bool getEnableLastColumnMinimumWidthFix() const { return lastColumnFix; }
    void setEnableLastColumnMinimumWidthFix(bool on) { lastColumnFix = on; }
    int getXOffsetShow() const { return xOffset; }
    void setXOffsetShow(int offset) { xOffset = offset; }
    QList<int> getColumnWidths() const { return columnWidths; }

    // The layout pass: columns and rows for the space below the anchor.
    void preShow();
    // With layout: the layout pass and a 100 ms pause first.
    void show(bool layout);
    void hide();
    void popup(const QPoint& pos, QAction* at = nullptr);

    // Free space below the anchor (global position when set, else the
    // parent's top; without either, the top of the screen), less 20 px.
    int detSpaceToEndOfScreen();
    void placeItems(int columns, int rows, bool randomX);
    void getColumnsWidth(int columns, int rows);
    void setColumnWidth(int column, int, int rows);
    // Convenience forms on the maximum menu height.
    void placeItems(bool randomX);
    void getColumnsWidth();
    void getColumnsWidth(int columns);
    void setColumnWidth(int column, int);
    int getColumnsCount();
    int getColumnsCount(int rows);
    int getSumColumnsWidth(int columns, int rows);
    int getSeparatorsCount() const;
    int getSeparatorsInFirstColumnCount();
    int getOneColumnItemsNumber() const;
    double getScaleIcon() const { return iconScale; }

public slots:
    void show();
    void processActionTriggered(AweasomeAction* action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The live actions of each column: rows item rows, each separator met
    // making room for one more.
    QList<QList<AweasomeAction*>> columnsOf(int columns, int rows) const;
    int itemCount() const;
    int safeRows(int rows) const { return qMax(1, rows); }

    int maxMenuHeight = 400;
    int borderWidth = 1;
    bool iconScaleFix = false;
    QPoint globalPos;
    bool globalPosSet = false;
    bool lastColumnFix = false;
    QList<int> columnWidths;
    bool columnWidthsValid = false;
    int xOffset = 0;
};
