#pragma once
// Numbers as the entry form shows and reads them.

#include <QString>
#include <QValidator>

namespace EntryNumbers {

// The text the item page and the grid show for a number: plain digits,
// never an exponent (1200000, 1234567.89), up to 15 significant digits, as
// CDataFile::numberToText gives it.
QString formatNumber(double value);

// Reads a number typed by the user: in the C locale first ("." decimal
// point), then in the user's locale; group separators are refused in both.
// Surrounding blanks are ignored. False (value untouched) when neither reads.
bool readNumber(const QString& text, double* value);
// The same for a whole decimal number within the int range.
bool readInteger(const QString& text, int* value);

} // namespace EntryNumbers

// The validator of Number and Integer editors: Acceptable for a text that
// readNumber/readInteger reads (and for an empty one), Invalid for
// characters that no number of either locale holds (letters other than an
// exponent, for instance), Intermediate for everything else, so a text such
// as "12,5" in the C locale stays visible (the editor marks it) instead of
// silently losing its comma.
class EntryNumberValidator : public QValidator {
    Q_OBJECT
public:
    EntryNumberValidator(bool integer, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    bool m_integer = false;
};
