#include "sync/QDropboxJson.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <utility>

// The scanner follows the shape of the service's replies rather than the full
// JSON grammar: one object (or a bare array) per text, keys without escapes,
// values kept as their JSON text. What it cannot read makes the object
// invalid; nothing throws.

namespace {

// True when the character at i is preceded by an odd number of backslashes,
// that is, it is escaped inside a string literal.
bool isEscaped(const QString& text, int i, int from = 0) {
    int count = 0;
    for (int j = i - 1; j >= from && text.at(j) == QLatin1Char('\\'); --j) {
        ++count;
    }
    return count % 2 == 1;
}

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

} // namespace

QDropboxJson::QDropboxJson(QObject* parent) : QObject(parent) {}

QDropboxJson::QDropboxJson(QString text, QObject* parent) : QObject(parent) {
    parseString(std::move(text));
}

// A copy has no parent: a record handed out by value must not be deleted by
// the object that made it.
QDropboxJson::QDropboxJson(const QDropboxJson& other) : QObject(nullptr) {
    parseString(other.strContent());
}

QDropboxJson& QDropboxJson::operator=(const QDropboxJson& other) {
    if (this != &other) {
        parseString(other.strContent());
    }
    return *this;
}

QDropboxJson::~QDropboxJson() {
    clear();
}

void QDropboxJson::clear() {
    for (auto& entry : entries) {
        delete entry.json;
    }
    entries.clear();
}

void QDropboxJson::_init() {
    valid = false;
    anonymousArray = false;
}

char QDropboxJson::typeOf(const QString& text) {
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return 'S';
    }
    // No number begins with a bracket: an array is known without trying
    // the conversions on its whole text.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        return 'A';
    }
    bool ok = false;
    text.toInt(&ok, 10);
    if (ok) {
        return 'N';
    }
    text.toUInt(&ok, 10);
    if (ok) {
        return 'U';
    }
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return 'B';
    }
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        return 'A';
    }
    QLocale::c().toDouble(text, &ok);
    return ok ? 'F' : '?';
}

void QDropboxJson::setEntry(const QString& key, char tag, const QString& text) {
    qdropboxjson_entry& entry = entries[key];
    delete entry.json;
    entry.json = nullptr;
    entry.tag = tag;
    entry.text = text;
}

// The value is trimmed already.
void QDropboxJson::store(const QString& key, const QString& value) {
    setEntry(key, typeOf(value), value);
}

namespace {
std::function<void(const QString&)>& parseHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void QDropboxJson::setParseHook(std::function<void(const QString& text)> hook) {
    parseHook() = std::move(hook);
}

void QDropboxJson::parseString(QString text) {
    if (parseHook()) {
        parseHook()(text);
    }
    clear();
    anonymousArray = false;
    valid = true;
    if (!(text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))) {
        if (!(text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))) {
            valid = false;
            return;
        }
        anonymousArray = true;
        // Read as the object {"_anonArray":text}. When the array ends with
        // the text, as every reply's does, that object holds the text as
        // its one entry, and is made so without copying the text.
        int nesting = 0;
        if (arrayEnd(text, 0, text.size() - 1, nesting) == text.size() - 1) {
            if (nesting > maxDepth) {
                valid = false;
            } else {
                setEntry(QStringLiteral("_anonArray"), 'A', text);
            }
            return;
        }
        text = QStringLiteral("{\"_anonArray\":") + text + QLatin1Char('}');
    }
    Braces braces;
    parseRange(text, 0, text.size() - 1, 1, braces);
}

// One walk over the text: finds, for every brace that opens outside a
// string, the brace that closes it, and measures how deep objects and
// arrays nest. The walk of nested objects then looks each extent up instead
// of scanning for it at every level, so a text is read in linear time.
bool QDropboxJson::scanBraces(const QString& text, Braces& braces) {
    braces.scanned = true;
    std::vector<int> open; // indexes into braces.opens
    int depth = 0;
    int backslashes = 0;
    bool quoted = false;
    const QChar* chars = text.constData();
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort c = chars[i].unicode();
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        const bool escaped = backslashes % 2 == 1;
        backslashes = 0;
        if (c == '"') {
            if (!escaped) {
                quoted = !quoted;
            }
        } else if (quoted) {
            continue;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                return false;
            }
            if (c == '{') {
                open.push_back(int(braces.opens.size()));
                braces.opens.push_back({i, -1});
            }
        } else if (c == '}' || c == ']') {
            depth = std::max(0, depth - 1);
            if (c == '}' && !open.empty()) {
                braces.opens[size_t(open.back())].second = i;
                open.pop_back();
            }
        }
    }
    return true;
}

