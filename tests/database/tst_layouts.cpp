// The database's preview layout list: its stored text form, the conversion
// of old per-field settings and the synchronisation with the fields.
#include "database/CDataFile.h"
#include "tests/common/HxTest.h"

#include <QBuffer>
#include <QDataStream>
#include <QFont>
#include <QTemporaryDir>

namespace {

// Makes a field definition whose caption equals its id. The three prev values are the old
// per-field layout settings from which the "Default" layout is filled.
CDataFile::sdtype field(int type, const QString& id, int section = 0, int style = 0, int param = 100) {
    CDataFile::sdtype def;
    def.type = type;
    def.fieldId = id;
    def.caption = id;
    def.prevSection = section;
    def.prevStyle = style;
    def.prevParam = param;
    return def;
}

// title, price, an Icon, a code-12 field and notes: three fields are shown.
void setFields(CDataFile* db) {
    // The order matters, because tests also refer to fields by index: title 0, price 1, icon 2,
    // t12 3 and notes 4. Only title, price and notes count as shown.
    db->doc.docHeader = {field(CDataFile::etString, "title", 4, 0, 7), field(CDataFile::etNumber, "price", 1),
                         field(CDataFile::etIcon, "icon"), field(CDataFile::etType12, "t12"),
                         field(CDataFile::etText, "notes", 1000000, 0x1 | 0x80)};
}

// Opening a database: bring laySet into the current form, parse it, and
// build "Default" only when nothing parses.
void reloadLayouts(CDataFile* db);
void openLayouts(CDataFile* db) {
    // This has to run before the parse: an empty laySet parses without failure, so the fallback in
    // reloadLayouts() would not be reached for it.
    db->checkOldSetLay();
    reloadLayouts(db);
}

// Reloading the list: parse, and on failure build "Default" and parse again.
void reloadLayouts(CDataFile* db) {
    // False means that no layout could be used. A list with some good and some damaged layouts
    // still returns true, and the damaged ones are set aside.
    if (!CDataFile::loadLayTemplList(db, &db->layTemplList)) {
        // The conversions work on the text in doc.laySet and not on layTemplList, so the list must
        // be parsed a second time afterwards.
        db->convertOldLaySet();
        db->convertAndSyncLaySet(false);
        CDataFile::loadLayTemplList(db, &db->layTemplList);
    }
}

// The text form of a QFont: family, point size 14, pixel size -1 for not set, style hint, weight
// 50 and further flags. It is separated by commas, so it can stand as one part between the bars of
// an entry.
const QString kFont = QStringLiteral("Arial,14,-1,5,50,0,0,0,0,0");
// Builds an entry in the current form, which has 12 parts: section, title colour, field reference,
// number, title font, value font, title and value visibility, title position, value colour,
// alignment and image name position. A tail with only one part gives the shorter form of 11 parts.
QString entry(const QString& section, const QString& ref, const QString& tail = QStringLiteral("|left|top")) {
    return section + QStringLiteral("|112233|") + ref + QStringLiteral("|9|") + kFont + QLatin1Char('|') + kFont +
           QStringLiteral("|visible|hidden|above|445566") + tail;
}

// Keeps the order of the layout and any duplicates, so a comparison also checks both.
QStringList fieldIds(const CDataFile::layoutType& layout) {
    QStringList ids;
    for (const CDataFile::sLayoutField& f : layout.fields) {
        ids.append(f.fieldId);
    }
    return ids;
}

} // namespace

