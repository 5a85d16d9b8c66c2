/*
 * Turns text into the byte patterns of linear barcodes and computes their check characters. Each
 * encoder takes its text through inputOf, reduces or converts it to what its symbology can hold,
 * adds start, check and stop characters where it has them, and returns through finish. The result
 * is 0 on success and 1 on refusal, and a refused call leaves the caller's pattern unchanged.
 * Patterns are glyph keys, except for Interleaved2of5, which yields one byte per module, 1 for bar
 * and 0 for space.
 */
#include "reports/BarcodeEncoders.h"

#include <cstring>

// Read by getColor at each call, so a change applies to modules coloured after it.
QColor barcodeColor = Qt::black;

namespace {

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// Drops separators and everything else without an error: "978-3" gives "9783". The result may be
// empty.
QByteArray digitsOf(const QByteArray& text) {
    QByteArray digits;
    for (char c : text) {
        if (isDigitChar(c)) {
            digits += c;
        }
    }
    return digits;
}

// The text of a call, or a null array when the call is refused before any
// work: no text, an empty one, or one beyond the working limit.
QByteArray inputOf(const char* text) {
    // Refusal is signalled by a null array, so callers test isNull(); an accepted text has at
    // least one byte.
    if (!text || !*text) {
        return QByteArray();
    }
    const size_t size = std::strlen(text);
    return size > size_t(maxBarcodeText) ? QByteArray() : QByteArray(text, int(size));
}

// Hands a finished pattern out, unless it exceeds the working limit.
int finish(const QByteArray& made, QByteArray& pattern) {
    // The limit applies to the finished pattern too, which can be far longer than the text.
    if (made.size() > maxBarcodeText) {
        return 1;
    }
    pattern = made;
    return 0;
}

// Must agree with code128Value, or the check character would not match the sum: value 34 is 'B',
// value 95 is byte 195.
char code128CharOf(int value) {
    if (value == 0) {
        return char(194);
    }
    return char(value <= 94 ? value + 32 : value + 100);
}

// The symbol value of a text byte in subsets A and B.
int code128Value(unsigned char c) { return c < 135 ? c - 32 : c - 100; }

// One byte that accepted turns down refuses the whole text; nothing is dropped. For "Hi" in subset
// B the sum is 104 + 1 * 40 + 2 * 73 = 290, and 290 % 103 = 84 gives the check byte 't'.
int code128Subset(const char* text, int start, char startChar, QByteArray& pattern,
                  bool (*accepted)(unsigned char)) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    int sum = start;
    QByteArray data;
    for (int i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input.at(i));
        if (!accepted(c)) {
            return 1;
        }
        sum += (i + 1) * code128Value(c);
        // A space has value 0, whose output byte is 194. The sum above uses the original byte 32,
        // which gives the same 0.
        data += c == ' ' ? char(194) : char(c);
    }
    return finish(startChar + data + code128CharOf(sum % 103) + char(206), pattern);
}

// Besides printable text, this lets through the bytes of values 96, 97, 100 and 102, the function
// characters of subset B.
bool subsetBByte(unsigned char c) {
    return (c >= 32 && c <= 126) || c == 202 || c == 197 || c == 196 || c == 200;
}
bool subsetAByte(unsigned char c) { return c >= 32; }

// The Code 39 and Code 93 character values 0 to 42; -1 for other bytes.
int code39Value(char c) {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    // strchr would find the closing zero of the alphabet for a zero byte and return 43, hence the
    // test of c. Lower case letters are not found, so callers convert with str_upr first.
    const char* at = c ? std::strchr(alphabet, c) : nullptr;
    return at ? int(at - alphabet) : -1;
}

// The value must be 0 to 46; there is no check. The first 43 characters are those of code39Value,
// the last four serve only as Code 93 check characters.
char code93Char(int value) {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%!#&@";
    return alphabet[value];
}

// EAN/UPC glyph keys of a digit character.
char setA(char c) { return c; }
// The sets occupy separate key ranges: digits 0 to 9 are '0' to '9' in setA, 'A' to 'J' here, 'K'
// to 'T' in setC, 'a' to 'j' in longA and 'k' to 't' in longC. printed uses 'U' to 'Y' for 0 to 4
// and 'u' to 'y' for 5 to 9.
char setB(char c) { return char(c + 17); }
char setC(char c) { return char(c + 27); }
char longA(char c) { return char(c + 49); }
char longC(char c) { return char(c + 59); }
char printed(char c) { return char(c - '0' <= 4 ? c + 37 : c + 64); }

// Indexed by the digit without a check, so c must be '0' to '9'.
char addOnKey(char c, bool parityB) {
    static const char a[] = {34, 35, 36, 37, 38, 44, 46, 47, 58, 59};
    static const char b[] = {122, 61, 63, 64, 91, 92, 93, 95, 123, 125};
    return (parityB ? b : a)[c - '0'];
}

