#pragma once
// Small helpers shared by the image store tests.

#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "settings/CAppSettings.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace imgtest {

// A camera photo of 4000 x 3000 as a JPEG: smooth colours with noise, so
// that it packs like one.
inline QByteArray photoJpeg() {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int n = int(noise.bounded(24));
            row[x] = qRgb((x / 16 + n) & 0xff, (y / 12 + n) & 0xff, ((x + y) / 28 + n) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(92);
    writer.write(picture);
    return bytes;
}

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

// An image store over a temporary folder: its pictures in db/, its
// thumbnails in cache/, and src/ for the files a test adds; `adjust` changes
// the store's settings before it is made. With the settings a picture
// editor over the store takes.
struct StoreFolder {
    QTemporaryDir dir;
    CAppSettings settings{nullptr, nullptr};
    std::unique_ptr<CStorage> storage;

    explicit StoreFolder(const std::function<void(CStorageSettings&)>& adjust = nullptr) {
        QDir(dir.path()).mkpath("db");
        QDir(dir.path()).mkpath("cache");
        QDir(dir.path()).mkpath("src");
        CStorageSettings s;
        s.docFolder = dir.path() + "/db/";
        s.cacheFolder = dir.path() + "/cache/";
        if (adjust) {
            adjust(s);
        }
        storage = std::make_unique<CStorage>(nullptr, s);
    }
    // A w x h picture of one colour at src/name.
    QString picture(const QString& name, int w = 40, int h = 30) const {
        const QString path = dir.path() + "/src/" + name;
        writeImage(path, w, h);
        return path;
    }
    // These bytes at src/name; empty when they could not be written.
    QString source(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.path() + "/src/" + name;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    }
    QString stored(int id) const { return storage->getNamebyID(id, false); }
    QStringList storedFiles() const { return filesIn(dir.path() + "/db"); }
};

// The texts of a box's labels, joined by spaces.
inline QString boxText(QWidget* box) {
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(' ');
}

// Waits until the editor has stored or refused every file handed to it.
inline void settle(CImageManager* editor) {
    QElapsedTimer clock;
    clock.start();
    while (editor->isAdding() && clock.elapsed() < 60000) {
        QTest::qWait(5);
    }
    QVERIFY2(!editor->isAdding(), "hang guard");
}

} // namespace imgtest
