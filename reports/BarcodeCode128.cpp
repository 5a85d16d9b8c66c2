// Code 128 with automatic subsets, GS1-128 and the human-readable line.
#include "reports/BarcodeEncoders.h"

#include <cstring>

namespace {

using uchar = unsigned char;

// False for an index outside the text, so callers may look past either end without a bounds check.
// at() makes no such check.
bool isDigit(const QByteArray& t, int i) { return i >= 0 && i < t.size() && t.at(i) >= '0' && t.at(i) <= '9'; }
uchar at(const QByteArray& t, int i) { return static_cast<uchar>(t.at(i)); }
bool isGs1Marker(uchar c) { return c >= 212 && c <= 217; }

// Symbol value to output byte: 0 becomes 194, 1 to 94 become 33 to 126, and 95 and above become
// 195 and above. So value 12 is ',' and value 99 is 199.
char code128Char(int value) {
    if (value == 0) {
        return char(194);
    }
    return char(value <= 94 ? value + 32 : value + 100);
}

// The inverse of code128Char, needed because the check sum runs over bytes that are already
// encoded.
int symbolValue(uchar e) {
    if (e == 194) {
        return 0;
    }
    return e < 135 ? e - 32 : e - 100;
}

// The order matters: Code128 adds the number of the subset to 103 to get the start value.
enum Subset { A, B, C };

// The "~mkk" escape at i: the check digit it stands for, or 0 when the
// escape does not apply and the tilde is an ordinary byte.
char checkEscape(const QByteArray& t, int i) {
    const int n = t.size();
    if (i < 2 || n < 6 || i > n - 3 || t.at(i) != '~' || i + 1 >= n || t.at(i + 1) != 'm' || !isDigit(t, i + 2) ||
        !isDigit(t, i + 3)) {
        return 0;
    }
    // kk is how many bytes before the tilde to search, counted in the raw text; bytes there that
    // are no digits are skipped. In "1234~m03" the digits are 234, their check digit is 9, and the
    // text becomes "12349".
    const int k = (t.at(i + 2) - '0') * 10 + t.at(i + 3) - '0';
    if (i < k - 1) {
        return 0;
    }
    QByteArray digits;
    for (int p = qMax(0, i - k); p < i; ++p) {
        if (isDigit(t, p)) {
            digits += t.at(p);
        }
    }
    return digits.isEmpty() ? 0 : Find_Mod_10_Digit(digits);
}

// The "~ddd" escape at i: its number, or -1.
int byteEscape(const QByteArray& t, int i) {
    const int n = t.size();
    if (n < 4 || i > n - 3 || t.at(i) != '~' || !isDigit(t, i + 1) || !isDigit(t, i + 2) || !isDigit(t, i + 3)) {
        return -1;
    }
    return (t.at(i + 1) - '0') * 100 + (t.at(i + 2) - '0') * 10 + t.at(i + 3) - '0';
}

// Other numbers are not replaced, so "~065" stays as four ordinary characters.
bool escapableByte(int k) { return (k >= 1 && k <= 31) || k == 197 || k == 202 || (k >= 212 && k <= 217); }

// Each step consumes its whole escape, so the second tilde of "~~" can't open a new one: "~~029"
// gives the literal text "~029".
QByteArray resolveEscapes(const QByteArray& t) {
    QByteArray out;
    for (int i = 0; i < t.size();) {
        if (const char check = checkEscape(t, i)) {
            out += check;
            i += 4;
            continue;
        }
        const int k = byteEscape(t, i);
        if (k >= 0 && escapableByte(k)) {
            out += char(k);
            i += 4;
        } else if (t.at(i) == '~' && i <= t.size() - 2 && t.at(i + 1) == '~') {
            out += '~';
            i += 2;
        } else {
            out += t.at(i++);
        }
    }
    return out;
}

// Needs at least one byte. The later tests override the earlier ones: four leading digits or a
// leading marker byte select C whatever the first test chose.
Subset startSubset(const QByteArray& t) {
    const uchar b = at(t, 0);
    Subset subset = b < 32 ? A : (b <= 126 || b == 197 ? B : A);
    if (t.size() >= 4 && isDigit(t, 0) && isDigit(t, 1) && isDigit(t, 2) && isDigit(t, 3)) {
        subset = C;
    }
    if (b == 202 || isGs1Marker(b)) {
        subset = C;
    }
    return subset;
}

// Turns text into output bytes while tracking the subset a scanner would be in at that point. Each
// switch byte has to go out before the first character that needs it, with subset updated
// alongside. The start, check and stop characters are added by Code128.
class Encoder {
public:
    explicit Encoder(Subset start) : subset(start) {}

    void encode(const QByteArray& t) {
        const int m = t.size();
        for (int j = 0; j < m;) {
            const uchar c = at(t, j);
            if (c == 202 || (c >= 212 && c <= 218)) {
                // As the last byte a marker has nothing to introduce or separate and is left out.
                if (j < m - 1) {
                    out += char(202);
                }
                ++j;
            } else if (m >= 4 && j <= m - 2 && isDigit(t, j) && isDigit(t, j + 1) && isDigit(t, j + 2) &&
                       isDigit(t, j + 3)) {
                if (subset != C) {
                    int run = 0;
                    while (isDigit(t, j + run)) {
                        ++run;
                    }
                    // C holds digit pairs only, so an odd run gives its first digit to the current
                    // subset: after "A", the digits 12345 become 1, the switch 199, then 23 and
                    // 45. Digits have the same values in A and B.
                    if (run % 2 == 1) {
                        out += t.at(j++);
                    }
                    out += char(199);
                }
                pair(t, j);
                j += 2;
            } else if (subset == C && isDigit(t, j) && isDigit(t, j + 1)) {
                pair(t, j);
                j += 2;
            } else {
                single(c);
                ++j;
            }
        }
    }

