// The found item into a new record of the open database.
#include "online/CParserTools.h"

#include "images/CStorage.h"
#include "online/FieldMappingCache.h"
#include "online/FoundValues.h"
#include "online/ParserMapping.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// Order matters here: a pair's position is the field index that store later writes to.
QVector<QPair<QString, int>> headerOf(const CDataFile* file) {
    QVector<QPair<QString, int>> header;
    header.reserve(file->doc.docHeader.size());
    for (const CDataFile::sdtype& field : file->doc.docHeader) {
        header.append({field.fieldId, int(field.type)});
    }
    return header;
}

// Compares position by position, so two swapped fields already count as a different header. The
// cached labels are kept by field index, and reusing them after a swap would put values into the
// wrong fields.
bool sameHeader(const QVector<QPair<QString, int>>& header, const CDataFile* file) {
    const QVector<CDataFile::sdtype>& fields = file->doc.docHeader;
    if (header.size() != fields.size()) {
        return false;
    }
    for (int i = 0; i < fields.size(); ++i) {
        if (header.at(i).first != fields.at(i).fieldId || header.at(i).second != int(fields.at(i).type)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool FieldMappingCache::matches(CDataFile* f, const QString& s, const QString& storedNow) const {
    // A "NEW_SCRIPT" declaration takes its rows from the parser file on disk,
    // which may have been replaced meanwhile.
    return !s.contains(QLatin1String("NEW_SCRIPT")) && file == f && script == s && docType == f->doc.docType && stored == storedNow && sameHeader(header, f);
}

// Needs a non-null dataFile, which getFields checks first. The returned reference points into
// m_fieldMapping and holds only until a later call rebuilds the cache.
const FieldMappingCache& CParserTools::fieldMapping(const QString& script) {
    const QString storedNow = dataFile->doc.docProperties.value(ParserMapping::settingKey);
    if (m_fieldMapping && m_fieldMapping->matches(dataFile, script, storedNow)) {
        return *m_fieldMapping;
    }
    ParserMapping mapping(dataFile, script, false);
    // The mapping is written back as the dialog would leave it; the next
    // item then finds that text and reuses what was derived here.
    mapping.writeBack();
    auto cache = std::make_unique<FieldMappingCache>();
    cache->file = dataFile;
    cache->script = script;
    cache->docType = dataFile->doc.docType;
    cache->header = headerOf(dataFile);
    // Read again after writeBack instead of taken from storedNow, since writing may have changed
    // the text and the older one would then never match.
    cache->stored = dataFile->doc.docProperties.value(ParserMapping::settingKey);
    cache->labels.resize(cache->header.size());
    // A field that no row names keeps an empty list, so labels stays parallel to header.
    for (int i = 0; i < cache->header.size(); ++i) {
        for (const ParserRow& row : mapping.rows()) {
            if (row.fieldId == cache->header.at(i).first) {
                cache->labels[i].append(row.label);
            }
        }
    }
    // Numbers run on across fields: labels A, B for field 0 and A for field 1 give A=0, B=1, A=2,
    // which sort to A0, A2, B1.
    for (const QStringList& labels : qAsConst(cache->labels)) {
        for (const QString& label : labels) {
            cache->slotsByLabel.append({label, cache->slotCount++});
        }
    }
    std::stable_sort(cache->slotsByLabel.begin(), cache->slotsByLabel.end(),
                     [](const QPair<QString, int>& a, const QPair<QString, int>& b) { return a.first < b.first; });
    m_fieldMapping = std::move(cache);
    return *m_fieldMapping;
}

void CParserTools::getFields(const QString& script) {
    if (!dataFile) {
        foundImages.clear();
        foundValues.clear();
        return;
    }
    const FieldMappingCache& mapping = fieldMapping(script);
    newRecord = new CDataFile::slinedata;
    dataFile->construcDataLine(newRecord);
    // The defaults go in before the found values, so a field for which nothing is found keeps its
    // default.
    if (dataFile->doc.defaultLine) {
        dataFile->copyDataLine(dataFile->doc.defaultLine, newRecord, nullptr);
    }
    // The values by slot, found in one walk along the sorted values and labels.
    QVarLengthArray<QString, 32> values(mapping.slotCount);
    auto found = foundValues.cbegin();
    for (const QPair<QString, int>& slot : mapping.slotsByLabel) {
        int order = -1;
        // A match does not advance found, so a label used by two fields serves both: with A0, A2,
        // B1, the value of A lands in slots 0 and 2.
        while (found != foundValues.cend() && (order = QString::compare(found.key(), slot.first)) < 0) {
            ++found;
        }
        // No values are left for the remaining labels; their slots stay empty, and store skips
        // empty texts except for image lists.
        if (found == foundValues.cend()) {
            break;
        }
        if (order == 0) {
            values[slot.second] = found.value();
        }
    }
    auto* storage = dynamic_cast<CStorage*>(dataFile->storage);
    int slot = 0;
    for (int i = 0; i < mapping.labels.size(); ++i) {
        // Must visit labels in the order fieldMapping numbered them, because slot is simply
        // counted up. A field without labels never reaches store.
        for (int k = 0; k < mapping.labels.at(i).size(); ++k) {
            FoundValues::store(dataFile, newRecord, i, values.at(slot++), foundImages, storage);
        }
    }
    foundImages.clear();
    foundValues.clear();
}
