#pragma once
// Answers a window's CSV commands for tests, so they run without boxes.

#include "mainwindow/CDedorazor.h"

#include <QString>
#include <QStringList>

namespace csvanswers {

// UTF-8 and "," in the options box, `file` for the file the command reads or
// writes, and every message box's text appended to `messages`.
inline void answerCsvCommands(CDedorazor& content, const QString& file, QStringList* messages) {
    content.setCsvOptionsFunction([](int, QString* codec, QString* delimiter) {
        *codec = QStringLiteral("UTF-8");
        *delimiter = QStringLiteral(",");
        return true;
    });
    content.setSaveNameFunction([file](const QString&, const QString&, const QString&) { return file; });
    content.setOpenNameFunction([file](const QString&, const QString&, const QString&) { return file; });
    content.setInfoFunction([messages](const QString& text, const QString&) { *messages << text; });
}

} // namespace csvanswers
