#pragma once
// The database file reader's working state: a file is read into contents of
// its own, and the database takes them over only once the whole file has
// been read, so a refused or damaged file leaves the open database as it
// was. Internal to the database library.

#include "database/CDataFile.h"

#include <QHash>
#include <QSet>

class HxStreamReader;

struct CDataFileReading {
    // What one file holds, before the database takes it over.
    struct Contents {
        Contents() = default;
        Contents(const Contents&) = delete;
        Contents& operator=(const Contents&) = delete;
        // Releases the records and the default-values record still held.
        ~Contents();

        CDataFile::sdoc doc;
        bool hideEmptyFields = false;
        bool oldVersionBD = false;
        bool thumbCountRead = false; // the file carries a thumbnails-per-item count
        QString cFilePath;
        QString cFileName;
        QString docFolder;
        QString error;
        bool cancelled = false; // the progress window's Cancel stopped the read
    };

    // Texts of one field that repeat over the records (countries, series,
    // categories, authors, picture names) are kept once: every record read
    // after the first holds an implicitly shared copy, which a change to
    // that record's value detaches as usual. Whole lists that repeat (the
    // same tags, the same authors, the same pictures) are kept once the same
    // way. A field whose texts or lists hardly repeat is no longer looked up.
    class SharedTexts {
    public:
        explicit SharedTexts(int fields) : m_fields(qMax(0, fields)) {}
        // True when an equal text of `field` was kept: `text` (and `copy`,
        // when given) become the kept text and the copy kept with it.
        bool find(int field, QString& text, QString* copy);
        // Keeps `text` of `field` with the copy made from it (its search copy).
        void keep(int field, const QString& text, const QString& copy);
        // `list` becomes the equal list of `field` kept before, or is kept.
        void share(int field, QList<int>& list);
        void share(int field, QStringList& list);
        void share(int field, QList<idNameImg>& list);

        // Whether a field is still looked up, and how often it was and
        // found a kept text or list.
        struct Trial {
            int lookups = 0;
            int found = 0;
            bool off = false;
        };

    private:
        struct Field {
            QHash<QString, QString> texts;
            Trial textTrial;
            QSet<QList<int>> ids;
            QSet<QStringList> names;
            QSet<QList<idNameImg>> images;
            Trial listTrial;
        };
        template <typename List>
        void shareList(int field, QSet<List> Field::*kept, List& list);
        QVector<Field> m_fields;
    };

    // Reads a whole file (only the header when `headerOnly`). 0, -1 (magic),
    // -1000 (newer version), -2 (damaged; `error` says where) or
    // CDataFile::loadCancelled.
    static int readFile(HxStreamReader& in, Contents& c, const QString& folder, const QString& fileName,
                        bool headerOnly, CProgressDialog* progress);
    // Reads one record's values into holders built from `defs`.
    static bool readDataLine(HxStreamReader& in, CDataFile::slinedata* record, const QVector<CDataFile::sdtype>& defs,
                             int version, bool foldTexts, SharedTexts* shared = nullptr);
    static bool readImageEntries(HxStreamReader& in, int version, QList<idNameImg>* entries,
                                 SharedTexts* shared = nullptr, int field = -1);
    // True when searches ignore accents: Text values and filter values then
    // keep folded copies.
    static bool foldsTexts(const QMap<QString, QString>& docProperties);
    static QString folded(QString text);
};
