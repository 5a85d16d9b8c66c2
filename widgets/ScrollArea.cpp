/*
 * Composes style sheets for scroll bars and applies them to areas, item views or single bars, and
 * turns key presses of the area into signals. The getScrollBarStylesheet() overloads build on one
 * another: the settings versions choose the theme's tint and a default width, a colour version
 * adds the background, and the innermost one supplies the base geometry. The
 * setScrollBarStylesheet() overloads all end at the one for a single bar, which sets the property
 * that the background rule selects by.
 */
#include "widgets/ScrollArea.h"

#include "settings/ColorText.h"
#include "widgets/ThemeAccess.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>

ScrollArea::ScrollArea(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : QScrollArea(parent), settings(settings), parentClassName(std::move(parentClassName)) {
    // The member is named through this because the parameter of the same name has already been
    // moved from.
    setScrollBarStylesheet(this, settings, this->parentClassName);
}

// Each rule starts with cls as an ancestor selector and so applies only inside such a widget. An
// empty cls leaves just a blank, and the rules then match any scroll bar the sheet reaches.
QString ScrollArea::getScrollBarStylesheet(int width, QString cls) {
    return cls + " QScrollBar:horizontal { border: 0px;    width: " + QString::number(width - 2) +
           "px; margin: 0px 0px 0px 0px ; padding: 0 -2px 0 -2px; border-radius: 0px;}            " + cls +
           " QScrollBar:vertical { border: 0px;    background: white; height: " + QString::number(width) +
           "px; margin: 0px 0px 0px 0px ; padding: 0 -2px 0 -2px; border-radius: 0px;}           " + cls +
           "  QScrollBar::handle:vertical { border: 0px; border-radius: 0px;  margin-top: -2px; "
           "margin-bottom: -2px;border-radius: 0px; }           " +
           cls +
           "  QScrollBar::handle:horizontal { border: 0px; border-radius: 0px; margin-top: -2px;  "
           "margin-bottom: -4px; border-radius: 0px; }           " +
           cls + "  QScrollBar:up-arrow:vertical, " + cls +
           " QScrollBar::down-arrow:vertical { border-radius: 0px; } " + cls + "  QScrollBar:up-arrow:horizontal, " +
           cls + " QScrollBar::down-arrow:horizontal { border-radius: 0px; } ";
}

// The added rule has no cls prefix, so its background is not tied to the ancestor class as the
// base rules are.
QString ScrollArea::getScrollBarStylesheet(QColor background, int width, QString cls) {
    return getScrollBarStylesheet(width, cls) + " QScrollBar { background: " + colorRgbStr(background) +
           ";  border-radius: 0px; }";
}

// The backgrounds are repeated per orientation because the base sheet paints vertical bars white
// with a more specific selector than the plain QScrollBar rule. These match that selector's weight
// and come later, so they win.
QString ScrollArea::getScrollBarStylesheet(QColor background, QColor handle, int width, QString cls) {
    // A stray closing brace used to follow the first part here; Qt rejected
    // the whole sheet for it, so the bars showed none of these rules.
    return getScrollBarStylesheet(background, width, cls) + "          " + cls +
           " QScrollBar:horizontal { background: " + colorRgbStr(background) + "; border-radius: 0px;}" + cls +
           " QScrollBar:vertical {background: " + colorRgbStr(background) + "; border-radius: 0px;}" + cls +
           " QScrollBar::handle:vertical { background: " + colorRgbStr(handle) +
           "; border: none; border-radius: 0px; }" + cls + " QScrollBar::handle:horizontal { background: " +
           colorRgbStr(handle) + "; border: none;  border-radius: 0px;   }" + cls + " QScrollBar:up-arrow:vertical, " +
           cls + " QScrollBar::down-arrow:vertical { border-radius: 0px; } " + cls +
           " QScrollBar:up-arrow:horizontal, " + cls + " QScrollBar::down-arrow:horizontal { border-radius: 0px; } ";
}

// Only bars whose named property reads "true" take this background. The property selector weighs
// as much as :vertical in the base sheet, so it overrides the white there only because it comes
// after it.
QString ScrollArea::getScrollBarStylesheet(QColor background, int width, QString property, QString cls) {
    return getScrollBarStylesheet(width, cls) + " QScrollBar[" + property + "=\"true\"] { background: " +
           colorRgbStr(background) + "; border-radius: 0px;}";
}

QString ScrollArea::getScrollBarStylesheet(CAppSettings* settings, int width, QString cls) {
    return getScrollBarStylesheet(getScrollBackground(settings), width, QStringLiteral("scroll_idProperty"), cls);
}

QString ScrollArea::getScrollBarStylesheet(CAppSettings* settings, QString cls) {
    return getScrollBarStylesheet(settings, 12, cls);
}

QColor ScrollArea::getScrollBackground(CAppSettings* settings) {
    const QColor theme = ThemeAccess::currentThemeColor(settings);
    if (!theme.isValid()) {
        return QColor(255, 255, 255);
    }
    // Keeps only the hue of the theme colour and makes it a very pale tint: a pure blue theme, hue
    // 240, gives about RGB 234, 234, 254.
    return QColor::fromHsv(theme.hsvHue(), 20, 254, 255);
}

QString ScrollArea::getScrollBackgroundStr(CAppSettings* settings) {
    const QString result = colorRgbStr(getScrollBackground(settings));
    qDebug() << "res  " << result;
    return result;
}

void ScrollArea::setScrollBarStylesheet(QScrollBar* bar, CAppSettings* settings, QString cls) {
    if (!bar) {
        return;
    }
    // The property must be set before the sheet is applied, since a later property change alone
    // would not restyle the bar. The bool compares as the text "true" in the selector.
    bar->setProperty("scroll_idProperty", true);
    bar->setStyleSheet(getScrollBarStylesheet(settings, cls));
}

void ScrollArea::setScrollBarStylesheet(QScrollArea* area, CAppSettings* settings, QString cls) {
    if (!area) {
        return;
    }
    setScrollBarStylesheet(area->verticalScrollBar(), settings, cls);
    setScrollBarStylesheet(area->horizontalScrollBar(), settings, cls);
}

void ScrollArea::setScrollBarStylesheet(QListWidget* view, CAppSettings* settings, QString cls) {
    // The cast selects the overload for item views; without it this function would call itself
    // without end. A null view stays null and is caught there.
    setScrollBarStylesheet(static_cast<QAbstractItemView*>(view), settings, cls);
}

void ScrollArea::setScrollBarStylesheet(QAbstractItemView* view, CAppSettings* settings, QString cls) {
    if (!view) {
        return;
    }
    setScrollBarStylesheet(view->verticalScrollBar(), settings, cls);
    setScrollBarStylesheet(view->horizontalScrollBar(), settings, cls);
}

// Only returns the text for the current theme, without an ancestor class, and applies nothing.
QString ScrollArea::getScrollBarStylesheet() {
    return getScrollBarStylesheet(settings, QString());
}

void ScrollArea::addStylesheet(QString text) {
    rules.addText(this, text);
}

// The base class is not called, so the arrow keys do not scroll the area by themselves; that is
// left to the receivers of the signals. With needEmitkeyPressEventSignal set, an arrow key is
// reported twice, first by signalKeyPressed and then by keyPressEventSignal. The event belongs to
// Qt and is valid only during the call, so receivers must be connected directly and must not keep
// the pointer.
void ScrollArea::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        emit signalKeyPressed(event);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit enterPressedSignal();
    } else if (key == Qt::Key_Delete) {
        emit deletePressedSignal();
    }
    if (needEmitkeyPressEventSignal) {
        emit keyPressEventSignal(event);
    }
}

void ScrollArea::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
}

void ScrollArea::paintEvent(QPaintEvent* event) {
    QScrollArea::paintEvent(event);
}

void ScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
}
