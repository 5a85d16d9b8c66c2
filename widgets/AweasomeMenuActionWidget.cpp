/*
 * Builds a menu row from a glyph label and a title and switches both between a normal and a hover
 * look. The colour and font setters rebuild two title style strings; entering and leaving pick one
 * of them, set the row background and recolour the glyph. The glyph's visibility, column width and
 * colour are handled separately, through the label's displayed flag, applyColumnWidth and
 * enterEventChecked. The hovered flag keeps setters from overwriting the hover look while the
 * mouse is on the row.
 */
#include "widgets/AweasomeMenuActionWidget.h"

#include "settings/ColorText.h"
#include "widgets/AweasomeLabel.h"
#include "widgets/InertText.h"
#include "widgets/QtAwesome.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

AweasomeMenuActionWidget::AweasomeMenuActionWidget(fa::icon glyph, QString text, QFont font, QWidget* parent)
    : AweasomeMenuActionWidget(1.0, glyph, std::move(text), std::move(font), parent) {}

AweasomeMenuActionWidget::AweasomeMenuActionWidget(double scale, fa::icon glyph, QString text, QFont font,
                                                   QWidget* parent)
    : QWidget(parent), text(std::move(text)), fontItem(std::move(font)), iconScale(scale) {
    setStyleSheet(QStringLiteral(" QWidget{  border: none;  }"));
    // The row paints the background its own sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Created without a parent; adding it to the layout below makes the row its parent.
    glyphLabel = new AweasomeLabel;
    glyphLabel->setFaIcon(glyph);
    painter = new QtAwesome(this);
    painter->setIsInvertedX(false);
    painter->initFontAwesome();
    glyphOptions.insert(QStringLiteral("color"), iconColorInactive);
    glyphLabel->setCurrentIconColor(iconColorInactive);
    const int side = int(25 * iconScale);
    if (glyph != fa::noGlyph) {
        glyphLabel->setPixmap(painter->icon(int(glyph), glyphOptions).pixmap(side, side, QIcon::Normal, QIcon::Off));
    }
    glyphLabel->setAlignment(Qt::AlignCenter);
    applyColumnWidth();

    title = new QLabel(this->text);
    InertText::makePlain(title); // menu texts name fields, values and files
    updateStylesTitleLabel();
    layout->addWidget(glyphLabel);
    layout->addWidget(title);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(20);
}

AweasomeMenuActionWidget::~AweasomeMenuActionWidget() {
    // Deleting a child removes it from its parent's list, so QWidget's destructor does not delete
    // these labels again.
    delete title;
    delete glyphLabel;
}

void AweasomeMenuActionWidget::applyColumnWidth() {
    // Scale 1 gives a column of 50 and scale 1.5 gives 75 - 1 = 74. With the column off, a fifth
    // remains: 10 and 14.
    int w = int(50 * iconScale);
    if (iconScale != 1.0) {
        w -= 1;
    }
    if (glyphColumnOff) {
        w = int(w * 0.2);
    }
    // The old minimum is dropped first so that it never exceeds the new maximum when the column
    // narrows.
    glyphLabel->setMinimumWidth(0);
    glyphLabel->setMaximumWidth(w);
    glyphLabel->setMinimumWidth(w);
    glyphLabel->resize(w, glyphLabel->height());
}

// Needs title to exist. The size comes from pointSize(), which is -1 for a font sized in pixels,
// so fontItem needs a point size.
void AweasomeMenuActionWidget::updateStylesTitleLabel() {
    normalStyle = "color: " + colorRgbStr(textColor) + "; font-family: '" + fontItem.family() +
                  "'; font-size: " + QString::number(fontItem.pointSize()) + "pt;";
    activeStyle = "color: " + colorRgbStr(textColorActive) + "; font-family: '" + fontItem.family() +
                  "'; font-size: " + QString::number(fontItem.pointSize()) + "pt;";
    // Both strings are already rebuilt, so leaveEvent() applies the new normal look later; a new
    // active look shows at the next enter.
    if (hovered) {
        return;
    }
    title->setStyleSheet(normalStyle);
    setStyleSheet(" border: none;  background: " + colorRgbStr(backgroundColor) + ";");
}

void AweasomeMenuActionWidget::setColors(QColor text, QColor textActive, QColor background, QColor backgroundActive) {
    textColor = text;
    textColorActive = textActive;
    backgroundColor = background;
    backgroundColorActive = backgroundActive;
    updateStylesTitleLabel();
}

void AweasomeMenuActionWidget::setFontItem(const QFont& font) {
    fontItem = font;
    updateStylesTitleLabel();
}

void AweasomeMenuActionWidget::setFontSize(int pointSize) {
    // A size of zero or less keeps the current one, as QFont needs a positive point size.
    if (pointSize > 0) {
        fontItem.setPointSize(pointSize);
    }
    updateStylesTitleLabel();
}

void AweasomeMenuActionWidget::setTextColor(const QColor& color) {
    textColor = color;
    updateStylesTitleLabel();
}

void AweasomeMenuActionWidget::setTextColorActive(const QColor& color) {
    textColorActive = color;
    updateStylesTitleLabel();
}

void AweasomeMenuActionWidget::setBackgroundColor(const QColor& color) {
    backgroundColor = color;
    updateStylesTitleLabel();
}

