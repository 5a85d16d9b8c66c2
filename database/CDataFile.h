#pragma once

// The open collection database: header, field definitions, records with their
// typed value holders, and the per-database settings. Every window reads and
// changes the database through the members below.
//
// The class is spread over several sources by topic:
//   CDataFile.cpp           construction, clearing, run-time data, record ids
//   CDataFile_records.cpp   records and value holders, building and copying records
//   CDataFile_text.cpp      field lookup, values as text, dates, BB codes
// and further files for the file format, filters, formulas, persons,
// password, layouts and HTML styling (each has its own block below).

#include "database/FormulaRunner.h"
#include "database/FieldName.h"
#include "database/HolderPool.h"
#include "database/IImageStore.h"
#include "database/IdNameImg.h"
#include "platform/DiskWriter.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QJSEngine>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class CAppSettings;
class CProgressDialog;
class QDataStream;
class QWidget;

class CDataFile {
public:
    // Field types; the codes are stored in the database file.
    enum EntryTypes : int {
        etNumber = 0,
        etInteger = 1,
        etDate = 2,     // packed year * 65536 + month * 256 + day
        etString = 3,
        etText = 4,
        etNone = 5,     // no holder, nothing stored
        etImageList = 6,
        etCategory = 7,
        etFixedCategory = 8,
        etTags = 9,
        etRating = 10,
        etIcon = 11,
        etType12 = 12,  // no display name; holds an int (default -1)
        etAuthors = 13,
        etFormula = 14,
        etLocation = 15,
        etTime = 16,    // packed hour * 65536 + minute * 256 + second
    };

    // Comparison of a filter condition (record value on the left). Values
    // read from a file may lie outside 1..10.
    enum FILTERS_OP : int {
        foEqual = 1,
        foNotEqual = 2,
        foContains = 3,
        foNotContains = 4,
        foGreater = 5,
        foGreaterEqual = 6,
        foLess = 7,
        foLessEqual = 8,
        foStartsWith = 9,
        foEndsWith = 10,
    };

    // ------------------------------------------------------------------
    // Value holders: plain classes without virtual operations. Code that
    // copies, compares or releases a holder switches on `type`.
    // ------------------------------------------------------------------
    class SDT_ClassName {
    public:
        SDT_ClassName(int type, const QString& fieldName) : fieldName(fieldName), type(type) {}
        SDT_ClassName(int type, FieldName fieldName) : fieldName(fieldName), type(type) {}

        // Holders made with new live in the holder pool, side by side with
        // no heap header each (HolderPool.h); the pool finds a holder's slab
        // from its address, whichever of its types deletes it.
        static void* operator new(std::size_t size) { return HolderPool::allocate(size); }
        static void operator delete(void* block) noexcept { HolderPool::release(block); }
        static void* operator new(std::size_t, void* where) noexcept { return where; }
        static void operator delete(void*, void*) noexcept {}

        void setFieldName(const QString& name) { fieldName = name; }
        QString getFieldName() const { return fieldName; }

        // The name's number and the type take 8 bytes: the value follows them
        // (FieldName.h).
        FieldName fieldName; // the field id of the definition the holder belongs to
        int type = -1;
    };

    class SDTNumber : public SDT_ClassName {
    public:
        explicit SDTNumber(const QString& fieldName = QString()) : SDT_ClassName(etNumber, fieldName) {}
        double value = 0.0;
    };

    class SDTInteger : public SDT_ClassName {
    public:
        explicit SDTInteger(const QString& fieldName = QString()) : SDT_ClassName(etInteger, fieldName) {}
        int value = 0;

    protected:
        SDTInteger(int type, int value, const QString& fieldName) : SDT_ClassName(type, fieldName), value(value) {}
    };

    static_assert(sizeof(SDT_ClassName) == 8, "a holder's name and type take 8 bytes");
    static_assert(sizeof(SDTInteger) == 12, "an Integer holder takes 12 bytes");

    class SDTDate : public SDTInteger {
    public:
        // 131072257 is 2000-01-01 packed.
        explicit SDTDate(const QString& fieldName = QString()) : SDTInteger(etDate, 131072257, fieldName) {}
    };

    class SDTRating : public SDTInteger {
    public:
        explicit SDTRating(const QString& fieldName = QString()) : SDTInteger(etRating, 1, fieldName) {}
    };

    class SDTType12 : public SDTInteger {
    public:
        explicit SDTType12(const QString& fieldName = QString()) : SDTInteger(etType12, -1, fieldName) {}
    };

    class SDTTime : public SDTInteger {
    public:
        explicit SDTTime(const QString& fieldName = QString()) : SDTInteger(etTime, 0, fieldName) {}
    };

    class SDTIcon : public SDTInteger {
    public:
        explicit SDTIcon(const QString& fieldName = QString()) : SDTInteger(etIcon, 0, fieldName) {}
        // The uid comes in as an int and is widened with its sign.
        SDTIcon(int value, int uid, QList<QImage> images, const QString& fieldName)
            : SDTInteger(etIcon, value, fieldName), uid(uid), listImages(std::move(images)) {}

        qint64 uid = 0;             // key of the record's thumbnail in the thumbnail cache
        QList<QImage> listImages;   // loaded thumbnails; run time only, never stored
    };

    class SDTStringBase : public SDT_ClassName {
    public:
        QString value;

    protected:
        SDTStringBase(int type, const QString& fieldName) : SDT_ClassName(type, fieldName) {}
    };

    class SDTString : public SDTStringBase {
    public:
        explicit SDTString(const QString& fieldName = QString()) : SDTStringBase(etString, fieldName) {}
        // Folded search copy of `value`; set explicitly by whoever sets the text.
        QString valueNoModified;

