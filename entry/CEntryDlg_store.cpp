// Storing the entry form into its record, the backup that Cancel returns
// to, and the formula refresh that runs whenever an editor is left.

#include "entry/CEntryDlg.h"

#include "entry/CLocationWidget.h"
#include "entry/EntryNumbers.h"
#include "entry/FieldEditorAdapters.h"
#include "images/CImageManager.h"
#include "images/CStorage.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QSet>
#include <cstdlib>
#include <limits>

namespace {

// Store limits of the texts the user typed.
constexpr int kStringLimit = 1000;
constexpr int kTextLimit = 4000;
constexpr int kCategoryLimit = 200;
constexpr int kFormulaLimit = 2000;

// Types whose store has effects beyond the value (persons added, tag and
// image lists renewed): they are always written from the editor.
bool alwaysFromEditor(int type) {
    return type == CDataFile::etImageList || type == CDataFile::etTags || type == CDataFile::etIcon ||
           type == CDataFile::etAuthors;
}

// A copy of one value holder, owned by the caller; null for none.
CDataFile::SDT_ClassName* copyHolder(const CDataFile::SDT_ClassName* h, bool keepSearchCopy) {
    using C = CDataFile;
    // A field without a holder stays null in the backup, which keeps the position in the list
    // equal to the field number.
    if (!h) {
        return nullptr;
    }
    // The type tag selects the real class, because copying through the base class would lose the
    // value. The cast relies on the tag matching the object.
    switch (h->type) {
    case C::etNumber:
        return new C::SDTNumber(*static_cast<const C::SDTNumber*>(h));
    case C::etInteger:
        return new C::SDTInteger(*static_cast<const C::SDTInteger*>(h));
    case C::etDate:
        return new C::SDTDate(*static_cast<const C::SDTDate*>(h));
    case C::etRating:
        return new C::SDTRating(*static_cast<const C::SDTRating*>(h));
    case C::etType12:
        return new C::SDTType12(*static_cast<const C::SDTType12*>(h));
    case C::etTime:
        return new C::SDTTime(*static_cast<const C::SDTTime*>(h));
    case C::etString:
    case C::etText: {
        C::SDTString* copy = h->type == C::etString
                                 ? new C::SDTString(*static_cast<const C::SDTString*>(h))
                                 : new C::SDTText(*static_cast<const C::SDTText*>(h));
        // When diaereses aren't ignored the search copy is simply the value, so it is renewed
        // here; otherwise the stored one is kept.
        if (!keepSearchCopy) {
            copy->valueNoModified = copy->value;
        }
        return copy;
    }
    case C::etImageList:
        return new C::SDTImageList(*static_cast<const C::SDTImageList*>(h));
    case C::etCategory:
        return new C::SDTCategory(*static_cast<const C::SDTCategory*>(h));
    case C::etFixedCategory:
        return new C::SDTFixedCategory(*static_cast<const C::SDTFixedCategory*>(h));
    case C::etTags:
        return new C::SDTCategorySet(*static_cast<const C::SDTCategorySet*>(h));
    case C::etIcon:
        return new C::SDTIcon(*static_cast<const C::SDTIcon*>(h));
    case C::etAuthors:
        return new C::SDTAuthors(*static_cast<const C::SDTAuthors*>(h));
    case C::etFormula:
        return new C::SDTFormula(*static_cast<const C::SDTFormula*>(h));
    case C::etLocation:
        return new C::SDTLocation(*static_cast<const C::SDTLocation*>(h));
    default:
        return nullptr;
    }
}

// Takes null as well, since the backup holds null for fields without a value.
void releaseHolder(CDataFile::SDT_ClassName* h) {
    if (h) {
        CDataFile::deleteField(h, CDataFile::EntryTypes(h->type), h->fieldName);
    }
}

} // namespace

// Any non-empty text switches the option on, even "0"; a missing property reads as empty and means
// off.
bool CEntryDlg::ignoreDiaeresis() const {
    return m_pDataFile && !m_pDataFile->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty();
}

