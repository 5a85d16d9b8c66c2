#pragma once

// The small command icons of single windows: the string-list editor's
// buttons, the category tree's expand and collapse buttons, the image
// editor's pages, the look-up dialogs' buttons, the ribbon's open and save
// buttons (file names beginning with "menuicons/") and the tick of a checked
// check box.

#include <QImage>
#include <QPair>
#include <QString>
#include <QVector>

// Every picture with its file name; `iconFamily` is the loaded icon font.
QVector<QPair<QString, QImage>> controlIcons(const QString& iconFamily);