// Walks text[begin..end] as the object that spans it (text[begin] is its
// opening brace). The characters a key or value keeps are mostly one run of
// the text; they are copied a run at a time, trimmed as they are taken.
void QDropboxJson::parseRange(const QString& text, int begin, int end, int depth, Braces& braces) {
    const QChar* chars = text.constData();
    QString buffer;
    // The last run of kept characters not in buffer yet: [runStart, runEnd),
    // still open while runEnd is -1.
    int runStart = -1;
    int runEnd = -1;
    const auto keep = [&](int i) {
        if (runStart >= 0 && runEnd >= 0) {
            buffer.append(chars + runStart, runEnd - runStart);
            runStart = -1;
        }
        if (runStart < 0) {
            runStart = i;
            runEnd = -1;
        }
    };
    const auto flush = [&](int i) {
        if (runStart >= 0 && runEnd < 0) {
            runEnd = i;
        }
    };
    // The buffer so far, trimmed, and an empty buffer; `raw` tells whether
    // it held anything before trimming.
    const auto take = [&](int i, bool* raw = nullptr) {
        QString taken;
        const int to = runEnd >= 0 ? runEnd : i;
        if (buffer.isEmpty() && runStart >= 0) {
            int first = runStart;
            int last = to;
            while (first < last && chars[first].isSpace()) {
                ++first;
            }
            while (last > first && chars[last - 1].isSpace()) {
                --last;
            }
            taken = QString(chars + first, last - first);
        } else {
            if (runStart >= 0) {
                buffer.append(chars + runStart, to - runStart);
            }
            taken = buffer.trimmed();
        }
        if (raw) {
            *raw = runStart >= 0 || !buffer.isEmpty();
        }
        buffer = QString();
        runStart = -1;
        runEnd = -1;
        return taken;
    };
    QString key;
    bool inKey = true;
    bool inQuotes = false;
    for (int i = begin; i <= end; ++i) {
        const ushort c = chars[i].unicode();
        if (c > 0xFF) {
            keep(i);
            continue;
        }
        switch (c) {
        case ' ':
            if (inKey) {
                flush(i);
            } else {
                keep(i);
            }
            break;
        case '"':
            if (inKey) {
                flush(i);
            } else {
                keep(i);
                if (!isEscaped(text, i)) {
                    inQuotes = !inQuotes;
                }
            }
            break;
        case ':':
            if (inKey) {
                key = take(i);
                inKey = false;
            } else {
                keep(i);
            }
            break;
        case ',':
            if (inQuotes) {
                keep(i);
            } else {
                store(key, take(i));
                key.clear();
                inKey = true;
            }
            break;
        case '}':
            if (inQuotes) {
                keep(i);
            } else {
                flush(i);
            }
            break;
        case '{':
            if (i == begin) {
                break;
            }
            if (inQuotes) {
                keep(i);
            } else {
                // The two characters after the object (normally ", ") are not looked at.
                take(i);
                i = parseNested(text, i, end, key, depth, braces) + 2;
                if (!valid) {
                    return;
                }
                key.clear();
                inKey = true;
            }
            break;
        case '[':
            if (inQuotes) {
                keep(i);
            } else {
                // The character after the array (normally ",") is not looked at.
                take(i);
                int nesting = 0;
                const int last = std::min(arrayEnd(text, i, end, nesting), end);
                if (depth + nesting > maxDepth) {
                    valid = false;
                    return;
                }
                store(key, text.mid(i, last - i + 1).trimmed());
                i = last + 1;
                key.clear();
                inKey = true;
            }
            break;
        default:
            keep(i);
            break;
        }
    }
    bool held = false;
    const QString rest = take(std::min(end + 1, int(text.size())), &held);
    if (!key.isEmpty()) {
        if (!held) {
            valid = false;
        } else {
            store(key, rest);
        }
    }
}

