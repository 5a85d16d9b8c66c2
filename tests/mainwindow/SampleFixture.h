#pragma once
// Copies of the sample databases the build writes, for tests that open,
// change or back up a database.

#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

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

// A shown 1280 x 720 window (no backups) with a copy of the sample `name`
// in `folder` opened; null when the copy failed.
inline std::unique_ptr<CDedorazor> openSampleWindow(const QString& name, const QString& folder) {
    if (copySample(name, folder).isEmpty()) {
        return nullptr;
    }
    auto content = std::make_unique<CDedorazor>(nullptr);
    content->settings->backupCount = 0;
    content->resize(1280, 720);
    content->show();
    content->datafile->setCFilePath(folder);
    content->datafile->setCFileName(name);
    content->OnOpenDoc(true);
    return content;
}

} // namespace samplefixture