// The tests put text into doc.laySet, convert or parse it, and look at layTemplList. A layout's
// text is its name, its entries and an optional template joined by "&"; entries are joined by "#"
// and their parts by "|". Parsing can change the document too: damaged texts move to
// doc.unparsedLaySet and doc.curLaySet is adjusted.
class TestLayouts : public QObject {
    Q_OBJECT

private slots:
    void emptyLaySetGivesDefault() {
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        // An empty laySet is not a failure: the parse succeeds and gives an empty list. Only the
        // opening steps below create "Default".
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        QVERIFY(db.layTemplList.isEmpty());
        openLayouts(&db);
        QCOMPARE(db.layTemplList.size(), 1);
        const CDataFile::layoutType& layout = db.layTemplList.first();
        QCOMPARE(layout.name, QStringLiteral("Default"));
        QCOMPARE(layout.templ, QStringLiteral("default"));
        // The Icon and code-12 fields get no entry.
        QCOMPARE(fieldIds(layout), (QStringList{"title", "price", "notes"}));
        // A header field grows by 10 points; the rest are 14-point Arial.
        QCOMPARE(layout.fields.at(0).section, 4);
        QCOMPARE(layout.fields.at(0).titleFont.pointSize(), 24);
        // Section 4 and the number 7 come from the prevSection and prevParam that setFields() gave
        // to title.
        QCOMPARE(layout.fields.at(0).fieldParam, 7);
        QCOMPARE(layout.fields.at(1).titleFont.family(), QStringLiteral("Arial"));
        QCOMPARE(layout.fields.at(1).valueFont.pointSize(), 14);
        QCOMPARE(layout.fields.at(1).titleColor, QColor(Qt::black));
        QCOMPARE(layout.fields.at(1).align, QStringLiteral("none"));
        QCOMPARE(layout.fields.at(1).imageNamePos, QStringLiteral("hide"));
        // 1000000 is the bottom section with a bold title; bit 0 does not hide it.
        QCOMPARE(layout.fields.at(2).section, 2);
        QVERIFY(layout.fields.at(2).titleVisible);
        // 75 is QFont::Bold on the weight scale of Qt 5, where 50 is normal.
        QCOMPARE(layout.fields.at(2).titleFont.weight(), 75);
    }

    // Old-form entries: section, style word, field reference, number.
    void oldStyleWords_data() {
        QTest::addColumn<QString>("section");
        // The words are held in 64 bits because some of them, such as 0xB2740080, do not fit into
        // a signed int.
        QTest::addColumn<qint64>("style");
        QTest::addColumn<int>("expectedSection");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("placement");
        QTest::addColumn<bool>("titleVisible");
        QTest::addColumn<bool>("valueVisible");
        QTest::addColumn<bool>("titleBold");
        QTest::addColumn<bool>("valueItalic");
        QTest::addRow("Arial, 10 points, blue") << "0" << qint64(0x30200000) << 0 << "Arial" << 10 << "#0000ff"
                                                << "none" << true << true << false << false;
        // The same word as in the row above gives 20 points instead of 10, because section 4 adds
        // its 10 points to the size from the word.
        QTest::addRow("header section grows by 10") << "4" << qint64(0x30200000) << 4 << "Arial" << 20 << "#0000ff"
                                                    << "none" << true << true << false << false;
        QTest::addRow("bottom with bold title") << "1000000" << qint64(0x1 | 0x20 | 0x40) << 2 << "Arial" << 14
                                                << "#000000" << "none" << true << true << true << false;
        // In section 1 bit 0 hides the title, while the row above has the same bit in the bottom
        // section and keeps its title visible.
        QTest::addRow("title hidden, value italic") << "1" << qint64(0x1 | 0x4000) << 1 << "Arial" << 14
                                                    << "#000000" << "none" << false << true << false << true;
        // 0x4000 made the value italic in the row above. Together with 0x100, which hides the
        // value, it has no effect.
        QTest::addRow("value hidden ignores its style bits") << "1" << qint64(0x100 | 0x4000) << 1 << "Arial" << 14
                                                             << "#000000" << "none" << true << false << false
                                                             << false;
        // Across these rows the four high hex digits go with colour, placement, size and font. In
        // 0xB2740080 they are B for orange, 2 for below, 7 for 36 points and 4 for Verdana.
        QTest::addRow("Verdana, 36, below, orange") << "3" << qint64(0xB2740080LL) << 3 << "Verdana" << 36
                                                    << "#ffa500" << "below" << true << true << true << false;
        // The word says 8 points, but 18 are expected: section 5 adds 10 points just as section 4
        // does, while section 3 above keeps its 36.
        QTest::addRow("Courier New, 8, above, white") << "5" << qint64(0xF1120000LL) << 5 << "Courier New" << 18
                                                      << "#ffffff" << "above" << true << true << false << false;
    }
    void oldStyleWords() {
        QFETCH(QString, section);
        QFETCH(qint64, style);
        QFETCH(int, expectedSection);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(QString, colour);
        QFETCH(QString, placement);
        QFETCH(bool, titleVisible);
        QFETCH(bool, valueVisible);
        QFETCH(bool, titleBold);
        QFETCH(bool, valueItalic);
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        // The style word as the definitions hold it: a signed 32-bit number.
        const QString word = QString::number(qint32(quint32(style)));
        // An old entry has four parts and names its field by index. For the Verdana row the text
        // is "Default&3|-1301020544|0|5", as 0xB2740080 is negative when read as a signed 32-bit
        // number.
        db.doc.laySet = QStringList{QStringLiteral("Default&") + section + QLatin1Char('|') + word + QStringLiteral("|0|5")};
        db.convertAndSyncLaySet(false);
        // The conversion has only rewritten the text, so it must be parsed before the fields can
        // be checked.
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        const CDataFile::layoutType& layout = db.layTemplList.first();
        QCOMPARE(layout.fields.first().fieldId, QStringLiteral("title")); // index 0 became the id
        // Only the first entry is checked. The text has one entry for three shown fields, so the
        // synchronisation can add others behind it.
        const CDataFile::sLayoutField& f = layout.fields.first();
        QCOMPARE(f.section, expectedSection);
        QCOMPARE(f.fieldParam, 5);
        QCOMPARE(f.titleFont.family(), family);
        QCOMPARE(f.valueFont.pointSize(), points);
        QCOMPARE(f.titleColor.name(), colour);
        QCOMPARE(f.valueColor.name(), colour);
        QCOMPARE(f.titlePos, placement);
        QCOMPARE(f.titleVisible, titleVisible);
        QCOMPARE(f.valueVisible, valueVisible);
        QCOMPARE(f.titleFont.bold(), titleBold);
        QCOMPARE(f.valueFont.italic(), valueItalic);
        // The old form has no part for alignment or image name position, so the conversion fills
        // in these fixed values.
        QCOMPARE(f.align, QStringLiteral("none"));
        QCOMPARE(f.imageNamePos, QStringLiteral("hide"));
    }

