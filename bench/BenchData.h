#pragma once
// The benchmark databases (BenchN.hx, N records, written by hx_samplemaker
// into this build's bench/data folder on first use) and loading them.

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "settings/CAppSettings.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace bench {

// The path of the database of `records` records; empty, with *error set,
// when it is missing and cannot be written.
inline QString databasePath(int records, QString* error) {
    const QString bin = QCoreApplication::applicationDirPath();
    const QString folder = QDir::cleanPath(bin + QStringLiteral("/../bench/data"));
    const QString path = folder + QStringLiteral("/Bench%1.hx").arg(records);
    if (QFileInfo::exists(path)) {
        return path;
    }
    QProcess maker;
    maker.start(QDir::cleanPath(bin + QStringLiteral("/../tools/hx_samplemaker")),
                {QStringLiteral("bench"), folder, QString::number(records)});
    if (!maker.waitForFinished(600000) || maker.exitCode() != 0 || !QFileInfo::exists(path)) {
        *error = QStringLiteral("no %1: build the hx_samplemaker target").arg(path);
        return QString();
    }
    return path;
}

// A database loaded as the data layer loads it, without a window.
struct OpenDatabase {
    std::unique_ptr<CAppSettings> settings = std::make_unique<CAppSettings>();
    std::unique_ptr<CStorage> storage = std::make_unique<CStorage>(nullptr, CStorageSettings());
    std::unique_ptr<CDataFile> db = std::make_unique<CDataFile>(storage.get(), settings.get(), false);

    bool open(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        QDataStream in(&file);
        const QFileInfo info(path);
        return db->load(in, info.absolutePath() + QLatin1Char('/'), info.fileName(), nullptr) == 0;
    }
};

inline double secondsOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace bench
