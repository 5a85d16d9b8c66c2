// The predefined field catalogue: the three catalogues against the
// transcribed tables, the counts and shared lists, free field ids and how an
// entry is applied to a field.
#include "settings/StaticTranslate.h"
#include "structure/BuiltinTemplates.h"
#include "structure/FieldCatalogue.h"
#include "structure/ValueLists.h"
#include "tests/common/HxTest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

using Def = CDataFile::sdtype;

// A file that cannot be read gives a warning and an empty object, so the failure shows up in the
// caller's checks and not here.
QJsonObject readJson(const QString& name) {
    QFile file(hxtest::dataFolder() + QStringLiteral("data/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot read" << file.fileName();
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Keeps the length of the array: an element that is not a string becomes an empty string and is
// not dropped.
QStringList strings(const QJsonArray& array) {
    QStringList out;
    for (const QJsonValue& v : array) {
        out << v.toString();
    }
    return out;
}

// A value column: literal values, a shared list by name or a year run.
QStringList valuesOf(const QJsonValue& column, const QJsonObject& lists) {
    // The text is the name of a list in the second JSON file. An unknown name gives an empty list,
    // which then fails the comparison if the entry carries values.
    if (column.isString()) {
        return strings(lists.value(column.toString()).toArray());
    }
    if (column.isObject()) {
        // The pair holds the first and last year, and both belong to the run: 1840 and 2019 give
        // 180 texts.
        const QJsonArray run = column.toObject().value(QStringLiteral("years")).toArray();
        QStringList years;
        for (int y = run.at(0).toInt(); y <= run.at(1).toInt(); ++y) {
            years << QString::number(y);
        }
        return years;
    }
    // A literal array is taken as it stands. A null column also ends here and yields no values,
    // because toArray() falls back to an empty array.
    return strings(column.toArray());
}

// Whether every member but the table's equals the empty definition's.
bool restIsEmpty(Def def) {
    // The argument is a copy, so the assignments below leave the catalogue entry under test
    // unchanged.
    const Def empty;
    def.spareText1 = empty.spareText1;
    def.caption = empty.caption;
    def.fieldId = empty.fieldId;
    def.type = empty.type;
    def.flags = empty.flags;
    def.values = empty.values;
    // listPos, colWidth and prevParam are compared with a default definition, as their defaults
    // need not be zero. The other members must be zero, off or empty.
    return def.listPos == empty.listPos && def.spareInt1 == 0 && def.page == 0 && def.captionPos == 0 &&
           def.editPos == 0 && def.spareInt2 == 0 && def.spareInt3 == 0 && def.captionSize == 0 &&
           def.editSize == 0 && def.spareInt4 == 0 && def.spareInt5 == 0 && def.colWidth == empty.colWidth &&
           def.inList == 0 && def.prevParam == empty.prevParam && def.prevSection == 0 && def.prevStyle == 0 &&
           def.spareText2.isEmpty() && def.colAlign == 0 && !def.catFilterOn && def.catFilter.isEmpty() &&
           def.properties.isEmpty();
}

// Keeps catalogue order and repeated ids; generalKinds() counts those repeats.
QStringList idsOf(const QVector<Def>& catalogue) {
    QStringList ids;
    for (const Def& def : catalogue) {
        ids << def.fieldId;
    }
    return ids;
}

// Searches by the list name in spareText1, since captions and ids may repeat, and returns the
// first exact match or null. The pointer leads into the given vector, so the caller has to keep
// that vector alive and unchanged; a temporary from build() would leave it dangling.
const Def* entryNamed(const QVector<Def>& catalogue, const QString& listName) {
    for (const Def& def : catalogue) {
        if (def.spareText1 == listName) {
            return &def;
        }
    }
    return nullptr;
}

} // namespace

class TestFieldCatalogue : public QObject {
    Q_OBJECT
private slots:
    void matchesTheTables_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("kind");
        QTest::addRow("stamps") << "stamps" << 23;
        QTest::addRow("books") << "books" << 100;
        QTest::addRow("general") << "general" << 0;
    }
    void matchesTheTables() {
        QFETCH(QString, table);
        QFETCH(int, kind);
        const QJsonObject tables = readJson(QStringLiteral("catalogue.json"));
        const QJsonObject lists = readJson(QStringLiteral("catalogue_lists.json"));
        const QJsonArray rows = tables.value(table).toArray();
        // A missing file or table name would give no rows, and this check reports that before the
        // sizes are compared.
        QVERIFY(!rows.isEmpty());
        const QVector<Def> catalogue = FieldCatalogue::build(kind);
        QCOMPARE(catalogue.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            // The columns of a row are, in order: list name, caption, field id, type, flags and
            // values. The value column goes through valuesOf(), as it can have three forms.
            const QJsonArray row = rows.at(i).toArray();
            const Def& def = catalogue.at(i);
            // Qt's failure output would name only the expression, the same for each round of the
            // loop, so the text adds the entry's position counted from 1 and its list name.
            const QString where = QStringLiteral("entry %1 (%2)").arg(i + 1).arg(row.at(0).toString());
            QVERIFY2(def.spareText1 == row.at(0).toString(), qPrintable(where));
            QVERIFY2(def.caption == row.at(1).toString(), qPrintable(where));
            QVERIFY2(def.fieldId == row.at(2).toString(), qPrintable(where));
            QVERIFY2(def.type == row.at(3).toInt(), qPrintable(where));
            QVERIFY2(def.flags == row.at(4).toInt(), qPrintable(where));
            QVERIFY2(def.values == valuesOf(row.at(5), lists), qPrintable(where));
            QVERIFY2(restIsEmpty(def), qPrintable(where));
        }
    }

    void counts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("withValues");
        QTest::addRow("stamps") << 23 << 27 << 10;
        QTest::addRow("books") << 100 << 34 << 11;
        // Every kind here other than 23 and 100 gets the general catalogue, including the negative
        // one, so build() has no failing case for these numbers.
        for (int kind : {0, 1, 15, 22, 41, 44, 45, -1}) {
            QTest::addRow("kind %d", kind) << kind << 51 << 22;
        }
    }
    void counts() {
        QFETCH(int, kind);
        QFETCH(int, entries);
        QFETCH(int, withValues);
        const QVector<Def> catalogue = FieldCatalogue::build(kind);
        QCOMPARE(catalogue.size(), entries);
        int carrying = 0;
        for (const Def& def : catalogue) {
            carrying += def.values.isEmpty() ? 0 : 1;
        }
        QCOMPARE(carrying, withValues);
    }

    void generalKinds() {
        const QVector<Def> catalogue = FieldCatalogue::build(0);
        int lists = 0;
        int tags = 0;
        for (const Def& def : catalogue) {
            // Splits the entries that carry values by type. The 16 lists and 6 tag entries add up
            // to the 22 that counts() expects for the general catalogue.
            if (!def.values.isEmpty()) {
                (def.type == CDataFile::etTags ? tags : lists)++;
                // Values are allowed on these three types only; a value list on a text or number
                // field would be a mistake in the catalogue.
                QVERIFY(def.type == CDataFile::etTags || def.type == CDataFile::etCategory ||
                        def.type == CDataFile::etFixedCategory);
            }
        }
        QCOMPARE(lists, 16);
        QCOMPARE(tags, 6);
        const QStringList ids = idsOf(catalogue);
        // Ids in the general catalogue are not unique: seven of them serve several entries, such
        // as "media" with four. Code that adds an entry to a database must therefore not rely on
        // the id alone.
        const QList<QPair<QString, int>> shared{{"media", 4}, {"material", 3}, {"format", 2}, {"type", 3},
                                                {"categ", 3}, {"platform", 2}, {"genre", 2}};
        int repeated = 0;
        for (const auto& id : shared) {
            QCOMPARE(ids.count(id.first), id.second);
            // The sum comes to 19 entries for 7 ids. With 51 entries the check below expects 51 -
            // 19 + 7 = 39 different ids.
            repeated += id.second;
        }
        // Every other id stands in one entry only.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size() - repeated + shared.size());
    }

    void yearRuns_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("count");
        // Both ends count: 2019 - 1840 + 1 = 180 here, and 2049 - 1900 + 1 = 150 for books.
        QTest::addRow("stamps") << 23 << "Production date" << "1840" << "2019" << 180;
        QTest::addRow("books") << 100 << "R.Year" << "1900" << "2049" << 150;
    }
    void yearRuns() {
        QFETCH(int, kind);
        QFETCH(QString, listName);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, count);
        const QVector<Def> catalogue = FieldCatalogue::build(kind);
        const Def* entry = entryNamed(catalogue, listName);
        QVERIFY(entry);
        // The list names differ between the two catalogues, but the entry has the same field id in
        // both.
        QCOMPARE(entry->fieldId, QString("date"));
        QCOMPARE(entry->values.size(), count);
        QCOMPARE(entry->values.first(), first);
        QCOMPARE(entry->values.last(), last);
    }

    // Currency only on "Price" and "Est.Value"; the list name unlike the
    // caption only where the tables say.
    void currencyAndNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("renamed");
        QTest::addRow("stamps") << 23 << QStringList{"Production date", "Custom Field"};
        QTest::addRow("books") << 100 << QStringList{"Virtual Location", "Custom Field"};
        QTest::addRow("general") << 0
                                 << QStringList{"Production date",
                                                "Media (Video/Audio)",
                                                "Media (Software)",
                                                "Media (Painting)",
                                                "Material (Toy)",
                                                "Material (Printing)",
                                                "Format (Books)",
                                                "Type (TAGs)",
                                                "Category (TAGs)",
                                                "Category (Software)",
                                                "License Type (Software)",
                                                "Platforms (Mac/PC)",
                                                "Platforms (Games)",
                                                "Style (Painting)",
                                                "Genre (Games)"};
    }
    void currencyAndNames() {
        QFETCH(int, kind);
        QFETCH(QStringList, renamed);
        QStringList currency;
        QStringList differing;
        for (const Def& def : FieldCatalogue::build(kind)) {
            // Bit 0 of the flags marks a currency field. It is tested with a mask, so other bits
            // would not disturb the result.
            if (def.flags & 1) {
                currency << def.caption;
            }
            if (def.spareText1 != def.caption) {
                differing << def.spareText1;
            }
        }
        // Both lists are gathered in catalogue order and compared in that order, so moving an
        // entry can fail this test even when its content is unchanged.
        QCOMPARE(currency, (QStringList{"Price", "Est.Value"}));
        QCOMPARE(differing, renamed);
    }

    // The lists several catalogues carry are the same everywhere, and the
    // same as the built-in templates'.
    void sharedLists_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QList<int>>("kinds");
        // The last column names the kinds whose catalogue must carry the list: 23 for stamps, 100
        // for books and 0 for the general one.
        QTest::addRow("status") << "stat" << ValueLists::statusLong() << QList<int>{23, 100, 0};
        QTest::addRow("country") << "country" << ValueLists::countries() << QList<int>{23, 100, 0};
        QTest::addRow("language") << "lang" << ValueLists::languages() << QList<int>{100, 0};
        QTest::addRow("colour") << "color" << ValueLists::colours() << QList<int>{23, 0};
        QTest::addRow("shape") << "shape" << ValueLists::shapes() << QList<int>{23, 0};
        QTest::addRow("genre") << "genre" << ValueLists::genres() << QList<int>{100, 0};
        QTest::addRow("book format") << "format" << ValueLists::bookFormats() << QList<int>{100, 0};
    }
    void sharedLists() {
        QFETCH(QString, id);
        QFETCH(QStringList, list);
        QFETCH(QList<int>, kinds);
        for (int kind : kinds) {
            bool found = false;
            for (const Def& def : FieldCatalogue::build(kind)) {
                // The id alone is not enough, as "format" and "genre" each stand in two general
                // entries. The first value picks the entry meant, and the whole list is compared
                // after that.
                if (def.fieldId == id && !def.values.isEmpty() && def.values.first() == list.first()) {
                    QCOMPARE(def.values, list);
                    found = true;
                }
            }
            // Without this check a catalogue that lacks the list would pass, because no comparison
            // would run. The message is the kind's number.
            QVERIFY2(found, qPrintable(QString::number(kind)));
        }
        const QList<int> sizes{7, 257, 129, 16, 6, 26, 10};
        QVERIFY(sizes.contains(list.size()));
        // The templates offer the same lists (status: the general template's).
        CDataFile doc(nullptr, nullptr, false);
        // Picks a template that has the field: stamps for the shape, books for format and genre,
        // and the general one for the rest.
        const int templateKind = id == QLatin1String("shape")                                    ? 23
                                 : id == QLatin1String("format") || id == QLatin1String("genre") ? 100
                                                                                                 : 0;
        BuiltinTemplates::construct(doc, QStringLiteral("T"), templateKind, QIcon(), QString());
        const int n = doc.indexByFieldID(id);
        // A negative index means that the template has no such field; at() below must not be
        // reached with it.
        QVERIFY(n >= 0);
        QCOMPARE(doc.doc.docHeader.at(n).values, list);
    }

    void entriesAreCopies() {
        // Changes one result of build() thoroughly, then asks for another. If the two shared their
        // data, the second would come back with its lists emptied.
        QVector<Def> first = FieldCatalogue::build(0);
        first[0].values.append(QStringLiteral("Mine"));
        for (Def& def : first) {
            def.values.clear();
        }
        const QVector<Def> second = FieldCatalogue::build(0);
        const Def* country = entryNamed(second, QStringLiteral("Country"));
        QVERIFY(country);
        // The full list of 257 countries must still be there after the first result was cleared.
        QCOMPARE(country->values.size(), 257);
        QVERIFY(second.at(0).values.isEmpty());
    }

    void uniqueId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("expected");
        QTest::addRow("unused") << "price" << QStringList{"title"} << "price";
        QTest::addRow("used") << "price" << QStringList{"price"} << "price2";
        // Digits at the end are dropped before a number is added, so a used "code1" becomes
        // "code2" and not "code12". Numbering starts at 2, as the plain name counts as the first.
        QTest::addRow("digits dropped") << "code1" << QStringList{"code1"} << "code2";
        QTest::addRow("next free") << "code1" << QStringList{"code1", "code2"} << "code3";
        QTest::addRow("custom") << "custom" << QStringList{"custom", "custom2"} << "custom3";
        // Ids that differ only in letter case are different, so "Price" is free although "price"
        // is used.
        QTest::addRow("letter case counts") << "Price" << QStringList{"price"} << "Price";
        // Fills every name the search can try: "custom" itself and custom2 to custom999, 999 in
        // all.
        QStringList all{"custom"};
        for (int n = 2; n <= 999; ++n) {
            all << QStringLiteral("custom%1").arg(n);
        }
        // When all numbers up to 999 are taken the result is an empty string, which the caller has
        // to treat as a failure and not as an id.
        QTest::addRow("all used") << "custom" << all << "";
        // The first 998 names end at custom998, so the highest number is the one left.
        QTest::addRow("last free") << "custom" << QStringList(all.mid(0, 998)) << "custom999";
    }
    void uniqueId() {
        QFETCH(QString, id);
        QFETCH(QStringList, used);
        QFETCH(QString, expected);
        QCOMPARE(FieldCatalogue::uniqueId(id, used), expected);
    }

    void applyEntry() {
        // A field that is already placed in a form, with each member given a value that can be
        // recognised. Applying an entry replaces what the field means but keeps where it stands
        // and who it is.
        Def field;
        field.type = CDataFile::etString;
        field.caption = QStringLiteral("Old");
        field.fieldId = QStringLiteral("custom2");
        field.spareText1 = QStringLiteral("");
        field.spareText2 = QStringLiteral("kept?");
        field.values = QStringList{"a"};
        field.page = 2;
        field.captionPos = 769;
        field.editPos = 1281;
        field.captionSize = 1104;
        field.editSize = 1104;
        field.listPos = 4;
        field.colWidth = 130;
        field.inList = 1;
        field.properties.insert(QStringLiteral("Title/Font"), QStringLiteral("Arial,14"));
        const QVector<Def> books = FieldCatalogue::build(100);
        const Def* price = entryNamed(books, QStringLiteral("Price"));
        QVERIFY(price);
        FieldCatalogue::applyEntry(*price, field);
        QCOMPARE(field.type, int(CDataFile::etNumber));
        QCOMPARE(field.flags, 1);
        QCOMPARE(field.caption, QString("Price"));
        // The price entry carries no values, so the old list has to go and must not linger under
        // the new type.
        QVERIFY(field.values.isEmpty());
        // The old font setting is dropped along with the other properties, and so is spareText2.
        QVERIFY(field.properties.isEmpty());
        QVERIFY(field.spareText2.isEmpty());
        // The field keeps its own id and does not take the entry's. Stored data can thus still be
        // matched to it, and the id stays unique when the same entry is applied twice.
        QCOMPARE(field.fieldId, QString("custom2"));
        QCOMPARE(field.spareText1, QString(""));
        // From here on the layout is checked: page, positions, sizes, list place and column width
        // must come through unchanged.
        QCOMPARE(field.page, 2);
        QCOMPARE(field.captionPos, 769);
        QCOMPARE(field.editPos, 1281);
        QCOMPARE(field.captionSize, 1104);
        QCOMPARE(field.editSize, 1104);
        QCOMPARE(field.listPos, 4);
        QCOMPARE(field.colWidth, 130);
        QCOMPARE(field.inList, 1);
    }

    // Entry texts stay English whatever the interface language.
    void untranslated() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("de.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each line of the language file holds the English text and its translation, separated by
        // "##".
        const QString lines = QStringLiteral("Price##Preis\nCountry##Land\nIn collection##In Sammlung\n");
        // The two bytes FF FE are the byte order mark of little-endian UTF-16, the encoding the
        // text is written in.
        file.write(QByteArray("\xff\xfe", 2) + QTextCodec::codecForName("UTF-16LE")->fromUnicode(lines));
        file.close();
        StaticTranslate::setLang(file.fileName());
        // Proves that the translation is in force; without this the checks below would pass even
        // if the language file had not been read.
        QCOMPARE(StaticTranslate::t(QStringLiteral("Price")), QString("Preis"));
        const QVector<Def> catalogue = FieldCatalogue::build(0);
        // The translator is static and outlives this test, so it is pointed away from the German
        // file as soon as the catalogue is built, before a failing check could leave the function.
        StaticTranslate::setLang(dir.filePath(QStringLiteral("missing.txt")));
        const Def* price = entryNamed(catalogue, QStringLiteral("Price"));
        QVERIFY(price);
        QCOMPARE(price->caption, QString("Price"));
        QVERIFY(entryNamed(catalogue, QStringLiteral("Country")));
        // The values inside a list must stay English too, not just the captions, although "In
        // collection" has a translation in the file.
        QCOMPARE(entryNamed(catalogue, QStringLiteral("Status"))->values.first(), QString("In collection"));
    }
};
HX_TEST(TestFieldCatalogue)
#include "tst_fieldcatalogue.moc"