void CEntryDlg::OnOk() {
    OnOk(false);
}

// Stores the editors into the record, recalculates the formulas and reports the record through
// itemUpdated. With noExit the window stays open; the store itself is the same.
void CEntryDlg::OnOk(bool noExit) {
    m_bKeyFlag = false;
    m_bReturnHeld = false;
    if (!m_pDataFile) {
        qDebug() << "ERR 32144698541 data == NULL";
        return;
    }
    // Without a record there is nothing to store: listeners get null, and m_nResult stays as it
    // was.
    if (!m_pLineData) {
        emit itemUpdated(nullptr);
        if (!noExit) {
            closeWindow();
        }
        return;
    }
    // Photos still being written go in first: the record names every photo
    // chosen, and none that is not in place.
    const QPointer<CEntryDlg> alive(this);
    waitForImageStores();
    // The form or its record may be gone after the wait. alive is tested first, because reading
    // m_pLineData on a deleted form would itself be invalid.
    if (!alive || !m_pLineData) {
        return;
    }
    // Cleared before each run; storeEditor raises it for a number it can't read, and that keeps
    // the window open below.
    m_bStoreRefused = false;
    for (sFieldEditor& entry : m_fieldEditors) {
        const int x = entry.fieldIndex;
        // A field the record has no holder for is passed over, so storing doesn't fill it.
        if (x >= m_pLineData->fieldsSize() || m_pLineData->isFieldNull(x) || !entry.editor) {
            continue;
        }
        storeEditor(entry);
    }

    // Runs after all editors are stored, so the formulas see the new values. fullRefresh asks for
    // every formula in the database, otherwise only this record is calculated.
    if (m_pDataFile->fullRefresh) {
        m_pDataFile->recalcFormulas();
    } else {
        m_pDataFile->calcFormula(m_pLineData, m_nLineIndex);
    }

    // Comes after the calculation, because the fields deleted here may be ones the formulas read.
    if (m_bMassEdit) {
        dropUntouchedMassFields();
    }
    m_nResult = 0;
    // Set before the signal, so listeners receive a finished record; restoreLineData puts back the
    // earlier time on Cancel.
    m_pLineData->time = QDateTime::currentDateTimeUtc();
    emit itemUpdated(m_pLineData);
    // A number the editor could not read stays marked in the open window.
    if (!noExit && !m_bStoreRefused) {
        // The flag is up only while closeWindow() runs, which lets a close made by this command be
        // told from another one.
        m_bClosingByCommand = true;
        closeWindow();
        m_bClosingByCommand = false;
    }
}

// Collects guarded pointers first and waits afterwards: while one editor is being waited for,
// others may be deleted or m_fieldEditors rebuilt, and walking that list directly would then
// break.
void CEntryDlg::waitForImageStores() {
    QList<QPointer<CImageManager>> editors;
    for (const sFieldEditor& entry : m_fieldEditors) {
        if (auto* images = dynamic_cast<CImagesFieldEditor*>(entry.editor)) {
            editors << images->imageManager();
        }
    }
    for (const QPointer<CImageManager>& editor : editors) {
        if (editor) {
            editor->waitForStores();
        }
    }
}

