// The persons (authors) list of a books database.
#include "database/CDataFile.h"

namespace {

bool sameIgnoringCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Two name parts joined by `separator`. A part that is blank leaves the
// other as it stands, so a one-word name (Homer, Anonymous) comes back as
// typed, without a leading blank or a trailing comma.
QString joinedName(const QString& first, QLatin1String separator, const QString& second) {
    if (first.trimmed().isEmpty()) {
        return second.trimmed();
    }
    return second.trimmed().isEmpty() ? first.trimmed() : first + separator + second;
}

} // namespace

QString CDataFile::personFullName(const sPersonInfo& person) {
    return joinedName(person.firstName, QLatin1String(" "), person.lastName);
}

QString CDataFile::personListName(const sPersonInfo& person) {
    return joinedName(person.lastName, QLatin1String(", "), person.firstName);
}

QString CDataFile::addPerson(QString name) {
    const QStringList parts = name.split(QLatin1Char(','));
    const bool typedWithComma = parts.size() >= 2;
    QString firstName;
    QString lastName;
    if (!typedWithComma) {
        const QStringList words = name.simplified().split(QLatin1Char(' '));
        lastName = words.last();
        for (int i = 0; i + 1 < words.size(); ++i) {
            firstName += words.at(i) + QLatin1Char(' ');
        }
        firstName = firstName.simplified();
    } else {
        lastName = parts.at(0).simplified();
        firstName = parts.at(1).simplified();
    }
    const QString full = (firstName + QLatin1Char(' ') + lastName).simplified();
    const QString reversed = (lastName + QLatin1Char(',') + firstName).simplified();

    // A known person keeps the stored spelling, however the name was typed.
    // A person with one name only (a first or a last name left empty, as
    // older files hold them) is matched and returned by that name alone.
    for (const sPersonInfo& person : qAsConst(doc.persons)) {
        const QString personFull = personFullName(person);
        if (sameIgnoringCase(personFull, full)) {
            return personFull;
        }
        if (sameIgnoringCase(full, person.pseudonym)) {
            return person.pseudonym;
        }
        if (sameIgnoringCase(person.lastName + QLatin1Char(',') + person.firstName, reversed)) {
            return personListName(person);
        }
    }

    sPersonInfo person;
    person.firstName = firstName;
    person.lastName = lastName;
    int at = 0;
    while (at < doc.persons.size()) {
        const sPersonInfo& other = doc.persons.at(at);
        if (QString::compare(other.lastName + QLatin1Char(',') + other.firstName, reversed, Qt::CaseInsensitive) > 0) {
            break;
        }
        ++at;
    }
    doc.persons.insert(at, person);
    return typedWithComma ? personListName(person) : personFullName(person);
}
