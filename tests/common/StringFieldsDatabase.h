#pragma once
// The database the look-up windows' tests and benchmarks work on: String
// fields of the given ids (each its own caption) and the default record
// made from them.
#include "database/CDataFile.h"

#include <initializer_list>

namespace hxtest {

inline void addStringFields(CDataFile& df, std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
        CDataFile::sdtype f;
        f.type = CDataFile::etString;
        f.fieldId = id;
        f.caption = id;
        df.doc.docHeader.append(f);
    }
    df.doc.defaultLine = new CDataFile::slinedata;
    df.construcDataLine(df.doc.defaultLine);
}

} // namespace hxtest
