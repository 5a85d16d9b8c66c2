// The category manager's commands and the rules by which they rewrite the
// value ids records carry.
#include "structure/CCatManagerDlg.h"

#include "settings/StaticTranslate.h"
#include "widgets/AweasomeListWidget.h"

#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include "settings/ProgramText.h"

namespace {

// The longest name Add accepts, counted in UTF-16 units as QString::size() does.
constexpr int kAddMaxLength = 128;
// Rename has its own, shorter limit, so a 30-character name can be added but not given by a
// rename.
constexpr int kRenameMaxLength = 22;
// The name prompt's answers that carry a name: Ok, and Ok with an empty name.
constexpr int kPromptOk = 0;
constexpr int kPromptOkEmpty = 101;

} // namespace

// The comparison is case-sensitive and ignores the locale, so "Zoo" sorts before "apple".
bool strCompareABC(const conformitySN& a, const conformitySN& b) {
    return a.text < b.text;
}

// The operands are swapped instead of the result being negated: equal texts must compare false
// both ways, as std::sort requires.
bool strCompareCBA(const conformitySN& a, const conformitySN& b) {
    return b.text < a.text;
}

// ---------------------------------------------------------------------------
// Id rules
// ---------------------------------------------------------------------------

QList<int> CCatManagerDlg::deletionRule(const QList<int>& ids, const QList<int>& deleted) {
    // `deleted` must be ascending for the binary search. With 1 and 3 deleted, ids 0, 1, 4 become
    // 0, 2: 0 has nothing below it, 1 is dropped, and 4 moves down by two.
    QList<int> out;
    out.reserve(ids.size());
    for (int id : ids) {
        if (id < 0) {
            continue;
        }
        const auto below = std::lower_bound(deleted.cbegin(), deleted.cend(), id);
        if (below != deleted.cend() && *below == id) {
            continue;
        }
        // The distance from the start of the list is the number of deleted positions smaller than
        // this id.
        out.append(id - int(below - deleted.cbegin()));
    }
    return out;
}

// Turns "which old value stands at i" into "where did old value go". An order whose numbers are 2,
// 0, 1 gives 1, 2, 0: old value 2 is now first.
QVector<int> CCatManagerDlg::newPositions(const QVector<conformitySN>& order, int valueCount) {
    QVector<int> position(qMax(0, valueCount), -1);
    for (int i = 0; i < order.size(); ++i) {
        const int old = order.at(i).number;
        // The first record with this number decides.
        if (old >= 0 && old < position.size() && position.at(old) < 0) {
            position[old] = i;
        }
    }
    return position;
}

