// Loading a record into the entry form: the record and its context are
// remembered, the backup Cancel returns to is taken, every editor is set
// into or out of mass-edit mode and filled from the record (or, for a new
// item, from the database's template record).

#include "entry/CEntryDlg.h"

#include "entry/EntryNumbers.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeListWidget.h"

#include <QDate>
#include <QDebug>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <algorithm>

namespace {

// %g keeps six significant digits: 48.858372 becomes 48.8584. That is why fillEditor keeps the
// exact coordinates beside the text, for writing back when nothing was changed.
QString gText(double value) {
    return QString::asprintf("%g", value);
}

// Packs the date as year, month and day in one int, with the month and the day in one byte each.
// 15 March 2024 gives 2024 * 65536 + 3 * 256 + 15 = 132645647. A later date is a larger number.
int packedToday() {
    const QDate today = QDate::currentDate();
    return today.year() * 65536 + today.month() * 256 + today.day();
}

} // namespace

// The one rule for which fields get an editor. Both buildField and the record load ask it, and
// they must get the same answer, since the load pairs fields and editors by counting.
bool CEntryDlg::bearsEditor(const CDataFile::sdtype& def) const {
    if (def.page < 1 || def.page > m_pages.size() || !m_pages.at(def.page - 1)) {
        return false;
    }
    if (def.type < 0 || def.type > 16 || def.type == CDataFile::etNone || def.type == CDataFile::etType12) {
        return false;
    }
    // Authors fields get an editor only in databases whose docType is 100.
    return def.type != CDataFile::etAuthors || (m_pDataFile && m_pDataFile->doc.docType == 100);
}

// Stores the mark as the text "true" or "false". dropUntouchedMassFields compares with that text
// when the form is stored, so the property must not become a bool.
void CEntryDlg::setMassEditMarks(bool isMassEdit) {
    for (const sFieldEditor& entry : qAsConst(m_fieldEditors)) {
        QWidget* w = entry.widgets.value(1);
        if (w) {
            w->setProperty("isMassEdit", isMassEdit ? QStringLiteral("true") : QStringLiteral("false"));
            // Setting the same style sheet again makes Qt evaluate its property selectors anew; a
            // changed dynamic property alone would not alter the look.
            w->setStyleSheet(w->styleSheet());
        }
    }
}

// Joins the "title" and "id" fields for the web search: "Atlas" and "A12" give "Atlas A12". A
// field that is missing or not of type etString counts as empty, and then the other stands alone
// without a space.
QString CEntryDlg::searchPhrase(CDataFile::slinedata* record) const {
    const auto textOf = [this, record](const QString& id) {
        const int n = m_pDataFile->indexByFieldID(id);
        if (n < 0 || m_pDataFile->doc.docHeader.at(n).type != CDataFile::etString) {
            return QString();
        }
        return record->getStringValue(n, CDataFile::etString, id);
    };
    const QString title = textOf(QStringLiteral("title"));
    const QString code = textOf(QStringLiteral("id"));
    if (code.isEmpty()) {
        return title;
    }
    return title.isEmpty() ? code : title + QLatin1Char(' ') + code;
}

