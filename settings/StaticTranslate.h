#pragma once
// The translation of the program's English texts into the chosen language.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// One translation table: (source, translation) pairs in file order.
class CTranslate {
public:
    // The translation of the first pair whose source equals text, else text.
    QString t(const QString& text) const;
    // The source of the first pair whose translation equals text, else text.
    QString tb(const QString& text) const;
    // Replaces the table with the pairs of a UTF-16 translation file (one
    // "source##translation" a line); an unreadable file leaves it empty.
    void setLang(const QString& path);

    int size() const { return m_pairs.size(); }

private:
    QList<QPair<QString, QString>> m_pairs;
    // Source -> translation of the first pair with that source, so t() does
    // not walk the table (localizing a database looks up every value).
    QHash<QString, QString> m_index;
};

// The process-wide table, loaded once at start-up on the main thread and
// only read afterwards (from any thread).
class StaticTranslate {
public:
    static QString t(const QString& text);
    static QString tb(const QString& text);
    static void setLang(const QString& path);

private:
    static CTranslate& table();
};