// The add-on symbol's digits in their parity sets, "!" between two.
QByteArray addOn(const QByteArray& digits) {
    static const char* const five[] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                       "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};
    static const char* const two[] = {"AA", "AB", "BA", "BB"};
    const char* parity = nullptr;
    // Expects two or five digits; any other length is read as five. The add-on has no check digit
    // of its own, its value shows in the parity: "53" gives 53 % 4 = 1, so "AB"; "51995" gives 3 *
    // 19 + 9 * 10 = 147, so entry 7, "ABABA".
    if (digits.size() == 2) {
        parity = two[digits.toInt() % 4];
    } else {
        const int d[5] = {digits[0] - '0', digits[1] - '0', digits[2] - '0', digits[3] - '0', digits[4] - '0'};
        parity = five[(3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10];
    }
    QByteArray out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0) {
            out += '!';
        }
        out += addOnKey(digits.at(i), parity[i] == 'B');
    }
    return out;
}

} // namespace

// ---- helpers ----

QByteArray str_upr(QByteArray text) {
    // Changes ASCII letters only, whatever the locale, so bytes above 127 keep their value.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 32);
        }
    }
    return text;
}

int asc(const QByteArray& text) {
    return text.isEmpty() ? 0 : static_cast<unsigned char>(text.at(0));
}

// Positions count from 1: mid("ABCDE", 2, 3) is "BCD". A start outside the text gives an empty
// result, and n is capped at 256.
QByteArray mid(const QByteArray& text, int start, int n) {
    if (start < 1 || start > text.size()) {
        return QByteArray();
    }
    return text.mid(start - 1, qMin(n, 256));
}

QByteArray str_rev(QByteArray text) {
    std::reverse(text.begin(), text.end());
    return text;
}

// Weights alternate 3, 1, 3 from the right, so leading zeros don't change the result. "1234567"
// sums to 60 and gives '0'. A byte that is no digit adds nothing but still takes up a weight, and
// an empty text gives '0'.
char Find_Mod_10_Digit(const QByteArray& digits) {
    int sum = 0;
    int weight = 3;
    for (int i = digits.size() - 1; i >= 0; --i) {
        const char c = digits.at(i);
        sum += isDigitChar(c) ? weight * (c - '0') : 0;
        weight = 4 - weight;
    }
    return char('0' + (10 - sum % 10) % 10);
}

QByteArray Calc_MSI_Check_Digit(const QByteArray& digits) {
    // The digits in odd places from the right form a number that is doubled;
    // doubling digit by digit works for any length.
    QByteArray odd;
    // For "1234567" the doubled number is 1357 * 2 = 2714 with digit sum 14; the other digits add
    // 2 + 4 + 6 = 12. The total of 26 gives the check digit 4. The text must hold digits only.
    int total = 0;
    for (int i = 0; i < digits.size(); ++i) {
        const bool oddPlace = (digits.size() - i) % 2 == 1;
        if (oddPlace) {
            odd += digits.at(i);
        } else {
            total += digits.at(i) - '0';
        }
    }
    int carry = 0;
    for (int i = odd.size() - 1; i >= 0; --i) {
        const int twice = 2 * (odd.at(i) - '0') + carry;
        total += twice % 10;
        carry = twice / 10;
    }
    // The carry left at the end is the leading digit of the doubled number.
    total += carry;
    return QByteArray(1, char('0' + (10 - total % 10) % 10));
}

// Expands a zero-suppressed UPC-E number to the 11 digits of UPC-A, without the check digit. Six
// digits get number system 0, and digits after the seventh are ignored. If the seventh is missing
// or no digit, the text comes back unexpanded, cut to 11 bytes.
QByteArray UPCe7to11(QByteArray d) {
    if (d.size() == 6) {
        d.prepend('0');
    }
    if (d.size() < 7 || !isDigitChar(d.at(6))) {
        return d.left(11);
    }
    const QByteArray n = d.left(1);
    const char x1 = d[1], x2 = d[2], x3 = d[3], x4 = d[4], x5 = d[5], x6 = d[6];
    QByteArray out = n;
    // The last digit tells where the zeros were removed: "0425261" ends in 1 and becomes
    // "04210000526", "0123453" ends in 3 and becomes "01230000045".
    switch (x6) {
    case '0':
    case '1':
    case '2':
        // The empty array in front makes each + append a byte; without it the characters would be
        // added as integers.
        out += QByteArray() + x1 + x2 + x6 + "0000" + x3 + x4 + x5;
        break;
    case '3':
        out += QByteArray() + x1 + x2 + x3 + "00000" + x4 + x5;
        break;
    case '4':
        out += QByteArray() + x1 + x2 + x3 + x4 + "00000" + x5;
        break;
    default:
        out += QByteArray() + x1 + x2 + x3 + x4 + x5 + "0000" + x6;
        break;
    }
    return out.left(11);
}

