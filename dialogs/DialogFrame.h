#pragma once
// What every dialog frame of this library shares: the fixed-size
// title-bar-only window and its place over the opening window.

#include "settings/CAppStyle.h"

#include <QSize>
#include <QString>

class CAppSettings;
class QWidget;

namespace DialogFrame {

// Gives content and frame (the content's parent, when there is one) the
// fixed size, the translated title and the flags of a dialog with a title bar
// and only a close button, then centres the frame over the window of the
// widget that opened it, or over the screen; never at negative coordinates.
void place(QWidget* content, const QString& title, QSize size);

// CAppStyle::setWidgetStyle through the settings; nothing without settings
// or a style (tests may build dialogs bare).
void style(CAppSettings* settings, QWidget* widget, DialogsID dialog, WidgetType kind);

} // namespace DialogFrame
