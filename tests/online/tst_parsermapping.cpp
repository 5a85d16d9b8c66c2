// The value-to-field mapping rules: defaults, stored form, merge,
// visibility and write-back.
#include "online/ParserMapping.h"
#include "settings/CAppSettings.h"
#include "tests/online/OnlineFixture.h"

#include <QDir>
#include <QTemporaryDir>

using namespace onlinetest;

// QTest::addColumn and QFETCH need a declared metatype for the column type; merge_data() passes
// whole row lists through its table.
Q_DECLARE_METATYPE(QList<ParserRow>)

namespace {

// Hidden rows are skipped and the order is kept, so one string comparison checks both which rows
// are visible and where they stand.
QString shown(const QList<ParserRow>& rows) {
    QStringList labels;
    for (const ParserRow& r : rows) {
        if (!r.hidden) {
            labels << r.label;
        }
    }
    return labels.join(',');
}

// The hidden flag is not printed, so a comparison made with this says nothing about visibility. An
// empty field id leaves a space after the label, which the expected texts must carry, as in "3
// Image ".
QString printed(const QList<ParserRow>& rows) {
    QStringList out;
    for (const ParserRow& r : rows) {
        out << QStringLiteral("%1 %2 %3").arg(r.type).arg(r.label, r.fieldId);
    }
    return out.join('|');
}

// A bare braced list cannot stand as an operand of <<; this gives it a type so the tables can be
// written inline.
QList<ParserRow> rows(std::initializer_list<ParserRow> list) {
    return QList<ParserRow>(list);
}

} // namespace

// The first five tests call ParserMapping's static functions on plain rows and text. The last
// three build a ParserMapping over a CDataFile and so cover the way from document properties to
// rows, and in writeBack() the way back.
class TestParserMapping : public QObject {
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void setterNames();
    void merge_data();
    void merge();
    void storedForm();
    void visibility_data();
    void visibility();
    void writeBack();
    void updaterCopiesFirst();
    void scriptTemplate();
};

void TestParserMapping::defaults_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addRow("general") << 22 << 50 << "2 Title title" << "2 Product Line product_Line";
    QTest::addRow("custom") << 0 << 50 << "2 Title title" << "2 Product Line product_Line";
    QTest::addRow("books") << 100 << 17 << "2 Title title" << "0 Input Code inputcode";
    QTest::addRow("stamps") << 23 << 17 << "2 Title title" << "2 Links links";
}

void TestParserMapping::defaults() {
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QList<ParserRow> d = ParserMapping::defaultRows(kind);
    // A failed QCOMPARE leaves the function, so first(), last() and at(1) below are reached only
    // with a list of the expected size.
    QCOMPARE(d.size(), count);
    QCOMPARE(printed({d.first()}), first);
    QCOMPARE(printed({d.last()}), last);
    QCOMPARE(d.at(1).type, 3); // the images
}

void TestParserMapping::setterNames() {
    const auto& names = ParserMapping::setterNames();
    // One less than the 52 setters TestParserTools::setterKeys() runs: Title has a setter too, but
    // is left out of this map, as the loop below checks.
    QCOMPARE(names.size(), 51);
    // The setter cannot be worked out from the label. These three pin irregular pairs: a plural,
    // an added verb and a shortened word.
    QCOMPARE(names.value("Composition"), QString("PTools.setCompositions"));
    QCOMPARE(names.value("Authors"), QString("PTools.setAddAuthor"));
    QCOMPARE(names.value("Language"), QString("PTools.setLang"));
    for (const char* always : {"Title", "Image", "Links", "Input Title", "Input Code"}) {
        QVERIFY(!names.contains(always));
    }
    // Every default label but those shown always has a setter.
    for (int kind : {0, 23, 100}) {
        for (const ParserRow& r : ParserMapping::defaultRows(kind)) {
            const QStringList always{"Title", "Image", "Links", "Input Title", "Input Code"};
            QVERIFY2(names.contains(r.label) || always.contains(r.label), qPrintable(r.label));
        }
    }
}

