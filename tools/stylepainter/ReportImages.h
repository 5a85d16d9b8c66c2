#pragma once

// The report designer's pictures: its toolbar icons, the palette's object
// group icon, the report manager's button icons, and the ready-made card
// backgrounds (file names beginning with "../cards/", the card background
// folder beside the images folder).

#include <QImage>
#include <QPair>
#include <QString>
#include <QVector>

// Every picture with its file name; `iconFamily` is the loaded icon font.
QVector<QPair<QString, QImage>> reportImages(const QString& iconFamily);