    protected:
        SDTString(int type, const QString& fieldName) : SDTStringBase(type, fieldName) {}
    };

    class SDTText : public SDTString {
    public:
        explicit SDTText(const QString& fieldName = QString()) : SDTString(etText, fieldName) {}
    };

    class SDTCategory : public SDTStringBase {
    public:
        explicit SDTCategory(const QString& fieldName = QString()) : SDTStringBase(etCategory, fieldName) {}
    };

    class SDTFixedCategory : public SDTStringBase {
    public:
        explicit SDTFixedCategory(const QString& fieldName = QString())
            : SDTStringBase(etFixedCategory, fieldName) {}
    };

    class SDTImageList : public SDT_ClassName {
    public:
        explicit SDTImageList(const QString& fieldName = QString()) : SDT_ClassName(etImageList, fieldName) {}
        QList<idNameImg> listIdNameImg;
    };

    class SDTCategorySet : public SDT_ClassName {
    public:
        explicit SDTCategorySet(const QString& fieldName = QString()) : SDT_ClassName(etTags, fieldName) {}
        QList<int> listInt; // ids of the chosen tags: positions in the definition's `values`
    };

    class SDTAuthors : public SDT_ClassName {
    public:
        explicit SDTAuthors(const QString& fieldName = QString()) : SDT_ClassName(etAuthors, fieldName) {}
        QStringList listString;
    };

    class SDTFormula : public SDT_ClassName {
    public:
        explicit SDTFormula(const QString& fieldName = QString()) : SDT_ClassName(etFormula, fieldName) {}
        SDTFormula(double value, const QString& stringValue, const QString& textValue, const QString& formula,
                   int spareInt, const QString& spareText, const QString& fieldName)
            : SDT_ClassName(etFormula, fieldName), value(value), stringValue(stringValue), textValue(textValue),
              formula(formula), spareInt(spareInt), spareText(spareText) {}

        double value = 0.0;   // numeric result
        QString stringValue;  // result as text when it is not a number; run time only
        QString textValue;    // result of a formula whose definition is marked as text
        QString formula;      // the script; empty means the definition's default script
        int spareInt = 0;     // carried, stored and copied only
        QString spareText;    // carried, stored and copied only
    };

    class SDTLocation : public SDT_ClassName {
    public:
        explicit SDTLocation(const QString& fieldName = QString()) : SDT_ClassName(etLocation, fieldName) {}
        SDTLocation(const QString& fieldName, double latitude, double longitude)
            : SDT_ClassName(etLocation, fieldName), latitude(latitude), longitude(longitude) {}

        double latitude = 0.0;
        double longitude = 0.0;
    };

    // ------------------------------------------------------------------
    // Field definitions, persons, filters, layouts and the smaller records
    // ------------------------------------------------------------------

    // One field definition.
    struct sdtype {
        int type = -1;            // EntryTypes; -1 in an empty definition
        QString caption;          // shown name
        QString spareText1;       // stored and copied only
        QString fieldId;          // key of every lookup by id and field name of every holder
        QStringList values;       // list values (Category, Fixed Category, Tags); a Formula's first entry is its script
        int listPos = 100;        // grid column position; 0 hides the column
        int spareInt1 = 0;
        int page = 0;             // entry-form page from 1; 0 = on no page
        int captionPos = 0;       // x/8 in bits 0-7, y/8 in bits 8-15
        int editPos = 0;
        int spareInt2 = 0;
        int spareInt3 = 0;
        int captionSize = 0;      // width/8 in bits 0-7, height/8 in bits 8-15
        int editSize = 0;
        int spareInt4 = 0;
        int spareInt5 = 0;
        int colWidth = 80;        // grid column width in pixels
        int inList = 0;           // 1 = offered as a grid column
        int prevParam = 100;      // old per-field preview settings, seed layout entries
        int prevSection = 0;
        int prevStyle = 0;
        int flags = 0;            // bit 0: shows the currency; bit 1: the formula gives text
        QString spareText2;
        signed char colAlign = 0; // grid column alignment
        bool catFilterOn = false; // run time: the category-tree filter of this field is active
        QStringList catFilter;    // run time: the values chosen in that filter
        QMap<QString, QString> properties;
    };

    // One person of the persons list (books databases).
    struct sPersonInfo {
        QString firstName;
        QString lastName;
        QString pseudonym;
        QString links;
        QString bio;
        QString additionalInfo;
        int born = 0;   // packed date; a part not given is 0
        int died = 0;
        int gender = -1; // -1 not given, 0 female, 1 male
        QString spareText1;
        SDTImageList photos;
        QString spareText2;
        QString country;
        bool spareFlag = false; // not stored
    };

    // One filter condition; a condition with sub-conditions in `group` is a group.
    struct sFormulaElement {
        int flop = 0;                     // link to the conditions before: 1 OR, 2 OR NOT, 3 AND, 4 AND NOT
        FILTERS_OP op = FILTERS_OP(0);
        int fieldIndex = -1;              // position of the field definition
        QString value;                    // comparison value as entered
        QString valueNoModified;          // the value folded when searches ignore accents, else the value
        bool caseSensitive = false;
        QStringList fieldIds;             // the fields a quick search runs over
        QVector<sFormulaElement> group;
        bool result = false;              // working value of the current evaluation
    };

    struct sFilter {
        QVector<sFormulaElement> elements;
        QString name;
    };

