#pragma once
// The program's scroll area and the builders of the flat, theme-coloured
// scroll-bar style sheets that every scrolling view wears.
//
// Every rule of a builder starts with a scope prefix cls (a class name or
// empty), so a non-empty prefix restricts it to scroll bars inside widgets
// of that class. Bars whose bool property "scroll_idProperty" is true take
// the theme's scroll background (the styling operations set it).

#include "widgets/StyleSheetRules.h"

#include <QColor>
#include <QScrollArea>
#include <QString>

class CAppSettings;
class QAbstractItemView;
class QListWidget;
class QScrollBar;

class ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    ScrollArea(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);

    // The geometry rules (the horizontal bar gets width - 2, the vertical
    // bar a height of width).
    static QString getScrollBarStylesheet(int width, QString cls);
    // ... plus a background rule for every bar.
    static QString getScrollBarStylesheet(QColor background, int width, QString cls);
    // ... plus background and handle colours per bar.
    static QString getScrollBarStylesheet(QColor background, QColor handle, int width, QString cls);
    // The geometry rules plus a background rule for bars whose property is true.
    static QString getScrollBarStylesheet(QColor background, int width, QString property, QString cls);
    // The themed sheet: the theme's scroll background on "scroll_idProperty".
    static QString getScrollBarStylesheet(CAppSettings* settings, int width, QString cls);
    static QString getScrollBarStylesheet(CAppSettings* settings, QString cls);
    // The theme colour at HSV saturation 20 and value 254 (white for the
    // theme that keeps its colours).
    static QColor getScrollBackground(CAppSettings* settings);
    static QString getScrollBackgroundStr(CAppSettings* settings);

    // Put the themed sheet (width 12) on the view's bars; a null view is
    // left alone.
    static void setScrollBarStylesheet(QScrollArea* area, CAppSettings* settings, QString cls);
    static void setScrollBarStylesheet(QListWidget* view, CAppSettings* settings, QString cls);
    static void setScrollBarStylesheet(QAbstractItemView* view, CAppSettings* settings, QString cls);
    static void setScrollBarStylesheet(QScrollBar* bar, CAppSettings* settings, QString cls);

    // The themed sheet with the area's settings and no prefix.
    QString getScrollBarStylesheet();
    // Appends rules to the area's sheet (an identical earlier copy is
    // dropped; the look is the same).
    void addStylesheet(QString rules);
    QString getParentClassName() const { return parentClassName; }
    bool getNeedEmitkeyPressEventSignal() const { return needEmitkeyPressEventSignal; }
    void setNeedEmitkeyPressEventSignal(bool on) { needEmitkeyPressEventSignal = on; }

signals:
    void signalKeyPressed(QKeyEvent* event);
    void enterPressedSignal();
    void deletePressedSignal();
    void keyPressEventSignal(QKeyEvent* event);

protected:
    // Arrows, Return/Enter and Delete become signals; keys never scroll.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CAppSettings* settings = nullptr;
    bool needEmitkeyPressEventSignal = false;
    QString parentClassName;
    StyleSheetRules rules;
};