    QByteArray out;
    Subset subset;

private:
    void pair(const QByteArray& t, int j) {
        out += code128Char((t.at(j) - '0') * 10 + t.at(j + 1) - '0');
        subset = C;
    }

    void single(uchar c) {
        if (c < 32) {
            if (subset != A) {
                out += char(201);
            }
            // Subset A keeps the control characters at values 64 to 95, so byte 29 has value 93
            // and goes out as '}'.
            out += code128Char(c + 64);
            subset = A;
        } else if (c <= 95 && subset == A) {
            // Bytes 32 to 95 have the same values in A and B, so no switch is needed to leave A.
            out += char(c);
        } else if (c == 197) {
            // This function character exists in A and B but not in C, so only C has to be left
            // first.
            if (subset == C) {
                out += char(200);
                subset = B;
            }
            out += char(197);
        } else if (c <= 126) {
            if (subset != B) {
                out += char(200);
            }
            out += c == ' ' ? char(194) : char(c);
            subset = B;
        }
        // other bytes have no place in the symbol and are dropped
    }
};

} // namespace

int Code128(const char* text, int tilde, QByteArray& pattern) {
    if (!text || !*text || std::strlen(text) > size_t(maxBarcodeText)) {
        return 1;
    }
    const QByteArray input(text);
    const QByteArray processed = tilde ? resolveEscapes(input) : input;
    // Chosen from the text before its escapes are resolved. A leading "~029" therefore starts in
    // B, and the encoder then switches to A.
    const Subset start = startSubset(input);
    Encoder encoder(start);
    encoder.encode(processed);
    const int startValue = 103 + int(start);
    int sum = startValue;
    // The start value counts once and each later symbol by its position from 1. For "A" that is
    // 104 + 1 * 33 = 137, and 137 % 103 = 34 gives the check byte 'B'.
    for (int i = 0; i < encoder.out.size(); ++i) {
        sum += (i + 1) * symbolValue(at(encoder.out, i));
    }
    const QByteArray made = char(startValue + 100) + encoder.out + code128Char(sum % 103) + char(206);
    if (made.size() > maxBarcodeText) {
        return 1;
    }
    pattern = made;
    return 0;
}

int UCC128(const char* text, QByteArray& pattern) {
    // One byte less than the limit, to leave room for the marker that may be put in front. Escapes
    // are on for these texts.
    if (!text || std::strlen(text) > size_t(maxBarcodeText - 1)) {
        return 1;
    }
    QByteArray input(text);
    const uchar first = input.isEmpty() ? 0 : at(input, 0);
    if (first != 202 && !isGs1Marker(first)) {
        input.prepend(char(202));
    }
    return Code128(input.constData(), 1, pattern);
}

int Code128HumanReadable(const char* text, int tilde, QByteArray& line) {
    if (!text || !*text || std::strlen(text) > size_t(maxBarcodeText)) {
        return 1;
    }
    const QByteArray t(text);
    const int n = t.size();
    QByteArray out;
    for (int i = 0; i < n;) {
        const uchar c = at(t, i);
        if (tilde && n > 3 && c == '~') {
            const int k = byteEscape(t, i);
            if (k >= 1 && k <= 31) {
                out += ' ';
                i += 4;
            } else if (k == 197) {
                i += 4;
            } else if (const char check = checkEscape(t, i)) {
                out += check;
                i += 4;
            } else {
                out += '~';
                ++i;
            }
        } else if (isGs1Marker(c) && n - i - 1 >= c - 210) {
            // The marker byte itself tells how many bytes to bracket: 212 means two, 217 means
            // seven.
            const int count = c - 210;
            out += " (" + t.mid(i + 1, count) + ") ";
            i += 1 + count;
        } else if (c == 202 && i <= n - 4 && isDigit(t, i + 1) && isDigit(t, i + 2)) {
            // After 202 the length of the application identifier follows from its first two
            // digits: "0112345" shows as " (01) 12345", "3103001" as " (3103) 001". The test for
            // 23 to 25 must precede the one for up to 30, or 240 would be cut to two digits.
            const int ai = (t.at(i + 1) - '0') * 10 + t.at(i + 2) - '0';
            int length = 4;
            if (ai == 80 || ai == 81 || (ai >= 31 && ai <= 34)) {
                length = 4;
            } else if ((ai >= 40 && ai <= 49) || (ai >= 23 && ai <= 25)) {
                length = 3;
            } else if (ai <= 30 || ai >= 90) {
                length = 2;
            }
            out += " (" + t.mid(i + 1, length) + ") ";
            i += 1 + length;
        } else {
            if (c < 32) {
                out += ' ';
            } else if (c <= 126) {
                out += char(c);
            }
            ++i;
        }
    }
    // Checked again because the added brackets and spaces can make the line longer than the text.
    if (out.size() > maxBarcodeText) {
        return 1;
    }
    line = out;
    return 0;
}
