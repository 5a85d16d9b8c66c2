#pragma once
// The cloud client's JSON reader and writer. It reads a reply text once,
// strictly as RFC 8259 JSON, and keeps every value as a place in that text,
// typed by a one-letter tag; getters convert on demand. A nested object is
// read into an object of its own only when asked for; arrays stay text and
// are split into element texts when asked.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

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
    // was a JSON object or a bare array (nested no deeper than maxDepth),
    // with nothing but blanks around it. Any other text, one cut short
    // included, leaves the object invalid and empty. Keys are held as
    // their decoded strings; a key met twice keeps its last value. Reads
    // the text in time linear in its length.
    void parseString(QString text);
    // Moves the other object's entries and flags into this one (the other
    // is left empty), without going through the text form.
    void takeContent(QDropboxJson& other);
    // The object as JSON, which parseString reads back to the same entries:
    // one line but for the layout arrays were read with; "{}" for a read
    // object without entries, the empty text for one that holds nothing and
    // was never read (or failed to read).
    QString strContent() const;
    bool isValid() const { return valid; }
    bool isAnonymousArray() const { return anonymousArray; }
    void clear();
    void emptyList() { clear(); }
    void _init();

    bool hasKey(const QString& key) const { return find(key) != nullptr; }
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
    // The value's JSON text as it was read or set (a string with its
    // quotes); empty for a missing key or a nested object.
    QString valueText(const QString& key) const;
    // The nested object, still owned by this one, read when first asked
    // for; null when there is none.
    QDropboxJson* getJson(const QString& key) const;
    // The array's elements, each as its JSON text (a string keeps its
    // quotes, an object its braces), in their order.
    QStringList getArray(const QString& key, bool force = false) const;
    // The elements of a parsed bare array.
    QStringList getArray() const;

    void setInt(const QString& key, qint64 value);
    void setUInt(const QString& key, quint64 value);
    // A value that is not finite is stored as null.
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

    // JSON string helpers: the literal for a text (with its quotes; control
    // characters and unpaired surrogates escaped) and the text of a literal
    // (quotes dropped, escapes decoded).
    static QString quote(const QString& text);
    static QString unquote(const QString& literal);

private:
    class Scanner;
    // One key and its value, each a place in the read text or, for what
    // the setters wrote and for keys with escapes, in ownText.
    struct Slot {
        int keyFrom = 0;
        int keyLength = 0;
        int from = 0;
        int length = 0;
        mutable int child = -1; // index into children once the object was made
        char tag = '?';
        bool ownKey = false;
        bool ownValue = false;
    };

    QStringView keyOf(const Slot& slot) const;
    QStringView valueOf(const Slot& slot) const;
    // The slot of key, or null.
    const Slot* find(QStringView key) const;
    // The slot of key, made in its sorted place when missing.
    Slot& slotFor(const QString& key);
    // Keeps text in ownText; returns where it starts.
    int keep(QStringView text);
    void setEntry(const QString& key, char tag, const QString& text);
    const Slot* entryFor(const QString& key, char tag, bool force) const;
    QDropboxJson* childOf(const Slot& slot) const;
    // Reads the object or bare array in [from, to) of source.
    void parseRange(const QString& source, int from, int to);
    // Read the object at the scanner's place into this object; depth
    // counts the objects and arrays around, this one included.
    bool readObject(Scanner& in, int depth);
    bool readValue(Scanner& in, int keyFrom, int keyLength, bool escapedKey, int depth);
    // Sorts the table by key, a later one of equal keys kept.
    void sortSlots();

    bool valid = false;
    bool anonymousArray = false;
    QString source;  // the text read, shared with the objects made from it
    QString ownText; // what the setters wrote, and keys with escapes
    std::vector<Slot> table;
    mutable std::vector<std::unique_ptr<QDropboxJson>> children;
};
