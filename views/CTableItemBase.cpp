/*
 * Holds a display text next to a search copy that is folded on demand. Setting a text folds the
 * copy at once if the database asks for it; otherwise getTextNoModified() does so later, and the
 * folded flag keeps the work from being repeated.
 */
#include "views/CTableItemBase.h"

#include "database/CDataFile.h"
#include "settings/TextFolding.h"

#include <QDebug>

namespace {

// Both properties must be non-empty; their content is not looked at, so a stored "0" counts as
// set.
bool foldingWanted(const CDataFile* file) {
    const QMap<QString, QString>& properties = file->doc.docProperties;
    return !properties.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
           !properties.value(QStringLiteral("searchedString")).isEmpty();
}

} // namespace

CTableItemBase::CTableItemBase(CDataFile* file) : dataFile(file) {}

CTableItemBase::CTableItemBase(CDataFile* file, const QString& text) : dataFile(file) {
    setTextNoModified(text);
}

CTableItemBase::~CTableItemBase() = default;

void CTableItemBase::setText(QString value) {
    text = value;
    setTextNoModified(value);
}

void CTableItemBase::internalModelChange(void*) {}

void CTableItemBase::setTextNoModified(QString value) {
    // Starts again from the unfolded value, so the flag has to be set anew on each path below.
    searchText = value;
    if (!dataFile) {
        qDebug() << "CTableWidgetItem::datafile == NULL";
        folded = false;
        return;
    }
    if (foldingWanted(dataFile)) {
        replaceModifiedCharacters(searchText);
        folded = true;
    } else {
        folded = false;
    }
}

QString CTableItemBase::getTextNoModified() {
    // Catches a search that began after the text was set. Without a database the copy is returned
    // as it is.
    if (!folded && dataFile && foldingWanted(dataFile)) {
        replaceModifiedCharacters(searchText);
        folded = true;
    }
    return searchText;
}

void CTableItemBase::setDataFile(CDataFile* file) {
    dataFile = file;
    internalModelChange(file);
}
