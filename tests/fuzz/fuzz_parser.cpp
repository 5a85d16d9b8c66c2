// libFuzzer target for the parser file reader: any bytes must read as a
// set or give a reason, never crash or allocate without bound.
#include "online/ParserFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scriptStruct set;
    QString error;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    if (ParserFile::read(bytes, set, &error) != ParserFile::Result::Ok && !set.parsers.isEmpty()) {
        __builtin_trap(); // a refused file must leave the set empty
    }
    return 0;
}