QList<int> CCatManagerDlg::reorderingRule(const QList<int>& ids, const QVector<int>& newPosition) {
    QList<int> out = ids;
    for (int& id : out) {
        // Each id is looked up once by its old value, so a result is not mapped again. With new
        // positions 1, 2, 0 the ids 0, 2 become 1, 0.
        if (id >= 0 && id < newPosition.size() && newPosition.at(id) >= 0) {
            id = newPosition.at(id);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

bool CCatManagerDlg::isValidName(const QString& name, int maxLength, int fieldIndex) const {
    // The field index must be valid. The duplicate test is exact and covers the whole field, so a
    // value's own present name also counts as taken.
    return !name.isEmpty() && name.size() <= maxLength &&
           !m_pDataFile->doc.docHeader.at(fieldIndex).values.contains(name);
}

// A name that is valid on entry is accepted without any box. Callers check beforehand that a Tags
// field is current, since the index is used unchecked here.
bool CCatManagerDlg::promptForName(QString& name, int maxLength, bool errorFirst, bool emptyEnds) {
    const int fieldIndex = tagsField();
    bool showError = errorFirst;
    while (!isValidName(name, maxLength, fieldIndex)) {
        if (showError) {
            m_messageFunction(t("Error"), t("Wrong category name!"));
        }
        const int answer = m_nameFunction(name);
        if (answer != kPromptOk && answer != kPromptOkEmpty) {
            return false;
        }
        // An empty name is invalid, so Add reports an error and asks again, while Rename passes
        // emptyEnds and stops here.
        if (answer == kPromptOkEmpty) {
            name.clear();
        }
        if (emptyEnds && name.isEmpty()) {
            return false;
        }
        showError = true;
    }
    return true;
}

void CCatManagerDlg::OnAddCat() {
    const int fieldIndex = tagsField();
    if (fieldIndex < 0) {
        return;
    }
    QString name = m_pNameEdit->text();
    if (!promptForName(name, kAddMaxLength, false, false)) {
        return;
    }
    // Appending leaves the existing positions as they were, so no record's ids need rewriting.
    m_pDataFile->doc.docHeader[fieldIndex].values.append(name);
    m_pDataFile->genLocalData();
    setCategories(fieldIndex);
    m_pNameEdit->clear();
}

// Records store positions, not texts, so a rename replaces one string in the value list and leaves
// the records alone.
void CCatManagerDlg::OnReplaceSelCat() {
    if (!m_pList->currentItem()) {
        return;
    }
    const QString old = currentBareText();
    QString name = m_pNameEdit->text();
    const bool prompted = name.isEmpty();
    // In this first prompt just a plain Ok with a name goes on; the answer for an empty name ends
    // the command like a cancel.
    if (prompted && (m_nameFunction(name) != kPromptOk || name.isEmpty())) {
        return;
    }
    const int fieldIndex = tagsField();
    if (fieldIndex < 0) {
        slotUpdateButtons();
        return;
    }
    // A bad name from the prompt above gets the error box at once. A bad name typed in the edit
    // box leads to the prompt first, and to the error only if the next answer is bad too.
    if (!promptForName(name, kRenameMaxLength, prompted, true)) {
        return;
    }
    QStringList& values = m_pDataFile->doc.docHeader[fieldIndex].values;
    // The value is found by its text, and the list stays as it is when that text is no longer
    // there.
    const int at = values.indexOf(old);
    if (at >= 0) {
        values[at] = name;
    }
    m_pDataFile->genLocalData();
    setCategories(fieldIndex);
    m_pNameEdit->clear();
    // The refilled list has no current row, so this disables the buttons that need one.
    slotUpdateButtons();
}

// ---------------------------------------------------------------------------
// Del
// ---------------------------------------------------------------------------

void CCatManagerDlg::OnDelCat() {
    if (isParallel()) {
        OnDelCatParallel();
        return;
    }
    delCat(false);
}

void CCatManagerDlg::OnDelCatParallel() {
    delCat(true);
}

void CCatManagerDlg::delCat(bool parallel) {
    // Rows are gathered from top to bottom, which gives the ascending order deletionRule needs.
    QList<int> selected;
    for (int row = 0; row < m_pList->count(); ++row) {
        if (m_pList->item(row)->checkState() == Qt::Checked) {
            selected.append(row);
        }
    }
    // Checked rows take precedence; the current row is used just when nothing is checked.
    if (selected.isEmpty()) {
        if (!m_pList->currentItem()) {
            return;
        }
        selected.append(m_pList->currentRow());
    }
    const QString question = t("Are You sure?") + QStringLiteral("\r\n") +
                             t("Do You want to delete selected categories?");
    // Nothing has been changed up to this point, so any answer but 0 leaves the document as it
    // was.
    if (m_askFunction(t("Question"), question) != 0) {
        slotUpdateButtons();
        return;
    }
    const int fieldIndex = tagsField();
    if (fieldIndex < 0) {
        slotUpdateButtons();
        return;
    }
    const QString id = fieldId(fieldIndex);
    // On the parallel path this may run on several threads at once, so it only reads the shared
    // values and writes to the record it was given.
    forEachRecord(parallel, [&](CDataFile::slinedata* record) {
        const QList<int> ids = record->getListIntValue(fieldIndex, CDataFile::etTags, id);
        if (!ids.isEmpty()) {
            record->setListIntValue(fieldIndex, deletionRule(ids, selected), id);
        }
    });
    QStringList& values = m_pDataFile->doc.docHeader[fieldIndex].values;
    // Removal runs from the highest position down so the remaining positions stay right. For 1 and
    // 3, removing 1 first would shift old value 3 to 2, and the next step would remove old value
    // 4.
    for (int i = selected.size() - 1; i >= 0; --i) {
        if (selected.at(i) < values.size()) {
            values.removeAt(selected.at(i));
        }
    }
    m_pDataFile->genLocalData();
    setCategories(fieldIndex);
    m_pNameEdit->clear();
    // These ids use the same numbering as the records, so they follow the same rule.
    checkedIds = deletionRule(checkedIds, selected);
    // The rule works from the old positions in `selected`, so it does not matter that the value
    // list is already shorter.
    for (CDataFile::slinedata* record : extraRecords()) {
        const QList<int> ids = record->getListIntValue(fieldIndex, CDataFile::etTags, id);
        record->setListIntValue(fieldIndex, deletionRule(ids, selected), id);
    }
    slotUpdateButtons();
}

// ---------------------------------------------------------------------------
// Up, Down, A-Z, Z-A
// ---------------------------------------------------------------------------

QVector<conformitySN> CCatManagerDlg::conformityList(int fieldIndex) const {
    // Each number is the value's present position. It travels with the text through a swap or sort
    // and tells reorder where the value came from.
    const QStringList& values = m_pDataFile->doc.docHeader.at(fieldIndex).values;
    QVector<conformitySN> out;
    out.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) {
        out.append({values.at(i), i});
    }
    return out;
}

// `order` must hold every value of the field, because the value list is replaced by its texts at
// the end.
void CCatManagerDlg::reorder(int fieldIndex, const QVector<conformitySN>& order, bool parallel) {
    const QString id = fieldId(fieldIndex);
    const QVector<int> position = newPositions(order, order.size());
    const auto rewrite = [&](CDataFile::slinedata* record) {
        const QList<int> ids = record->getListIntValue(fieldIndex, CDataFile::etTags, id);
        // The ids are read once before any is written, so a swap cannot undo itself: when 0 and 1
        // trade places, ids 0, 1 become 1, 0. Ids that keep their position are not written.
        for (int k = 0; k < ids.size(); ++k) {
            const int old = ids.at(k);
            if (old >= 0 && old < position.size() && position.at(old) >= 0 && position.at(old) != old) {
                record->setListIntValueAt(fieldIndex, k, position.at(old), id);
            }
        }
    };
    forEachRecord(parallel, rewrite);
    for (CDataFile::slinedata* record : extraRecords()) {
        rewrite(record);
    }
    QStringList values;
    values.reserve(order.size());
    for (const conformitySN& entry : order) {
        values.append(entry.text);
    }
    m_pDataFile->doc.docHeader[fieldIndex].values = values;
}

void CCatManagerDlg::OnUpSelCat(bool isDown) {
    if (isParallel()) {
        OnUpSelCatParallel(isDown);
        return;
    }
    moveCat(isDown, false);
}

void CCatManagerDlg::OnUpSelCatParallel(bool isDown) {
    moveCat(isDown, true);
}

void CCatManagerDlg::OnDownSelCat() {
    OnUpSelCat(true);
}

void CCatManagerDlg::moveCat(bool isDown, bool parallel) {
    const int fieldIndex = tagsField();
    if (!m_pList->currentItem() || fieldIndex < 0) {
        return;
    }
    QVector<conformitySN> order = conformityList(fieldIndex);
    const QString text = currentBareText();
    int m = -1;
    for (int i = 0; i < order.size(); ++i) {
        if (order.at(i).text == text) {
            m = i;
            break;
        }
    }
    const int target = isDown ? m + 1 : m - 1;
    // Up on the first value gives target -1 and Down on the last gives the size, and both do
    // nothing. The test of m is needed as well: for a text not found, Down would otherwise aim at
    // 0.
    if (m < 0 || target < 0 || target >= order.size()) {
        return;
    }
    std::swap(order[m], order[target]);
    reorder(fieldIndex, order, parallel);
    setCategories(fieldIndex);
    // The refill dropped the current row; setting it to the new place lets repeated clicks move
    // the same value further.
    m_pList->setCurrentRow(target);
    slotUpdateButtons();
}

void CCatManagerDlg::OnAZSelCat(bool isZA) {
    if (isParallel()) {
        OnAZSelCatParallel(isZA);
        return;
    }
    sortCat(isZA, false);
}

void CCatManagerDlg::OnAZSelCatParallel(bool isZA) {
    sortCat(isZA, true);
}

void CCatManagerDlg::OnZASelCat() {
    OnAZSelCat(true);
}

void CCatManagerDlg::sortCat(bool isZA, bool parallel) {
    const int fieldIndex = tagsField();
    if (fieldIndex < 0) {
        return;
    }
    QVector<conformitySN> order = conformityList(fieldIndex);
    // Should two texts be equal, their order is unspecified, but each keeps its own number, so
    // records still follow the right one.
    std::sort(order.begin(), order.end(), isZA ? strCompareCBA : strCompareABC);
    reorder(fieldIndex, order, parallel);
    setCategories(fieldIndex);
    // Sorting does not bring back a current row, so the row commands are disabled until one is
    // clicked.
    slotUpdateButtons();
}
