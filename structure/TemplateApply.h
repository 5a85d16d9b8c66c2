#pragma once
// Writing the template editor's working copies into the open database: new
// fields get a default value in every record, existing fields take the
// edited parts of their definition, a changed type converts every record's
// value, deleted fields leave with their values, and the page list is
// replaced. In memory only: the caller saves and reloads the database.
//
// A value changes type through three plain values read from the old holder
// (a text, a search copy and a number) from which the new holder is filled.

#include "database/CDataFile.h"

#include <QString>
#include <QVector>

namespace TemplateApply {

struct Value {
    QString text;
    QString search; // the search copy a String or Text holder keeps
    double number = 0.0;
};

// Shorter of fixed and scientific notation, six significant digits.
QString gFormat(double v);

// The three values of the field's holder in the record (position hint p, the
// old type and the field id). A record without such a holder reads as the
// old type's zero value. ignoreDiaeresis: the database searches folded
// copies, whose String and Text copies are then carried over.
Value readValue(const CDataFile::slinedata* record, int p, int oldType, const QString& fieldId, bool ignoreDiaeresis);

// A new holder of the type bearing the field id, filled from the values;
// types that carry nothing over get their defaults. Null for the types
// without a holder (5, codes outside 0..16). Owned by the caller.
CDataFile::SDT_ClassName* makeHolder(int newType, const QString& fieldId, const Value& value);

// The number rounded half up into an int: NaN gives 0, values beyond the
// int range the nearest end.
int roundToInt(double v);

// Converts the field at definition position p from oldType to newType in
// every record (values carried over) and in the template record (default of
// the new type), then gives the definition the new type.
void convertField(CDataFile* file, int p, int newType);

// Applies the working definitions and pages. working is updated where the
// database keeps a part (the list of a Tags field that stays Tags).
void apply(CDataFile* file, QVector<CDataFile::sdtype>& working, const QVector<CDataFile::sForm>& pages);

} // namespace TemplateApply
