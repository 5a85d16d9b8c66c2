/*
 * Draws the drop-down glyph over a widget and corrects the size and place of a combo's popup.
 * showPopup() lets the derived class open Qt's popup and then resizes, styles and moves the
 * container, so the corrections have the last word. updateStyle() lets the derived class build its
 * rules and then appends them to the host's sheet. It calls a pure virtual method, so it must not
 * run from this class's constructor. Both painting methods take font and colour from one helper.
 */
#include "widgets/AweasomeComboBoxAbstract.h"

#include "settings/ColorText.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/IconEngine.h"
#include "widgets/ScrollArea.h"
#include "widgets/ThemeAccess.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QPainter>

AweasomeComboBoxAbstract::AweasomeComboBoxAbstract(QString parentClassName, CAppSettings* settings, fa::icon glyph,
                                                   QColor iconColor, QComboBox* host)
    : host(host), faIcon(glyph), iconColor(iconColor), iconColorActive(iconColor), settings(settings),
      parentClassName(std::move(parentClassName)) {
    // The combos list their Qt base before this mix-in, so the host is already a built QComboBox
    // and its view() can be used.
    if (host) {
        host->setAttribute(Qt::WA_MouseTracking);
        ScrollArea::setScrollBarStylesheet(host->view(), settings, QStringLiteral("AweasomeComboBoxAbstract"));
    }
}

AweasomeComboBoxAbstract::~AweasomeComboBoxAbstract() = default;

void AweasomeComboBoxAbstract::updateStyle() {
    initDefaultStyle();
    addStyleSheet(defaultStyle);
}

void AweasomeComboBoxAbstract::addStyleSheet(QString text) {
    if (host) {
        rules.addText(host, text);
    }
}

void AweasomeComboBoxAbstract::setIconColor(QColor color) {
    iconColor = iconColorActive = iconColorDisabled = color;
}

void AweasomeComboBoxAbstract::setIconColor(QColor color, QColor active) {
    iconColor = color;
    iconColorActive = active;
    iconColorDisabled = color;
}

void AweasomeComboBoxAbstract::setIconColor(QColor color, QColor active, QColor disabled) {
    iconColor = color;
    iconColorActive = active;
    iconColorDisabled = disabled;
}

QString AweasomeComboBoxAbstract::themeRgb(const QString& hex) const {
    return colorRgbStr(ThemeAccess::themeColor(settings, hex, 0));
}

int AweasomeComboBoxAbstract::prepareGlyphPainter(QPainter& painter, const QWidget* widget) const {
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Disabled wins over hover. The active colour starts equal to the normal one, so hovering
    // shows no change until another is set.
    painter.setPen(!widget->isEnabled() ? iconColorDisabled : mouseEntered ? iconColorActive : iconColor);
    QFont font = IconEngine::getFont(false);
    font.setWeight(50);
    font.setUnderline(false);
    font.setStyle(QFont::StyleNormal);
    // The default scale 0.5 gives int(17.0) = 17 pixels; the lower bound of 1 is there because Qt
    // rejects a pixel size of zero or less.
    font.setPixelSize(qMax(1, int(glyphScale * 34)));
    painter.setFont(font);
    return QFontMetrics(font).height();
}

void AweasomeComboBoxAbstract::paintWrapper() {
    if (!host) {
        return;
    }
    const int W = host->width();
    const int H = host->height();
    QPainter painter(host);
    const int f = prepareGlyphPainter(painter, host);
    // Without a vertical flag the text sits at the top of the rectangle, so its top edge does the
    // centring. With H = 24, f = 18 and no padding it starts at 3 and the line ends at 21. The
    // width W - 4 leaves four pixels free on the right.
    painter.drawText(QRect(paddingIconLeft, paddingIconTop + (H - f) / 2, W - 4 + paddingIconRight,
                           paddingIconTop + (H + f) / 2),
                     Qt::AlignRight, IconEngine::text(faIcon, false));
}

