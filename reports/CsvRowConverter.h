#pragma once
// Turns one data row of a CSV file into a new record of the open database:
// the record starts from the database's default values, and each cell whose
// column names a field is read by the field's type. The texts understood are
// those the CSV export writes, with some tolerance for other programs'.
//
// A column the file has gives its field's whole value, so a file the export
// wrote comes back as it was: an empty cell of a field whose export can be
// empty (texts, categories, tags, rating, pictures, authors, an unset time)
// empties the field rather than leaving the default value, the cell's tags,
// authors and pictures replace the default ones, and a tag the field's list
// lacks joins the list. An empty cell of a number, date or place keeps the
// default. What the rows leave out is counted (leftovers()).

#include "database/CDataFile.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class IImageStore;

namespace Csv {

// The cell text with its quotes resolved in one pass: each double quote
// switches between outside and inside quotes and is dropped; inside quotes
// two double quotes are one double quote.
QString unquote(const QString& cell);
// A number cell: read whole as a C-locale number (sign and exponent, finite
// only) when it is one; otherwise its digits with the last "." or "," as the
// decimal point, negative when the text begins with "-". False for a text
// without digits.
bool readNumber(const QString& cell, double* value);
// A date cell in the ISO 8601 form ("1990-01-15", DateText::readIso) or in
// the database's date format (for example "MM/dd/yyyy"), packed as
// year * 65536 + month * 256 + day. False when it is neither: in the
// database's format both the cell and the format need three parts.
bool readDate(const QString& cell, const QString& dateFormat, int* packed);
// "HH:mm:ss", "HH:mm" or the packed value as an integer.
bool readTime(const QString& cell, int* packed);
// A decimal integer, or else the number of characters that are not blanks
// ("*****" is 5).
int readRating(const QString& cell);

// A picture a row names that was not stored.
struct PictureLeftOut {
    QString path;
    bool missing = false; // no file there; else the store refused it
    QString reason;       // why the store refused it, when it says
};

// What the rows converted so far left out.
struct Leftovers {
    // Per column that names no field: the cells with text in it.
    QMap<int, int> unmatchedColumns;
    // Per field position: the values that could not be read as the field's
    // type, or that the field never takes (pictures beyond the limit or
    // outside the CSV's folder when the user said no, names that are no
    // picture, text in a code 12 column). Formula columns are not counted:
    // their values are computed again.
    QMap<int, int> refusedValues;
    // The pictures named that were missing or refused, each file once: all
    // counted, the first namedPictures of each kind kept with their names.
    static constexpr int namedPictures = 50;
    QVector<PictureLeftOut> pictures;
    int missingPictures = 0;
    int refusedPictures = 0;
    bool isEmpty() const {
        return unmatchedColumns.isEmpty() && refusedValues.isEmpty() && missingPictures == 0 && refusedPictures == 0;
    }
};

// A picture the rows named that is to be decoded and stored by the caller
// (RowConverter::setDeferPictures).
struct PendingPicture {
    QString key;  // names the picture to pictureStored() and pictureLeftOut()
    QString path; // the file to read
};

class RowConverter {
public:
    // Asked once per import, before the first picture named outside the CSV
    // file's folder is read: true reads such pictures, false skips them.
    using AskOutside = std::function<bool(const QString& path)>;
    // Why the store refused the picture at `path` (empty when it does not say).
    using ImageRefusal = std::function<QString(const QString& path)>;
    // Called after each cell with the number of cells read in this row.
    using CellRead = std::function<void(int cells)>;

    // folder: the CSV file's folder with a trailing "/".
    RowConverter(CDataFile* db, IImageStore* store, QString folder);

    void setAskOutside(AskOutside ask) { m_askOutside = std::move(ask); }
    void setImageRefusal(ImageRefusal refusal) { m_imageRefusal = std::move(refusal); }
    void setCellRead(CellRead read) { m_cellRead = std::move(read); }

