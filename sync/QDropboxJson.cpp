/*
 * Holds one JSON object as a table of slots sorted by key, each slot giving the places of its key
 * and value in a text. Parsing checks the whole text with the Scanner, records one slot for each
 * top-level member and then sorts the table, which the lookups rely on. Getters convert a value's
 * text when asked, and nested objects become child objects on first use. Setters append to a
 * second text, ownText, and point the slot there, leaving the read text unchanged. strContent()
 * joins slots and children into JSON again, and copies are made by parsing that.
 */
#include "sync/QDropboxJson.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

// The reader follows RFC 8259 and nothing else: one object (or a bare
// array) per text, blanks (space, tab, line feed, carriage return) around
// it and between tokens, strings without raw control characters and with
// only the escapes JSON has, numbers in JSON's form, the three literals.
// Values are kept as their JSON texts; what it cannot read leaves the object
// invalid; nothing throws. Recursion follows the nesting, which is bounded
// by maxDepth.

namespace {

// Monday comes first, so that QDate's day numbers 1 to 7 map to index n - 1.
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int hexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

bool isBlank(ushort c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(ushort c) {
    return c >= '0' && c <= '9';
}

// The tag of a number's text: "N" when it is an integer that fits 32 bits
// signed, "U" when it fits 32 bits unsigned, "F" otherwise.
char numberTag(QStringView text) {
    bool ok = false;
    (void)text.toInt(&ok, 10);
    // By example: 2147483647 is 'N', 2147483648 is 'U', and 4294967296, 1.0 and 1e3 are 'F'. The
    // tag describes the spelling as well as the size.
    if (ok) {
        return 'N';
    }
    (void)text.toUInt(&ok, 10);
    return ok ? 'U' : 'F';
}

// Orders texts by their UTF-16 code units, as QString's operator< does;
// inline, as sorting a large object's keys calls it millions of times.
int compareUnits(QStringView a, QStringView b) {
    const ushort* x = reinterpret_cast<const ushort*>(a.data());
    const ushort* y = reinterpret_cast<const ushort*>(b.data());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i]) {
            return x[i] < y[i] ? -1 : 1;
        }
    }
    // When one text begins with the other, the shorter sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// Walks a text token by token. Each skip leaves the place after what it
// read and says whether that was JSON; on false the place is undefined.
class QDropboxJson::Scanner {
public:
    explicit Scanner(const QString& text) : Scanner(text, 0, text.size()) {}
    // Positions count from the start of the whole text even when only a part is scanned, so they
    // can be stored in slots as they are; `to` is exclusive. The text is held by reference and
    // must outlive the scanner unchanged.
    Scanner(const QString& text, int from, int to)
        : m_text(text), m_chars(text.constData()), m_size(to), m_pos(from) {}

    int position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    // The character here; 0 at the end (no token starts with U+0000).
    ushort peek() const { return m_pos < m_size ? m_chars[m_pos].unicode() : 0; }
    // May step past the end. peek() and atEnd() allow for that, so callers can advance first and
    // judge the character afterwards.
    void advance() { ++m_pos; }
    bool escaped() const { return m_escaped; }
    QString textFrom(int from) const { return textBetween(from, m_pos); }
    QString textBetween(int from, int to) const { return m_text.mid(from, to - from); }
    QStringView viewBetween(int from, int to) const { return QStringView(m_chars + from, to - from); }

    void skipBlanks() {
        while (m_pos < m_size && isBlank(m_chars[m_pos].unicode())) {
            ++m_pos;
        }
    }

    // Any value; depth counts the objects and arrays around it, an object
    // or array it opens included.
    bool skipValue(int depth) {
        // The first character alone decides the kind, so blanks must be skipped before the call.
        // The 0 that stands for the end falls through to skipNumber(), which fails for want of a
        // digit.
        switch (peek()) {
        case '{':
            return skipContainer(depth, '}');
        case '[':
            return skipContainer(depth, ']');
        case '"':
            return skipString();
        case 't':
            return skipWord(QLatin1String("true"));
        case 'f':
            return skipWord(QLatin1String("false"));
        case 'n':
            return skipWord(QLatin1String("null"));
        default:
            return skipNumber();
        }
    }

