/*
 * Wraps a popup-menu row widget in a menu action and passes settings on to that row. The
 * constructors all end in the first one, which creates the row, makes it the default widget and
 * connects triggered() to triggeredSlot(). Since a menu can destroy the row before the action,
 * calls check the guarded pointer before they touch it. The checked state is kept both in QAction
 * and in the row, and the two setters here write both. The combo-box variant adds a second,
 * switchable signal that names the entry.
 */
#include "widgets/AweasomeAction.h"

#include "widgets/AweasomeMenuActionWidget.h"

#include <QActionGroup>
#include <QFontMetrics>
#include <QLabel>

AweasomeAction::AweasomeAction(double iconScale, fa::icon glyph, QString text, QFont font, QWidget* parent)
    : QWidgetAction(parent) {
    row = new AweasomeMenuActionWidget(iconScale, glyph, std::move(text), std::move(font), nullptr);
    setDefaultWidget(row);
    connect(this, &QAction::triggered, this, &AweasomeAction::triggeredSlot);
}

AweasomeAction::AweasomeAction(fa::icon glyph, QString text, QFont font, QWidget* parent)
    : AweasomeAction(1.0, glyph, std::move(text), std::move(font), parent) {}

AweasomeAction::AweasomeAction(QString text, QFont font, QWidget* parent)
    : AweasomeAction(1.0, fa::noGlyph, std::move(text), std::move(font), parent) {}

AweasomeAction::AweasomeAction(QString text, QActionGroup* group, QFont font, QWidget* parent)
    : AweasomeAction(1.0, fa::noGlyph, std::move(text), std::move(font), parent) {
    setActionGroup(group);
}

AweasomeAction::AweasomeAction(fa::icon glyph, QString text, QActionGroup* group, QFont font, QWidget* parent)
    : AweasomeAction(1.0, glyph, std::move(text), std::move(font), parent) {
    setActionGroup(group);
}

AweasomeAction::AweasomeAction(double iconScale, fa::icon glyph, QString text, QActionGroup* group, QFont font,
                               QWidget* parent)
    : AweasomeAction(iconScale, glyph, std::move(text), std::move(font), parent) {
    setActionGroup(group);
}

AweasomeAction::~AweasomeAction() {
    // A row adopted by a menu may be gone already; the guarded pointer is
    // then null. The base forgets a deleted default widget.
    if (isInited() && ownRow && row) {
        delete row.data();
    }
}

AweasomeMenuActionWidget* AweasomeAction::getWidget() const {
    return row.data();
}

// Two conditions: the guarded pointer still has a row, and the tag still holds its built value.
// Callers fall back to a neutral result when either fails.
bool AweasomeAction::rowUsable() const {
    return row && isInited();
}

void AweasomeAction::setIconScale(double scale) {
    if (rowUsable()) {
        row->setScaleIcon(scale);
    }
}

double AweasomeAction::getIconScale() const {
    return rowUsable() ? row->getScaleIcon() : 1.0;
}

QSize AweasomeAction::getIconSize() const {
    return rowUsable() ? row->getIconSize() : QSize(-1, -1);
}

void AweasomeAction::setEnableIconScaleFix(bool on) {
    if (rowUsable()) {
        row->setEnableIconScaleFix(on);
    }
}

int AweasomeAction::getWidgetWidth() const {
    return rowUsable() ? row->width() : -1;
}

int AweasomeAction::getWidgetMinimumWidth() const {
    return rowUsable() ? row->minimumWidth() : -1;
}

QString AweasomeAction::text() const {
    return rowUsable() ? row->getText() : QString();
}

int AweasomeAction::getTextPixelSize() const {
    // Sums the advances of the title in the row's own font; icon and margins are not included.
    return rowUsable() ? QFontMetrics(row->getFontItem()).horizontalAdvance(row->getText()) : 0;
}

