// The database password: a salted verifier in the header, with the older
// scrambled form still accepted and replaced when the user types it.
#include "database/CDataFile.h"

#include "database/PasswordVerifier.h"
#include "settings/CAppSettings.h"

#include <memory>

namespace {

bool legacyMatches(const QString& typed, const QString& scrambled, CAppSettings* scrambler) {
    std::unique_ptr<CAppSettings> temporary;
    if (!scrambler) {
        temporary = std::make_unique<CAppSettings>();
        scrambler = temporary.get();
    }
    // A wrong key unscrambles to another text or to an empty one, so only
    // the right password reproduces itself.
    QString text = scrambled;
    scrambler->dString(text, typed);
    return !text.isEmpty() && text == typed;
}

} // namespace

bool CDataFile::checkStoredPassword(const QString& typed, const QString& stored, CAppSettings* scrambler) {
    if (typed.isEmpty() || stored.isEmpty()) {
        return false;
    }
    if (PasswordVerifier::isVerifier(stored)) {
        return PasswordVerifier::matches(typed, stored);
    }
    return legacyMatches(typed, stored, scrambler);
}

void CDataFile::setPassword(QString newPassword) {
    if (cFilePath.isEmpty() || cFileName.isEmpty() || !doc.defaultLine || doc.defaultLine->fieldsSize() == 0) {
        return;
    }
    if (newPassword.isEmpty()) {
        doc.accessMode = 0;
        doc.password.clear();
        return;
    }
    doc.accessMode = 1;
    doc.password = PasswordVerifier::make(newPassword);
}

bool CDataFile::checkPassword(QString typed, QString scrambled) {
    if (!scrambled.isEmpty()) {
        return checkStoredPassword(typed, scrambled, settings);
    }
    if (doc.accessMode == 0 || doc.password.isEmpty()) {
        return true;
    }
    if (!checkStoredPassword(typed, doc.password, settings)) {
        return false;
    }
    if (!PasswordVerifier::isVerifier(doc.password)) {
        // The plain password is known only now: keep a verifier from here
        // on; the next save writes it.
        doc.password = PasswordVerifier::make(typed);
    }
    return true;
}