    // The settings of one field in one preview layout.
    struct sLayoutField {
        int section = 0;           // 0 centre, 1 right, 2 bottom, 3 left, 4 header, 5 right-hand header
        QString fieldId;
        QColor titleColor;
        QColor valueColor;
        int fieldParam = 0;        // carried unchanged
        QFont titleFont;
        QFont valueFont;
        bool titleVisible = true;
        bool valueVisible = true;
        QString titlePos = QStringLiteral("none");       // "none", "above", "below"
        QString align = QStringLiteral("none");          // "none", "left", "center", "right"
        QString imageNamePos = QStringLiteral("hide");   // "hide", "top", "bottom"
    };

    // One preview layout of the database.
    struct layoutType {
        QString name;
        QList<sLayoutField> fields;
        QString templ = QStringLiteral("default"); // "default" = the page built into the preview
    };

    // One page of the entry form.
    struct sForm {
        QString name;
        QIcon icon;
    };

    // One column of the item grid, copied from its field definition.
    struct snames {
        QString caption;
        QString fieldId;
        QString spareText1;
        QStringList values;
        int index = 0; // position of the definition
        int width = 0;
        int type = 0;
        int inList = 0;
        int listPos = 0;
        int prevListPos = 0; // run time: the display position before the column was last hidden
    };

    // Currency and date settings of the database.
    struct sCurSettings {
        int curPosition = 0;   // 0 symbol hidden, 1 before the number, 2 after
        QString curSymbol;     // at most 16 characters
        int numFormat = 0;     // 0 general, 1 fixed with two decimals
        QString dateFormat = QStringLiteral("MM/dd/yyyy");
    };

    // ------------------------------------------------------------------
    // One record: a time stamp, a persistent id, a run-time key and one value
    // holder per field definition, in definition order (a position may be
    // empty). The record owns its holders; deleting a record releases the
    // holders it still holds, so detach borrowed ones with clearFields() first.
    //
    // Accessors take the definition's position as a hint and the field id;
    // a missing holder makes getters return the zero value of their kind and
    // setters do nothing. Nothing here marks the database as changed.
    // ------------------------------------------------------------------
    class slinedata {
    public:
        slinedata() = default;
        ~slinedata();
        slinedata(const slinedata&) = delete;
        slinedata& operator=(const slinedata&) = delete;

        // Records live in the holder pool beside their holders: 32 bytes
        // each instead of a heap block of 48.
        static void* operator new(std::size_t size) { return HolderPool::allocate(size); }
        static void operator delete(void* block) noexcept { HolderPool::release(block); }
        static void* operator new(std::size_t, void* where) noexcept { return where; }
        static void operator delete(void*, void*) noexcept {}

        QDateTime time;              // UTC
        qint64 staticID = 0;         // persistent id; 0 until one is given
        int key = 0;                 // run-time key, unique within the open database
        bool isDefaultValues = false;
        QVector<SDT_ClassName*> fields;

        // Positions
        int fieldsSize() const { return fields.size(); }
        bool checkIndex(int n) const { return n >= 0 && n < fields.size(); }
        bool checkIndexNULL(int n) const { return checkIndex(n) && fields.at(n) != nullptr; }
        bool isFieldNull(int n) const { return !checkIndexNULL(n); }
        SDT_ClassName* getField(int n) const { return checkIndex(n) ? fields.at(n) : nullptr; }
        // The holder of that type (and field id, unless empty) found from the
        // hint n onwards, then from 0 up to n - 1; null when n is out of range
        // or nothing matches.
        SDT_ClassName* getFieldExt(int n, EntryTypes type, const QString& fieldName) const;
        QString getFieldName(int n) const;
        QStringList getFieldNames() const;
        int getEntryType(int n) const;
        QVector<int> getEntryTypes() const;
        void setFieldName(int n, const QString& fieldName);
        // The record takes ownership of `holder` (which may be null).
        void appendField(SDT_ClassName* holder, const QString& fieldName);
        void appendField(SDT_ClassName* holder, FieldName fieldName);
        // Replaces an existing holder; the one that was there is not released.
        void setField(int n, SDT_ClassName* holder, const QString& fieldName);
        // Replaces the vector; the holders that were there are not released.
        void setFields(const QVector<SDT_ClassName*>& newFields) { fields = newFields; }
        // Empties the vector without releasing the holders.
        void clearFields() { fields.clear(); }
        // Releases the holder at n and leaves the position empty.
        void deleteField(int n);
        // Releases the holder at n when it matches the type and the field id
        // (unless empty); true when released or already empty.
        bool deleteField(int n, CDataFile* file, EntryTypes type, const QString& fieldName);
        void deleteFields(EntryTypes type, CDataFile* file, const QString& fieldName);
        // Plain text of the holder at n; "NO_VALUE" when none applies.
        QString getStringValueAnyType(int n, CDataFile* file, bool wrap) const;

        // Getters
        QString getStringValue(int n, EntryTypes type, const QString& fieldId) const;
        QString getStringValueNoModified(int n, EntryTypes type, const QString& fieldId) const;
        double getDoubleValue(int n, EntryTypes type, const QString& fieldId) const;
        int getIntValue(int n, EntryTypes type, const QString& fieldId) const;
        QList<int> getListIntValue(int n, EntryTypes type, const QString& fieldId) const;
        QList<idNameImg> getListIdNameImg(int n, const QString& fieldId) const;
        int getListIdNameImgSize(int n, const QString& fieldId) const;
        idNameImg getListIdNameImgAt(int n, int i, const QString& fieldId) const;
        QStringList getStringList(int n, const QString& fieldId) const;
        QString getStringListValue(int n, int i, const QString& fieldId) const;
        QList<QImage> getListImages(int n, EntryTypes type, const QString& fieldId) const;
        void getListImages(int n, EntryTypes type, const QString& fieldId, QList<QImage>* out) const;
        QString getFormulaValue(int n, const QString& fieldId) const;
        QString getFormulaStringValue(int n, const QString& fieldId) const;
        SDTString getSdtString(int n, const QString& fieldId) const;
        SDTText getSdtText(int n, const QString& fieldId) const;
        SDTNumber getSdtNumber(int n, const QString& fieldId) const;
        SDTDate getSdtDate(int n, const QString& fieldId) const;
        SDTTime getSdtTime(int n, const QString& fieldId) const;
        SDTCategorySet getSdtCategorySet(int n, const QString& fieldId) const;
        SDTIcon getSdtIcon(int n, const QString& fieldId) const;
        SDTLocation getStdLocation(int n, const QString& fieldId) const;
        // `found` (when given) tells whether position n holds any holder at all.
        SDTFormula getSdtFormula(int n, const QString& fieldId, bool* found = nullptr) const;