    void currentFormReadAndWrittenBack() {
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        // The first layout mixes the accepted forms: a field id, an entry of 11 parts and a field
        // index, followed by a template. The second has no template part.
        db.doc.laySet = QStringList{QStringLiteral("Mine&") + entry("1", "price") + QLatin1Char('#') +
                         entry("3", "notes", QStringLiteral("|right")) + QLatin1Char('#') +
                         entry("0", "4") + QStringLiteral("&cards.html"),
                         QStringLiteral("Two&") + entry("2", "title")};
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        QCOMPARE(db.layTemplList.size(), 2);
        const CDataFile::layoutType& mine = db.layTemplList.at(0);
        QCOMPARE(mine.templ, QStringLiteral("cards.html"));
        // Index 4 is turned into the id "notes". The field then appears twice, and parsing keeps
        // both entries.
        QCOMPARE(fieldIds(mine), (QStringList{"price", "notes", "notes"}));
        // Colours are stored without the "#", which has to be put back on reading.
        QCOMPARE(mine.fields.at(0).titleColor, QColor(QStringLiteral("#112233")));
        QCOMPARE(mine.fields.at(0).valueColor, QColor(QStringLiteral("#445566")));
        QVERIFY(mine.fields.at(0).titleVisible);
        // The seventh and eighth parts are separate switches, so a hidden value leaves its title
        // visible.
        QVERIFY(!mine.fields.at(0).valueVisible);
        QCOMPARE(mine.fields.at(0).imageNamePos, QStringLiteral("top"));
        QCOMPARE(mine.fields.at(1).imageNamePos, QStringLiteral("hide")); // an 11-part entry
        // A layout without a template part gets the name "default".
        QCOMPARE(db.layTemplList.at(1).templ, QStringLiteral("default"));

        // Saving rebuilds doc.laySet from the parsed list, so values that were filled in on
        // reading are now written out, like the template of the second layout.
        CDataFile::saveLayTemplList(&db, &db.layTemplList);
        QCOMPARE(db.doc.laySet.size(), 2);
        QVERIFY(db.doc.laySet.at(1).endsWith(QStringLiteral("&default")));
        const QStringList entries = db.doc.laySet.at(0).split(QLatin1Char('&')).at(1).split(QLatin1Char('#'));
        for (const QString& e : entries) {
            // The entry that was read with 11 parts is written with 12 as well, its last part
            // being the "hide" assumed on reading.
            QCOMPARE(e.split(QLatin1Char('|')).size(), 12);
        }
        QCOMPARE(entries.at(1).split(QLatin1Char('|')).last(), QStringLiteral("hide"));

        // What was written reads back the same.
        QList<CDataFile::layoutType> again;
        // A separate list is needed here: mine refers to an element of db.layTemplList, and
        // parsing into that list again would replace what it refers to.
        QVERIFY(CDataFile::loadLayTemplList(&db, &again));
        QCOMPARE(again.size(), 2);
        QCOMPARE(fieldIds(again.at(0)), fieldIds(mine));
        QCOMPARE(again.at(0).fields.at(0).titleFont, mine.fields.at(0).titleFont);
        QCOMPARE(again.at(0).fields.at(0).section, 1);
    }