void AweasomeMenuActionWidget::setBackgroundColorActive(const QColor& color) {
    backgroundColorActive = color;
    updateStylesTitleLabel();
}

// Recolours only the glyph that AweasomeLabel paints on top. The pixmap beneath keeps the colour
// it was made with until setIconColor replaces it.
void AweasomeMenuActionWidget::setGlyphColor(const QColor& color) {
    glyphLabel->setCurrentIconColor(color);
    glyphLabel->update();
}

QColor AweasomeMenuActionWidget::currentGlyphColor() const {
    return glyphLabel->getCurrentIconColor();
}

void AweasomeMenuActionWidget::enterEventChecked(bool isHovered) {
    // A checkable, unchecked row swaps the two colours.
    const bool plain = !checkable || checked;
    if (isHovered) {
        setGlyphColor(plain ? iconColorActive : iconColorInactive);
    } else {
        setGlyphColor(plain ? iconColorInactive : iconColorActive);
    }
}

void AweasomeMenuActionWidget::enterEvent(QEvent* event) {
    hovered = true;
    setStyleSheet(" border: none;  background: " + colorRgbStr(backgroundColorActive) + "; ");
    title->setStyleSheet(activeStyle);
    enterEventChecked(true);
    QWidget::enterEvent(event);
}

// Also clears hovered, so a menu can reset the row while the mouse is still over it, and later
// setters restyle it at once.
void AweasomeMenuActionWidget::leaveEvent() {
    hovered = false;
    setStyleSheet(" border: none;  background: " + colorRgbStr(backgroundColor) + ";");
    title->setStyleSheet(normalStyle);
    enterEventChecked(false);
}

void AweasomeMenuActionWidget::leaveEvent(QEvent* event) {
    leaveEvent();
    QWidget::leaveEvent(event);
}

// Replaces both the pixmap and the colour of the painted glyph. The latter lasts until the next
// enter, leave or other call that goes through enterEventChecked.
void AweasomeMenuActionWidget::setIconColor(QColor color) {
    glyphOptions.insert(QStringLiteral("color"), color);
    glyphLabel->setCurrentIconColor(color);
    const int side = int(30 * iconScale);
    const fa::icon glyph = glyphLabel->getFaIcon();
    glyphLabel->setPixmap(glyph == fa::noGlyph
                              ? QPixmap()
                              : painter->icon(int(glyph), glyphOptions).pixmap(side, side, QIcon::Normal, QIcon::Off));
}

void AweasomeMenuActionWidget::setScaleIcon(double scale) {
    iconScale = scale;
    // Only with the fix on does the painted glyph follow the scale, for example int(1.5 * 25) = 37
    // pixels; the column width follows it either way.
    if (iconScaleFix) {
        glyphLabel->setIconFontPixelSize(int(scale * 25));
    }
    applyColumnWidth();
    enterEventChecked(hovered);
}

void AweasomeMenuActionWidget::setEnableIconScaleFix(bool on) {
    const bool changed = on != iconScaleFix;
    iconScaleFix = on;
    if (changed) {
        setScaleIcon(iconScale);
    }
}

void AweasomeMenuActionWidget::setDisableIcon(bool off) {
    glyphColumnOff = off;
    glyphLabel->setDisplayed(!off);
    glyphLabel->update();
    setScaleIcon(iconScale);
}

// Writes the same displayed flag as setDisableIcon and setChecked, so the last of them to run
// decides whether the glyph shows. Unlike setDisableIcon, it leaves the column width alone.
void AweasomeMenuActionWidget::setHideIcon(bool hide) {
    hideGlyph = hide;
    glyphLabel->setDisplayed(!hide);
    glyphLabel->update();
}

QSize AweasomeMenuActionWidget::getIconSize() const {
    return glyphLabel ? glyphLabel->size() : QSize(-1, -1);
}

void AweasomeMenuActionWidget::setCheckable(bool on) {
    checkable = on;
    if (on) {
        // Matches the leave rule of enterEventChecked, whether or not the mouse is over the row.
        setGlyphColor(checked ? iconColorInactive : iconColorActive);
    } else {
        checked = false;
    }
}

void AweasomeMenuActionWidget::setChecked(bool on) {
    if (!checkable) {
        return;
    }
    checked = on;
    // With the column turned off the glyph must stay hidden, so only the state and colour change.
    if (!glyphColumnOff) {
        glyphLabel->setDisplayed(on);
        glyphLabel->update();
    }
    enterEventChecked(hovered);
}

void AweasomeMenuActionWidget::setWidth(int width) {
    QWidget::resize(width, height());
}

void AweasomeMenuActionWidget::setHeight(int height) {
    // Setting the minimum first lets the row become lower than the 20 set in the constructor.
    setMinimumHeight(height);
    QWidget::resize(width(), height);
}

void AweasomeMenuActionWidget::mousePressEvent(QMouseEvent* event) {
    if (emitPress) {
        // The base handler still runs afterwards, so a directly connected slot must not delete the
        // row.
        emit signalMousePress();
    }
    QWidget::mousePressEvent(event);
}

void AweasomeMenuActionWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}

// Blocks the caller but not the interface: the nested loop keeps delivering events until the timer
// quits it. Other slots can run meanwhile, so a caller must expect its objects to have changed or
// gone when this returns.
void AweasomeMenuActionWidget::wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
