#pragma once
// Files, folder trees and database headers on disk for the folder, backup
// and restore tests.

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QtTest>

namespace folderfixtures {

inline void writeFile(const QString& path, const QByteArray& bytes = QByteArray("x")) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// The visible and hidden files below a folder, as relative paths.
inline QStringList treeOf(const QString& root) {
    QStringList out;
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            out << entry.fileName() + QLatin1Char('/');
            for (const QString& inner : treeOf(entry.absoluteFilePath())) {
                out << entry.fileName() + QLatin1Char('/') + inner;
            }
        } else {
            out << entry.fileName();
        }
    }
    return out;
}

struct HeaderSpec {
    const char* magic = "HoardexFile->";
    qint32 version = 535;
    QString name = QStringLiteral("Coins");
    QString cfuid = QStringLiteral("id-1");
    qint32 access = 0;
    QString password;
    qint32 type = 22;
    qint32 count = 3;
    QImage icon;
    QByteArray iconPng; // when set, the icon's PNG file as it is, in place of `icon`
};

inline QByteArray headerBytes(const HeaderSpec& h) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << h.magic << h.version << h.name << h.cfuid << h.access << h.password << h.type << h.count;
    if (h.iconPng.isEmpty()) {
        out << h.icon;
    } else {
        out << qint32(1);
        out.writeRawData(h.iconPng.constData(), h.iconPng.size());
    }
    out << qint32(0);
    return bytes;
}

// A folder whose path has exactly `length` characters: a long file name no
// longer fits below it while short names still do, so copies into it fail
// part way, also for root.
inline QString deepFolder(const QString& root, int length) {
    QString path = root;
    while (length - path.size() > 201) {
        path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    }
    if (length - path.size() > 1) {
        path += QLatin1Char('/') + QString(length - path.size() - 1, QLatin1Char('e'));
    }
    QDir().mkpath(path);
    return path;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace folderfixtures