// Parses the object that opens at start, within text[..rangeEnd]; returns
// the index of its closing brace (or rangeEnd when the range ends first).
int QDropboxJson::parseNested(const QString& text, int start, int rangeEnd, const QString& key, int depth,
                              Braces& braces) {
    if (!braces.scanned && !scanBraces(text, braces)) {
        valid = false; // nested deeper than any reply of the service
        return rangeEnd;
    }
    int end = -1;
    const auto found = std::lower_bound(braces.opens.begin(), braces.opens.end(), std::make_pair(start, INT_MIN));
    if (found != braces.opens.end() && found->first == start) {
        end = found->second < 0 || found->second > rangeEnd ? rangeEnd : found->second;
    } else {
        // A brace the first walk took for text inside a string (a brace in
        // a key, say): its extent is counted here.
        end = rangeEnd;
        int level = 1;
        bool quoted = false;
        for (int j = start + 1; j <= rangeEnd; ++j) {
            const QChar c = text.at(j);
            if (c == QLatin1Char('"') && !isEscaped(text, j)) {
                quoted = !quoted;
            } else if (!quoted && c == QLatin1Char('{')) {
                ++level;
            } else if (!quoted && c == QLatin1Char('}') && --level == 0) {
                end = j;
                break;
            }
        }
    }
    if (depth >= maxDepth || text.at(end) != QLatin1Char('}')) {
        valid = false;
        return end;
    }
    auto* child = new QDropboxJson(nullptr);
    child->valid = true;
    child->parseRange(text, start, end, depth + 1, braces);
    if (child->isValid()) {
        setEntry(key, 'J', QString());
        entries[key].json = child;
    } else {
        valid = false;
        delete child;
    }
    return end;
}

// The index of the bracket that closes the array opening at start, or
// rangeEnd + 1 when none does within the range. Brackets are not counted: the first closing bracket outside a
// string ends the array. `nesting` gets how deep objects and arrays nest in
// what it spans, itself included.
int QDropboxJson::arrayEnd(const QString& text, int start, int rangeEnd, int& nesting) {
    const QChar* chars = text.constData();
    bool quoted = false;
    int level = 1;
    nesting = 1;
    for (int j = start + 1; j <= rangeEnd; ++j) {
        const ushort c = chars[j].unicode();
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            if (c == '\\' && j + 1 <= rangeEnd) {
                ++j; // the escaped character is taken as it stands
            }
        } else if (c == ']') {
            return j;
        } else if (c == '[' || c == '{') {
            nesting = std::max(nesting, ++level);
        } else if (c == '}') {
            level = std::max(1, level - 1);
        }
    }
    return rangeEnd + 1;
}

void QDropboxJson::takeContent(QDropboxJson& other) {
    if (this == &other) {
        return;
    }
    clear();
    entries.swap(other.entries);
    valid = other.valid;
    anonymousArray = other.anonymousArray;
}

QString QDropboxJson::strContent() const {
    if (entries.isEmpty()) {
        return QString();
    }
    QStringList parts;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        QString value = it->text;
        if (it->tag == 'J') {
            value = it->json->strContent();
            if (value.isEmpty()) {
                value = QStringLiteral("{}");
            }
        }
        parts << QStringLiteral("\"%1\": %2").arg(it.key(), value);
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QDropboxJson::ValueType QDropboxJson::type(const QString& key) const {
    const auto it = entries.constFind(key);
    if (it == entries.constEnd()) {
        return OtherValue;
    }
    switch (it->tag) {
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
        return OtherValue;
    }
}

int QDropboxJson::compare(const QDropboxJson& other) const {
    if (entries.size() != other.entries.size()) {
        return 1;
    }
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const auto theirs = other.entries.constFind(it.key());
        if (theirs == other.entries.constEnd() || theirs->tag != it->tag) {
            return 1;
        }
        if (it->tag == 'J' ? it->json->compare(*theirs->json) != 0 : it->text != theirs->text) {
            return 1;
        }
    }
    return 0;
}

const qdropboxjson_entry* QDropboxJson::entryFor(const QString& key, char tag, bool force) const {
    const auto it = entries.constFind(key);
    if (it == entries.constEnd() || it->tag == 'J' || (it->tag != tag && !force)) {
        return nullptr;
    }
    return &it.value();
}

qint64 QDropboxJson::getInt(const QString& key, bool force) const {
    const auto* entry = entryFor(key, 'N', force);
    return entry ? entry->text.toInt(nullptr, 10) : 0;
}

quint64 QDropboxJson::getUInt(const QString& key, bool force) const {
    const auto* entry = entryFor(key, 'U', force);
    return entry ? entry->text.toULongLong(nullptr, 10) : 0;
}

double QDropboxJson::getDouble(const QString& key, bool force) const {
    const auto* entry = entryFor(key, 'F', force);
    return entry ? QLocale::c().toDouble(entry->text) : 0.0;
}

bool QDropboxJson::getBool(const QString& key, bool force) const {
    const auto* entry = entryFor(key, 'B', force);
    return entry ? entry->text != QLatin1String("false") : false;
}

QString QDropboxJson::getString(const QString& key, bool force) const {
    const auto* entry = entryFor(key, 'S', force);
    if (!entry) {
        return QString();
    }
    return unquote(entry->text);
}

