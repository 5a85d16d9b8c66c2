/*
 * Turns rows of CSV cells into records of the open database. convert() copies the default record,
 * then hands each unquoted cell whose column maps to a field to readCell(), which picks a reader
 * by the field's type; the free functions at the top only parse text and know nothing of records.
 * A value that cannot be used is counted in m_leftovers and the row goes on. Picture cells meet in
 * storePicture(), whose path-keyed tables live as long as the converter, so rows share one stored
 * copy of a file. With deferral on, the order is convert(), takePendingPictures(), pictureStored()
 * or pictureLeftOut(), then placePictures().
 */
#include "reports/CsvRowConverter.h"

#include "database/DateText.h"
#include "database/IImageStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <cmath>
#include <limits>

namespace Csv {

QString unquote(const QString& cell) {
    // Most of the work is skipped for a cell without quotes, which comes back as it is, blanks
    // included.
    if (!cell.contains(QLatin1Char('"'))) {
        return cell;
    }
    QString out;
    out.reserve(cell.size());
    bool inside = false;
    for (int i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        if (c != QLatin1Char('"')) {
            // The doubled quote counts only inside quotes. For the four characters """" the first
            // opens, the second and third give one quote, the fourth closes, so the result is a
            // single quote. An opening quote that is never closed is just dropped.
            out += c;
        } else if (inside && i + 1 < cell.size() && cell.at(i + 1) == QLatin1Char('"')) {
            out += c;
            ++i;
        } else {
            inside = !inside;
        }
    }
    return out;
}

namespace {

// A digit of any script as its ASCII digit, or 0.
char asciiDigit(QChar c) {
    // digitValue() is -1 for a character that is no digit. The digit zero comes back as '0', which
    // is 48, so callers can test the result as a condition without losing zeros.
    const int value = c.digitValue();
    return value >= 0 && value <= 9 ? char('0' + value) : 0;
}

bool finiteNumber(const QString& text, double* value) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

} // namespace

bool readNumber(const QString& cell, double* value) {
    const QString text = cell.trimmed();
    if (finiteNumber(text, value)) {
        return true;
    }
    // Other programs' numbers: "1.234,5", "$12.50", "2,500". Read from the
    // end, the last separator is the decimal point; everything else but the
    // digits is dropped.
    QByteArray number;
    // Traced for "1.234,5": 5 is taken, the comma becomes the point, 4, 3 and 2 follow, the dot is
    // dropped because the point is already set, then 1, giving "1234.5". A lone separator counts
    // as the decimal point too, so "2,500" gives 2.5.
    bool pointSeen = false;
    for (int i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (const char digit = asciiDigit(c)) {
            number.prepend(digit);
        } else if (!pointSeen && (c == QLatin1Char('.') || c == QLatin1Char(','))) {
            number.prepend('.');
            pointSeen = true;
        }
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    const bool negative = text.startsWith(QLatin1Char('-')) || text.startsWith(QChar(0x2212));
    *value = negative ? -v : v;
    return true;
}

// The ISO form is tried first because it does not depend on the database's format. With the format
// "DD/MM/YYYY", "15.01.1990" becomes "15/01/1990" and packs to 1990 * 65536 + 1 * 256 + 15 =
// 130416911.
bool readDate(const QString& cell, const QString& dateFormat, int* packed) {
    if (DateText::readIso(cell, packed)) {
        return true;
    }
    // Reduces the cell to ASCII digits and slashes; any other character, a blank for instance,
    // vanishes without splitting a part.
    QString cleaned;
    for (const QChar c : cell) {
        if (const char digit = asciiDigit(c)) {
            cleaned += QLatin1Char(digit);
        } else if (QStringLiteral(",./;\\").contains(c)) {
            cleaned += QLatin1Char('/');
        }
    }
    const QStringList parts = cleaned.split(QLatin1Char('/'));
    // Upper case lets "dd" and "DD" match alike below. The format is split at "/" alone, while the
    // cell may use any of the separators above.
    const QStringList format = dateFormat.toUpper().split(QLatin1Char('/'));
    if (parts.size() != 3 || format.size() != 3) {
        return false;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    for (int i = 0; i < 3; ++i) {
        // An empty part reads as 0, so a date with an unknown day or month keeps its other parts.
        const int v = parts.at(i).toInt();
        if (format.at(i) == QLatin1String("YYYY")) {
            year = v;
        } else if (format.at(i) == QLatin1String("MM")) {
            month = v;
        } else if (format.at(i) == QLatin1String("DD")) {
            day = v;
        }
    }
    // Larger parts would spill into the neighbouring part of the packed value.
    if (year > 32767 || month > 255 || day > 255) {
        return false;
    }
    *packed = year * 65536 + month * 256 + day;
    return true;
}

// Packs like readDate(): "14:30" gives 14 * 65536 + 30 * 256 + 0 = 925184. *packed is written only
// on success.
bool readTime(const QString& cell, int* packed) {
    const QString text = cell.trimmed();
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) {
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    }
    if (time.isValid()) {
        *packed = time.hour() * 65536 + time.minute() * 256 + time.second();
        return true;
    }
    // A plain integer is taken as already packed, without a range check, so the negative value of
    // an unset time can be read as well.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok) {
        *packed = value;
    }
    return ok;
}

int readRating(const QString& cell) {
    // An integer is returned as it stands, with no limit applied here. Anything else is counted,
    // so "* * *" gives 3.
    bool ok = false;
    const int value = cell.toInt(&ok);
    if (ok) {
        return value;
    }
    int count = 0;
    for (const QChar c : cell) {
        count += c.isSpace() ? 0 : 1;
    }
    return count;
}

// ---- rows ----

RowConverter::RowConverter(CDataFile* db, IImageStore* store, QString folder)
    : m_db(db), m_store(store), m_folder(std::move(folder)) {
    // canonicalFilePath() resolves links and ".." and is empty when the folder does not exist;
    // imagePath() then treats no existing file as inside the folder.
    m_canonicalFolder = QFileInfo(m_folder).canonicalFilePath();
}

CDataFile::slinedata* RowConverter::convert(const QStringList& row, const QList<int>& columnMap) {
    // Cells and map entries are paired by position, so rows of another length are turned away
    // before a record is allocated.
    if (row.isEmpty() || row.size() != columnMap.size()) {
        return nullptr;
    }
    CDataFile::slinedata* record = recordFromDefaults(columnMap);
    const int fields = m_db->doc.docHeader.size();
    for (int k = 0; k < row.size(); ++k) {
        const int n = columnMap.at(k);
        // A map entry outside the header's range, such as -1, marks a column that names no field.
        if (n >= 0 && n < fields) {
            readCell(record, n, unquote(row.at(k)));
        } else if (!unquote(row.at(k)).isEmpty()) {
            ++m_leftovers.unmatchedColumns[k];
        }
        // Called for unmatched columns too, so the count reaches the full row size.
        if (m_cellRead) {
            m_cellRead(k + 1);
        }
    }
    return record;
}

// Changes the shared default record for a moment: its pictures must be back in place before this
// method returns, or later rows and the database itself would lose them.
CDataFile::slinedata* RowConverter::recordFromDefaults(const QList<int>& columnMap) {
    CDataFile::slinedata* defaults = m_db->doc.defaultLine;
    const int fields = m_db->doc.docHeader.size();
    // The default pictures of a field with a column would be stored again
    // as new files only to be replaced: they are held back while copying.
    QVector<QPair<int, QList<idNameImg>>> heldBack;
    // A field named by two columns is held back once, since the second pass finds its list already
    // empty.
    for (const int n : columnMap) {
        if (defaults && n >= 0 && n < fields && m_db->doc.docHeader.at(n).type == CDataFile::etImageList) {
            const QString& id = m_db->doc.docHeader.at(n).fieldId;
            const QList<idNameImg> pictures = defaults->getListIdNameImg(n, id);
            if (!pictures.isEmpty()) {
                heldBack.append({n, pictures});
                defaults->setListIdNameImg(n, {}, id);
            }
        }
    }
    auto* record = new CDataFile::slinedata;
    m_db->construcDataLine(record);
    m_db->copyDataLine(defaults, record, nullptr);
    // Restores the lists from the copies taken above; the new record keeps its empty ones for
    // readImages() to fill.
    for (const auto& held : qAsConst(heldBack)) {
        defaults->setListIdNameImg(held.first, held.second, m_db->doc.docHeader.at(held.first).fieldId);
    }
    return record;
}

// Writes the empty value over the default that recordFromDefaults() copied. A false return means
// nothing was written.
bool RowConverter::clearValue(CDataFile::slinedata* record, int n) {
    const CDataFile::sdtype& def = m_db->doc.docHeader.at(n);
    const auto type = CDataFile::EntryTypes(def.type);
    const QString& id = def.fieldId;
    switch (type) {
    case CDataFile::etString:
    case CDataFile::etText:
        // Both stored forms of the text are emptied, the same pair that readCell() writes for a
        // filled cell, so they stay in step.
        record->setStringValue(n, QString(), type, id);
        record->setStringValueNoModified(n, QString(), type, id);
        return true;
    case CDataFile::etCategory:
        record->setCategoryStringValue(n, QString(), id);
        return true;
    case CDataFile::etFixedCategory:
        record->setFixedCategoryStringValue(n, QString(), id);
        return true;
    case CDataFile::etTags:
        record->setListIntValue(n, {}, id);
        return true;
    case CDataFile::etRating:
        record->setRatingIntValue(n, 0, id);
        return true;
    case CDataFile::etImageList:
        record->setListIdNameImg(n, {}, id);
        return true;
    case CDataFile::etAuthors:
        record->setListStringValue(n, {}, id);
        return true;
    // Uses readTime()'s packing: -1 * 65536 - 1 * 256 - 1 = -65793.
    case CDataFile::etTime:
        // The export leaves an unset time empty; -1 in each part is unset.
        record->setTimeIntValue(n, -65793, id);
        return true;
    default:
        return false; // numbers, dates and places are never written empty
    }
}

// Expects n to be a valid header position and the text to be unquoted already. Icons and code 12
// come before the test for an empty text because they set a value for an empty cell as well.
void RowConverter::readCell(CDataFile::slinedata* record, int n, const QString& text) {
    const CDataFile::sdtype& def = m_db->doc.docHeader.at(n);
    const auto type = CDataFile::EntryTypes(def.type);
    const QString& id = def.fieldId;
    // Fields that never take the cell's text.
    if (type == CDataFile::etIcon) {
        readIcon(record, n, text);
        return;
    }
    if (type == CDataFile::etType12) {
        record->setIntValue(n, -1, type, id);
        if (!text.isEmpty()) {
            refuse(n);
        }
        return;
    }
    // The result of clearValue() is not needed: where it is false the copied default stays, and an
    // empty cell is not counted as refused.
    if (text.isEmpty()) {
        clearValue(record, n);
        return;
    }
    double number = 0.0;
    int packed = 0;
    switch (type) {
    case CDataFile::etNumber: {
        const bool ok = readNumber(text, &number);
        // An unreadable number is counted and stored as 0, so it replaces the default, unlike an
        // unreadable date or time, which leaves the default standing.
        record->setDoubleValue(n, ok ? number : 0.0, id);
        if (!ok) {
            refuse(n);
        }
        break;
    }
    case CDataFile::etInteger: {
        const bool ok = readNumber(text, &number);
        // Fractions are cut towards zero (2.9 gives 2, -2.9 gives -2). The clamp must come before
        // the cast, as converting a double beyond int's range is undefined; 3000000000 becomes
        // 2147483647 and is not counted as refused.
        const double clamped = qBound(double(std::numeric_limits<int>::min()), std::trunc(ok ? number : 0.0),
                                      double(std::numeric_limits<int>::max()));
        record->setIntValue(n, int(clamped), type, id);
        if (!ok) {
            refuse(n);
        }
        break;
    }
    case CDataFile::etDate:
        if (readDate(text, m_db->doc.curSettings.dateFormat, &packed)) {
            record->setDateIntValue(n, packed, id);
        } else {
            refuse(n);
        }
        break;
    case CDataFile::etString:
    case CDataFile::etText:
        record->setStringValue(n, text, type, id);
        // The document property only chooses which setter writes the second form of the text; one
        // of them has to run, or that form would not follow the new value.
        if (!m_db->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty()) {
            record->setTextValueNoModified(n, text, type, id);
        } else {
            record->setStringValueNoModified(n, text, type, id);
        }
        break;
    case CDataFile::etImageList:
        readImages(record, n, text);
        break;
    case CDataFile::etCategory:
        record->setCategoryStringValue(n, text, id);
        break;
    case CDataFile::etFixedCategory:
        record->setFixedCategoryStringValue(n, text, id);
        break;
    case CDataFile::etTags:
        readTags(record, n, text);
        break;
    case CDataFile::etRating:
        record->setRatingIntValue(n, readRating(text), id);
        break;
    case CDataFile::etAuthors: {
        QStringList names;
        for (const QString& part : text.split(QLatin1Char(';'))) {
            const QString name = part.simplified();
            if (!name.isEmpty()) { // an empty part would enter a nameless person
                // The list takes what addPerson() returns rather than the text of the cell.
                names.append(m_db->addPerson(name));
            }
        }
        // Set even when no name was found, so a cell of nothing but semicolons empties the field.
        record->setListStringValue(n, names, id);
        break;
    }
    case CDataFile::etLocation:
        readLocation(record, n, text);
        break;
    case CDataFile::etTime:
        if (readTime(text, &packed)) {
            record->setTimeIntValue(n, packed, id);
        } else {
            refuse(n);
        }
        break;
    case CDataFile::etFormula:
        break; // computed again from the record
    default:
        refuse(n); // code 5 holds nothing
        break;
    }
}

// Each part names a tag of the field's list, compared without regard to
// letter case or runs of blanks; a tag the list lacks joins it.
void RowConverter::readTags(CDataFile::slinedata* record, int n, const QString& text) {
    // Not const: new tags are appended to the field's own list, which the whole database uses.
    CDataFile::sdtype& def = m_db->doc.docHeader[n];
    // The list's entries by their folded text, built once per import: the
    // first of equal entries wins, as a search from the start would find.
    auto index = m_tagIndex.find(n);
    // The index stays right because this method only appends to the list, so positions already
    // handed out do not move. A change to the list from elsewhere during the import would make it
    // stale.
    if (index == m_tagIndex.end()) {
        index = m_tagIndex.insert(n, {});
        for (int i = 0; i < def.values.size(); ++i) {
            const QString key = def.values.at(i).simplified().toCaseFolded();
            if (!index->contains(key)) {
                index->insert(key, i);
            }
        }
    }
    QList<int> tags;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString tag = part.simplified();
        if (tag.isEmpty()) {
            continue; // the export ends every tag with "; "
        }
        const QString key = tag.toCaseFolded();
        auto found = index->constFind(key);
        if (found == index->constEnd()) {
            // Appending comes first, so that size() - 1 is the new tag's position: in a list of
            // three it gets 3. The tag stays in the list even if the caller discards the record.
            def.values.append(tag);
            found = index->insert(key, def.values.size() - 1);
        }
        tags.append(*found);
    }
    // The record holds positions in the field's list, not tag texts.
    record->setListIntValue(n, tags, def.fieldId);
}