    // A string literal; escaped() then tells whether it held an escape.
    bool skipString() {
        ++m_pos; // the opening quote
        m_escaped = false;
        while (m_pos < m_size) {
            const ushort c = m_chars[m_pos].unicode();
            if (c == '"') {
                ++m_pos;
                return true;
            }
            // A low surrogate met here has no high one before it, since a proper pair is stepped
            // over as a whole further down.
            if (c < 0x20 || QChar::isLowSurrogate(c)) {
                return false;
            }
            if (c == '\\') {
                m_escaped = true;
                if (!skipEscape()) {
                    return false;
                }
                // skipEscape() already stands behind the escape; the step at the end of the loop
                // would swallow one more character.
                continue;
            }
            if (QChar::isHighSurrogate(c)) {
                if (m_pos + 1 >= m_size || !QChar::isLowSurrogate(m_chars[m_pos + 1].unicode())) {
                    return false;
                }
                ++m_pos;
            }
            ++m_pos;
        }
        return false; // cut short
    }

private:
    bool skipContainer(int depth, ushort close) {
        // Tested before going deeper, so excessive nesting ends in a plain false before the
        // recursion can exhaust the stack.
        if (depth > QDropboxJson::maxDepth) {
            return false;
        }
        ++m_pos;
        skipBlanks();
        // The closing sign is accepted without a value only here, directly after the opening.
        // After a comma the loop demands another member, so [1,] and {"a":1,} are refused.
        if (peek() == close) {
            ++m_pos;
            return true;
        }
        for (;;) {
            // Objects and arrays share this loop; an object merely has a key and a colon in front
            // of each value.
            if (close == '}') {
                if (peek() != '"' || !skipString()) {
                    return false;
                }
                skipBlanks();
                if (peek() != ':') {
                    return false;
                }
                ++m_pos;
                skipBlanks();
            }
            if (!skipValue(depth + 1)) {
                return false;
            }
            skipBlanks();
            const ushort c = peek();
            ++m_pos;
            if (c == close) {
                return true;
            }
            if (c != ',') {
                return false;
            }
            skipBlanks();
        }
    }

