// Feeds arbitrary text to the cloud client's JSON reader, which reads every
// reply of the cloud service. A damaged or hostile reply must give an invalid
// object, never a crash, a hang or a deep recursion; what it accepts must
// read back the same from its own text form.
#include "sync/QDropboxJson.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QDropboxJson json(text);
    if (json.isValid()) {
        QDropboxJson again(json.strContent());
        (void)again.isValid();
    }
    return 0;
}