void RowConverter::readLocation(CDataFile::slinedata* record, int n, const QString& text) {
    const QString& id = m_db->doc.docHeader.at(n).fieldId;
    const QStringList parts = text.split(QLatin1Char(';'));
    double latitude = 0.0;
    double longitude = 0.0;
    // With a semicolon present the halves go through readNumber(), so decimal commas work: "48,5;
    // 9,25" gives 48.5 and 9.25. Parts after the second are ignored.
    if (parts.size() >= 2) {
        // The export's "latitude; longitude".
        if (readNumber(parts.at(0), &latitude) && readNumber(parts.at(1), &longitude)) {
            record->setStdLocation(n, CDataFile::SDTLocation(id, latitude, longitude), id);
        } else {
            refuse(n);
        }
        return;
    }
    // Two numbers apart in any other way: every character but the digits, the
    // point and a minus sign before a digit becomes a blank.
    QString cleaned;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A hyphen followed by a digit is a sign, any other a separator: "48.5 - 9.1" gives 48.5
        // and 9.1, while "48.5, -9.1" keeps the minus. A comma separates here and is no decimal
        // point.
        const bool minus = c == QLatin1Char('-') && i + 1 < text.size() && asciiDigit(text.at(i + 1));
        if (const char digit = asciiDigit(c)) {
            cleaned += QLatin1Char(digit);
        } else {
            cleaned += c == QLatin1Char('.') || minus ? c : QLatin1Char(' ');
        }
    }
    const QStringList numbers = cleaned.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each piece must be a number as a whole. In "lat. 48.5 9.1" the first piece is the lone ".",
    // so the cell is refused.
    if (numbers.size() >= 2 && finiteNumber(numbers.at(0), &latitude) && finiteNumber(numbers.at(1), &longitude)) {
        record->setStdLocation(n, CDataFile::SDTLocation(id, latitude, longitude), id);
    } else {
        refuse(n);
    }
}