        // Setters
        void setStringValue(int n, const QString& text, EntryTypes type, const QString& fieldId);
        void setTextValueNoModified(int n, const QString& text, EntryTypes type, const QString& fieldId);
        void setStringValueNoModified(int n, const QString& copy, EntryTypes type, const QString& fieldId);
        void setCategoryStringValue(int n, const QString& text, const QString& fieldId);
        void setFixedCategoryStringValue(int n, const QString& text, const QString& fieldId);
        void setDoubleValue(int n, double v, const QString& fieldId);
        void setIntValue(int n, int v, EntryTypes type, const QString& fieldId);
        void setDateIntValue(int n, int packed, const QString& fieldId);
        void setTimeIntValue(int n, int packed, const QString& fieldId);
        void setRatingIntValue(int n, int v, const QString& fieldId);
        void setListIntValue(int n, const QList<int>& ids, const QString& fieldId);
        void setListIntValueAt(int n, int i, int id, const QString& fieldId);
        void appendListIntValue(int n, int id, const QString& fieldId);
        void clearListIntValue(int n, const QString& fieldId);
        void setListStringValue(int n, const QStringList& names, const QString& fieldId);
        void appendStringListValue(int n, const QString& name, const QString& fieldId);
        void setListIdNameImg(int n, const QList<idNameImg>& list, const QString& fieldId);
        void setListIdNameImgAt(int n, int i, const idNameImg& entry, const QString& fieldId);
        void appendListIdNameImg(int n, const idNameImg& entry, const QString& fieldId);
        void clearListIdNameImg(int n, const QString& fieldId);
        void setIconUid(int n, qint64 uid, const QString& fieldId);
        void setSdtIconUid(int n, qint64 uid, const QString& fieldId);
        void setSdtIcon(int n, const SDTIcon& icon, const QString& fieldId);
        void setListImages(int n, const QList<QImage>& images, const QString& fieldId);
        void clearListImages(int n, const QString& fieldId);
        void setFormulaValue(int n, const QString& script, const QString& fieldId);
        void setSdtFormula(int n, const SDTFormula& f, const QString& fieldId);
        void setSdtLocation(int n, double latitude, double longitude, const QString& fieldId);
        void setSdtLocation(int n, const SDTLocation& loc, const QString& fieldId);
        void setStdLocation(int n, const SDTLocation& loc, const QString& fieldId);
    };

    // The database header.
    struct sdoc {
        int accessMode = 0;                 // 1 when a password is set
        QString password;                   // scrambled
        QString cfuid;                      // database id; part of the thumbnail-cache folder name
        QString docName;
        int docType = 0;                    // 0 custom, 1..44 built-in kinds, 23 stamps, 100 books
        QImage icon;
        QVector<sdtype> docHeader;          // field definitions, in order
        QVector<slinedata*> records;        // owned by the database
        slinedata* defaultLine = nullptr;   // default-values record, owned by the database
        QVector<sForm> forms;
        QVector<sFilter> filters;
        QVector<sPersonInfo> persons;
        int viewScale = 0;
        QString curTempl;
        int sortState = 0;                  // column in the low 16 bits, bit 16 = descending
        int catFieldIndex = 0;
        sCurSettings curSettings;
        QString statVersion;
        QStringList statDiagrams;
        QStringList viewSettings;
        QList<QByteArray> cardSettings;
        QMap<QString, QString> docProperties;
        QStringList laySet;                 // stored preview layouts
        // Layout texts that do not parse, kept as they were read and written
        // back after laySet, so a damaged layout is never lost.
        QStringList unparsedLaySet;
        int curLaySet = 0;
        int nextLineKey = 0;                // next run-time record key
        QString fileName;                   // base name of the database file
        bool tagFilterOn = false;
        bool dataChanged = false;
        unsigned char thumbCount = 1;
        unsigned char previewQuality = 2;
        int titleField = 0;
        QSize maxImageSize = QSize(-1, -1);

        // The field id of definition n; empty outside the definitions.
        QString getFieldName(int n) const;
    };

    // Run-time data, never stored.
    struct sLocalData {
        QImage icon16;
        QString docFolder;      // with a trailing "/"
        int curItem = -1;
        bool modified = false;
        sFilter searchFilter;   // the quick search
        int filterId = 0;       // 0 none, 1 quick search, n >= 2 named filter n - 2
        int lastFilterId = 0;
        QVector<snames> gridColumns;
    };

