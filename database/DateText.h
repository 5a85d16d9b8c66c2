#pragma once
// Dates read from text in the ISO 8601 calendar form that other programs
// write: "1990-01-15", "1990-01" (no day) or a date followed by a time
// ("1990-01-15T10:30:00Z", "1990-01-15 10:30").

#include <QString>

namespace DateText {

// The date packed as year * 65536 + month * 256 + day (day 0 for a date
// without a day); false for a text of any other form or a day the month
// lacks. Blanks around the text are ignored.
bool readIso(const QString& text, int* packed);

} // namespace DateText
