/*
 * Hands a widget to the settings' style, or leaves it unchanged when there is none.
 */
#include "entry/EditorStyle.h"

#include "settings/CAppSettings.h"

namespace EditorStyle {

void apply(CAppSettings* settings, QWidget* widget, DialogsID dialog, WidgetType kind) {
    if (settings && settings->style) {
        settings->style->setWidgetStyle(widget, dialog, kind);
    }
}

} // namespace EditorStyle
