/*
 * Loads and saves whole text files, turns images into bytes or text, waits while events run, and
 * appends debug output. The functions share no state, and a file opened here closes when its local
 * object goes out of scope. Text is cut at its first zero character both on saving and on loading.
 */
#include "settings/FileFunctions.h"

#include <QBuffer>
#include <QDataStream>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

QString readStringFromFIle(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("");
    }
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    return QString::fromUtf8(bytes);
}

bool saveStringToFile(QString text, QString path, bool overwrite) {
    if (!overwrite && QFileInfo::exists(path)) {
        return false;
    }
    const int zero = text.indexOf(QChar(0));
    if (zero >= 0) {
        text.truncate(zero);
    }
    // Until commit() renames the temporary file, an existing file at path keeps its old contents,
    // so the early returns below leave it intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void wait(int ms) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    // Other event handlers can run inside this call, so state the caller checked beforehand may
    // have changed on return.
    loop.exec();
}

QImage* copyImage(QImage image) {
    // A deep copy is the image drawn at the top-left of one of its own size
    // and format, without blending it over uninitialised pixels.
    return new QImage(image.copy());
}

QByteArray imageToByteArray(QImage image) {
    QByteArray bytes;
    // byteArrayToImage relies on the same default stream version; a version set here must be set
    // there too.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << image;
    return bytes;
}

QImage byteArrayToImage(QByteArray bytes) {
    QImage image;
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream >> image;
    return image;
}

QString imageToBase64(QImage image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A null image writes nothing, so the result is then just the prefix.
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

void debug_out(const char* text) {
    if (!text) {
        return;
    }
    QFile file(QStringLiteral("deb.txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(text);
    }
}

void debug_out(QString& text) {
    // The temporary byte array lives until the call returns, which keeps the pointer valid.
    debug_out(text.toLatin1().constData());
}

void debug(QString text) {}

void debug(int value) {}
