#pragma once
// Small helpers shared by the image store tests.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

namespace imgtest {

// Writes a w x h picture of one colour; the format follows the suffix.
inline bool writeImage(const QString& path, int w, int h, QColor color = QColor(40, 120, 200)) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path);
}

inline QSize imageSize(const QString& path) {
    return QImageReader(path).size();
}

inline QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace imgtest
