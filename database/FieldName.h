#pragma once
// The field name a value holder carries. A database holds one holder per
// field of every record (some 1.8 million for 100,000 records), each naming
// the field it belongs to; held as a QString that is 8 bytes a holder, and
// with the holder's 4-byte type after it the value starts 16 bytes in. A
// FieldName is the 4-byte number of the name in a table of the names seen,
// each kept once: a holder's value then follows 8 bytes in.
//
// The names stay for the program's life (a program meets a few hundred).
// Reading a name takes no lock: the table's parts never move. Adding a name
// takes a lock; each thread remembers the names it gave last, so building
// the holders of a whole file takes it once per field.

#include <QString>

class FieldName {
public:
    FieldName() = default;
    FieldName(const QString& name) : m_id(idOf(name)) {}
    FieldName& operator=(const QString& name) {
        m_id = idOf(name);
        return *this;
    }

    const QString& text() const { return textOf(m_id); }
    operator const QString&() const { return text(); }
    bool isEmpty() const { return text().isEmpty(); }
    bool isSharedWith(const QString& other) const { return text().isSharedWith(other); }
    const QChar* constData() const { return text().constData(); }

    friend bool operator==(const FieldName& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const QString& a, const FieldName& b) { return a == b.text(); }
    friend bool operator!=(const FieldName& a, const QString& b) { return !(a == b); }
    friend bool operator!=(const QString& a, const FieldName& b) { return !(a == b); }
    friend bool operator==(const FieldName& a, const FieldName& b) { return a.m_id == b.m_id; }
    friend bool operator!=(const FieldName& a, const FieldName& b) { return a.m_id != b.m_id; }

    // The number of `name` in the table, added when new; 0 for a null name.
    static quint32 idOf(const QString& name);
    // The name of a number idOf() gave.
    static const QString& textOf(quint32 id);
    // How many names the table holds, for the tests.
    static quint32 count();

private:
    quint32 m_id = 0;
};