    // ------------------------------------------------------------------
    // Members
    // ------------------------------------------------------------------
    bool hideEmptyFields = false;
    QList<layoutType> layTemplList;     // parsed from doc.laySet
    sdoc doc;
    sLocalData localData;
    QImage noImage;
    IImageStore* storage = nullptr;     // not owned; null in a header-only instance
    CAppSettings* settings = nullptr;   // not owned; null in a header-only instance
    bool saveAfterClosing = false;
    // The record list must be refreshed as a whole: set by the main window
    // when it moves to another item or after an edit; every load into the
    // entry form clears it, and the form's store then recomputes the
    // formulas of every record.
    bool fullRefresh = false;
    QJSEngine jsEngine;
    bool oldVersionBD = false;
    bool headerOnly = false;
    QString cFileName;                  // file name of the open database
    QString cFilePath;                  // folder of the open database, no trailing "/"

    // ---- lifecycle, run-time data, record ids (CDataFile.cpp) ----
    CDataFile(IImageStore* storage, CAppSettings* settings, bool headerOnly);
    ~CDataFile();
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    void clearDoc();
    bool isDocEmpty() const;
    bool isOldVersionBD() const { return oldVersionBD; }
    void genLocalData();
    static qint64 OnGenerateStaticID(int factor);
    // Gives every record whose id is 0 a new id that no record carries.
    void OnChectDBToUStaticID();

    // ---- records and value holders (CDataFile_records.cpp) ----
    // A new holder for the type with its defaults, owned by the caller; null
    // for code 5 and codes outside 0..16.
    static SDT_ClassName* newField(EntryTypes type, FieldName fieldName);
    // Releases a matching holder; false (holder kept) on a mismatch.
    static bool deleteField(SDT_ClassName* holder, EntryTypes type, const QString& fieldName);
    static QString dtypeName(EntryTypes type);
    // The position of the record with this run-time key, -1 when none has it.
    int getIndex(int key) const;
    bool isNewDoc() const { return doc.records.isEmpty(); }
    // Appends one new holder per field definition and gives a key and a time.
    void construcDataLine(slinedata* record);
    // Builds a record from the default-values record and stores the image
    // files into its Image List fields. Returns the files that could not be
    // stored (they are skipped); `flag` has no effect.
    QStringList construcDataLine(slinedata* record, const QStringList& imageFiles, bool flag);
    // Copies every field value of `from` into the holders of `to`; image
    // files are stored again, so the copy owns its own. `progress` may be null.
    void copyDataLine(slinedata* from, slinedata* to, CProgressDialog* progress);
    void freeDataLine(slinedata* record);

    // ---- field lookup and values as text (CDataFile_text.cpp) ----
    int indexByFieldID(const QString& id) const;
    static int indexByFieldID(const QVector<sdtype>* fields, const QString& id);
    int indexByFieldType(EntryTypes type) const;
    // The display text of field n of the record. Reads the record only.
    QString fieldToText(slinedata* record, int n, bool currency, bool search) const;
    // A number as a person reads it: fixed notation (never an exponent) with
    // the decimals the value has, up to 15 significant digits, trailing zeros
    // dropped; "nan", "inf" and "-inf" as they are.
    static QString numberToText(double value);
    // The currency form of a number: the symbol before or after it as
    // `cur` says, the number with two decimals when `cur.numFormat` is 1 and
    // as numberToText otherwise.
    static QString currencyToText(const sCurSettings& cur, double value);
    static QString dateToString(int year, int month, int day, const QString& format);
    static QString utf16ToString(QString text);
    static QString replaceBBcodesByTags(const QString& text);
    static QString replaceBBcodesByTags(const QString& text, bool& found);
    QString getCFilePath() const { return cFilePath; }
    void setCFilePath(const QString& path) { cFilePath = path; }
    QString getCFileName() const { return cFileName; }
    void setCFileName(const QString& name) { cFileName = name; }
    QString getParserTypeExt() const;
    static QString convertToHX7File(IImageStore* storage, CAppSettings* settings, const QString& path,
                                    QWidget* parent, bool, bool);

    // ---- file format: load, save, filters section, record serial form ----
    // (CDataFile_io.cpp, CDataFile_serial.cpp)
    // Writes the database at format version 535. `folder` holds the file
    // (trailing "/"); the base name of `fileName` names the image and cache
    // folders. `structureOnly` writes no records; `keepCache` skips updateDB.
    // False when the stream could not be written (errorString() says why).
    bool save(QDataStream& stream, QString folder, QString fileName, bool structureOnly, bool keepCache);
    // The bytes of save made in three steps, for a caller that makes them a
    // slice of records at a time: saveHead writes everything before the
    // records and returns how many records follow (those of doc.records now,
    // none for `structureOnly`); saveRecords writes records [from, to) of
    // `records`, which must be doc.records as it was at saveHead;
    // saveTail writes the rest, with save's result. The three in a row write
    // the bytes save writes.
    int saveHead(QDataStream& stream, QString folder, QString fileName, bool structureOnly);
    void saveRecords(QDataStream& stream, const QVector<slinedata*>& records, int from, int to);
    bool saveTail(QDataStream& stream, bool keepCache);
    // How many records and field values the program has released so far: a
    // caller that holds record pointers across turns of the event loop sees
    // by it whether one may be gone.
    static quint64 recordsReleased();
    // Reads a database file of any version up to 535. 0 when read; -1 wrong
    // magic, -1000 newer version, -2 damaged or cut short (errorString()
    // says where). On any failure the database stays exactly as it was.
    // The progress window's Cancel stops the read with loadCancelled: while
    // the records are read the database stays as it was, later (while the
    // formulas are computed) it is left empty. The file is never written.
    // The Formula fields of the whole file share one time budget
    // (loadFormulaBudgetMs, plus loadFormulaPerRunUs per run): once it is
    // spent, the remaining formulas of this load are not run and show the
    // time-limit error; they run at the next recomputation (see
    // FormulaBudget).
    int load(QDataStream& stream, QString folder, QString fileName, CProgressDialog* progress);
    static constexpr int loadCancelled = -3;
    static constexpr int loadFormulaBudgetMs = 2000;
    static constexpr int loadFormulaPerRunUs = 50;
    // The reason of the last failed load or save; empty after a success.
    QString errorString() const;
    // Removes the thumbnail-cache files of images that no record uses.
    void updateDB();
    void saveFilters(QDataStream& stream);
    // Appends the filters of a filters section to `filters`.
    void loadFilters(QDataStream& stream);
    void saveDataLine(QDataStream& stream, slinedata* record);
    void loadDataLine(QDataStream& stream, slinedata* record, int version, int position, int index);
    // Image folder (folder + base name + "/") and thumbnail-cache folder
    // (local data path + "/TavrinHX/" + cfuid + base name + ".cch/") of a
    // database file; the base name ends at the first dot.
    static QString imageFolderOf(const QString& folder, const QString& fileName);
    static QString cacheFolderOf(const QString& localDataPath, const QString& cfuid, const QString& fileName);

