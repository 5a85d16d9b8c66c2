// The catalogue run: the links field, the id filter, deleting in sync mode,
// appending delivered items, progress and the end of the run.
#include "online/CDazIdArozoduvazDlg.h"

#include "online/CParserSettings.h"
#include "online/OnlineLog.h"
#include "online/Script.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/InertText.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include "settings/ProgramText.h"

namespace {

// Text-like types only, since a link is read and compared as text. When the mapped field has
// another type, onStart() leaves linksFieldIndex as it was.
bool linkType(int type) {
    return type == CDataFile::etString || type == CDataFile::etText || type == CDataFile::etCategory;
}

// The stored mapping with the "Links" row pointing at "links"; empty when
// no row is labelled so.
QString withDefaultLinks(const QString& stored) {
    // Entries are joined by "[#]", and each holds type, label and field id joined by "[,]". The
    // split keeps empty parts, so an unmapped row, whose text ends in "Links[,]", still has three
    // pieces, and its empty last one becomes "links".
    QStringList entries = stored.split(QStringLiteral("[#]"));
    for (QString& entry : entries) {
        QStringList pieces = entry.split(QStringLiteral("[,]"));
        if (pieces.size() == 3 && pieces.at(1) == QLatin1String("Links")) {
            pieces[2] = QStringLiteral("links");
            entry = pieces.join(QStringLiteral("[,]"));
            return entries.join(QStringLiteral("[#]"));
        }
    }
    return QString();
}

} // namespace

// An index outside the header, such as the -1 of an unset field, reads as an empty text instead of
// reaching into the header list.
QString CDazIdArozoduvazDlg::linksValue(CDataFile::slinedata* record) const {
    if (linksFieldIndex < 0 || linksFieldIndex >= dataFile->doc.docHeader.size()) {
        return QString();
    }
    const CDataFile::sdtype& f = dataFile->doc.docHeader.at(linksFieldIndex);
    return record->getStringValue(linksFieldIndex, CDataFile::EntryTypes(f.type), f.fieldId);
}

// Notes a change to the record list. A completion of 0 turns into -1, while a value already set
// stays, so the order in which callers set completion matters.
void CDazIdArozoduvazDlg::recordsChanged() {
    dataFile->localData.modified = true;
    if (completion == 0) {
        completion = -1;
    }
}

// Settles which field holds the links, then starts the script. When the default field is accepted,
// the new mapping is stored and onStart() runs again from the top, this time reading it back.
void CDazIdArozoduvazDlg::onStart() {
    m_linksValid = false;
    disableControls();
    QString linksId;
    QString changedMapping;
    bool missing = false;
    {
        // This object must be gone before a changed mapping is stored: its destructor writes its
        // own rows back under settingKey and would undo the insert below.
        CParserSettings mapping(dataFile, QString(), nullptr, false);
        linksId = getIdField(&mapping, QStringLiteral("Links"));
        const int at = linksId.isEmpty() ? -1 : dataFile->indexByFieldID(linksId);
        if (at >= 0 && linkType(dataFile->doc.docHeader.at(at).type)) {
            linksFieldIndex = at;
        } else if (linksId.isEmpty() && dataFile->indexByFieldID(QStringLiteral("links")) >= 0) {
            if (ask(t("Question"), t("Links field is not set!"), t("Set Default"), t("Cancel")) == 0) {
                changedMapping = withDefaultLinks(dataFile->doc.docProperties.value(mapping.settingKey));
            }
        } else if (linksId.isEmpty()) {
            missing = true;
        }
    }
    if (!changedMapping.isEmpty()) {
        dataFile->doc.docProperties.insert(QStringLiteral("parserSetting"), changedMapping);
        onStart();
        return;
    }
    if (missing) {
        // Sync compares records by their links and cannot go on without the field. A run for new
        // items only can, once the user agrees to drop that filter.
        if (mode == 1) {
            inform(t("Error"), t("Links field is missing!"));
            enableControls();
            return;
        }
        if (onlyNew) {
            if (ask(t("Question"), t("Links field is missing!"), t("Continue"), t("Cancel")) != 0) {
                enableControls();
                return;
            }
            onlyNew = false;
            onlyNewCheck->setChecked(false);
        }
    }
    // Without a links field only a plain run in mode 0 goes on. In mode 1 every record would read
    // as having an empty link, and checkLinks() marks such records for deletion.
    if (linksFieldIndex < 0 && !(mode == 0 && !onlyNew)) {
        enableControls();
        return;
    }
    dataFile->doc.docProperties.insert(QStringLiteral("ColnectLogin"), loginEdit->text());
    script->setSyncColnect(QStringLiteral("Colnect"), categoryList->currentText(), localizationList->currentText(),
                           loginEdit->text(), wishListCheck->isChecked());
}

