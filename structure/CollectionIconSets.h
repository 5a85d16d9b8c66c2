#pragma once

// The built-in collection icons: sets of PNG files "ct" + word + two-digit
// number + ".png" in the images folder, one set per collection kind, and the
// name lists the icon lists of the new-collection wizard and the database
// settings dialog are filled from.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QListWidget;

namespace CollectionIconSets {

// One set: its file word, its number of files and the kind whose choice
// shows it alone (-1: none, the set is part of the general list only).
struct IconSet {
    const char* word;
    int count;
    int kind;
};

// The 42 sets in the order of the general list.
const QVector<IconSet>& sets();

QStringList generalList();      // every set, 182 names
QStringList shortGeneralList(); // without the software and games sets, 165 names
QStringList stampsList();       // ctstamp01.png to ctstamp07.png
QStringList booksList();        // ctbook01.png to ctbook16.png
// The list a kind shows: the general list for 0, 41 and 44, the stamps and
// books lists for 23 and 100, a kind's own set otherwise; empty for ids the
// wizard does not offer.
QStringList namesForKind(int kind);

// One built-in icon at 96 x 96 (stretched when it has another size); null
// when the file is missing or unreadable.
QImage loadIcon(const QString& imagesFolder, const QString& name);

// Appends an entry for every readable file of `names`, in order, with the
// caption `caption(N)`, N the entry's position counted from 1; missing files
// are skipped without a message, so the numbers stay consecutive.
void appendIcons(QListWidget* list, const QString& imagesFolder, const QStringList& names,
                 const std::function<QString(int)>& caption);

} // namespace CollectionIconSets
