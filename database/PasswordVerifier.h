#pragma once
// Salted PBKDF2-SHA256 verifiers for database passwords. A verifier is kept
// in the database header in place of the password; the password itself is
// never stored.
//
// Form: "$pbkdf2-sha256$" iterations "$" base64(salt) "$" base64(key). The
// leading "$" lies outside the letters of the older scrambled form ("a"-"p"
// and "A"-"P"), so the two forms can never be confused.

#include <QByteArray>
#include <QString>

namespace PasswordVerifier {

constexpr int defaultIterations = 100000;
constexpr int saltBytes = 16;
// Bound on the iterations read from a file, so a damaged header cannot make
// a password check run for hours.
constexpr int maxIterations = 10000000;

// A new verifier of the password with a fresh random salt from the system
// generator. Two calls never give the same text.
QString make(const QString& password, int iterations = defaultIterations);

// Whether the stored text is in the verifier form (it may still be damaged).
bool isVerifier(const QString& stored);

// Whether typed is the password the verifier was made from. An empty typed
// text, a damaged verifier or a text in another form gives false. The keys
// are compared in constant time.
bool matches(const QString& typed, const QString& stored);

} // namespace PasswordVerifier