// The script is stopped before the records are put back. restoreRecords() may reset completion to
// its value from before the run, so the change to -1 has to follow it: an earlier 1 ends as -1, an
// earlier 0 stays 0.
void CDazIdArozoduvazDlg::onAbort() {
    script->abort();
    restoreRecords();
    if (completion != 0) {
        completion = -1;
    }
    if (QWidget* f = parentWidget()) {
        f->close();
    }
}

// Sync deletes a record only when its links value is empty or names an item
// of the synced category that the list lacks: a link to another category,
// another site or free text reads as no key and proves no absence. The
// deletions wait for the end of the run.
void CDazIdArozoduvazDlg::checkLinks(QStringList ids) {
    m_linksValid = false;
    if (linksFieldIndex < 0 && onlyNew) {
        return;
    }
    if (mode == 1) {
        m_syncRunning = true;
        m_syncPutBack = false;
        // This copies the list of pointers, not the records, so restoreRecords() relies on the
        // records themselves staying alive during the run.
        m_recordsBefore = dataFile->doc.records;
        m_modifiedBefore = dataFile->localData.modified;
        m_completionBefore = completion;
        m_pendingRemoval.clear();
    }
    if (onlyNew || mode == 1) {
        QSet<QString> remaining(ids.cbegin(), ids.cend());
        QSet<QString> seen;
        const QVector<CDataFile::slinedata*>& records = dataFile->doc.records;
        // With ids A, B, C and records A, A, D, "note", B, where "note" gives no key, the walk
        // from the end matches B, keeps "note", marks D in mode 1 and matches the second A. The
        // first A is skipped through seen; without that set it would look absent from the list, as
        // A has already left remaining. Only C is left to fetch.
        for (int i = records.size() - 1; i >= 0; --i) {
            const QString value = linksValue(records.at(i));
            const QString key = script->keyColnectLinks(value);
            if (!key.isEmpty() && seen.contains(key)) {
                continue;
            }
            if (!key.isEmpty() && remaining.contains(key)) {
                seen.insert(key);
                remaining.remove(key);
                continue;
            }
            if (mode == 1 && (value.isEmpty() || !key.isEmpty())) {
                m_pendingRemoval.insert(records.at(i));
            }
        }
        // Built from ids because a QSet has no order; the items are handed on in the order in
        // which they were listed.
        QStringList kept;
        for (const QString& id : qAsConst(ids)) {
            if (remaining.contains(id)) {
                kept.append(id);
            }
        }
        ids = kept;
    }
    checkedLinkSink(ids);
}

// Carries out the deletions of a sync that succeeded. The records move to m_removed and are not
// freed here. Clearing m_syncRunning makes a later restoreRecords() do nothing.
void CDazIdArozoduvazDlg::applyPendingRemoval() {
    if (!m_syncRunning) {
        return;
    }
    m_syncRunning = false;
    QVector<CDataFile::slinedata*>& records = dataFile->doc.records;
    // Backwards, because takeAt() shifts the records behind the one taken.
    for (int i = records.size() - 1; i >= 0; --i) {
        if (m_pendingRemoval.contains(records.at(i))) {
            m_removed.append(records.takeAt(i));
            recordsChanged();
        }
    }
    m_pendingRemoval.clear();
    m_recordsBefore.clear();
}

