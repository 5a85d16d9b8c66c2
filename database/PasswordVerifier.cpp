/*
 * Turns a password into a self-describing text and checks typed passwords against such a text.
 * make joins the marker, iteration count, salt and key with "$"; matches takes them apart again,
 * derives a key from the typed password with the stored salt and count, and compares the two. Both
 * go through derive, so hash, text encoding and key length agree.
 */
#include "database/PasswordVerifier.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QLatin1String marker("$pbkdf2-sha256$");
constexpr int keyBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              keyBytes);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Differences are gathered with OR, so the loop runs to the end wherever the first mismatch
    // lies.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    }
    return difference == 0;
}

} // namespace

namespace PasswordVerifier {

QString make(const QString& password, int iterations) {
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(password, salt, iterations);
    return marker + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool isVerifier(const QString& stored) {
    return stored.startsWith(marker);
}

bool matches(const QString& typed, const QString& stored) {
    if (typed.isEmpty() || !isVerifier(stored)) {
        return false;
    }
    // Base64 text holds no "$", so an intact verifier gives exactly three parts: count, salt and
    // key.
    const QStringList parts = stored.mid(marker.size()).split(QLatin1Char('$'));
    if (parts.size() != 3) {
        return false;
    }
    bool ok = false;
    const int iterations = parts.at(0).toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxIterations) {
        return false;
    }
    // Aborting on errors makes a stray character a failure; the default decoding would skip it.
    const auto decode = [](const QString& text, QByteArray* out) {
        const QByteArray::FromBase64Result result =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *out = result.decoded;
        return bool(result);
    };
    QByteArray salt;
    QByteArray key;
    if (!decode(parts.at(1), &salt) || !decode(parts.at(2), &key) || salt.isEmpty() || key.size() != keyBytes) {
        return false;
    }
    return equalInConstantTime(derive(typed, salt, iterations), key);
}

} // namespace PasswordVerifier