    void entriesLeftOut_data() {
        QTest::addColumn<QString>("reference");
        // With five fields the last valid index is 4, so 5 is the first one past the end.
        QTest::addRow("index past the fields") << "5";
        QTest::addRow("negative index") << "-1";
        QTest::addRow("index of the Icon field") << "2";
        QTest::addRow("index of the code-12 field") << "3";
    }
    void entriesLeftOut() {
        QFETCH(QString, reference);
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        // The second entry is good and names its field by id. It shows that a bad index costs only
        // its own entry and not the rest of the layout.
        db.doc.laySet = QStringList{QStringLiteral("L&") + entry("0", reference) + QLatin1Char('#') + entry("0", "title")};
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        QCOMPARE(fieldIds(db.layTemplList.first()), QStringList{"title"});
    }

    void visibilityIsCaseSensitive() {
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        QString text = entry("0", "title");
        // Only the title's part changes. "Hidden" is not the exact word "hidden", so the title
        // stays visible, while the value keeps the lower case word and is hidden.
        text.replace(QStringLiteral("|visible|hidden|"), QStringLiteral("|Hidden|hidden|"));
        db.doc.laySet = QStringList{QStringLiteral("L&") + text};
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        QVERIFY(db.layTemplList.first().fields.first().titleVisible);
        QVERIFY(!db.layTemplList.first().fields.first().valueVisible);
    }

    // A malformed layout is set aside unchanged; the others stay and the
    // current index follows its layout. "Default" is built only when none
    // parses.
    void malformedLayouts_data() {
        QTest::addColumn<QStringList>("laySet");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("expectedCurrent");
        QTest::addColumn<QStringList>("unparsed");
        const QString good1 = QStringLiteral("Default&") + entry("0", "title");
        const QString good2 = QStringLiteral("Second&") + entry("1", "price");
        // The current index 2 means "Second". Once the broken layout before it is taken out, the
        // same layout is at index 1.
        QTest::addRow("no entries after the name") << QStringList{good1, "Broken&", good2} << 2
                                                   << QStringList{"Default", "Second"} << 1 << QStringList{"Broken&"};
        // Here the broken text comes first, so the current index moves from 1 to 0 and still means
        // "Default".
        QTest::addRow("no separator at all") << QStringList{"Broken", good1, good2} << 1
                                             << QStringList{"Default", "Second"} << 0 << QStringList{"Broken"};
        // Ten parts are one short of the smallest form that is read. The current index pointed to
        // this very layout, so it has to move to one that is left.
        QTest::addRow("entry of ten parts") << QStringList{good1, "Short&0|1|2|3|4|5|6|7|8|9"} << 1
                                            << QStringList{"Default"} << 0 << QStringList{"Short&0|1|2|3|4|5|6|7|8|9"};
        // An index past the end becomes the last layout, here 1; the negative one in the next row
        // becomes 0.
        QTest::addRow("current index past the end") << QStringList{good1, good2} << 7
                                                    << QStringList{"Default", "Second"} << 1 << QStringList{};
        QTest::addRow("negative current index") << QStringList{good1, good2} << -3
                                                << QStringList{"Default", "Second"} << 0 << QStringList{};
        // Both texts are kept aside even though a newly built "Default" takes their place.
        QTest::addRow("none parses") << QStringList{"Broken&", "Old"} << 1 << QStringList{"Default"} << 0
                                     << QStringList{"Broken&", "Old"};
    }
    void malformedLayouts() {
        QFETCH(QStringList, laySet);
        QFETCH(int, current);
        QFETCH(QStringList, names);
        QFETCH(int, expectedCurrent);
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        db.doc.laySet = laySet;
        db.doc.curLaySet = current;
        // Calling this instead of openLayouts() leaves out checkOldSetLay(), so the texts reach
        // the parser exactly as the row gives them.
        reloadLayouts(&db);
        QStringList got;
        for (const CDataFile::layoutType& l : qAsConst(db.layTemplList)) {
            got.append(l.name);
        }
        QCOMPARE(got, names);
        QCOMPARE(db.doc.curLaySet, expectedCurrent);
        // doc.laySet must shrink together with the parsed list, since curLaySet is an index that
        // has to fit both.
        QCOMPARE(db.doc.laySet.size(), names.size());
        QFETCH(QStringList, unparsed);
        QCOMPARE(db.doc.unparsedLaySet, unparsed);
        // Parsing again sets nothing aside twice.
        reloadLayouts(&db);
        QCOMPARE(db.doc.unparsedLaySet, unparsed);
    }

