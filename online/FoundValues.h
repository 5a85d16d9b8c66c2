#pragma once
// Turning the texts a look-up found into field values: one conversion by
// field type for every writer (the new records of a look-up and the book
// updater's updates).

#include "database/CDataFile.h"

#include <QImage>
#include <QList>
#include <QString>

class CStorage;

namespace FoundValues {

// The number in a found text ("12.50 USD", "$1,250.00", "1.234,50", "-3.5",
// "12,5"): the digits with their separators, a minus right before the first
// digit kept. Where both "," and "." occur the last one is the decimal
// separator; a lone separator is decimal unless each occurrence groups three
// digits (then there are several, or a comma before exactly three digits).
// False when the text holds no digit.
bool toNumber(const QString& text, double& value);

// The packed date of "yyyy-MM-dd" or of a bare year (1 January); false when
// it does not parse.
bool toPackedDate(const QString& text, int& packed);

// Stores a found value into field `index` of a record by the field's type.
// An empty value, a value without digits for a number field or a date that
// does not parse leaves the field as it is. An Image List field always
// loses its images and gets the found ones, stored anew in `store` (none
// without a store).
void store(CDataFile* file, CDataFile::slinedata* record, int index, const QString& value,
           const QList<QImage>& images, CStorage* store);

} // namespace FoundValues
