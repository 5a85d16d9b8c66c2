#pragma once
// Which database field receives each value a parser delivers: the rows of
// the value-to-field mapping, as the mapping dialog builds them, without
// its widgets. The dialog, the toolbox's getFields and the book updater all
// read the mapping through this class.
//
// Stored form, under "parserSetting" (or "parserUpdaterSetting") in the
// database's property map: rows joined by "[#]", each row its type in
// decimal, "[,]", its label, "[,]" and its field id (empty for none).

#include "online/ScriptTypes.h"

#include <QList>
#include <QMap>
#include <QString>

class CDataFile;

class ParserMapping {
public:
    static const QString settingKey;        // "parserSetting"
    static const QString updaterSettingKey; // "parserUpdaterSetting"

    // Builds the rows: the stored ones merged with the defaults of the
    // database's kind (or, for a declaration holding "NEW_SCRIPT", with the
    // field template of the installed parser set), then the visibility the
    // declaration gives. With `updater` the updater's own key is used, first
    // filled from "parserSetting" when it is empty.
    ParserMapping(CDataFile* file, const QString& declaration, bool updater);

    const QList<ParserRow>& rows() const { return m_rows; }
    QString key() const { return m_key; }

    // The field a row's list would show: its field id when the database has
    // a field of that id whose type the row offers; "" ("None") otherwise.
    QString shownFieldId(const ParserRow& row) const;
    // The text the dialog writes back (hidden rows included).
    QString storedText() const;
    // Writes storedText() under key().
    void writeBack();

    // The field types a row type offers: 0 number, 2 text, 3 images.
    static QList<int> offeredFieldTypes(int rowType);
    // The default rows of a collection kind (100 books, 23 stamps, any
    // other the general list).
    static QList<ParserRow> defaultRows(int docType);
    // Label -> setter name ("Title" and the others a declaration always
    // shows have none).
    static const QMap<QString, QString>& setterNames();
    static QList<ParserRow> parseStored(const QString& text);
    static QList<ParserRow> merge(QList<ParserRow> stored, const QList<ParserRow>& defaults);
    static void applyVisibility(QList<ParserRow>& rows, const QString& declaration);
    // The field template the installed parser set of the database's kind
    // declares ("Init" step 1); empty without one.
    static QList<ParserRow> scriptTemplate(CDataFile* file);

private:
    CDataFile* m_file = nullptr;
    QString m_key;
    QList<ParserRow> m_rows;
};
