/*
 * Styles both scroll bars of the editor once, in the constructor, through ScrollArea's shared
 * helper; the class keeps no pointer to the settings.
 */
#include "widgets/AweasomePlainTextEdit.h"

#include "widgets/ScrollArea.h"

#include <QScrollBar>

AweasomePlainTextEdit::AweasomePlainTextEdit(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : QPlainTextEdit(parent) {
    ScrollArea::setScrollBarStylesheet(verticalScrollBar(), settings, parentClassName);
    ScrollArea::setScrollBarStylesheet(horizontalScrollBar(), settings, parentClassName);
}

AweasomePlainTextEdit::~AweasomePlainTextEdit() = default;
