/*
 * Sizes dialogs, places their frames and styles their widgets, bridging the dialogs to the frame
 * and style code.
 */
#include "dialogs/DialogFrame.h"

#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/DialogFrame.h"

#include <QWidget>

namespace DialogFrame {

void place(QWidget* content, const QString& title, QSize size) {
    content->resize(size);
    // Content without a parent is only resized; the title is passed on as given, already
    // translated.
    if (QWidget* frame = content->parentWidget()) {
        dialogframe::place(frame, title, size.width(), size.height(), dialogframe::ScreenArea::Whole);
    }
}

void style(CAppSettings* settings, QWidget* widget, DialogsID dialog, WidgetType kind) {
    if (settings && settings->style) {
        settings->style->setWidgetStyle(widget, dialog, kind);
    }
}

} // namespace DialogFrame