QString RowConverter::imagePath(const QString& name) {
    // m_folder and the name are simply joined, which is why the folder needs its trailing "/".
    const QString path = QDir::cleanPath(QFileInfo(name).isAbsolute() ? name : m_folder + name);
    // Empty when no such file exists. Links are resolved, so a link in the folder that leads
    // elsewhere counts as outside.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The added "/" stops a sibling from matching: with the folder /data/csv, the file
    // /data/csv2/a.png is outside.
    const bool inside = !m_canonicalFolder.isEmpty() && !canonical.isEmpty() &&
                        canonical.startsWith(m_canonicalFolder + QLatin1Char('/'));
    if (inside || canonical.isEmpty()) {
        return path; // a missing file fails in the store and is reported there
    }
    // The answer is kept for the converter's lifetime, so later pictures do not ask again. Without
    // a callback it is "skip".
    if (m_outsideAnswer < 0) {
        m_outsideAnswer = m_askOutside && m_askOutside(path) ? 1 : 0;
    }
    return m_outsideAnswer == 1 ? path : QString();
}

// Judges the name alone, so other text in a picture column is turned away before the disk or the
// store is touched.
bool RowConverter::isPictureName(const QString& name) {
    static const QStringList suffixes = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("png"),
                                         QStringLiteral("jpg"), QStringLiteral("jpeg")};
    return std::any_of(suffixes.cbegin(), suffixes.cend(),
                       [&name](const QString& suffix) { return name.endsWith(suffix, Qt::CaseInsensitive); });
}

