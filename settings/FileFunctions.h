#pragma once
// Small file, image and debug helpers shared by every part of the program.

#include <QByteArray>
#include <QImage>
#include <QString>

// The file's contents up to the first zero byte, decoded as UTF-8; an empty
// (not null) string when it cannot be opened.
QString readStringFromFIle(QString path);

// Writes the text's UTF-8 bytes (up to a first U+0000) to path, through a
// temporary file renamed over it. Without overwrite, an existing file or
// folder at path makes it return false without writing. False also when the
// file cannot be written.
bool saveStringToFile(QString text, QString path, bool overwrite);

// Runs a local event loop for ms milliseconds, so events keep flowing.
void wait(int ms);

// A copy of the image on the heap, owned by the caller; a null image for a
// null input.
QImage* copyImage(QImage image);

// The image in QDataStream form (the library's default stream version).
QByteArray imageToByteArray(QImage image);
// The image read back from that form; a null image when the bytes hold none.
QImage byteArrayToImage(QByteArray bytes);
// "data:image/png;base64," and the Base64 text of the image as PNG.
QString imageToBase64(QImage image);

// Appends the text's Latin-1 bytes to "deb.txt" in the current folder.
void debug_out(QString& text);
void debug_out(const char* text);

// Debug hooks that do nothing on this platform.
void debug(QString text);
void debug(int value);