void TestParserMapping::merge_data() {
    QTest::addColumn<QList<ParserRow>>("stored");
    QTest::addColumn<QList<ParserRow>>("defaults");
    QTest::addColumn<QString>("result");
    const auto d = rows({{2, "title", "Title", false}, {3, "images", "Image", false}, {2, "country", "Country", false}});
    QTest::addRow("nothing stored") << QList<ParserRow>() << d << "2 Title title|3 Image images|2 Country country";
    // Label and type agree in all three rows, so the stored ids win, even the empty one: Image is
    // not given back its default id "images".
    QTest::addRow("same shape kept with its ids")
        << rows({{2, "t2", "Title", false}, {3, "", "Image", false}, {2, "land", "Country", false}}) << d
        << "2 Title t2|3 Image |2 Country land";
    // Title is stored with type 0 where the default has 2, so the whole row gives way and its id
    // "x" is lost with it. Country has the right type and keeps "c".
    QTest::addRow("title of another type replaced")
        << rows({{0, "x", "Title", false}, {3, "images", "Image", false}, {2, "c", "Country", false}}) << d
        << "2 Title title|3 Image images|2 Country c";
    QTest::addRow("second namesake dropped")
        << rows({{2, "t", "Title", false}, {2, "c1", "Country", false}, {2, "c2", "Country", false}}) << d
        << "2 Title t|3 Image images|2 Country c1";
    // The order fits missing defaults going in at their own default index: Image at 1, then
    // Country at 2, which pushes the stored Title to the end. Extra has no default and is still
    // kept.
    QTest::addRow("unknown label stays in place")
        << rows({{4, "x", "Extra", false}, {2, "t", "Title", false}}) << d
        << "4 Extra x|3 Image images|2 Country country|2 Title t";
    QTest::addRow("missing row appended") << rows({{2, "t", "Title", false}}) << d
                                          << "2 Title t|3 Image images|2 Country country";
    // An empty default list must not be read as "every stored row is unknown"; the stored rows
    // pass through.
    QTest::addRow("no defaults keeps the stored") << rows({{2, "t", "Title", false}}) << QList<ParserRow>()
                                                  << "2 Title t";
}

void TestParserMapping::merge() {
    QFETCH(QList<ParserRow>, stored);
    QFETCH(QList<ParserRow>, defaults);
    QFETCH(QString, result);
    QCOMPARE(printed(ParserMapping::merge(stored, defaults)), result);
}

void TestParserMapping::storedForm() {
    // Records are split at [#] and their parts at [,], and a record counts only with exactly three
    // parts. So "bad" (one part), "1[,]2[,]3[,]4" (four) and the empty tail are dropped, while the
    // type "x" is no number and becomes 0.
    QCOMPARE(printed(ParserMapping::parseStored("2[,]Title[,]title[#]bad[#]x[,]Year[,]y[#]1[,]2[,]3[,]4[#]")),
             QString("2 Title title|0 Year y"));
    QVERIFY(ParserMapping::parseStored("").isEmpty());
}

void TestParserMapping::visibility_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("shown");
    QTest::addRow("old style, general") << 22 << "PTools.setCountry(x);" << "Title,Image,Country,Links";
    // A setter named in the declaration can reveal only rows that the kind has: here setCountry
    // adds nothing to the five labels shown without any setter.
    QTest::addRow("old style, books") << 100 << "PTools.setCountry(x);"
                                      << "Title,Image,Links,Input Title,Input Code";
    QTest::addRow("old style, books authors") << 100 << "PTools.setAddAuthor(a)"
                                              << "Title,Image,Authors,Links,Input Title,Input Code";
    // After the NEW_SCRIPT marker the declaration lists labels instead of setter calls, parted by
    // semicolons.
    QTest::addRow("new style names") << 23 << "NEW_SCRIPT;Country;Year;" << "Title,Image,Country,Year,Links";
    // An empty declaration hides nothing: these are all 17 rows that defaults_data() counts for
    // kind 23.
    QTest::addRow("no declaration") << 23 << "" << "Title,Image,Description,Country,Code,Year,Series,Format,"
                                                   "Perforations,Size,Denomination,Color,Emission,Printing,"
                                                   "Face value,Print run,Links";
}

void TestParserMapping::visibility() {
    QFETCH(int, kind);
    QFETCH(QString, declaration);
    QFETCH(QString, shown);
    QList<ParserRow> r = ParserMapping::defaultRows(kind);
    ParserMapping::applyVisibility(r, declaration);
    // QFETCH has declared a local string called shown, which hides the function of that name; the
    // :: reaches past it.
    QCOMPARE(::shown(r), shown);
}

