// The string scrambler: a text doubled around two random letters, enciphered
// with RC4 and written as letter pairs. Database files of older releases
// hold passwords in this form, so every detail here is part of the format.
#include "settings/CAppSettings.h"

#include <QCryptographicHash>
#include <cstdlib>
#include <utility>

namespace {

// The set lives inside the function so that it is built at its first use, even from another file's
// static initialiser. Reads and setScramblerKeys share this one object.
CAppSettings::sScramblerKeys& keys() {
    static CAppSettings::sScramblerKeys values{
        QByteArrayLiteral("hXq7RmT2vLp9KsW4nYc6BdF8gJ"),
        QByteArrayLiteral("WQJXTHZKVRMYGLPN"),
        QStringLiteral("zKq4TwLe8nbYh2Rc"),
    };
    return values;
}

} // namespace

const CAppSettings::sScramblerKeys& CAppSettings::scramblerKeys() {
    return keys();
}

// Text scrambled with an empty or short key reads back only under the same defaultKey and
// keyFiller.
void CAppSettings::setScramblerKeys(const sScramblerKeys& values) {
    keys() = values;
}

// Works in place. RC4 XORs a key stream onto the data, so the same call with the same key
// enciphers and deciphers. A zero keyLength leaves the data unchanged and avoids the modulo by
// zero below.
void CAppSettings::prepareStr(char* data, unsigned length, char* key, unsigned keyLength) {
    if (keyLength == 0) {
        return;
    }
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) {
        s[i] = static_cast<unsigned char>(i);
    }
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % keyLength])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    unsigned i = 0;
    j = 0;
    for (unsigned k = 0; k < length; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[k] = static_cast<char>(static_cast<unsigned char>(data[k]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// A non-empty key gives 16 bytes: later characters are ignored, those above U+00FF become 0. A
// short key is padded by position and length: with 3 characters, byte 3 is filler byte 3 plus 3.
QByteArray CAppSettings::prepareKey(const QString& key) const {
    const int n = key.size();
    if (n == 0) {
        return keys().defaultKey;
    }
    QByteArray prepared(16, '\0');
    for (int i = 0; i < qMin(n, 16); ++i) {
        const ushort code = key.at(i).unicode();
        prepared[i] = code <= 255 ? static_cast<char>(code) : '\0';
    }
    for (int i = n; i < 16; ++i) {
        const QByteArray& filler = keys().keyFiller;
        const int fill = i < filler.size() ? static_cast<unsigned char>(filler.at(i)) : 0;
        prepared[i] = static_cast<char>((fill + n) & 0xFF);
    }
    return prepared;
}

// n Latin-1 characters become 2n + 2 bytes and then 4n + 4 letters: "abc" gives 16. An overlong
// text is refused and left as it was.
bool CAppSettings::eString(QString& text, QString key) {
    if (text.size() > maxScrambleLength) {
        return false;
    }
    const QString source = text.isEmpty() ? keys().emptyMarker : text;
    const int r1 = std::rand();
    const int r2 = std::rand();
    const QString doubled = source + QChar('a' + r1 % 22) + source + QChar('A' + r2 % 22);
    QByteArray bytes = doubled.toLatin1(); // characters above U+00FF become '?'
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    QByteArray rc4Key = prepareKey(key);
    prepareStr(bytes.data(), unsigned(bytes.size()), rc4Key.data(), unsigned(rc4Key.size()));
    QString scrambled;
    scrambled.reserve(bytes.size() * 2);
    for (const char c : qAsConst(bytes)) {
        const auto b = static_cast<unsigned char>(c);
        // Low half first: byte 0x4B becomes "lE", which dString turns back as (108 + 16 * 69 -
        // 113) & 0xFF = 75 = 0x4B.
        scrambled += QChar('a' + (b & 0x0F));
        scrambled += QChar('A' + (b >> 4));
    }
    text = scrambled;
    return true;
}

// A length out of range leaves text untouched, while a mismatch, such as a wrong key causes,
// leaves it empty.
bool CAppSettings::dString(QString& text, QString key) {
    const int length = text.size();
    if (length < 8 || length > maxScrambledLength) {
        return false;
    }
    QByteArray bytes(length / 2, '\0');
    for (int k = 0; k < length / 2; ++k) {
        const ushort c1 = text.at(2 * k).unicode();
        const ushort c2 = text.at(2 * k + 1).unicode();
        const int v1 = c1 > 255 ? 0 : c1;
        const int v2 = c2 > 255 ? 0 : c2;
        // 113 = ('a' + 16 * 'A') mod 256 undoes the pair encoding.
        bytes[k] = static_cast<char>((v1 + 16 * v2 - 113) & 0xFF);
    }
    QByteArray rc4Key = prepareKey(key);
    prepareStr(bytes.data(), unsigned(bytes.size()), rc4Key.data(), unsigned(rc4Key.size()));
    text.clear();
    const int m = length / 4;
    // For 16 letters m is 4: bytes 0 to 2 must equal bytes 4 to 6. Bytes 3 and 7 are the random
    // letters and are not compared.
    for (int i = 0; i <= m - 2; ++i) {
        if (bytes.at(i) != bytes.at(i + m)) {
            return false;
        }
    }
    text = QString::fromLatin1(bytes.constData(), qMax(0, m - 1));
    if (text == keys().emptyMarker) {
        text.clear();
    }
    return true;
}

QString CAppSettings::generateHash(QString text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