QColor getColor(unsigned char module) {
    return module == 1 ? barcodeColor : QColor(Qt::white);
}

// ---- Code 128 subsets ----

int Code128b(const char* text, QByteArray& pattern) {
    return code128Subset(text, 104, char(204), pattern, subsetBByte);
}

int Code128a(const char* text, QByteArray& pattern) {
    return code128Subset(text, 103, char(203), pattern, subsetAByte);
}

int Code128c(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray digits = digitsOf(input);
    // Each symbol holds two digits, so an odd count gets a leading zero: "123" is encoded as 01
    // and 23, with the sum 105 + 1 * 1 + 2 * 23 = 152 and the check value 49.
    if (digits.size() % 2 == 1) {
        digits.prepend('0');
    }
    int sum = 105;
    QByteArray data;
    for (int i = 0; i < digits.size(); i += 2) {
        const int value = (digits.at(i) - '0') * 10 + digits.at(i + 1) - '0';
        // The weight is the position of the pair, not of the digit.
        sum += (i / 2 + 1) * value;
        data += code128CharOf(value);
    }
    return finish(char(205) + data + code128CharOf(sum % 103) + char(206), pattern);
}

// ---- Codabar, Interleaved 2 of 5, Code 39, Code 93 ----

int Codabar(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray data;
    for (char c : input) {
        // The start and stop letters are fixed below, so letters in the text are dropped with the
        // other bytes.
        if (isDigitChar(c) || std::strchr("$+-./:", c)) {
            data += c;
        }
    }
    return finish('A' + data + 'B', pattern);
}

int Interleaved2of5(const char* text, QByteArray& pattern) {
    static const char* const widths[] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                         "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray digits = digitsOf(input);
    if (digits.size() % 2 == 1) {
        digits.prepend('0');
    }
    // Start pattern of narrow bar, space, bar, space. The length is given because the data
    // contains zero bytes, which would end a plain string.
    QByteArray modules("\1\0\1\0", 4);
    for (int i = 0; i < digits.size(); i += 2) {
        const char* bars = widths[digits.at(i) - '0'];
        const char* spaces = widths[digits.at(i + 1) - '0'];
        // The first digit of a pair sets the widths of five bars, the second those of the spaces
        // between them. Wide is two modules and narrow one, so a pair takes 14 modules: "12" gives
        // 11010010101100.
        for (int e = 0; e < 5; ++e) {
            modules.append(bars[e] == 'W' ? 2 : 1, '\1');
            modules.append(spaces[e] == 'W' ? 2 : 1, '\0');
        }
    }
    // Stop pattern: wide bar, narrow space, narrow bar.
    modules.append(QByteArray("\1\1\0\1", 4));
    return finish(modules, pattern);
}

int Interleaved2of5Mod10(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray digits = digitsOf(input);
    // The check digit goes on before the padding, as it counts towards the even length: "123"
    // becomes "1236" and needs no zero.
    digits += Find_Mod_10_Digit(digits);
    if (digits.size() % 2 == 1) {
        digits.prepend('0');
    }
    QByteArray data(1, char(203));
    for (int i = 0; i < digits.size(); i += 2) {
        const int value = (digits.at(i) - '0') * 10 + digits.at(i + 1) - '0';
        // One key per pair, unlike the modules of Interleaved2of5: 12 becomes '-' (45), and values
        // from 94 up become 197 to 202.
        data += char(value <= 93 ? value + 33 : value + 103);
    }
    return finish(data + char(204), pattern);
}

int Code39(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray data = str_upr(input);
    // '=' is the key for a space. Other bytes outside the alphabet are passed on here, while
    // Code39Mod43 drops them.
    data.replace(' ', '=');
    return finish('*' + data + '*', pattern);
}

int Code39Mod43(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray data;
    int sum = 0;
    for (char c : str_upr(input)) {
        const int value = code39Value(c);
        if (value >= 0) {
            data += c == ' ' ? '=' : c;
            sum += value;
        }
    }
    const int check = sum % 43;
    // Value 38 is the space, which needs its key '=' here as in the data. "AB" sums to 10 + 11 =
    // 21 and gets the check character 'L'.
    return finish('*' + data + (check == 38 ? '=' : code93Char(check)) + '*', pattern);
}