    bool skipEscape() {
        ++m_pos; // the backslash
        switch (peek()) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            ++m_pos;
            return true;
        case 'u':
            // The place is still on the 'u', so the four digits are at +1 to +4 and the step
            // afterwards is 5. Surrogates written as escapes are not checked for pairing, which
            // lets the lone ones that quote() writes be read back.
            for (int k = 1; k <= 4; ++k) {
                if (m_pos + k >= m_size || hexValue(m_chars[m_pos + k]) < 0) {
                    return false;
                }
            }
            m_pos += 5;
            return true;
        default:
            return false;
        }
    }

    bool skipWord(QLatin1String word) {
        // Only the beginning is compared. In "truex" the place stops at the x, and the caller then
        // fails because it finds neither a comma nor the closing sign.
        if (QStringView(m_chars + m_pos, m_size - m_pos).startsWith(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool skipNumber() {
        if (peek() == '-') {
            ++m_pos;
        }
        // A leading 0 must stand alone: for 01 the scan stops behind the 0, and the caller rejects
        // the 1 that follows.
        if (peek() == '0') {
            ++m_pos;
        } else if (!skipDigits()) {
            return false;
        }
        if (peek() == '.') {
            ++m_pos;
            if (!skipDigits()) {
                return false;
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-') {
                ++m_pos;
            }
            if (!skipDigits()) {
                return false;
            }
        }
        return true;
    }

    // One digit or more.
    bool skipDigits() {
        const int from = m_pos;
        while (isDigit(peek())) {
            ++m_pos;
        }
        return m_pos > from;
    }

    const QString& m_text;
    const QChar* m_chars;
    int m_size;
    int m_pos;
    bool m_escaped = false;
};

QDropboxJson::QDropboxJson(QObject* parent) : QObject(parent) {}

QDropboxJson::QDropboxJson(QString text, QObject* parent) : QObject(parent) {
    parseString(std::move(text));
}

// A copy has no parent: a record handed out by value must not be deleted by
// the object that made it.
QDropboxJson::QDropboxJson(const QDropboxJson& other) : QObject(nullptr) {
    // Going through the text gives the copy its own table and children, and includes changes made
    // in nested objects.
    parseString(other.strContent());
}

QDropboxJson& QDropboxJson::operator=(const QDropboxJson& other) {
    if (this != &other) {
        parseString(other.strContent());
    }
    return *this;
}

QDropboxJson::~QDropboxJson() = default;

// The four are emptied together, because slots hold positions in both texts and indexes into
// children. The flags are left to the caller.
void QDropboxJson::clear() {
    table.clear();
    children.clear();
    source.clear();
    ownText.clear();
}

void QDropboxJson::_init() {
    valid = false;
    anonymousArray = false;
}

QStringView QDropboxJson::keyOf(const Slot& slot) const {
    const QString& text = slot.ownKey ? ownText : source;
    // The view points into the text itself. One into ownText can dangle as soon as keep() appends,
    // so it must not be held across a setter.
    return QStringView(text.constData() + slot.keyFrom, slot.keyLength);
}

QStringView QDropboxJson::valueOf(const Slot& slot) const {
    const QString& text = slot.ownValue ? ownText : source;
    return QStringView(text.constData() + slot.from, slot.length);
}

const QDropboxJson::Slot* QDropboxJson::find(QStringView key) const {
    // A binary search, valid only on a sorted table; it must not be used between reading and
    // sortSlots().
    const auto it = std::lower_bound(table.begin(), table.end(), key,
                                     [this](const Slot& slot, QStringView k) { return compareUnits(keyOf(slot), k) < 0; });
    return it != table.end() && keyOf(*it) == key ? &*it : nullptr;
}

QDropboxJson::Slot& QDropboxJson::slotFor(const QString& key) {
    auto it = std::lower_bound(table.begin(), table.end(), QStringView(key),
                               [this](const Slot& slot, QStringView k) { return compareUnits(keyOf(slot), k) < 0; });
    if (it != table.end() && keyOf(*it) == key) {
        return *it;
    }
    Slot slot;
    // keep() changes ownText but not the table, so the insertion place found above still holds.
    // Inserting there keeps the table sorted without another sort.
    slot.keyFrom = keep(key);
    slot.keyLength = key.size();
    slot.ownKey = true;
    // The reference is good only until the next insertion, which may move the slots.
    return *table.insert(it, slot);
}

int QDropboxJson::keep(QStringView text) {
    // Slots store positions, not pointers, so they survive when the text grows and moves. Replaced
    // values stay in ownText until clear().
    const int from = ownText.size();
    ownText.append(text.data(), text.size());
    return from;
}

void QDropboxJson::setEntry(const QString& key, char tag, const QString& text) {
    Slot& slot = slotFor(key);
    if (slot.child >= 0) {
        // The child is deleted but its empty place stays in the list; removing the place would
        // shift the indexes other slots hold. Pointers that getJson() gave out for this key end
        // here.
        children[slot.child].reset();
        slot.child = -1;
    }
    slot.tag = tag;
    slot.from = keep(text);
    slot.length = text.size();
    slot.ownValue = true;
}

void QDropboxJson::parseString(QString text) {
    const int size = text.size();
    // The parameter is a copy of its own, so a text taken from this very object survives the
    // clear() in parseRange().
    parseRange(text, 0, size);
}

void QDropboxJson::parseRange(const QString& text, int from, int to) {
    // This empties source and ownText before the text is taken over, so `text` must not refer to
    // either of this object's own.
    clear();
    anonymousArray = false;
    valid = false;
    // QString shares its characters, so a child reading part of its parent's text does not
    // duplicate it.
    source = text;
    Scanner in(source, from, to);
    in.skipBlanks();
    bool read = false;
    if (in.peek() == '{') {
        read = readObject(in, 1);
    } else if (in.peek() == '[') {
        // Read as the object {"_anonArray": text}.
        anonymousArray = true;
        read = readValue(in, -1, 0, false, 0);
    }
    in.skipBlanks();
    // Anything but blanks behind the closing sign makes the whole text invalid, and the slots read
    // so far are dropped.
    valid = read && in.atEnd();
    if (!valid) {
        clear();
        anonymousArray = false;
        return;
    }
    sortSlots();
}

void QDropboxJson::sortSlots() {
    // While reading, every value stands in the read text, later ones
    // further on: the value's place orders equal keys as they were read.
    const auto before = [this](const Slot& a, const Slot& b) {
        const int order = compareUnits(keyOf(a), keyOf(b));
        return order < 0 || (order == 0 && a.from < b.from);
    };
    // Texts written by strContent() already have their keys in order, so parsing a copy usually
    // gets by with the check alone.
    if (!std::is_sorted(table.begin(), table.end(), before)) {
        std::sort(table.begin(), table.end(), before);
    }
    // Of equal keys the last one read stands.
    size_t kept = 0;
    // For {"a":1,"b":2,"a":3} the sorted slots are a:1, a:3, b:2. The first is skipped because its
    // neighbour has the same key, a:3 and b:2 move to places 0 and 1, and the table shrinks to 2.
    for (size_t i = 0; i < table.size(); ++i) {
        if (i + 1 < table.size() && keyOf(table[i]) == keyOf(table[i + 1])) {
            continue;
        }
        table[kept++] = table[i];
    }
    table.resize(kept);
}

bool QDropboxJson::readObject(Scanner& in, int depth) {
    if (depth > maxDepth) {
        return false;
    }
    in.advance(); // the opening brace
    in.skipBlanks();
    if (in.peek() == '}') {
        in.advance();
        return true;
    }
    for (;;) {
        const int keyFrom = in.position();
        if (in.peek() != '"' || !in.skipString()) {
            return false;
        }
        // Fetched before the value is read, since a string in the value would overwrite the
        // scanner's flag.
        const bool escaped = in.escaped();
        const int keyEnd = in.position();
        in.skipBlanks();
        if (in.peek() != ':') {
            return false;
        }
        in.advance();
        in.skipBlanks();
        if (!readValue(in, keyFrom, keyEnd - keyFrom, escaped, depth)) {
            return false;
        }
        in.skipBlanks();
        const ushort c = in.peek();
        in.advance();
        if (c == '}') {
            return true;
        }
        if (c != ',') {
            return false;
        }
        in.skipBlanks();
    }
}

// keyFrom and keyLength give the key's literal, quotes included; a key
// with escapes is kept decoded. keyFrom -1 is the bare array's own key.
bool QDropboxJson::readValue(Scanner& in, int keyFrom, int keyLength, bool escapedKey, int depth) {
    const ushort c = in.peek();
    const int from = in.position();
    // This checks the value down to its innermost level, though only one slot is recorded for it.
    // Nested objects can therefore be parsed later without a new failure.
    if (!in.skipValue(depth + 1)) {
        return false;
    }
    Slot slot;
    if (keyFrom < 0) {
        slot.keyFrom = keep(u"_anonArray");
        slot.keyLength = 10;
        slot.ownKey = true;
    } else if (escapedKey) {
        const QString key = unquote(in.textBetween(keyFrom, keyFrom + keyLength));
        slot.keyFrom = keep(key);
        slot.keyLength = key.size();
        slot.ownKey = true;
    } else {
        // Leaves the quotes out: a literal "ab" at place 5 has length 4 and gives a key at 6 with
        // length 2.
        slot.keyFrom = keyFrom + 1;
        slot.keyLength = keyLength - 2;
    }
    slot.from = from;
    slot.length = in.position() - from;
    // The text is known to be sound by now, so its first character settles the type; only numbers
    // need a closer look.
    switch (c) {
    case '{':
        slot.tag = 'J';
        break;
    case '[':
        slot.tag = 'A'; // as it stood, layout included
        break;
    case '"':
        slot.tag = 'S';
        break;
    case 't':
    case 'f':
        slot.tag = 'B';
        break;
    case 'n':
        slot.tag = '?';
        break;
    default:
        slot.tag = numberTag(in.viewBetween(from, in.position()));
    }
    // Appended in reading order, duplicates included; sortSlots() puts both right at the end.
    table.push_back(slot);
    return true;
}

QDropboxJson* QDropboxJson::childOf(const Slot& slot) const {
    // Built on first use even in const calls, so reading a large reply costs nothing for nested
    // objects nobody asks for.
    if (slot.child < 0) {
        auto child = std::make_unique<QDropboxJson>(nullptr);
        // The text was read whole once already; reading its part again
        // cannot fail.
        child->parseRange(slot.ownValue ? ownText : source, slot.from, slot.from + slot.length);
        slot.child = int(children.size());
        children.push_back(std::move(child));
    }
    // The child belongs to this object. Growth of the list moves only the owning pointers, so the
    // address stays good until the value is replaced or the object is cleared.
    return children[slot.child].get();
}

void QDropboxJson::takeContent(QDropboxJson& other) {
    if (this == &other) {
        return;
    }
    clear();
    // Swapping hands over table, texts and children as a set, so positions and indexes remain
    // right. The other object ends up empty but keeps its flags.
    table.swap(other.table);
    children.swap(other.children);
    source.swap(other.source);
    ownText.swap(other.ownText);
    valid = other.valid;
    anonymousArray = other.anonymousArray;
}

QString QDropboxJson::strContent() const {
    // Tells a valid empty object, "{}", from an invalid one, which gives a null string. With
    // entries present the text is written whatever the flag says.
    if (table.empty()) {
        return valid ? QStringLiteral("{}") : QString();
    }
    QString out;
    out += QLatin1Char('{');
    // Members come out in key order, not as they were read: {"b":1,"a":[1, 2]} becomes {"a": [1,
    // 2], "b": 1}.
    for (const Slot& slot : table) {
        if (&slot != &table.front()) {
            out += QLatin1String(", ");
        }
        out += quote(keyOf(slot).toString());
        out += QLatin1String(": ");
        if (slot.tag == 'J') {
            // Taken from the child rather than the stored text, as a caller may have changed it
            // through getJson().
            const QString value = childOf(slot)->strContent();
            out += value.isEmpty() ? QStringLiteral("{}") : value;
        } else {
            const QStringView value = valueOf(slot);
            out.append(value.data(), value.size());
        }
    }
    out += QLatin1Char('}');
    return out;
}

QDropboxJson::ValueType QDropboxJson::type(const QString& key) const {
    const Slot* slot = find(key);
    if (!slot) {
        return OtherValue;
    }
    switch (slot->tag) {
    case 'N':
        return IntValue;
    case 'S':
        return StringValue;
    case 'J':
        return JsonValue;
    case 'A':
        return ArrayValue;
    case 'F':
        return FloatValue;
    case 'B':
        return BoolValue;
    case 'U':
        return UIntValue;
    default:
        // A null value and a missing key look the same here.
        return OtherValue;
    }
}

// Gives 0 for equal and 1 for different, so it cannot serve as an ordering. Values are compared by
// their spelling: 1.0 differs from 1.00 and [1,2] from [1, 2]. Nested objects are compared member
// by member, so their blanks and key order do not count.
int QDropboxJson::compare(const QDropboxJson& other) const {
    if (table.size() != other.table.size()) {
        return 1;
    }
    for (size_t i = 0; i < table.size(); ++i) {
        const Slot& mine = table[i];
        // Both tables are sorted and free of duplicates, so equal objects have equal keys at equal
        // places.
        const Slot& theirs = other.table[i];
        if (keyOf(mine) != other.keyOf(theirs) || mine.tag != theirs.tag) {
            return 1;
        }
        if (mine.tag == 'J' ? childOf(mine)->compare(*other.childOf(theirs)) != 0
                            : valueOf(mine) != other.valueOf(theirs)) {
            return 1;
        }
    }
    return 0;
}

const QDropboxJson::Slot* QDropboxJson::entryFor(const QString& key, char tag, bool force) const {
    const Slot* slot = find(key);
    // Force lifts the check of the tag, but an object is refused even then; it is reached through
    // getJson().
    if (!slot || slot->tag == 'J' || (slot->tag != tag && !force)) {
        return nullptr;
    }
    return slot;
}

qint64 QDropboxJson::getInt(const QString& key, bool force) const {
    const Slot* slot = entryFor(key, 'N', force);
    return slot ? valueOf(*slot).toInt(nullptr, 10) : 0;
}

quint64 QDropboxJson::getUInt(const QString& key, bool force) const {
    // Unforced, this accepts only numbers tagged 'U', so 120, tagged 'N', reads as 0. Force admits
    // both and 64-bit values too; a forced text such as -5 or 1.5 does not convert and gives 0.
    const Slot* slot = entryFor(key, 'U', force);
    return slot ? valueOf(*slot).toULongLong(nullptr, 10) : 0;
}

double QDropboxJson::getDouble(const QString& key, bool force) const {
    const Slot* slot = entryFor(key, 'F', force);
    // The C locale keeps the point as decimal sign whatever the user's settings. An integer such
    // as 3 is tagged 'N' and needs force.
    return slot ? QLocale::c().toDouble(valueOf(*slot)) : 0.0;
}

bool QDropboxJson::getBool(const QString& key, bool force) const {
    const Slot* slot = entryFor(key, 'B', force);
    // With force, whatever is not the literal false counts as true, 0 and null included.
    return slot ? valueOf(*slot) != QLatin1String("false") : false;
}

QString QDropboxJson::getString(const QString& key, bool force) const {
    const Slot* slot = entryFor(key, 'S', force);
    if (!slot) {
        return QString();
    }
    return unquote(valueOf(*slot).toString());
}

QDateTime QDropboxJson::getTimestamp(const QString& key, bool force) const {
    const Slot* slot = entryFor(key, 'S', force);
    if (!slot) {
        return QDateTime();
    }
    QString text = valueOf(*slot).toString();
    // A forced value may be a number, which has no quotes to remove.
    if (text.startsWith(QLatin1Char('"'))) {
        text = unquote(text);
    }
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    // A text without a zone is parsed as local time. Changing the spec keeps the clock reading, so
    // 2024-05-01T12:00:00 means 12:00 UTC, while an offset of +02:00 is converted below to 10:00
    // UTC.
    if (time.isValid() && time.timeSpec() == Qt::LocalTime) {
        time.setTimeSpec(Qt::UTC); // the service writes UTC
    }
    return time.isValid() ? time.toUTC() : QDateTime();
}

QString QDropboxJson::valueText(const QString& key) const {
    const Slot* slot = find(key);
    // Strings come back as literals, with their quotes and escapes; getString() is the decoded
    // form.
    return slot && slot->tag != 'J' ? valueOf(*slot).toString() : QString();
}

QDropboxJson* QDropboxJson::getJson(const QString& key) const {
    const Slot* slot = find(key);
    // Changes made through this pointer appear in strContent(). The caller must not delete it.
    return slot && slot->tag == 'J' ? childOf(*slot) : nullptr;
}

QStringList QDropboxJson::getArray(const QString& key, bool force) const {
    const Slot* slot = entryFor(key, 'A', force);
    if (!slot) {
        return QStringList();
    }
    // The stored text is JSON already; a forced text of another kind is
    // not an array and gives the empty list.
    const QString& text = slot->ownValue ? ownText : source;
    Scanner in(text, slot->from, slot->from + slot->length);
    in.skipBlanks();
    if (in.peek() != '[') {
        return QStringList();
    }
    in.advance();
    in.skipBlanks();
    QStringList result;
    if (in.peek() == ']') {
        return result;
    }
    for (;;) {
        const int from = in.position();
        // The array itself is level 1, so its elements start at level 2.
        if (!in.skipValue(2)) {
            return QStringList();
        }
        // Each element is given as JSON text: [{"a":1}, "x", 3] yields {"a":1}, then "x" with its
        // quotes, then 3. An object element can go straight into a new QDropboxJson.
        result << in.textFrom(from);
        in.skipBlanks();
        const ushort c = in.peek();
        in.advance();
        if (c == ']') {
            return result;
        }
        if (c != ',') {
            return QStringList();
        }
        in.skipBlanks();
    }
}

QStringList QDropboxJson::getArray() const {
    // Only a text that was a bare array answers here; an object gives the empty list.
    return anonymousArray ? getArray(QStringLiteral("_anonArray"), false) : QStringList();
}

void QDropboxJson::setInt(const QString& key, qint64 value) {
    setEntry(key, 'N', QString::number(value));
}

void QDropboxJson::setUInt(const QString& key, quint64 value) {
    // The tag follows the setter, not the size: 5 set here is 'U', but read again from
    // strContent() it is 'N'. A forced getUInt() reads both.
    setEntry(key, 'U', QString::number(value));
}

void QDropboxJson::setDouble(const QString& key, double value) {
    if (!std::isfinite(value)) {
        setEntry(key, '?', QStringLiteral("null")); // JSON has no such number
        return;
    }
    // Six significant digits are kept: 1234567.0 is stored as 1.23457e+06.
    setEntry(key, 'F', QString::number(value, 'g', 6));
}

void QDropboxJson::setBool(const QString& key, bool value) {
    setEntry(key, 'B', value ? QStringLiteral("true") : QStringLiteral("false"));
}

void QDropboxJson::setString(const QString& key, const QString& value) {
    setEntry(key, 'S', quote(value));
}

void QDropboxJson::setTimestamp(const QString& key, const QDateTime& value) {
    // Noon on 1 January 2024 becomes Mon 1 Jan 2024 12:00:00: English names, the day without
    // padding, the value's own clock and no zone.
    const QDate date = value.date();
    const QString text = QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(translateDay(date.dayOfWeek()))
                             .arg(date.day())
                             .arg(translateMonth(date.month()))
                             .arg(date.year())
                             .arg(value.time().toString(QStringLiteral("hh:mm:ss")));
    setEntry(key, 'S', QLatin1Char('"') + text + QLatin1Char('"'));
}

void QDropboxJson::setJson(const QString& key, const QDropboxJson& value) {
    const Slot* existing = find(key);
    // An existing child is overwritten in place, so pointers handed out by getJson() stay good and
    // see the new content. Otherwise the text is stored and the child built when needed.
    if (existing && existing->tag == 'J') {
        *childOf(*existing) = value;
        return;
    }
    QString text = value.strContent();
    if (text.isEmpty()) {
        text = QStringLiteral("{}");
    }
    setEntry(key, 'J', text);
}

QString QDropboxJson::translateDay(int n) {
    // An invalid QDate has day 0, which ends in the fallback instead of reading before the array.
    return n >= 1 && n <= 7 ? QString::fromLatin1(kDays[n - 1]) : QStringLiteral("<unknown>");
}

QString QDropboxJson::translateMonth(int n) {
    return n >= 1 && n <= 12 ? QString::fromLatin1(kMonths[n - 1]) : QStringLiteral("<unknown>");
}

QString QDropboxJson::translateDay(const QString& name) {
    for (int k = 1; k <= 7; ++k) {
        if (name == QLatin1String(kDays[k - 1])) {
            // Goes from the English short name to the one of the default locale. The match is
            // exact, so "mon" is unknown.
            return QLocale().dayName(k, QLocale::ShortFormat);
        }
    }
    return QStringLiteral("<unknown>");
}

QString QDropboxJson::translateMonth(const QString& name) {
    for (int k = 1; k <= 12; ++k) {
        if (name == QLatin1String(kMonths[k - 1])) {
            return QLocale().monthName(k, QLocale::ShortFormat);
        }
    }
    return QStringLiteral("<unknown>");
}

QString QDropboxJson::quote(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Looks both ways, because each half of a pair passes through the loop on its own.
        const bool paired = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ||
                            (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate());
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || (c.isSurrogate() && !paired)) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString QDropboxJson::unquote(const QString& literal) {
    // The outer two characters are dropped without a look at them; callers must pass a literal
    // with its quotes.
    const QString inner = literal.size() >= 2 ? literal.mid(1, literal.size() - 2) : QString();
    QString out;
    out.reserve(inner.size());
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= inner.size()) {
            out += c;
            continue;
        }
        const QChar e = inner.at(++i);
        switch (e.unicode()) {
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'u': {
            int code = 0;
            // i stands on the 'u', so the last digit is at i + 4 and must still lie inside.
            bool good = i + 4 < inner.size();
            for (int k = 1; good && k <= 4; ++k) {
                const int h = hexValue(inner.at(i + k));
                good = h >= 0;
                code = code * 16 + h;
            }
            if (good) {
                // One escape gives one UTF-16 unit; a character beyond U+FFFF comes from two
                // escapes in a row, whose halves meet in the output.
                out += QChar(static_cast<ushort>(code));
                i += 4;
            } else {
                // i stays on the 'u', so the characters after it are copied as ordinary text in
                // the next rounds.
                out += QLatin1String("\\u");
            }
            break;
        }
        default: // \" \\ \/ and anything unknown: the character itself
            out += e;
        }
    }
    return out;
}