// Needs the form built by the shorter overload. With newLD the editors show the template's values,
// but the record being edited, backed up and later stored is still cld.
void CEntryDlg::updateLayout(CDataFile* cdata, CDataFile::slinedata* cld, bool newLD, int id, bool isMassEdit,
                             bool isFirstTab, bool conectFormulaAutoupdate) {
    qDebug() << "CEntryDlg::updateLayout(CDataFile *cdata, CDataFile::slinedata *cld, bool newLD, int id, bool "
                "isMassEdit, bool isFirstTab, bool conectFormulaAutoupdate)";
    if (!cdata) {
        qDebug() << "ERR 516548489654 cdata == NULL";
        return;
    }
    // The check looks at the database the form was built from, not at cdata, which replaces it
    // below. Returning here leaves the previous record and its backup in place.
    if (!cld || !m_pDataFile || m_pDataFile->doc.forms.isEmpty() || !m_bLayoutBuilt) {
        qDebug() << "CEntryDlg::updateLayout  (data->doc.forms.size()==0) || (cld==NULL) ";
        return;
    }
    m_bMassEdit = isMassEdit;
    m_nLineIndex = id;
    m_pLineData = cld;
    m_pDataFile = cdata;
    // A record counts as new when its key is not in the database, unless it is the template or
    // stands for a mass edit.
    m_bNewItem = !cld->isDefaultValues && !isMassEdit && cdata->getIndex(cld->key) < 0;

    // Must follow the assignments above, because the backup reads m_pLineData and m_pDataFile, and
    // must precede the editing, because leaving a connected editor already stores into the record.
    backupLineData();
    // OnOk reads this flag to choose between recalculating the whole database and this record
    // alone, so a request left from an earlier record must not carry over.
    cdata->fullRefresh = false;

    if (m_webEdits.size() >= 2) {
        m_webEdits.at(0)->setText(searchPhrase(cld));
        if (m_pSettings) {
            m_webEdits.at(1)->setText(m_pSettings->valueMap.value(QStringLiteral("webSearchStartPage"),
                                                                  QStringLiteral("https://duckduckgo.com/")));
        }
    }

    if (isFirstTab) {
        m_pTabList->setCurrentRow(0);
        m_pPageStack->setCurrentIndex(0);
    }
    OnChangeTab(nullptr, nullptr);

    setMassEditMarks(isMassEdit);
    if (m_pTabList->count() > 1) {
        for (int r = m_pTabList->count() - 2; r < m_pTabList->count(); ++r) {
            m_pTabList->setRowHidden(r, isMassEdit);
        }
    }

    if (!m_fieldEditors.isEmpty()) {
        CDataFile::slinedata* source = newLD ? cdata->doc.defaultLine : cld;
        // A database without a template record falls back to the record itself.
        if (!source) {
            source = cld;
        }
        const QVector<CDataFile::sdtype>& defs = cdata->doc.docHeader;
        // n counts editors while i counts fields. If field 1 bears no editor, editor 1 belongs to
        // field 2, so the two numbers drift apart.
        int n = 0;
        for (int i = 0; i < defs.size(); ++i) {
            if (!bearsEditor(defs.at(i))) {
                continue;
            }
            if (n >= m_fieldEditors.size()) {
                break;
            }
            // n moves on before the check, so an editor that belongs to another field is used up
            // and the following fields still meet their own.
            sFieldEditor& entry = m_fieldEditors[n++];
            if (entry.fieldIndex != i || !entry.editor) {
                // The form was built for another structure: leave the editor.
                qWarning() << "CEntryDlg: editor" << n - 1 << "belongs to field" << entry.fieldIndex << "not" << i;
                continue;
            }
            if (conectFormulaAutoupdate) {
                connectEditor(entry);
            }
            fillEditor(entry, i, source, newLD);
        }
    }

    // The marks are set once more, so that they match isMassEdit whatever filling the editors did
    // to the property.
    setMassEditMarks(isMassEdit);
    if (isFirstTab) {
        placeWindow();
    }
}

