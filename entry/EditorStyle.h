#pragma once
// Theme styling of the field editors through the settings' style; editors
// built without settings (tests, previews) keep Qt's look.

#include "settings/CAppStyle.h"

class CAppSettings;
class QWidget;

namespace EditorStyle {

void apply(CAppSettings* settings, QWidget* widget, DialogsID dialog, WidgetType kind);

} // namespace EditorStyle