    // A damaged layout text survives a save and the next opening unchanged,
    // while the good layouts open as before.
    void unparsedLayoutSaved() {
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        const QString good = QStringLiteral("Default&") + entry("0", "title");
        const QString bad = QStringLiteral("Broken layout");
        // The damaged text is put first, so the test can see that its place in the list changes
        // when it is saved.
        db.doc.laySet = QStringList{bad, good};
        openLayouts(&db);
        QCOMPARE(db.layTemplList.size(), 1);
        QByteArray bytes;
        {
            // The block ends the writing stream, its buffer and its folder before the bytes are
            // read below.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            QTemporaryDir dir;
            QVERIFY(db.save(out, dir.path() + "/", "L.hx", true, true));
        }
        CDataFile again(nullptr, nullptr, false);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        QTemporaryDir dir;
        // load() returns 0 on success. It gets a new, empty folder, so the layouts can come only
        // from the stream.
        QCOMPARE(again.load(in, dir.path() + "/", "L.hx", nullptr), 0);
        // Opening moved the damaged text out of db.doc.laySet. After loading it is back, behind
        // the good layouts, so the order is now good, bad.
        QCOMPARE(again.doc.laySet, db.doc.laySet + QStringList{bad});
        openLayouts(&again);
        QCOMPARE(again.layTemplList.size(), 1);
        // The next opening sets the text aside again, so it can pass through many saves without
        // loss.
        QCOMPARE(again.doc.unparsedLaySet, QStringList{bad});
    }

    void synchronisation() {
        CDataFile db(nullptr, nullptr, false);
        setFields(&db);
        // Three entries stand against three shown fields, but "gone" names no field and price has
        // no entry.
        db.doc.laySet = QStringList{QStringLiteral("Default&") + entry("0", "title") + QLatin1Char('#') + entry("0", "gone") +
                         QLatin1Char('#') + entry("1", "notes") + QStringLiteral("&t.html")};
        // As many entries as shown fields: nothing is added or removed.
        db.convertAndSyncLaySet(false);
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        // Parsing keeps an unknown id, unlike an index that fits no field, so removing "gone" is
        // left to the synchronisation.
        QCOMPARE(fieldIds(db.layTemplList.first()), (QStringList{"title", "gone", "notes"}));
        // Forced: the entry of the missing field goes, price is appended.
        db.convertAndSyncLaySet(true);
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        // price goes to the end and not to its place among the fields, so the order the user gave
        // to the other entries stays.
        QCOMPARE(fieldIds(db.layTemplList.first()), (QStringList{"title", "notes", "price"}));
        QCOMPARE(db.layTemplList.first().templ, QStringLiteral("t.html"));
        QCOMPARE(db.layTemplList.first().fields.last().section, 1); // from prevSection
        // Deleting a field removes its entry from every layout.
        db.doc.docHeader.removeAt(4);
        db.convertAndSyncLaySet(true);
        QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        QCOMPARE(fieldIds(db.layTemplList.first()), (QStringList{"title", "price"}));
    }
};

HX_TEST(TestLayouts)
#include "tst_layouts.moc"