// Writes one editor into the record. An untouched editor gives back the loaded value; a changed
// one gives what it shows now, cut to the store limits where one applies.
void CEntryDlg::storeEditor(sFieldEditor& entry) {
    using C = CDataFile;
    const int x = entry.fieldIndex;
    const int type = m_pDataFile->doc.docHeader.value(x).type;
    const QString id = m_pDataFile->doc.getFieldName(x);
    const FieldValue now = entry.editor->value();
    // A formula's shown result changes with every refresh; only its script counts.
    const bool same = type == CDataFile::etFormula ? now.formula == entry.shown.formula : now.sameValue(entry.shown);
    // Without a completed load there is no snapshot to compare with, so the editor's present value
    // is used.
    const bool untouched = entry.loadedValid && !alwaysFromEditor(type) && same;
    const FieldValue& old = entry.loaded;
    C::slinedata* ld = m_pLineData;

    switch (type) {
    case C::etNumber: {
        // Blank text is stored as 0. Text such as "abc" can't be read: the record keeps its
        // previous number and m_bStoreRefused is raised. Integers follow the same rule.
        double v = 0.0;
        if (untouched) {
            v = entry.loadedNumber;
        } else if (!now.text.trimmed().isEmpty() && !EntryNumbers::readNumber(now.text, &v)) {
            m_bStoreRefused = true;
            return;
        }
        ld->setDoubleValue(x, v, id);
        break;
    }
    case C::etInteger: {
        int v = 0;
        if (untouched) {
            v = old.packed;
        } else if (!now.text.trimmed().isEmpty() && !EntryNumbers::readInteger(now.text, &v)) {
            m_bStoreRefused = true;
            return;
        }
        ld->setIntValue(x, v, C::etInteger, id);
        break;
    }
    case C::etDate: {
        // -1, the mark for the current date, is written only into the template. For an ordinary
        // record the date shown is stored.
        int v = untouched ? old.packed : now.packed;
        if (!untouched && ld->isDefaultValues && now.currentDateChosen) {
            v = -1;
        }
        ld->setIntValue(x, v, C::etDate, id);
        break;
    }
    // The limit applies to changed text only: a loaded text of 1500 characters is written back
    // whole if untouched and cut to 1000 once edited.
    case C::etString:
        storeText(x, untouched ? old.text : now.text.left(kStringLimit), C::etString, id);
        break;
    case C::etText:
        storeText(x, untouched ? old.text : now.text.left(kTextLimit), C::etText, id);
        break;
    case C::etImageList:
        storeImages(x, now.images, id);
        break;
    case C::etCategory:
        ld->setCategoryStringValue(x, untouched ? old.text : now.text.left(kCategoryLimit), id);
        break;
    case C::etFixedCategory:
        ld->setFixedCategoryStringValue(x, untouched ? old.text : now.text, id);
        break;
    case C::etTags:
        ld->setListIntValue(x, now.ids, id);
        break;
    case C::etRating:
        ld->setIntValue(x, untouched ? old.packed : now.packed, C::etRating, id);
        break;
    case C::etIcon:
        // 0 means no icon, the counterpart of fillEditor, which adds no picture for 0.
        ld->setIntValue(x, now.images.isEmpty() ? 0 : now.images.first().id, C::etIcon, id);
        break;
    case C::etAuthors: {
        QStringList names;
        for (const QString& name : now.names) {
            // The name stored is the one addPerson returns, which need not be the text in the
            // editor.
            names.append(m_pDataFile->addPerson(name));
        }
        ld->setListStringValue(x, names, id);
        break;
    }
    // Only the script is written here; the result comes from the calculation that follows in OnOk.
    case C::etFormula:
        ld->setFormulaValue(x, untouched ? old.formula : now.formula.left(kFormulaLimit), id);
        break;
    case C::etLocation: {
        // Read before anything is written, because the previous coordinates are the fallback for
        // text that can't be read.
        const C::SDTLocation previous = ld->getStdLocation(x, id);
        double lat = previous.latitude;
        double lon = previous.longitude;
        if (untouched) {
            lat = entry.loadedLatitude;
            lon = entry.loadedLongitude;
        } else {
            // An unreadable coordinate keeps its stored value; an empty one is 0.
            if (now.latitude.trimmed().isEmpty()) {
                lat = 0.0;
            } else {
                EntryNumbers::readNumber(now.latitude, &lat);
            }
            if (now.longitude.trimmed().isEmpty()) {
                lon = 0.0;
            } else {
                EntryNumbers::readNumber(now.longitude, &lon);
            }
        }
        // In a mass edit a coordinate the user left alone is NaN, which the
        // apply step skips: the items keep their own value for it.
        if (m_bMassEdit) {
            if (const auto* w = qobject_cast<const CLocationWidget*>(entry.widgets.value(1))) {
                if (!w->latitudeEdited()) {
                    lat = std::numeric_limits<double>::quiet_NaN();
                }
                if (!w->longitudeEdited()) {
                    lon = std::numeric_limits<double>::quiet_NaN();
                }
            }
        }
        ld->setSdtLocation(x, lat, lon, id);
        break;
    }
    case C::etTime:
        ld->setIntValue(x, untouched ? old.packed : now.packed, C::etTime, id);
        break;
    default:
        break;
    }
}

