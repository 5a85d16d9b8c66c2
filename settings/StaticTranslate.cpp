#include "settings/StaticTranslate.h"

#include <QFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Longer lines are taken as several lines of this length and the rest.
constexpr qint64 kMaxLineLength = 4096;

} // namespace

QString CTranslate::t(const QString& text) const {
    const auto found = m_index.constFind(text);
    return found == m_index.constEnd() ? text : found.value();
}

QString CTranslate::tb(const QString& text) const {
    for (const auto& pair : m_pairs) {
        if (pair.second == text) {
            return pair.first;
        }
    }
    return text;
}

void CTranslate::setLang(const QString& path) {
    m_pairs.clear();
    m_index.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    // Binary mode: text mode would drop 0x0D bytes inside UTF-16 code
    // units; readLine itself takes "\n" and "\r\n" as line ends. The
    // byte-order mark chooses the byte order and is not part of the text.
    const QByteArray mark = file.peek(2);
    const char* codec = "UTF-16";
    if (mark == QByteArray("\xff\xfe", 2)) {
        codec = "UTF-16LE";
    } else if (mark == QByteArray("\xfe\xff", 2)) {
        codec = "UTF-16BE";
    }
    if (qstrcmp(codec, "UTF-16") != 0) {
        file.read(2);
    }
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForName(codec));
    stream.setAutoDetectUnicode(false);
    while (!stream.atEnd()) {
        const QString line = stream.readLine(kMaxLineLength);
        if (line.isNull()) {
            break;
        }
        const QStringList pieces = line.split(QStringLiteral("##"));
        if (pieces.size() == 2 && !pieces[0].isEmpty() && !pieces[1].isEmpty()) {
            m_pairs.append({pieces[0], pieces[1]});
            if (!m_index.contains(pieces[0])) {
                m_index.insert(pieces[0], pieces[1]);
            }
        }
    }
}

QString StaticTranslate::t(const QString& text) {
    return table().t(text);
}

QString StaticTranslate::tb(const QString& text) {
    return table().tb(text);
}

void StaticTranslate::setLang(const QString& path) {
    table().setLang(path);
}

CTranslate& StaticTranslate::table() {
    static CTranslate translations;
    return translations;
}