void AweasomeComboBoxAbstract::paintStepGlyphs(QWidget* widget, fa::icon upGlyph) {
    const int W = widget->width();
    const int H = widget->height();
    QPainter painter(widget);
    const int f = prepareGlyphPainter(painter, widget);
    // With H = 24, f = 18 and no padding the upper glyph is centred in a strip int(8.4) = 8 pixels
    // high, and the lower one starts at int(8.88) = 8.
    painter.drawText(QRect(paddingIconLeft, paddingIconTop, W - 4 + paddingIconRight,
                           int(paddingIconTop + 0.2 * (H + f))),
                     Qt::AlignRight | Qt::AlignVCenter, IconEngine::text(upGlyph, false));
    painter.drawText(QRect(paddingIconLeft, int(paddingIconTop + 0.37 * H), W - 4 + paddingIconRight,
                           paddingIconTop + H),
                     Qt::AlignRight, IconEngine::text(faIcon, false));
}

int AweasomeComboBoxAbstract::popupHeight(int option, int entries, bool first) {
    // For 1, 3 and 10 entries h0 is 26, 58 and 170. Option 5 turns these into 50, 58 and 100 (the
    // first popup with 3 entries gets 60), option 6 into 50, 58 and 170, and the default into 26,
    // 58 and 100.
    const int h0 = 16 * entries + 10;
    switch (option) {
    case 5: {
        const int wanted = first ? int(h0 * 1.05) : h0;
        return qMax(qMin(wanted, 100), 50);
    }
    case 6:
        return qMax(h0, 50);
    case 7:
        return qMax(qMin(h0, 100), 40);
    case 8:
        return qMax(h0, 53);
    default:
        return qMin(h0, 100);
    }
}

void AweasomeComboBoxAbstract::showPopup() {
    if (!host) {
        return;
    }
    qDebug() << "QComboBox::showPopup();";
    QFrame* container = host->findChild<QFrame*>();
    if (popupFix && container) {
        container->hide();
        AweasomeDoubleButtonVertical::wait(1);
    }
    callBaseClassShowPopup();
    if (popupFix && container) {
        const int option = popupFixOption;
        const int h = popupHeight(option, host->count(), firstPopup);
        firstPopup = false;
        const int c = host->height();
        // Options 5 to 8 fix both dimensions; the others fix just the width and leave the height
        // resizable.
        if (option >= 5 && option <= 8) {
            container->setFixedSize(host->width(), h);
        } else {
            container->resize(host->width(), h);
            container->setFixedWidth(host->width());
        }
        container->setStyleSheet(defaultStyle);
        if (option != 4) {
            int y = 0;
            if (option == 0) {
                y = host->mapToGlobal(QPoint(host->x(), int(host->y() - 0.9 * c))).y();
            } else {
                // The host's position is relative to its parent, so the parent maps it. A combo at
                // y 100 with height 24 gives int(121.6) = 121, three pixels above its lower edge.
                const QPoint inParent(host->x(), int(host->y() + 0.9 * c));
                y = host->parentWidget() ? host->parentWidget()->mapToGlobal(inParent).y()
                                         : host->mapToGlobal(QPoint(0, int(0.9 * c))).y();
            }
            // No room below: the popup opens above the combo.
            if (screenSize.isValid() && y + h > screenSize.height()) {
                // With y = 1000, h = 100, c = 24 and a screen height of 1080, the bottom would be
                // 1100, so y becomes 876 and the popup ends at 976.
                y = y - h - c;
            }
            container->move(container->x(), y);
        }
        container->show();
        AweasomeDoubleButtonVertical::wait(50);
    }
    if (viewFix && container) {
        QAbstractItemView* view = host->view();
        view->move(view->x() + 1 + popupViewLeftShift, -1);
        // Comes last because it needs the container's final size. With the default shifts the list
        // is two pixels narrower than the container and equally high.
        view->resize(container->width() + popupViewWidthShift, container->height() + popupViewHeightShift);
    }
}