// Writes the text and its separate search copy together; changing one without the other would
// leave the search copy at an old text. The database option selects how the copy is written.
void CEntryDlg::storeText(int x, const QString& text, CDataFile::EntryTypes type, const QString& fieldId) {
    m_pLineData->setStringValue(x, text, type, fieldId);
    if (ignoreDiaeresis()) {
        m_pLineData->setTextValueNoModified(x, text, type, fieldId);
    } else {
        m_pLineData->setStringValueNoModified(x, text, type, fieldId);
    }
}

// Stores the picture list, lets its first picture become the icon where that applies, and has the
// thumbnails loaded again for a record already in the database.
void CEntryDlg::storeImages(int x, const QList<idNameImg>& images, const QString& fieldId) {
    using C = CDataFile;
    C::slinedata* ld = m_pLineData;
    ld->setListIdNameImg(x, images, fieldId);
    const QVector<C::sdtype>& defs = m_pDataFile->doc.docHeader;
    // The icon is expected at field 1; if that field has another type, the steps that concern the
    // icon are left out.
    const bool iconAtOne = defs.size() > 1 && defs.at(1).type == C::etIcon;
    // The first picture of "images" becomes the item's icon. With no
    // picture left the icon is kept as it was.
    if (fieldId == QLatin1String("images") && iconAtOne && !images.isEmpty()) {
        ld->setIntValue(1, images.first().id, C::etIcon, QString());
        // The random part is widened to 64 bits before the shift, since an int shifted by 24 could
        // overflow. A random value of 5 adds 5 * 16777216 = 83886080 to the time in milliseconds.
        const qint64 uid = QDateTime::currentMSecsSinceEpoch() + (qint64(std::rand()) << 24);
        ld->setIconUid(1, uid, QString());
    }
    // A new item isn't in the database yet and has no position, so no thumbnails are loaded for it
    // here.
    const int position = m_pDataFile->getIndex(ld->key);
    if (position >= 0 && m_pStorage) {
        QList<QImage> iconImages;
        qint64 iconUid = 0;
        if (iconAtOne) {
            // Read after the icon and its uid were set above, so the storage gets the new uid.
            const C::SDTIcon icon = ld->getSdtIcon(1, QString());
            iconImages = icon.listImages;
            iconUid = icon.uid;
        }
        m_pStorage->loadThumbIcon(position, iconImages, iconUid, ld->getListIdNameImg(x, fieldId), true, false, -1);
    }
}

// Leaves in the record just the fields a mass edit is to apply. With fields 0 to 4, editors for 0,
// 1 and 3, and only the mark of 1 no longer "true", the first loop deletes 0 and 3, the second
// deletes 2 and 4, and field 1 remains.
void CEntryDlg::dropUntouchedMassFields() {
    QSet<int> covered;
    for (const sFieldEditor& entry : qAsConst(m_fieldEditors)) {
        covered.insert(entry.fieldIndex);
        const QWidget* w = entry.widgets.value(1);
        if (w && w->property("isMassEdit").toString() == QLatin1String("true")) {
            m_pLineData->deleteField(entry.fieldIndex);
        }
    }
    // Fields without an editor could not be edited in the form, so their values must not be passed
    // on to the other items.
    for (int x = 0; x < m_pLineData->fieldsSize(); ++x) {
        if (!covered.contains(x)) {
            m_pLineData->deleteField(x);
        }
    }
}

