// Construction, clearing, run-time data and record ids of the database.
#include "database/CDataFile.h"

#include "database/IImageStore.h"
#include "settings/CAppSettings.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

// A header-only instance returns before anything is set up: `storage`, `settings` and
// `doc.defaultLine` stay null, which is why later methods test them. A full instance attaches to
// the image store before clearDoc, which already calls into it.
CDataFile::CDataFile(IImageStore* storage, CAppSettings* settings, bool headerOnly) : headerOnly(headerOnly) {
    if (headerOnly) {
        return;
    }
    this->storage = storage;
    this->settings = settings;
    if (storage) {
        storage->attachDatabase(this);
    }
    doc.defaultLine = new slinedata;
    localData.docFolder = CAppSettings::getDefaultDocFolder(QString());
    clearDoc();
    oldVersionBD = false;
}

// Detaching comes first, so the store is told while the records still exist. The store itself is
// not owned and is left alive.
CDataFile::~CDataFile() {
    if (storage) {
        storage->detachDatabase(this);
    }
    for (slinedata* record : qAsConst(doc.records)) {
        freeDataLine(record);
        delete record;
    }
    doc.records.clear();
    if (doc.defaultLine) {
        freeDataLine(doc.defaultLine);
        delete doc.defaultLine;
        doc.defaultLine = nullptr;
    }
}

// Returns the object to a state with no open database, releasing the records. Members not reset
// here keep their values, among them `docName`, `cfuid`, `doc.icon` and `docFolder`.
void CDataFile::clearDoc() {
    doc.filters.clear();

    for (slinedata* record : qAsConst(doc.records)) {
        freeDataLine(record);
        delete record;
    }
    // Only the holders are released; the default-values record itself stays allocated for the next
    // database.
    if (doc.defaultLine) {
        freeDataLine(doc.defaultLine);
    }
    doc.records.clear();

    doc.docHeader.clear();
    doc.forms.clear();
    doc.persons.clear();

    // Keys restart at 0, so a key kept from before the clear may match a different record
    // afterwards.
    doc.nextLineKey = 0;
    doc.accessMode = 0;
    doc.viewScale = 0;
    doc.curSettings.curPosition = 0;
    doc.curSettings.numFormat = 0;
    doc.sortState = 0;
    doc.catFieldIndex = 0;
    doc.password.clear();
    doc.curTempl.clear();
    doc.curSettings.curSymbol.clear();
    doc.tagFilterOn = false;

    if (storage) {
        storage->Clear();
    }

    cFilePath.clear();
    cFileName.clear();
    localData.modified = false;
    localData.filterId = 0;
    localData.lastFilterId = 0;

    doc.statDiagrams.clear();
    doc.viewSettings.clear();
    doc.cardSettings.clear();
    doc.docProperties.clear();
    doc.laySet.clear();
    doc.unparsedLaySet.clear();
    doc.curLaySet = 0;
    doc.thumbCount = 1;
}

// Records don't count: a database with field definitions and a path but no records is not empty.
bool CDataFile::isDocEmpty() const {
    return !doc.defaultLine || doc.defaultLine->fieldsSize() == 0 || cFilePath.isEmpty() || cFileName.isEmpty();
}

// Old values are reset before the early return, so a closed database leaves no columns or icon
// behind.
void CDataFile::genLocalData() {
    localData.curItem = -1;
    localData.gridColumns.clear();
    localData.icon16 = QImage();

    if (cFileName.isEmpty() || cFilePath.isEmpty() || !doc.defaultLine || doc.defaultLine->fieldsSize() == 0) {
        return;
    }
    if (!doc.icon.isNull()) {
        localData.icon16 = doc.icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

    for (int i = 0; i < doc.docHeader.size(); ++i) {
        const sdtype& def = doc.docHeader.at(i);
        // Icon fields become columns whatever their `inList` says.
        if (def.inList != 1 && def.type != etIcon) {
            continue;
        }
        snames column;
        column.caption = def.caption;
        column.fieldId = def.fieldId;
        column.spareText1 = def.spareText1;
        column.values = def.values;
        // Position in docHeader, not in gridColumns: with `inList` 1, 0, 1 on non-icon fields, the
        // two columns get indexes 0 and 2.
        column.index = i;
        column.width = def.colWidth;
        column.type = def.type;
        column.inList = def.inList;
        column.listPos = def.listPos;
        localData.gridColumns.append(column);
    }
}

// A factor of 0 or less counts as 2. The random part shifts the clock by up to about 24.8 days
// either way: a wrapped product of 3000000000 becomes -1294967296, some 15 days back.
qint64 CDataFile::OnGenerateStaticID(int factor) {
    const quint32 k = factor > 0 ? quint32(factor) : 2u;
    QRandomGenerator* random = QRandomGenerator::global();
    const quint32 r1 = random->bounded(quint32(0x80000000u));
    const quint32 r2 = random->bounded(quint32(0x80000000u));
    const quint32 r3 = random->bounded(quint32(0x80000000u));
    // The product wraps in 32 bits and is then taken as a signed value, so an
    // id may lie below the current time.
    const qint32 product = qint32(r1 * r2 * r3 * k);
    return QDateTime::currentMSecsSinceEpoch() + qint64(product);
}

void CDataFile::OnChectDBToUStaticID() {
    // Every open asks; a database whose records all have ids needs no set
    // of them.
    const auto lacksId = [](const slinedata* record) { return record->staticID == 0; };
    if (std::none_of(doc.records.cbegin(), doc.records.cend(), lacksId)) {
        return;
    }
    QSet<qint64> inUse;
    inUse.reserve(doc.records.size());
    for (const slinedata* record : qAsConst(doc.records)) {
        // The 0 of records without an id goes in too, so 0 could not be accepted as a candidate.
        inUse.insert(record->staticID);
    }
    // Records receive their ids from the last to the first.
    for (int i = doc.records.size() - 1; i >= 0; --i) {
        slinedata* record = doc.records.at(i);
        if (record->staticID != 0) {
            continue;
        }
        qint64 candidate = OnGenerateStaticID(2);
        while (inUse.contains(candidate)) {
            candidate = OnGenerateStaticID(2);
        }
        record->staticID = candidate;
        // Needed so that records handled later in this loop cannot receive the same id.
        inUse.insert(candidate);
    }
}

QString CDataFile::sdoc::getFieldName(int n) const {
    if (n < 0 || n >= docHeader.size()) {
        return QString();
    }
    return docHeader.at(n).fieldId;
}