QFont AweasomeAction::getFontItem() const {
    return rowUsable() ? row->getFontItem() : QFont();
}

void AweasomeAction::setFontItem(QFont font) {
    if (rowUsable()) {
        row->setFontItem(font);
    }
}

void AweasomeAction::setDisableIcon(bool off) {
    if (rowUsable()) {
        row->setDisableIcon(off);
    }
}

void AweasomeAction::setHideIcon(bool hide) {
    if (rowUsable()) {
        row->setHideIcon(hide);
    }
}

void AweasomeAction::setBackgroundColor(const QColor& color) {
    if (rowUsable()) {
        row->setBackgroundColor(color);
    }
}

void AweasomeAction::setBackgroundColorActive(const QColor& color) {
    if (rowUsable()) {
        row->setBackgroundColorActive(color);
    }
}

void AweasomeAction::moveWidget(int x, int y) {
    if (rowUsable()) {
        row->move(x, y);
    }
}

void AweasomeAction::hideWidget() {
    if (rowUsable()) {
        row->hide();
    }
}

void AweasomeAction::setMinimumHeight(int height) {
    if (row) {
        row->setMinimumHeight(height);
    }
}

void AweasomeAction::setCheckable(bool on) {
    // The QAction setter is not virtual, so this one merely hides it. A call through a plain
    // QAction pointer changes the action alone and leaves the row as it was.
    QAction::setCheckable(on);
    if (rowUsable()) {
        row->setCheckable(on);
    }
}

void AweasomeAction::setChecked(bool on) {
    if (!isInited()) {
        return;
    }
    QAction::setChecked(on);
    // The tag was tested above, so just the pointer is left to check. The action's state is set
    // even without a row, because isChecked() then falls back to it.
    if (row) {
        row->setChecked(on);
    }
}

void AweasomeAction::setChecked(bool on, bool emitTriggered) {
    // The state changes before the signal, so slots that ask isChecked() get the new value. The
    // signal's argument is false even though the entry is now checked. Unchecking emits nothing
    // here, while checking an entry that is already checked does emit.
    setChecked(on);
    if (row && on && emitTriggered) {
        emit triggered(false);
    }
}

bool AweasomeAction::isChecked() const {
    return rowUsable() ? row->getChecked() : QAction::isChecked();
}

void AweasomeAction::triggeredSlot() {
    // Off by default: owners that want triggeredSignal must switch it on with
    // setNeedEmitTriggeredSignal(true).
    if (needEmitTriggered) {
        emit triggeredSignal(this);
    }
}

AweasomeActionComboBox::AweasomeActionComboBox(QString text, QFont font, QWidget* parent)
    : AweasomeAction(std::move(text), std::move(font), parent) {
    // The base constructor has already run, but the flag is first needed in the base destructor,
    // so setting it here is early enough.
    ownRow = false;
}

AweasomeActionComboBox::AweasomeActionComboBox(QString text, QString end, QFont font, QWidget* parent)
    : AweasomeActionComboBox(std::move(text), std::move(font), parent) {
    // Just the text argument reaches the row; this part is stored for getTitleEnd().
    titleEnd = std::move(end);
}

AweasomeActionComboBox::~AweasomeActionComboBox() = default;

void AweasomeActionComboBox::setEmitOwnTrigger(bool on) {
    if (on) {
        // Connecting again would deliver signalTriggered_ twice per trigger, and the stored handle
        // would cut just the newer connection.
        if (ownTriggerMark == 2423) {
            return;
        }
        ownTrigger = connect(this, &QAction::triggered, this, &AweasomeActionComboBox::emitThislTriggered);
        ownTriggerMark = 2423;
    } else {
        // Disconnecting an empty or already cut handle changes nothing, so false may come first or
        // repeatedly.
        disconnect(ownTrigger);
        ownTriggerMark = -1;
    }
}

void AweasomeActionComboBox::emitThislTriggered() {
    emit signalTriggered_(this);
}