    // ---- filters and search conditions (CDataFile_filters.cpp) ----
    // Evaluation reads the database and the record only, so several threads
    // may evaluate the same filter over different records at once; the
    // working `result` members of a filter are left as they are.
    // The outcome of one condition for the record; false for a null argument.
    bool checkFElement(const sFormulaElement* element, slinedata* record) const;
    // Whether the record passes the filter; true for a null record, a null
    // filter or a filter without conditions.
    bool checkFilter(slinedata* record, const sFilter* filter) const;
    // Whether the record is shown: the category and tag filter of the
    // fields, then the active filter (`filterId`). True for a null record.
    bool checkFilter(slinedata* record) const;
    // Sets the condition's folded value to text with accented and look-alike
    // letters replaced by their plain forms (replaceModifiedCharacters).
    static void setFilterPlainValue(sFormulaElement& element, const QString& text);

    // ---- formulas (CDataFile_formulas.cpp) ----
    // Runs the scripts on `jsEngine` with a time limit.
    FormulaRunner formulaRunner{&jsEngine};
    // A run longer than this (the application's setting; 250 ms by default)
    // is interrupted and gives the error result.
    void setFormulaTimeLimit(int ms) { formulaRunner.setTimeLimit(ms); }
    // Every function below that runs formulas runs them under a
    // FormulaBudget: the caller's when one is running, else one of its own.
    // Recomputes the Formula field at position n of the record into its holder.
    void calcFormula(slinedata* record, int n, int itemId);
    // Recomputes every Formula field of the record, in definition order.
    void calcFormula(slinedata* record, int itemId);
    // One time budget shared by the formulas of a whole recomputation, of
    // the same form as a load's (loadFormulaBudgetMs plus
    // loadFormulaPerRunUs per run). Begins a budget unless one is running
    // (then that one is shared) and ends it when the guard goes. A formula
    // that reached the time limit of its own shows the time-limit error
    // until its script changes and is not run again meanwhile; one the
    // budget cut short or kept from running shows it for this
    // recomputation only and runs at the next. A caller that runs formulas
    // over many records holds one guard around them all.
    class FormulaBudget {
    public:
        explicit FormulaBudget(CDataFile& db);
        ~FormulaBudget();
        FormulaBudget(const FormulaBudget&) = delete;
        FormulaBudget& operator=(const FormulaBudget&) = delete;

    private:
        FormulaRunner& m_runner;
        bool m_owns = false;
    };
    // Recomputes the Formula fields of every record, each numbered by its
    // position, under one FormulaBudget.
    void recalcFormulas();
    // Evaluates a script for the record with the variables it names bound;
    // `size` is bound as "db_total", `id` as "item_id". isError tells whether
    // a numeric result is no number. A String value that is no number turns
    // the run into a text run: its text goes to stringResultValue (when not
    // null) and 0 is returned. textIfNotConvertible has no effect.
    double calcFormula(slinedata* ld, QString& script, int size, bool& isError, int id, bool textIfNotConvertible,
                       QString* stringResultValue);
    // Evaluates `formula` for every record and stores the numeric result
    // into the Number, Integer or Rating field with the id `nameField`.
    // A text result, and for an Integer field a result that is no number or
    // lies outside the int range, leaves the record unchanged.
    void calcFormulaField(QString formula, QString nameField);
    // The number found in a text whatever its group and decimal separators,
    // read with the default locale's separators; 0 when it holds no digits.
    static float toNumber(const QString& text);

    // ---- persons and database password (CDataFile_persons.cpp, CDataFile_password.cpp) ----
    // The known person's spelling of a typed name, or the normal form of a
    // new person (last name first when typed with a comma), who is then
    // added to `persons` in order. A name of one word gets neither a blank
    // nor a comma added.
    QString addPerson(QString name);
    // A person's name first name first ("Ludwig van Beethoven"), or last
    // name first ("Beethoven, Ludwig van"). A person with only one of the two
    // names is that name alone; one with neither gives an empty text.
    static QString personFullName(const sPersonInfo& person);
    static QString personListName(const sPersonInfo& person);
    // Sets (or, with an empty text, removes) the password of the open
    // database; nothing while no database is open. The header then keeps a
    // salted verifier, never the password. The password only gates this
    // program's own windows: the file itself is not encrypted. The caller
    // saves the database afterwards.
    void setPassword(QString newPassword);
    // Whether typed is the password: checked against `scrambled` (the
    // password field of another file's header) when it is not empty, else
    // against the open database's own password (true when it has none). A
    // correct password for an older scrambled value replaces that value by
    // a verifier, which the next save writes.
    bool checkPassword(QString typed, QString scrambled);
    // Whether typed is the password of a stored header value, in either the
    // verifier or the older scrambled form; false for an empty typed text.
    // The older form is unscrambled with `scrambler` (a temporary settings
    // object when null).
    static bool checkStoredPassword(const QString& typed, const QString& stored, CAppSettings* scrambler);