// Returns the id (0 or more), -1 for a picture not stored, or kPending when deferring, in which
// case *pendingKey names it for a later placement. Deferral needs pendingKey; without it the
// picture is stored at once.
int RowConverter::storePicture(int n, const QString& name, QString* stored, QString* pendingKey) {
    const QString path = imagePath(name);
    if (stored) {
        *stored = path;
    }
    if (path.isEmpty() || !m_store) {
        refuse(n);
        return -1;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path makes different spellings of one file share a key; a missing file has
    // none and goes by its cleaned path.
    const QString key = canonical.isEmpty() ? path : canonical;
    if (m_leftOutPictures.contains(key)) {
        return -1; // told of already
    }
    const auto known = m_storedPictures.constFind(key);
    if (m_defer && pendingKey) {
        // Placed later, also when stored already, so the list keeps the
        // cell's order.
        if (known == m_storedPictures.constEnd() && !QFileInfo(path).isFile()) {
            leaveOut(key, path, true, QString());
            return -1;
        }
        // m_handedOver is not emptied by takePendingPictures(), so a file named again in a later
        // batch gets another placement but is not decoded twice.
        if (known == m_storedPictures.constEnd() && !m_handedOver.contains(key)) {
            m_handedOver.insert(key);
            m_toDecode.append({key, path});
        }
        *pendingKey = key;
        return kPending;
    }
    if (known != m_storedPictures.constEnd()) {
        return *known;
    }
    const idNameImg added = m_store->addImage(path);
    if (added.id >= 0) {
        m_storedPictures.insert(key, added.id);
        return added.id;
    }
    // The disk is looked at only after the store has failed, to tell a missing file from one it
    // refused.
    const bool missing = !QFileInfo(path).isFile();
    leaveOut(key, path, missing,
             missing ? QString() : m_imageRefusal ? m_imageRefusal(path) : m_store->addImageRefusal());
    return -1;
}

void RowConverter::leaveOut(const QString& key, const QString& path, bool missing, const QString& reason) {
    // Told of once, in the import's closing message, however many rows or
    // columns name the picture.
    if (m_leftOutPictures.contains(key)) {
        return;
    }
    // Recorded before counting, so storePicture() returns early for this key in later rows.
    m_leftOutPictures.insert(key);
    PictureLeftOut left;
    left.path = path;
    left.missing = missing;
    left.reason = reason;
    // The first of each kind keep their names, so missing pictures are
    // named even after many that could not be read.
    const int counted = ++(left.missing ? m_leftovers.missingPictures : m_leftovers.refusedPictures);
    // The two kinds are counted apart, so the list holds up to 50 of each; the 51st missing
    // picture raises the count but is not named.
    if (counted <= Leftovers::namedPictures) {
        m_leftovers.pictures.append(left);
    }
}

// Deferred pictures are not yet in the record's list, so readImages() adds this number when it
// checks the limit.
int RowConverter::pendingIn(const CDataFile::slinedata* record, int n) const {
    // Only the record being converted has placements at the end of the list.
    int count = 0;
    // Rows are converted one after another, so the walk back can stop at the first placement of
    // another record and need not pass over the whole import.
    for (auto it = m_placements.crbegin(); it != m_placements.crend() && it->record == record; ++it) {
        count += it->field == n && !it->icon ? 1 : 0;
    }
    return count;
}

QVector<PendingPicture> RowConverter::takePendingPictures() {
    QVector<PendingPicture> taken;
    // The swap leaves m_toDecode empty for the next batch.
    taken.swap(m_toDecode);
    return taken;
}

void RowConverter::pictureStored(const QString& key, int id) {
    // Serves both placePictures() and later rows that name the same file.
    m_storedPictures.insert(key, id);
}

void RowConverter::pictureLeftOut(const QString& key, const QString& path, const QString& reason) {
    // Looks at the disk again, because the file may have gone since storePicture() saw it.
    leaveOut(key, path, !QFileInfo(path).isFile(), reason);
}

// Run it after the results are reported: the placements are dropped at the end, so a picture
// reported later no longer reaches these records.
void RowConverter::placePictures() {
    for (const Placement& place : qAsConst(m_placements)) {
        // A key without a stored id gives -1, which skips pictures left out or never reported.
        const int id = m_storedPictures.value(place.key, -1);
        if (id < 0) {
            continue;
        }
        const QString& fieldId = m_db->doc.docHeader.at(place.field).fieldId;
        if (place.icon) {
            // The icon is read back first so that only its value changes.
            CDataFile::SDTIcon icon = place.record->getSdtIcon(place.field, fieldId);
            icon.value = id;
            place.record->setSdtIcon(place.field, icon, fieldId);
        } else {
            place.record->appendListIdNameImg(place.field, idNameImg{id, place.name}, fieldId);
        }
        m_placedAny = true;
    }
    // The placements hold plain record pointers; once they are cleared, the caller may delete the
    // records.
    m_placements.clear();
}

// The icon is one stored picture: the export writes its file name.
void RowConverter::readIcon(CDataFile::slinedata* record, int n, const QString& text) {
    const QString& id = m_db->doc.docHeader.at(n).fieldId;
    CDataFile::SDTIcon icon = record->getSdtIcon(n, id);
    // The default icon is dropped up front, so an empty, refused or failed name ends with 0.
    icon.value = 0;
    QString name = text.trimmed();
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    if (!name.isEmpty()) {
        if (!isPictureName(name)) {
            refuse(n);
        } else {
            QString key;
            const int stored = storePicture(n, name, nullptr, &key);
            if (stored == kPending) {
                m_placements.append({record, n, key, QString(), true});
            }
            // Both -1 and kPending (-2) become 0 here; a pending icon gets its id in
            // placePictures().
            icon.value = qMax(0, stored);
        }
    }
    record->setSdtIcon(n, icon, id);
}

void RowConverter::readImages(CDataFile::slinedata* record, int n, const QString& text) {
    const QString& id = m_db->doc.docHeader.at(n).fieldId;
    // One name per line. The field's default pictures were held back by recordFromDefaults(), so
    // the names build the list from empty.
    const QStringList names = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < names.size(); ++i) {
        QString name = names.at(i);
        name.remove(QLatin1Char('\r'));
        // Removes a backslash followed by the letter r as well, not just the real carriage return
        // above.
        name.remove(QLatin1String("\\r"));
        if (name.trimmed().isEmpty()) {
            continue;
        }
        if (!isPictureName(name)) {
            refuse(n);
            continue;
        }
        // Pending pictures count towards the limit even if they turn out not to be stored.
        if (record->getListIdNameImgSize(n, id) + pendingIn(record, n) >= maxImages) {
            // Counts the remaining lines in one go: with 53 usable names the loop stops at i = 50
            // and refuses 3.
            refuse(n, names.size() - i);
            break;
        }
        QString path;
        QString key;
        const int stored = storePicture(n, name, &path, &key);
        if (stored == kPending) {
            // storePicture() fills path for a pending picture too. baseName() ends at the first
            // dot, so "trip.day1.jpg" is listed as "trip".
            m_placements.append({record, n, key, QFileInfo(path).baseName(), false});
        } else if (stored >= 0) {
            record->appendListIdNameImg(n, idNameImg{stored, QFileInfo(path).baseName()}, id);
        }
    }
}

} // namespace Csv
