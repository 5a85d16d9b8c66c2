#pragma once

// Value lists that several built-in templates and the predefined field
// catalogue offer whole. Each list is a constant: a database gets a copy,
// which its user may then edit like any other value list.

#include <QStringList>

namespace ValueLists {

// The 257 country and territory names, ascending by character code.
const QStringList& countries();
// 129 languages, alphabetical but for "Chinese, Mandarin" before "Chinese, Cantonese".
const QStringList& languages();
// The 16 colour names of the stamps and general templates.
const QStringList& colours();
// The 6 shapes of the stamps template.
const QStringList& shapes();
// The 26 book genres.
const QStringList& genres();
// The 10 book formats, from "Audio Book" to "Turtleback".
const QStringList& bookFormats();
// The 6 status values of the stamps, books and simple templates, "In collection" to "Missed".
const QStringList& statusShort();
// The 7 status values of the general template and the catalogues: the six above and "Sold".
const QStringList& statusLong();

// The years from `first` to `last`, ascending, as plain decimal texts; empty when last < first.
QStringList years(int first, int last);

} // namespace ValueLists