// Every row is written back, hidden ones too; a field id that names no
// field of a type the row offers is written as none.
void TestParserMapping::writeBack() {
    CDataFile df(nullptr, nullptr, false);
    df.doc.docType = 23;
    // The country field is given a time type on purpose: its id matches the Country row but its
    // type does not, so the row must be written with an empty id. Description has no field here at
    // all and ends up empty too.
    for (const auto& f : {std::make_pair("title", CDataFile::etString), std::make_pair("images", CDataFile::etImageList),
                          std::make_pair("country", CDataFile::etTime)}) {
        CDataFile::sdtype def;
        def.fieldId = f.first;
        def.type = f.second;
        df.doc.docHeader.append(def);
    }
    // With this declaration four rows are visible, Title, Image, Country and Links, yet all 17
    // must be held and written.
    ParserMapping mapping(&df, "PTools.setCountry", false);
    QCOMPARE(mapping.rows().size(), 17);
    mapping.writeBack();
    const QString text = df.doc.docProperties.value("parserSetting");
    QVERIFY(text.startsWith("2[,]Title[,]title[#]3[,]Image[,]images[#]2[,]Description[,][#]2[,]Country[,][#]"));
    // Seventeen pieces for seventeen rows also shows that no separator follows the last record;
    // one there would make it eighteen.
    QCOMPARE(text.split("[#]").size(), 17);
    // Read again, the stored form gives the same rows.
    ParserMapping again(&df, "", false);
    QCOMPARE(printed(again.rows()), printed(ParserMapping::parseStored(text)));
}

void TestParserMapping::updaterCopiesFirst() {
    CDataFile df(nullptr, nullptr, false);
    df.doc.docType = 100;
    df.doc.docProperties.insert("parserSetting", "2[,]Title[,]t");
    // The last argument selects the updater's own property. That property does not exist yet, so
    // the constructor fills it from "parserSetting".
    ParserMapping mapping(&df, "", true);
    QCOMPARE(mapping.key(), QString("parserUpdaterSetting"));
    // The text is copied as it stands: the rows merged in from the defaults do not get into the
    // property before a write-back.
    QCOMPARE(df.doc.docProperties.value("parserUpdaterSetting"), QString("2[,]Title[,]t"));
    QCOMPARE(mapping.rows().first().fieldId, QString("t"));
    // The source changes after the copy was made. The updater now has a setting of its own, so the
    // second mapping must still give "t" and not "other".
    df.doc.docProperties.insert("parserSetting", "2[,]Title[,]other");
    ParserMapping later(&df, "", true);
    QCOMPARE(later.rows().first().fieldId, QString("t"));
}

// A "NEW_SCRIPT" declaration takes the rows the installed parser set
// declares in place of the defaults.
void TestParserMapping::scriptTemplate() {
    QTemporaryDir dir;
    CAppSettings settings;
    // The installed parser set is looked for in the TavrinHX folder below this path, so the test
    // never touches the user's own files.
    settings.localDataPath = dir.path();
    QVERIFY(QDir().mkpath(dir.filePath("TavrinHX")));
    // The type names turn into row types, as the comparison below shows: TYPE_STRING gives 2,
    // TYPE_IMAGE 3 and TYPE_YEAR 0.
    const QString declare = "PTools.setFieldsSetTmp([{name: 'Title', idName: 'title', type: 'TYPE_STRING'},"
                            "{name: 'Image', idName: 'images', type: 'TYPE_IMAGE'},"
                            "{name: 'Country', idName: 'country', type: 'TYPE_STRING'},"
                            "{name: 'Year', idName: 'year', type: 'TYPE_YEAR'},"
                            "{name: 'Links', idName: 'links', type: 'TYPE_STRING'}])";
    QVERIFY(writeParserFile(dir.filePath("TavrinHX/parser.prs"),
                            QJsonObject{{"version", "1"}, {"parsers", parsersJson({{"Init", {"", declare}}})}}));
    CDataFile df(nullptr, &settings, false);
    df.doc.docType = 23;
    ParserMapping mapping(&df, "NEW_SCRIPT;Country;", false);
    // Five rows in declared order replace the 17 defaults of kind 23. Year is among them but
    // hidden, because the declaration does not name it; Title, Image and Links need no naming.
    QCOMPARE(printed(mapping.rows()), QString("2 Title title|3 Image images|2 Country country|0 Year year|2 Links links"));
    QCOMPARE(shown(mapping.rows()), QString("Title,Image,Country,Links"));
}

HX_TEST(TestParserMapping)
#include "tst_parsermapping.moc"