// Undoes a sync that was aborted or failed. Outside a running sync it does nothing, so items added
// by a run in another mode stay.
void CDazIdArozoduvazDlg::restoreRecords() {
    if (!m_syncRunning) {
        return;
    }
    m_syncRunning = false;
    m_syncPutBack = true;
    m_pendingRemoval.clear();
    const QSet<CDataFile::slinedata*> before(m_recordsBefore.cbegin(), m_recordsBefore.cend());
    // Items added by the run go; they are freed with the dialog, after the
    // caller refreshed its views.
    for (CDataFile::slinedata* r : qAsConst(dataFile->doc.records)) {
        if (!before.contains(r)) {
            m_discarded.append(r);
        }
    }
    dataFile->doc.records = m_recordsBefore;
    m_recordsBefore.clear();
    dataFile->localData.modified = m_modifiedBefore;
    completion = m_completionBefore;
    m_added = 0;
    // m_links may still hold the links of the discarded items, so it has to be rebuilt before it
    // is used again.
    m_linksValid = false;
}

void CDazIdArozoduvazDlg::finishDetailSearch(bool blocked) {
    if (blocked) {
        return;
    }
    const Script::sPres found = script->getPres();
    foundImages = found.images;
    foundValues = found.values;
    getFields();
}

void CDazIdArozoduvazDlg::getFields() {
    if (mode == 1 && linksFieldIndex < 0) {
        return;
    }
    // An item arriving after an aborted or failed sync was put back is not
    // added.
    if (mode == 1 && m_syncPutBack) {
        return;
    }
    const bool checkDuplicates = mode == 1 || onlyNew;
    if (checkDuplicates) {
        // The links of all records are collected once, at the first item that needs them, and then
        // extended with each added record, which saves a scan per item.
        if (!m_linksValid) {
            m_links.clear();
            for (CDataFile::slinedata* r : qAsConst(dataFile->doc.records)) {
                // A record waiting for deletion must not count as a duplicate: the new item would
                // be turned away and the record deleted afterwards, leaving neither.
                if (!m_pendingRemoval.contains(r)) {
                    m_links.insert(linksValue(r));
                }
            }
            m_linksValid = true;
        }
        if (m_links.contains(foundValues.value(QStringLiteral("Links")))) {
            // This return skips the base class call that empties the found item, so it is emptied
            // here.
            foundImages.clear();
            foundValues.clear();
            return;
        }
    }
    CParserTools::getFields(QString());
    if (newRecord) {
        if (checkDuplicates) {
            m_links.insert(linksValue(newRecord));
        }
        // From here the list holds the record. newRecord is reset so that the next item is not
        // mistaken for this one.
        dataFile->doc.records.append(newRecord);
        newRecord = nullptr;
        ++m_added;
        recordsChanged();
    }
}

void CDazIdArozoduvazDlg::progressSync(double val, QString mes) {
    if (mode == 1 && linksFieldIndex < 0) {
        return;
    }
    progressLabel->setText(mes);
    const QString text = QString::number(val, 'f', decimalPlaces);
    if (text.toLower() != QLatin1String("nan")) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok) {
            progressBar->setFormat(text + QLatin1Char('%'));
            progressBar->setValue(int(number));
        }
    }
    AweasomePushButton::wait(1);
}

void CDazIdArozoduvazDlg::messageSuccessful(QString) {
    // The deletions come first: recordsChanged() may set completion to -1, which the 1 below then
    // replaces.
    applyPendingRemoval();
    completion = 1;
    if (QWidget* f = parentWidget()) {
        f->close();
    }
}

void CDazIdArozoduvazDlg::error(QString mes) {
    // The records are put back before the message box opens, so the list is not left half synced
    // while the user reads it.
    restoreRecords();
    // The reason stays in the dialog once the box is closed.
    progressLabel->setText(mes);
    inform(t("Error"), InertText::asTyped(mes));
    enableControls();
}