// Releases the copies only while the form owns them; after restoreLineData they belong to the
// record.
void CEntryDlg::freeBackup() {
    if (m_bBackupOwned) {
        for (CDataFile::SDT_ClassName* h : qAsConst(m_backupFields)) {
            releaseHolder(h);
        }
    }
    m_backupFields.clear();
    m_bBackupOwned = false;
}

// Copies every field of the structure, so later stores into the record can't change the backup.
// The previous backup is released first, since each load takes a new one.
void CEntryDlg::backupLineData() {
    if (!m_pDataFile || !m_pLineData) {
        return;
    }
    freeBackup();
    const bool keepSearchCopy = ignoreDiaeresis();
    const int count = m_pDataFile->doc.docHeader.size();
    m_backupFields.reserve(count);
    for (int i = 0; i < count; ++i) {
        m_backupFields.append(copyHolder(m_pLineData->getField(i), keepSearchCopy));
    }
    m_bBackupOwned = true;
    m_backupTime = m_pLineData->time;
}

// Gives the record its backup fields and time back. This works once per backup: the ownership flag
// is down afterwards, and a second call returns at the top.
void CEntryDlg::restoreLineData() {
    if (!m_pLineData || !m_bBackupOwned) {
        return;
    }
    // The record's present holders are released first, because setFields puts the backup in their
    // place.
    for (int n = 0; n < m_pLineData->fieldsSize(); ++n) {
        m_pLineData->deleteField(n);
    }
    m_pLineData->setFields(m_backupFields);
    // The list is emptied without releasing the holders, as the record uses them now; freeBackup
    // would otherwise delete values still in use.
    m_backupFields.clear();
    m_bBackupOwned = false;
    m_pLineData->time = m_backupTime;
}

// Works in two passes around one calculation: first the scripts of the formula editors go into the
// record, then the results are shown. Calculating inside the first loop would let a formula work
// with another one's old script.
void CEntryDlg::OnFormulaUpdated() {
    if (!m_pLineData || !m_pDataFile) {
        return;
    }
    const QVector<CDataFile::sdtype>& defs = m_pDataFile->doc.docHeader;
    for (const sFieldEditor& entry : qAsConst(m_fieldEditors)) {
        const int x = entry.fieldIndex;
        if (x >= defs.size()) {
            return;
        }
        if (defs.at(x).type != CDataFile::etFormula || !entry.editor) {
            continue;
        }
        if (x >= m_pLineData->fieldsSize() || m_pLineData->isFieldNull(x)) {
            return;
        }
        const FieldValue now = entry.editor->value();
        // Follows the rule of storeEditor: only the script is compared, because the result shown
        // changes with each refresh.
        const bool untouched = entry.loadedValid && now.formula == entry.shown.formula;
        m_pLineData->setFormulaValue(x, untouched ? entry.loaded.formula : now.formula.left(kFormulaLimit),
                                     defs.at(x).fieldId);
    }
    m_pDataFile->calcFormula(m_pLineData, m_nLineIndex);
    for (const sFieldEditor& entry : qAsConst(m_fieldEditors)) {
        const int x = entry.fieldIndex;
        if (x >= defs.size() || defs.at(x).type != CDataFile::etFormula || !entry.editor) {
            continue;
        }
        const QString id = defs.at(x).fieldId;
        const QString text = m_pLineData->getFormulaStringValue(x, id);
        // An empty result text means the result is a number, shown with six significant digits:
        // 1234567 appears as 1.23457e+06. The record keeps the full value, as this only changes
        // the display.
        entry.editor->showFormulaResult(text.isEmpty() ? QString::asprintf("%g", m_pLineData->getSdtFormula(x, id).value)
                                                       : text);
    }
}