    // A new record owned by the caller (its id 0, its Formula fields not yet
    // computed), or null when the row is empty or its number of cells is not
    // that of the column map.
    CDataFile::slinedata* convert(const QStringList& row, const QList<int>& columnMap);

    // At most this many pictures in one Image List field.
    static constexpr int maxImages = 50;

    const Leftovers& leftovers() const { return m_leftovers; }

    // With `defer`, the pictures the rows name are not stored while a row is
    // converted: each file is named once by takePendingPictures(), the
    // caller decodes and stores it (or not) and says so, and
    // placePictures() then puts the stored ones into the records that named
    // them, in the order the cells named them. Missing files are left out
    // at once.
    void setDeferPictures(bool defer) { m_defer = defer; }
    // The pictures named since the last call, each file once, in the order
    // first named.
    QVector<PendingPicture> takePendingPictures();
    void pictureStored(const QString& key, int id);
    void pictureLeftOut(const QString& key, const QString& path, const QString& reason);
    // The records converted must still be alive; a picture neither stored
    // nor left out is left out of them.
    void placePictures();
    // Whether placePictures() put any picture into a record.
    bool placedAny() const { return m_placedAny; }

private:
    void readCell(CDataFile::slinedata* record, int n, const QString& text);
    void readImages(CDataFile::slinedata* record, int n, const QString& text);
    void readLocation(CDataFile::slinedata* record, int n, const QString& text);
    void readTags(CDataFile::slinedata* record, int n, const QString& text);
    void readIcon(CDataFile::slinedata* record, int n, const QString& text);
    // Whether the name ends like a picture file.
    static bool isPictureName(const QString& name);
    // Stores the picture a cell names in field n; its id, or -1 when it was
    // skipped or left out (and so counted). `path` (may be null) gets the
    // full path read.
    int storePicture(int n, const QString& name, QString* path, QString* pendingKey = nullptr);
    // Counts and names a picture not stored, once.
    void leaveOut(const QString& key, const QString& path, bool missing, const QString& reason);
    // Pictures of field n of `record` waiting to be placed.
    int pendingIn(const CDataFile::slinedata* record, int n) const;
    static constexpr int kPending = -2;
    // The field's value for an empty cell; false when the default stays.
    bool clearValue(CDataFile::slinedata* record, int n);
    // A new record with the default values, without the default pictures of
    // the Image List fields the column map names.
    CDataFile::slinedata* recordFromDefaults(const QList<int>& columnMap);
    void refuse(int n, int values = 1) { m_leftovers.refusedValues[n] += values; }
    // The full path of a picture named in a cell; empty when it is to be skipped.
    QString imagePath(const QString& name);

    CDataFile* m_db = nullptr;
    IImageStore* m_store = nullptr;
    QString m_folder;
    QString m_canonicalFolder;
    AskOutside m_askOutside;
    ImageRefusal m_imageRefusal;
    CellRead m_cellRead;
    int m_outsideAnswer = -1; // -1 not asked yet, 0 skip, 1 read
    Leftovers m_leftovers;
    QHash<int, QHash<QString, int>> m_tagIndex; // field position -> folded tag -> list position
    // The pictures this import stored, by the path read: a file that many
    // rows name is stored once and its id shared, as the database shares it.
    QHash<QString, int> m_storedPictures;
    // The pictures this import could not store, by the same path: each is
    // counted and named once in the closing message.
    QSet<QString> m_leftOutPictures;

    // Deferred pictures: the files to hand over, and where each goes.
    struct Placement {
        CDataFile::slinedata* record = nullptr;
        int field = -1;
        QString key;
        QString name; // the list entry's name; empty for an icon
        bool icon = false;
    };
    bool m_defer = false;
    bool m_placedAny = false;
    QVector<PendingPicture> m_toDecode;
    QSet<QString> m_handedOver;
    QVector<Placement> m_placements;
};

} // namespace Csv
