#pragma once

// The pictures that new databases start with: the collection icons of the
// stamps, books and other kinds, and the icons of the entry form's pages.

#include <QImage>
#include <QPair>
#include <QString>
#include <QVector>

// Every picture with its file name; `iconFamily` is the loaded icon font.
QVector<QPair<QString, QImage>> collectionIcons(const QString& iconFamily);
