#include "sync/QDropboxJson.h"

#include <QLocale>

// The scanner follows the shape of the service's replies rather than the full
// JSON grammar: one object (or a bare array) per text, keys without escapes,
// values kept as their JSON text. What it cannot read makes the object
// invalid; nothing throws.

namespace {

// True when the character at i is preceded by an odd number of backslashes,
// that is, it is escaped inside a string literal.
bool isEscaped(const QString& text, int i) {
    int count = 0;
    for (int j = i - 1; j >= 0 && text.at(j) == QLatin1Char('\\'); --j) {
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

void QDropboxJson::store(const QString& key, const QString& valueText) {
    const QString value = valueText.trimmed();
    setEntry(key, typeOf(value), value);
}

void QDropboxJson::parseString(QString text) {
    clear();
    anonymousArray = false;
    valid = true;
    if (!(text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))) {
        if (!(text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))) {
            valid = false;
            return;
        }
        anonymousArray = true;
        text = QStringLiteral("{\"_anonArray\":") + text + QLatin1Char('}');
    }

    QString buffer;
    QString key;
    bool inKey = true;
    bool inQuotes = false;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() > 0xFF) {
            buffer += c;
            continue;
        }
        switch (c.toLatin1()) {
        case ' ':
            if (!inKey) {
                buffer += c;
            }
            break;
        case '"':
            if (!inKey) {
                buffer += c;
                if (!isEscaped(text, i)) {
                    inQuotes = !inQuotes;
                }
            }
            break;
        case ':':
            if (inKey) {
                key = buffer.trimmed();
                buffer.clear();
                inKey = false;
            } else {
                buffer += c;
            }
            break;
        case ',':
            if (inQuotes) {
                buffer += c;
            } else {
                store(key, buffer);
                buffer.clear();
                key.clear();
                inKey = true;
            }
            break;
        case '}':
            if (inQuotes) {
                buffer += c;
            }
            break;
        case '{':
            if (i == 0) {
                break;
            }
            if (inQuotes) {
                buffer += c;
            } else {
                // The two characters after the object (normally ", ") are not looked at.
                i = parseNested(text, i, key) + 2;
                key.clear();
                buffer.clear();
                inKey = true;
            }
            break;
        case '[':
            if (inQuotes) {
                buffer += c;
            } else {
                // The character after the array (normally ",") is not looked at.
                i = parseArray(text, i, buffer) + 1;
                store(key, buffer);
                buffer.clear();
                key.clear();
                inKey = true;
            }
            break;
        default:
            buffer += c;
            break;
        }
    }
    if (!key.isEmpty()) {
        if (buffer.isEmpty()) {
            valid = false;
        } else {
            store(key, buffer);
        }
    }
}

// Parses the object that opens at start; returns the index of its closing
// brace (or the last index when the text ends first).
int QDropboxJson::parseNested(const QString& text, int start, const QString& key) {
    const int n = text.size();
    int depth = 1;
    bool quoted = false;
    int end = n - 1;
    for (int j = start + 1; j < n; ++j) {
        const QChar c = text.at(j);
        if (c == QLatin1Char('"') && !isEscaped(text, j)) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('{')) {
            ++depth;
        } else if (!quoted && c == QLatin1Char('}') && --depth == 0) {
            end = j;
            break;
        }
    }
    auto* child = new QDropboxJson(text.mid(start, end - start + 1), nullptr);
    if (child->isValid()) {
        setEntry(key, 'J', QString());
        entries[key].json = child;
    } else {
        valid = false;
        delete child;
    }
    return end;
}

// Copies the array that opens at start into buffer; returns the index of
// its closing bracket (or the last index). Brackets are not counted: the
// first closing bracket outside a string ends the array.
int QDropboxJson::parseArray(const QString& text, int start, QString& buffer) const {
    const int n = text.size();
    buffer = QStringLiteral("[");
    bool quoted = false;
    for (int j = start + 1; j < n; ++j) {
        const QChar c = text.at(j);
        if (quoted && c == QLatin1Char('\\') && j + 1 < n) {
            buffer += c;
            buffer += text.at(++j);
            continue;
        }
        buffer += c;
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(']') && !quoted) {
            return j;
        }
    }
    return n - 1;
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
    const QString inner = entry->text.mid(1, entry->text.size() - 2);
    QStringList result;
    QString element;
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        const bool quote = c == QLatin1Char('"');
        const bool escapedQuote = quote && isEscaped(inner, i);
        if (escapedQuote) {
            element += c;
            continue;
        }
        if (quote) {
            quoted = !quoted;
            if (depth > 0) {
                element += c;
            }
            continue;
        }
        if (!quoted && depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(' '))) {
            if (c == QLatin1Char(',')) {
                result << element;
                element.clear();
            }
            continue;
        }
        element += c;
        if (!quoted && c == QLatin1Char('{')) {
            ++depth;
        } else if (!quoted && c == QLatin1Char('}')) {
            --depth;
        }
    }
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
