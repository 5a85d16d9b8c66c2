// The found item into a new record of the open database.
#include "online/CParserTools.h"

#include "images/CStorage.h"
#include "online/FoundValues.h"
#include "online/ParserMapping.h"

void CParserTools::getFields(const QString& script) {
    if (!dataFile) {
        foundImages.clear();
        foundValues.clear();
        return;
    }
    ParserMapping mapping(dataFile, script, false);
    newRecord = new CDataFile::slinedata;
    dataFile->construcDataLine(newRecord);
    if (dataFile->doc.defaultLine) {
        dataFile->copyDataLine(dataFile->doc.defaultLine, newRecord, nullptr);
    }
    auto* storage = dynamic_cast<CStorage*>(dataFile->storage);
    const QVector<CDataFile::sdtype>& fields = dataFile->doc.docHeader;
    for (int i = 0; i < fields.size(); ++i) {
        for (const ParserRow& row : mapping.rows()) {
            if (row.fieldId == fields.at(i).fieldId) {
                FoundValues::store(dataFile, newRecord, i, foundValues.value(row.label), foundImages, storage);
            }
        }
    }
    foundImages.clear();
    foundValues.clear();
    mapping.writeBack();
}
