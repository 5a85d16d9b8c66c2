#pragma once
// The cloud client's JSON reader and writer. It scans a reply text once and
// keeps every value as its JSON text, typed by a one-letter tag; getters
// convert on demand. Nested objects become child objects, arrays stay text
// and are split into element texts when asked.

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QDropboxJson;

// One value: its kind and its JSON text, or the nested object for "J".
struct qdropboxjson_entry {
    char tag = '?';
    QString text; // empty for "J"
    QDropboxJson* json = nullptr; // owned, for "J" only
};

class QDropboxJson : public QObject {
    Q_OBJECT
public:
    enum ValueType {
        IntValue = 0,
        StringValue = 1,
        JsonValue = 2,
        ArrayValue = 3,
        FloatValue = 4,
        BoolValue = 5,
        UIntValue = 6,
        OtherValue = 7
    };

    explicit QDropboxJson(QObject* parent = nullptr);
    QDropboxJson(QString text, QObject* parent = nullptr);
    // Copies go through the text form (strContent, then a parse).
    QDropboxJson(const QDropboxJson& other);
    QDropboxJson& operator=(const QDropboxJson& other);
    ~QDropboxJson() override;

    // Objects and arrays nested deeper than this make a text invalid; the
    // service's replies nest a few levels.
    static constexpr int maxDepth = 64;

    // Replaces the content by the parse of text; isValid() tells whether it
    // was a JSON object or a bare array (nested no deeper than maxDepth).
    // Reads the text in time linear in its length.
    void parseString(QString text);
    // Tests count how often a text is parsed: the hook sees every text that
    // parseString reads (an empty hook: none). Main thread only.
    static void setParseHook(std::function<void(const QString& text)> hook);
    // Moves the other object's entries and flags into this one (the other
    // is left empty), without going through the text form.
    void takeContent(QDropboxJson& other);
    // The object as one line of JSON; empty for an object without entries.
    QString strContent() const;
    bool isValid() const { return valid; }
    bool isAnonymousArray() const { return anonymousArray; }
    void clear();
    void emptyList() { clear(); }
    void _init();

    bool hasKey(const QString& key) const { return entries.contains(key); }
    ValueType type(const QString& key) const;
    // 0 when both hold the same entries (same tags and texts), 1 otherwise.
    int compare(const QDropboxJson& other) const;

    // Getters return their default for a missing key, or for a value of
    // another kind unless force is set (then the text is converted anyway).
    qint64 getInt(const QString& key, bool force = false) const;
    quint64 getUInt(const QString& key, bool force = false) const;
    double getDouble(const QString& key, bool force = false) const;
    bool getBool(const QString& key, bool force = false) const;
    // The string's value with its JSON escapes decoded.
    QString getString(const QString& key, bool force = false) const;
    // An ISO 8601 date-time of the service, read as UTC; invalid otherwise.
    QDateTime getTimestamp(const QString& key, bool force = false) const;
    // The nested object, still owned by this one; null when there is none.
    QDropboxJson* getJson(const QString& key) const;
    QStringList getArray(const QString& key, bool force = false) const;
    // The elements of a parsed bare array.
    QStringList getArray() const;

    void setInt(const QString& key, qint64 value);
    void setUInt(const QString& key, quint64 value);
    void setDouble(const QString& key, double value);
    void setBool(const QString& key, bool value);
    // Stores value as a JSON string, escaped.
    void setString(const QString& key, const QString& value);
    void setTimestamp(const QString& key, const QDateTime& value);
    void setJson(const QString& key, const QDropboxJson& value);

    static QString translateDay(int n);
    static QString translateMonth(int n);
    static QString translateDay(const QString& name);
    static QString translateMonth(const QString& name);

    // JSON string helpers: the literal for a text (with its quotes) and the
    // text of a literal (quotes dropped, escapes decoded).
    static QString quote(const QString& text);
    static QString unquote(const QString& literal);

private:
    static char typeOf(const QString& text);
    void store(const QString& key, const QString& valueText);
    void setEntry(const QString& key, char tag, const QString& text);
    const qdropboxjson_entry* entryFor(const QString& key, char tag, bool force) const;
    // Every brace that opens outside a string: its index and the index of
    // the brace that closes it (-1 when none does), in text order. Found
    // once per text, when its first nested object is met.
    struct Braces {
        bool scanned = false;
        std::vector<std::pair<int, int>> opens;
    };
    static bool scanBraces(const QString& text, Braces& braces);
    void parseRange(const QString& text, int begin, int end, int depth, Braces& braces);
    int parseNested(const QString& text, int start, int rangeEnd, const QString& key, int depth, Braces& braces);
    static int arrayEnd(const QString& text, int start, int rangeEnd, int& nesting);

    bool valid = false;
    QMap<QString, qdropboxjson_entry> entries;
    bool anonymousArray = false;
};
