#pragma once
// Copies of the sample databases the build writes, for tests that open,
// change or back up a database.

#include "tests/common/HxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace samplefixture {

// Copies the sample `name` (e.g. "Coins.hx") with its image folder into
// `folder`; the copy's path, or an empty string when a copy failed.
inline QString copySample(const QString& name, const QString& folder) {
    const QString samples = hxtest::resourcesFolder() + "samples/";
    const QString images = QFileInfo(name).completeBaseName();
    QDir().mkpath(folder + "/" + images);
    if (!QFile::copy(samples + name, folder + "/" + name)) {
        return QString();
    }
    for (const QString& file : QDir(samples + images).entryList(QDir::Files)) {
        if (!QFile::copy(samples + images + "/" + file, folder + "/" + images + "/" + file)) {
            return QString();
        }
    }
    return folder + "/" + name;
}

} // namespace samplefixture