QDateTime QDropboxJson::getTimestamp(const QString& key, bool force) const {
    const auto* entry = entryFor(key, 'S', force);
    if (!entry) {
        return QDateTime();
    }
    QString text = entry->text;
    if (text.startsWith(QLatin1Char('"'))) {
        text = unquote(text);
    }
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (time.isValid() && time.timeSpec() == Qt::LocalTime) {
        time.setTimeSpec(Qt::UTC); // the service writes UTC
    }
    return time.isValid() ? time.toUTC() : QDateTime();
}

QDropboxJson* QDropboxJson::getJson(const QString& key) const {
    const auto it = entries.constFind(key);
    return it != entries.constEnd() && it->tag == 'J' ? it->json : nullptr;
}

QStringList QDropboxJson::getArray(const QString& key, bool force) const {
    const auto* entry = entryFor(key, 'A', force);
    if (!entry || entry->text.size() < 2) {
        return QStringList();
    }
    // The text between the brackets, walked in place; the characters an
    // element keeps are copied a run at a time.
    const QString& text = entry->text;
    const QChar* chars = text.constData();
    const int last = text.size() - 1; // the closing bracket, not looked at
    QStringList result;
    QString element;
    int runStart = -1;
    const auto flush = [&](int i) {
        if (runStart >= 0) {
            element.append(chars + runStart, i - runStart);
            runStart = -1;
        }
    };
    int depth = 0;
    bool quoted = false;
    for (int i = 1; i < last; ++i) {
        const QChar c = chars[i];
        const bool quote = c == QLatin1Char('"');
        // Backslashes are counted back to the first character after the
        // opening one.
        if (quote && isEscaped(text, i, 1)) {
            runStart = runStart < 0 ? i : runStart;
            continue;
        }
        if (quote) {
            quoted = !quoted;
            if (depth > 0) {
                runStart = runStart < 0 ? i : runStart;
            } else {
                flush(i);
            }
            continue;
        }
        if (!quoted && depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(' '))) {
            flush(i);
            if (c == QLatin1Char(',')) {
                result << element;
                element = QString();
            }
            continue;
        }
        runStart = runStart < 0 ? i : runStart;
        if (!quoted && c == QLatin1Char('{')) {
            ++depth;
        } else if (!quoted && c == QLatin1Char('}')) {
            --depth;
        }
    }
    flush(last);
    if (!element.isEmpty()) {
        result << element;
    }
    return result;
}

QStringList QDropboxJson::getArray() const {
    return anonymousArray ? getArray(QStringLiteral("_anonArray"), false) : QStringList();
}

void QDropboxJson::setInt(const QString& key, qint64 value) {
    setEntry(key, 'N', QString::number(value));
}

void QDropboxJson::setUInt(const QString& key, quint64 value) {
    setEntry(key, 'U', QString::number(value));
}

void QDropboxJson::setDouble(const QString& key, double value) {
    setEntry(key, 'F', QString::number(value, 'g', 6));
}

void QDropboxJson::setBool(const QString& key, bool value) {
    setEntry(key, 'B', value ? QStringLiteral("true") : QStringLiteral("false"));
}

void QDropboxJson::setString(const QString& key, const QString& value) {
    setEntry(key, 'S', quote(value));
}

void QDropboxJson::setTimestamp(const QString& key, const QDateTime& value) {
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
    const auto it = entries.find(key);
    if (it != entries.end() && it->tag == 'J') {
        *it->json = value;
        return;
    }
    auto* child = new QDropboxJson(value.strContent(), nullptr);
    setEntry(key, 'J', QString());
    entries[key].json = child;
}

QString QDropboxJson::translateDay(int n) {
    return n >= 1 && n <= 7 ? QString::fromLatin1(kDays[n - 1]) : QStringLiteral("<unknown>");
}

QString QDropboxJson::translateMonth(int n) {
    return n >= 1 && n <= 12 ? QString::fromLatin1(kMonths[n - 1]) : QStringLiteral("<unknown>");
}

QString QDropboxJson::translateDay(const QString& name) {
    for (int k = 1; k <= 7; ++k) {
        if (name == QLatin1String(kDays[k - 1])) {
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
    for (const QChar c : text) {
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
            if (c.unicode() < 0x20) {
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
            bool good = i + 4 < inner.size();
            for (int k = 1; good && k <= 4; ++k) {
                const int h = hexValue(inner.at(i + k));
                good = h >= 0;
                code = code * 16 + h;
            }
            if (good) {
                out += QChar(static_cast<ushort>(code));
                i += 4;
            } else {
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