    // ---- preview layout list (CDataFile_layouts.cpp) ----
    // Parses `df`'s laySet into `list`. A malformed layout is left out and
    // moved, unchanged, from laySet to unparsedLaySet; curLaySet is kept on
    // the same layout and clamped to the list. False only when laySet holds
    // texts and none parses.
    static bool loadLayTemplList(CDataFile* df, QList<layoutType>* list);
    // Replaces `df`'s laySet with the stored texts of `list` (curLaySet stays).
    static void saveLayTemplList(CDataFile* df, QList<layoutType>* list);
    // Brings laySet into the current form after a database was opened.
    void checkOldSetLay();
    // Replaces laySet with one layout "Default" built from the definitions.
    void convertOldLaySet();
    // Converts old entries; with `force`, or when the entries do not match
    // the fields in number, adds and removes entries to cover every field.
    void convertAndSyncLaySet(bool force);

    // ---- preview section settings and HTML styling (CDataFile_html.cpp) ----
    // Section settings live in the property map under
    // "item_preview[,]" layout "[,]" template "[,]" section.
    static QString getDataItemPreview(QMap<QString, QString>* properties, QString layout, QString templ,
                                      QString section);
    static void setDataItemPreview(QMap<QString, QString>* properties, QString layout, QString templ,
                                   QString section, bool widthAuto, bool colorAuto, QString color, QString width);
    // Removes every entry of that layout (and none of a layout whose name
    // only begins with the same letters).
    static void removeDataItemPreview(QMap<QString, QString>* properties, QString layout);
    // The width or colour part of a stored value, or "default" for none.
    static QString getDataItemPreviewWidth(QString value, bool includeAuto);
    static QString getDataItemPreviewColor(QString value, bool includeAuto);
    // Record text as HTML: escaped once, before marks and BB-code tags are
    // added. The helpers below take text in this form and never escape it.
    static QString recordTextToHtml(const QString& text);
    // Marks every match of selWord in the HTML text, then turns BB codes
    // into tags. textNoModified is the folded copy of the text, compared
    // instead when the database ignores accents in the current search.
    static QString addSelectBackground(CDataFile* df, QString text, QString textNoModified, QString selWord,
                                       QString hexFormatColor);
    // Marks the current quick search's word; the text comes back unchanged
    // when no quick search is active.
    static QString addFilterSelectBackground(QString textNoModified, CDataFile* df, QString text, QString color);
    static QString addFilterSelectBackground(CDataFile* df, QString text, QString color);
    // The HTML text in font markup: a fragment for the grid's cells, or a
    // whole page for a rich-text document (size and family then left to it).
    static QString styleToHtml(QString text, QFont& font, QColor color, int alignment, bool wholePage);

    // ---- database folders, sizes and header previews (CDataFile_folders.cpp) ----
    // The header of a database file, read without loading the database.
    struct sDBFile {
        int docType = 0;
        QString docName;
        QString filePath;           // the path the header was read from
        QImage icon;                // the database icon, or the placeholder picture
        QString cfuid;
        int accessMode = 0;         // 1 when a password is set
        int itemCount = 0;          // records in the file
        QString password;           // as the header stores it
        int flag = 1;
        QDateTime lastModified;     // of the file; invalid when there is none
    };
    // Full paths of the pictures in the open database's image folder that no
    // record, default value or person uses; empty without an image store.
    QStringList getTrashImages();
    void deleteTrashImages();
    // Removes each file; one that cannot be removed is skipped.
    void deleteTrashImages(QStringList files);
    // Removes a folder tree, hidden entries excepted (a folder still holding
    // hidden files stays and gives false). A missing path counts as removed.
    // Symbolic links are removed, never followed. Stops at the first failure.
    static bool rmDir(const QString& path);
    // Removes a folder tree with everything in it; a modal progress dialog
    // over `parent` while it runs when `settings` is given.
    static bool removeDir(const QString& path, CAppSettings* settings, QWidget* parent);
    // Copies the visible entries of a folder tree into `to`, which is cleared
    // (visible entries) and created first; its parent must exist. Refuses a
    // destination that is the source, lies inside it or holds it. Stops at
    // the first entry that fails (false). Links to folders are not followed;
    // a link to a file is copied as that file only when the file lies inside
    // the tree being copied, so no content from outside it comes in.
    // The copy runs on the program's disk writer, aside from the window, and
    // its progress box (with `settings`) moves by the bytes copied.
    static bool cpDir(const QString& from, const QString& to, CAppSettings* settings, QWidget* parent);
    // The tree copy of cpDir where it is called (on the writer's thread):
    // progress by bytes, stopped when work is cancelled.
    static bool copyTreeHere(const QString& from, const QString& to, hxplatform::DiskWriter::Work& work);
    // A file copied in large pieces where it is called, replacing `to`;
    // false (and no copy) when it fails, is cut short or is cancelled.
    static bool copyFileHere(const QString& from, const QString& to, hxplatform::DiskWriter::Work& work);
    // removeDir's removal where it is called, the top level told to work.
    static bool removeTreeHere(const QString& path, hxplatform::DiskWriter::Work& work);
    // Runs work on the program's disk writer, aside from the window, while
    // the window's thread turns its events with user input held (nothing can
    // change the collection meanwhile). With `settings`, a modal progress box
    // over `parent` shows `label` and moves by the work's progress. Without
    // an application, or off its thread, the work runs here. Returns the
    // work's result; error gets its text.
    using AsideWork = std::function<bool(hxplatform::DiskWriter::Work& work, QString* error)>;
    static bool runAside(const AsideWork& work, CAppSettings* settings, QWidget* parent, const QString& label,
                         QString* error = nullptr);
    // The modal progress box runAside shows: over `parent`, styled by
    // `settings`, showing `label` at 0 % on a range of 0 to 101, without a
    // Cancel. Null without a widget application. Deletes itself when closed.
    static CProgressDialog* showAsideBox(CAppSettings* settings, QWidget* parent, const QString& label);
    // Runs a local event loop for ms milliseconds.
    static void pause(int ms);
    // Deletes a ".hx" database file with its image folder, and the folder that
    // holds it when that folder bears the file's name and is then empty.
    static bool removeDBFull(const QString& dbFile);
    // Bytes in a folder tree (links skipped). With a non-negative start and
    // budget (ms since the epoch, ms) the walk stops once the budget is spent,
    // so the sum may be short.
    static qint64 dir_size(QString path, qint64 startMs, qint64 budgetMs);
    // Size of a database file and its image folder (3 s budget), as user text.
    static QString calcDbSize(QString dbFile);
    // Size of the pictures directly in the image folder; their number into *count.
    static QString calcDbImagesSize(QString dbFile, int* count);
    // Sizes and numbers of the pictures and of the other entries directly in
    // the image folder; does nothing unless all four outputs are given.
    static void calcDbIamgesAndFilesSize(QString dbFile, QString* imagesSize, int* imagesCount, QString* filesSize,
                                         int* filesCount);
    // "1023b", "2Kb", "2Mb", "1.50Gb": Kb and Mb rounded up, Gb with two decimals.
    static QString sizeToUserStr(quint64 bytes);
    // `base`, or `base` + n for the first n where neither it nor it + ".hx" exists.
    static QString getFreePath(QString base);
    // Reads the start of a database file (or of `data`, when given) into
    // `info`. False for an unreadable source, an unknown magic or a newer
    // version; only the modification time is then set.
    static bool loadDBPreview(QString path, sDBFile& info, QString noImagePath, const QByteArray* data);
    // Whether the file at `path` is a database this program reads, known by
    // its signature (the magic of any kind and a version it reads) whatever
    // its name. False with `reason` (may be null) saying why: missing, a
    // folder, unreadable (the system's text), not a database, or newer.
    static bool recognizeFile(const QString& path, QString* reason);