int Code93(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray data;
    QVector<int> values;
    for (char c : str_upr(input)) {
        const int value = code39Value(c);
        if (value >= 0) {
            data += c == ' ' ? '=' : c;
            values.append(value);
        }
    }
    int sumC = 0;
    int sumK = 0;
    // Weights grow from the right, 1 to 20 for the first check character and up to 15 for the
    // second, then repeat. The second sum starts at weight 2 because the first check character
    // stands to the right of the data with weight 1. "AB" gives 11 + 20 = 31, 'V', then (22 + 30 +
    // 31) % 47 = 36, '-'.
    for (int p = 1; p <= values.size(); ++p) {
        const int value = values.at(values.size() - p);
        sumC += ((p - 1) % 20 + 1) * value;
        sumK += (p % 15 + 1) * value;
    }
    const int c = sumC % 47;
    const int k = (sumK + c) % 47;
    return finish('(' + data + code93Char(c) + code93Char(k) + ')', pattern);
}

// ---- POSTNET, MSI ----

int Postnet(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    const QByteArray digits = digitsOf(input);
    int sum = 0;
    for (char c : digits) {
        sum += c - '0';
    }
    // The check digit brings the digit sum to a multiple of 10: 12345 sums to 15 and gets a 5. The
    // outer % 10 turns 10 into 0.
    return finish('(' + digits + char('0' + (10 - sum % 10) % 10) + ')', pattern);
}

int MSI(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    const QByteArray digits = digitsOf(input);
    return finish('(' + digits + Calc_MSI_Check_Digit(digits) + ')', pattern);
}

// ---- EAN and UPC ----

int EAN8(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray d = digitsOf(input);
    // Too few digits give a fixed number instead of an error. An eighth digit is cut off and
    // computed anew, so a wrong check digit in the text is not reported.
    d = d.size() < 7 ? QByteArray("0005000") : d.left(7);
    d += Find_Mod_10_Digit(d);
    QByteArray out("(");
    for (int i = 0; i < 4; ++i) {
        out += setA(d.at(i));
    }
    out += '*';
    for (int i = 4; i < 8; ++i) {
        out += setC(d.at(i));
    }
    return finish(out + '(', pattern);
}

int EAN13(const char* text, QByteArray& pattern) {
    static const char* const parity[] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                         "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray d = digitsOf(input);
    QByteArray extra;
    // The digit count alone tells what was given: 12 or 13 digits without or with the check digit,
    // plus 2 or 5 for an add-on. So 15 is 13 + 2 and 17 is 12 + 5. Other counts give an all-zero
    // number.
    switch (d.size()) {
    case 12:
    case 13:
        break;
    case 14:
        extra = d.mid(12, 2);
        break;
    case 15:
        extra = d.mid(13, 2);
        break;
    case 17:
        extra = d.mid(12, 5);
        break;
    case 18:
        extra = d.mid(13, 5);
        break;
    default:
        d = QByteArray(13, '0');
        break;
    }
    d = d.left(12);
    d += Find_Mod_10_Digit(d);
    QByteArray out;
    out += printed(d.at(0));
    out += '(';
    // The first digit has no bars of its own; it shows in the sets of the six digits after it. A
    // leading 4 selects "ABAABB".
    const char* sets = parity[d.at(0) - '0'];
    for (int i = 1; i <= 6; ++i) {
        out += sets[i - 1] == 'A' ? setA(d.at(i)) : setB(d.at(i));
    }
    out += '*';
    for (int i = 7; i <= 12; ++i) {
        out += setC(d.at(i));
    }
    out += '(';
    if (!extra.isEmpty()) {
        out += " +" + addOn(extra);
    }
    return finish(out, pattern);
}

int UPCa(const char* text, QByteArray& pattern) {
    const QByteArray input = inputOf(text);
    if (input.isNull()) {
        return 1;
    }
    QByteArray d = digitsOf(input);
    // 12, 14 and 17 digits include the check digit at index 11, which is removed here and computed
    // again later. What remains is 11 digits, or 11 plus an add-on of 2 or 5; other counts become
    // zeros.
    if (d.size() == 12) {
        d = d.left(11);
    } else if (d.size() == 14) {
        d = d.left(11) + d.mid(12, 2);
    } else if (d.size() == 17) {
        d = d.left(11) + d.mid(12, 5);
    }
    QByteArray extra;
    if (d.size() == 13 || d.size() == 16) {
        extra = d.mid(11);
    } else if (d.size() != 11) {
        d = QByteArray(11, '0');
    }
    d = d.left(11);
    const char check = Find_Mod_10_Digit(d);
    QByteArray out;
    out += printed(d.at(0));
    out += '(';
    // The first digit and the check digit use their own key sets for the bars and are also printed
    // outside the guards. For "03600029145" the check digit is 2.
    out += longA(d.at(0));
    for (int i = 1; i <= 5; ++i) {
        out += setA(d.at(i));
    }
    out += '*';
    for (int i = 6; i <= 10; ++i) {
        out += setC(d.at(i));
    }
    out += longC(check);
    out += '(';
    out += printed(check);
    if (!extra.isEmpty()) {
        out += '+' + addOn(extra);
    }
    return finish(out, pattern);
}
