#pragma once
// The picture decoders this process runs now: its children of that name
// that have not ended.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

namespace hxtest {

inline int runningDecoders() {
    int count = 0;
    const QByteArray parent = QByteArray::number(qint64(getpid()));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!entry.at(0).isDigit() || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        const int open = text.indexOf('(');
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        // The name is cut to 15 characters; state Z is a decoder that ended.
        if (open > 0 && text.mid(open + 1, close - open - 1).startsWith("hoardex-picture") && fields.size() > 1 &&
            fields.at(0) != "Z" && fields.at(1) == parent) {
            ++count;
        }
    }
    return count;
}

} // namespace hxtest