    // ---- backups and their restoration (CDataFile_backup.cpp) ----
    // Automatic backups are folders backupFolder + B + ".hx" + n (0 newest) of
    // the settings, manual ones folder + "/" + B + "_" + hex seconds + ".hx0";
    // each holds the database file and its image folder. A backup is written
    // into a temporary folder, checked, and only then renamed into place, so
    // a failed copy never replaces or drops an older backup.
    // Whether an automatic backup of the open database is due: backups on, a
    // database with records open, no backup folder of it modified today.
    // A rotation a stop left in the backup folder is finished first.
    bool checkForBackup();
    // Writes an automatic backup and rotates the older ones; false after a
    // failure, which it reports in a message box. The rotation keeps a
    // journal beside the backups (B + ".rotating"), so that a backup stopped
    // at any point, even by a kill, leaves every earlier backup as it was
    // once the rotation is finished (repairBackupRotations).
    bool doBackup();
    // Finishes the rotations a stop left in `folder`: one stopped before the
    // new backup was in place is undone (the earlier backups under their
    // numbers again, the new copy removed), one stopped after it has its
    // oldest backup removed. Nothing while this process rotates backups.
    static void repairBackupRotations(const QString& folder);
    // Told at each step of a rotating backup, on the thread running it
    // (tests end the process there); an empty function removes it.
    static void setBackupStepHook(std::function<void()> hook);
    // Writes a manual backup of the open database, or of the database file
    // `dbFile`, into `folder`; false after a failure, which it reports.
    bool manualBackup(QString folder);
    bool manualBackup(QString dbFile, QString folder);
    // The folder name of a manual backup of base name B made at `seconds`.
    static QString manualBackupName(const QString& baseName, qint64 seconds);
    // Restores the backup whose database file is `backupFile` over the known
    // database with its id, or into a new folder the user picks. 0 restored;
    // 1 when several known databases carry the id and none is open; -1 when
    // it is no backup or no folder was chosen; -2 when a copy failed (the
    // target is then as it was). The open database stays loaded.
    int restoreBackup(QString backupFile);

private:
    // ---- file format internals (CDataFile_io.cpp, CDataFile_serial.cpp) ----
    static void writeImageEntries(QDataStream& out, const QList<idNameImg>& entries);
    void writePersons(QDataStream& out);
    // Thumbnails and formula results of a record just read.
    void finishDataLine(slinedata* record, int position, int index);
    // Checks the thumbnails of the record's Icon fields in the image store.
    void checkRecordIcons(slinedata* record, int index);
    void pointStorageAt(const QString& folder, const QString& fileName, bool createImageFolder);
    QString m_fileError;
    // Positions of the keys as last seen; every answer is checked against
    // the record list, which callers change freely (getIndex). Keys are
    // given one after the other from 0, so most lie within a few times the
    // record count: their positions are kept in a plain table indexed by the
    // key (4 bytes a record instead of a hash node of 32), the rest in a hash.
    int knownIndexOf(int key) const;
    void noteIndex(int key, int index) const;
    mutable QVector<int> m_indexByKey; // -1 where no position is known
    mutable QHash<int, int> m_indexOfKey;
    mutable int m_indexMisses = 0;
};