// Keeps two snapshots beside the editor: loaded is what the record held, shown is what the editor
// reports right after being filled. storeEditor compares the editor with shown and, if nothing
// changed, writes loaded, so rounding or reformatting by the editor doesn't reach the record.
void CEntryDlg::fillEditor(sFieldEditor& entry, int i, CDataFile::slinedata* source, bool newLD) {
    const CDataFile::sdtype& def = m_pDataFile->doc.docHeader.at(i);
    const QString id = m_pDataFile->doc.getFieldName(i);
    CDataFile::slinedata* cld = m_pLineData;
    FieldValue v;
    v.newItem = newLD;
    v.record = cld;
    FieldValue loaded;
    bool ready = false;

    switch (def.type) {
    case CDataFile::etNumber:
        // The double itself is kept, so an untouched number is stored without being read back from
        // its text.
        entry.loadedNumber = source->getDoubleValue(i, CDataFile::etNumber, id);
        v.text = EntryNumbers::formatNumber(entry.loadedNumber);
        break;
    case CDataFile::etInteger:
        v.packed = source->getIntValue(i, CDataFile::etInteger, id);
        v.text = QString::number(v.packed);
        break;
    case CDataFile::etDate: {
        const int packed = source->getIntValue(i, CDataFile::etDate, id);
        // The "current date" choice is offered only while the template itself is edited, not when
        // a new item is filled from it.
        if (!newLD && cld->isDefaultValues) {
            v.currentDateOffered = true;
            v.currentDateChosen = packed == -1;
            v.currentDateText = StaticTranslate::t(QStringLiteral("Current date"));
        }
        // A stored -1 stands for the current date. For a template holding -1 the editor shows
        // today, while loaded keeps -1; a new item filled from that template gets today's date in
        // both.
        v.packed = packed == -1 ? packedToday() : packed;
        loaded = v;
        // -1 is written back only where it was chosen: into the template.
        loaded.packed = v.currentDateChosen ? -1 : v.packed;
        break;
    }
    case CDataFile::etString:
        v.text = source->getStringValue(i, CDataFile::etString, id);
        break;
    case CDataFile::etText:
        v.text = source->getStringValue(i, CDataFile::etText, id);
        ready = true;
        break;
    case CDataFile::etImageList:
        // Entries with id 0 name no picture and are left out.
        for (const idNameImg& image : source->getListIdNameImg(i, id)) {
            if (image.id != 0) {
                v.images.append(image);
            }
        }
        // Set on every load, so the editor is enabled again when an ordinary record follows a mass
        // edit.
        entry.widgets.at(1)->setEnabled(!m_bMassEdit);
        break;
    case CDataFile::etCategory: {
        // Offers the preset values together with the values of 1 to 127 characters that records
        // already use in this field.
        QStringList items = def.values;
        for (CDataFile::slinedata* record : qAsConst(m_pDataFile->doc.records)) {
            const QString value = record ? record->getStringValue(i, CDataFile::etCategory, id) : QString();
            if (value.size() >= 1 && value.size() <= 127) {
                items.append(value);
            }
        }
        // std::unique drops only neighbouring duplicates, so the list has to be sorted first.
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        v.choices = items;
        v.text = source->getStringValue(i, CDataFile::etCategory, id);
        break;
    }
    case CDataFile::etFixedCategory:
        v.choices = def.values;
        v.text = source->getStringValue(i, CDataFile::etFixedCategory, id);
        break;
    case CDataFile::etTags:
        v.choices = def.values;
        v.ids = source->getListIntValue(i, CDataFile::etTags, id);
        ready = true;
        break;
    case CDataFile::etRating:
        v.packed = source->getIntValue(i, CDataFile::etRating, id);
        break;
    case CDataFile::etIcon: {
        const int image = source->getIntValue(i, CDataFile::etIcon, id);
        if (image != 0) {
            v.images.append(idNameImg{image, QString::number(image)});
        }
        break;
    }
    case CDataFile::etAuthors:
        for (const CDataFile::sPersonInfo& person : qAsConst(m_pDataFile->doc.persons)) {
            v.choices.append(CDataFile::personListName(person));
        }
        v.names = source->getStringList(i, id);
        ready = true;
        break;
    case CDataFile::etFormula: {
        v.formula = source->getFormulaValue(i, id);
        if (newLD) {
            const QString text = source->getFormulaStringValue(i, id);
            v.text = text.isEmpty() ? EntryNumbers::formatNumber(source->getSdtFormula(i, id).value) : text;
        } else {
            // A result text that isn't a number is shown as it stands. An empty one, or one that
            // reads as a number, is replaced by the formatted value; the number read into dummy
            // serves just as the test.
            const QString text = cld->getFormulaStringValue(i, id);
            double dummy = 0;
            v.text = !text.isEmpty() && !EntryNumbers::readNumber(text, &dummy)
                         ? text
                         : EntryNumbers::formatNumber(cld->getSdtFormula(i, id).value);
        }
        break;
    }
    case CDataFile::etLocation: {
        const CDataFile::SDTLocation location = source->getStdLocation(i, id);
        entry.loadedLatitude = location.latitude;
        entry.loadedLongitude = location.longitude;
        v.latitude = gText(location.latitude);
        v.longitude = gText(location.longitude);
        ready = true;
        break;
    }
    case CDataFile::etTime:
        v.packed = source->getIntValue(i, CDataFile::etTime, id);
        break;
    default:
        return;
    }
    if (def.type != CDataFile::etDate) {
        loaded = v;
    }
    entry.editor->setValue(v);
    entry.loaded = loaded;
    // Read back from the editor instead of copied from v, since the editor may normalise what it
    // was given and would otherwise look changed at once.
    entry.shown = entry.editor->value();
    entry.loadedValid = true;
    if (ready) {
        entry.editor->ready();
    }
}

// Centres the window over its parent, or on the primary screen if it has none. A parent at x 100
// with width 800 and a window 1000 wide give 100 + (800 - 1000) / 2 = 0.
void CEntryDlg::placeWindow() {
    QWidget* window = parentWidget();
    if (!window) {
        return;
    }
    ASCheckScreenBoundary(window);
    int x = 0;
    int y = 0;
    if (QWidget* p = window->parentWidget()) {
        x = p->x() + (p->width() - window->width()) / 2;
        y = p->y() + (p->height() - window->height()) / 2;
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        x = (screen->geometry().width() - window->width()) / 2;
        y = (screen->geometry().height() - window->height()) / 2;
    }
    const QScreen* screen = window->screen();
    // Only the left and top edges are bounded, so a window larger than the screen runs over the
    // right or bottom edge and keeps its upper left corner in view.
    if (screen) {
        x = qMax(x, screen->availableGeometry().left());
        y = qMax(y, screen->availableGeometry().top());
    }
    window->move(x, y);
}
