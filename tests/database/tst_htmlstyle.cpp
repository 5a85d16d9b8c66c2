// Highlighting of searched words and the font markup of cells and report items.
#include "database/HtmlMarkup.h"
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"

#include <QColor>
#include <QFont>

namespace {
// Expected results are joined from this opening tag, so its colour must stay the same as the
// #F6CA29 the tests pass in; changing one alone fails every row that expects a mark.
const QString mark = QStringLiteral("<span style=\"background-color: #F6CA29\">");
}

// The tests go from the inside out: HtmlMarkup::highlight() alone, then the CDataFile calls that
// add marks for a search or a filter, then styleToHtml(), and last a chain of all the steps. Qt
// Test runs a slot once for each row of the slot with the same name and the ending _data.
class TestHtmlStyle : public QObject {
    Q_OBJECT
private slots:
    void highlight_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        // The match ignores case, but the output must copy "AB" from the text and not "ab" from
        // the word.
        QTest::addRow("case of the text kept") << "xABy" << "ab" << "x" + mark + "AB</span>y";
        QTest::addRow("every match") << "abab" << "ab" << mark + "ab</span>" + mark + "ab</span>";
        // The word also occurs in the href value. A mark there would break the link, so only the
        // text between the tags gets one.
        QTest::addRow("not inside a link tag") << "<a href=\"ab\">ab</a>" << "ab"
                                               << "<a href=\"ab\">" + mark + "ab</span></a>";
        QTest::addRow("not inside an image tag") << "<img src=\"ab.png\">" << "ab" << "<img src=\"ab.png\">";
        // "amp" occurs only inside the entity. A span put there would split it, and the reader
        // would see "&" fall apart into loose letters.
        QTest::addRow("not inside an entity") << "a &amp; b" << "amp" << "a &amp; b";
        // The word comes as plain text while the html is escaped, so "at&t" has to be matched as
        // "at&amp;t". The whole entity then lies inside one mark.
        QTest::addRow("escaped word matches escaped text") << "AT&amp;T" << "at&t"
                                                           << mark + "AT&amp;T</span>";
        // The inserted tag contains the searched word itself. Searching text that is already
        // marked would put marks inside marks.
        QTest::addRow("marks are not matched again") << "span" << "span" << mark + "span</span>";
        // An empty word would match at every position, so it has to leave the text as it is.
        QTest::addRow("empty word") << "abc" << "" << "abc";
    }
    void highlight() {
        QFETCH(QString, html);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        // The same html serves as the text and as its folded copy, so these rows test matching
        // without any folding.
        QCOMPARE(HtmlMarkup::highlight(html, html, word, QStringLiteral("#F6CA29"), false), expected);
    }

    void highlightInFoldedCopy() {
        // The folded copy decides where marks go; the text keeps its letters.
        const QString result = HtmlMarkup::highlight(QStringLiteral("Crème brûlée"), QStringLiteral("Creme brulee"),
                                                     QStringLiteral("brulee"), QStringLiteral("#F6CA29"), true);
        // Both strings are 12 characters long, so a match at position 6 with length 6 in the copy
        // cuts "brûlée" out of the text. Marks can be carried over this way only while both
        // strings line up character by character.
        QCOMPARE(result, "Crème " + mark + "brûlée</span>");
    }

    void sectionSettings() {
        QMap<QString, QString> map;
        // The first flag is stored behind the width and the second behind the colour, though the
        // colour comes before the width in the arguments. A "default" colour is stored as #000000.
        CDataFile::setDataItemPreview(&map, "Main", "default", "left", true, false, "default", "80%");
        const QString value = CDataFile::getDataItemPreview(&map, "Main", "default", "left");
        QCOMPARE(value, QStringLiteral("80%[,]true[|]#000000[,]false"));
        QCOMPARE(map.firstKey(), QStringLiteral("item_preview[,]Main[,]default[,]left"));
        // With true the stored width is returned whatever its flag says. With false a set flag
        // turns it into "default", while the colour, whose flag is not set, is the same both ways.
        QCOMPARE(CDataFile::getDataItemPreviewWidth(value, true), QStringLiteral("80%"));
        QCOMPARE(CDataFile::getDataItemPreviewWidth(value, false), QStringLiteral("default"));
        QCOMPARE(CDataFile::getDataItemPreviewColor(value, true), QStringLiteral("#000000"));
        QCOMPARE(CDataFile::getDataItemPreviewColor(value, false), QStringLiteral("#000000"));
        // Setting the same section again replaces its value. Here the "default" width is stored as
        // 100, and the colour now has the flag.
        CDataFile::setDataItemPreview(&map, "Main", "default", "left", false, true, "#ff0000", "default");
        QCOMPARE(CDataFile::getDataItemPreview(&map, "Main", "default", "left"),
                 QStringLiteral("100[,]false[|]#ff0000[,]true"));
        QVERIFY(CDataFile::getDataItemPreview(&map, "Main", "default", "right").isEmpty());

        CDataFile::setDataItemPreview(&map, "Main", "t2", "header", false, false, "#111111", "5px");
        // "Mainly" starts with "Main", so removal must compare the name up to its separator; a
        // plain prefix test would delete this entry too. "Geometry" stands for other settings that
        // share the map.
        CDataFile::setDataItemPreview(&map, "Mainly", "default", "left", false, false, "#222222", "6px");
        map.insert("Geometry", "x");
        CDataFile::removeDataItemPreview(&map, "Main");
        QCOMPARE(map.keys(), (QStringList{"Geometry", "item_preview[,]Mainly[,]default[,]left"}));
    }

    void malformedSectionValue_data() {
        QTest::addColumn<QString>("value");
        QTest::addRow("empty") << "";
        QTest::addRow("no part separator") << "80%[,]false";
        QTest::addRow("no auto part") << "80%[|]#000000";
    }
    void malformedSectionValue() {
        QFETCH(QString, value);
        // Reading with true would return a stored width even if its flag were set, so "default"
        // can only come from the damaged shape of the value.
        QCOMPARE(CDataFile::getDataItemPreviewWidth(value, true), QStringLiteral("default"));
        QCOMPARE(CDataFile::getDataItemPreviewColor(value, true), QStringLiteral("default"));
    }

    void addSelectBackground() {
        BehaviourFixture fx;
        // One call does both jobs: it marks the word and turns the BB codes into tags.
        QCOMPARE(CDataFile::addSelectBackground(fx.df.get(), "xABy [b]z[/b]", "xABy [b]z[/b]", "ab", "#F6CA29"),
                 "x" + mark + "AB</span>y <b>z</b>");
        // Without a database only the BB codes are turned into tags.
        QCOMPARE(CDataFile::addSelectBackground(nullptr, "[i]ab[/i]", "", "ab", "#F6CA29"),
                 QStringLiteral("<i>ab</i>"));
        // While accents are ignored, the folded copy decides where marks go.
        fx.df->doc.docProperties.insert("Ignore diaeresis", "1");
        fx.df->doc.docProperties.insert("searchedString", "brulee");
        QCOMPARE(CDataFile::addSelectBackground(fx.df.get(), "Brûlée", "brulee", "brulee", "#F6CA29"),
                 mark + "Brûlée</span>");
    }

    void addFilterSelectBackground() {
        BehaviourFixture fx;
        CDataFile* df = fx.df.get();
        CDataFile::sFormulaElement e;
        e.value = QStringLiteral("ab");
        e.valueNoModified = QStringLiteral("ab");
        // Each step changes one condition: no filter chosen, then an id without elements, then an
        // element to mark. With id 2 the marks go away again although the elements are still
        // there.
        QCOMPARE(CDataFile::addFilterSelectBackground(df, "xaby", "#F6CA29"), QStringLiteral("xaby"));
        df->localData.filterId = 1;
        QCOMPARE(CDataFile::addFilterSelectBackground(df, "xaby", "#F6CA29"), QStringLiteral("xaby"));
        df->localData.searchFilter.elements = {e};
        QCOMPARE(CDataFile::addFilterSelectBackground(df, "xaby", "#F6CA29"), "x" + mark + "ab</span>y");
        df->localData.filterId = 2;
        QCOMPARE(CDataFile::addFilterSelectBackground(df, "xaby", "#F6CA29"), QStringLiteral("xaby"));
        // Unlike addSelectBackground(), this call leaves BB codes unconverted when there is no
        // database.
        QCOMPARE(CDataFile::addFilterSelectBackground(nullptr, "[b]x[/b]", "#F6CA29"), QStringLiteral("[b]x[/b]"));
    }

    void styleToHtml_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("wholePage");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("expected");
        QTest::addRow("fragment, left") << 1 << false << false << false
                                        << "<div align=\"left\" ><font color=\"#12ab34\" style=\"font-size: 10pt; "
                                           "font-family: 'Arial'\"><div style=\" \">a<br>b <b>c</b></div></font></div>";
        // 0x81 is Qt::AlignLeft (1) plus Qt::AlignVCenter (0x80). The align attribute comes out
        // empty, so the value is compared as a whole and not bit by bit.
        QTest::addRow("left and vertically centred") << 0x81 << false << true << true
                                                     << "<div align=\"\" ><font color=\"#12ab34\" style=\"font-size: "
                                                        "10pt; font-family: 'Arial'\"><b><i><div style=\" \">a<br>b "
                                                        "<b>c</b></div></i></b></font></div>";
        // A whole page gets html and body tags, and the font's size and family are left out of the
        // style; colour and italic stay.
        QTest::addRow("whole page, centre") << 4 << true << false << true
                                            << "<html><head></head><body ><div align=\"center\" ><font "
                                               "color=\"#12ab34\" style=\" \"><i><div style=\" \">a<br>b "
                                               "<b>c</b></div></i></font></div></body></html>";
    }
    void styleToHtml() {
        QFETCH(int, alignment);
        QFETCH(bool, wholePage);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, expected);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        font.setBold(bold);
        font.setItalic(italic);
        // The text is the same for each row, so the line break must always become <br> and the [b]
        // code a <b> tag, whatever font is set around them.
        QCOMPARE(CDataFile::styleToHtml("a\nb [b]c[/b]", font, QColor(0x12, 0xab, 0x34), alignment, wholePage),
                 expected);
    }

    void pixelSizedFont() {
        QFont font(QStringLiteral("Arial"));
        // A font sized in pixels reports -1 as its point size, so the markup has to fall back to
        // px.
        font.setPixelSize(14);
        font.setUnderline(true);
        const QString html = CDataFile::styleToHtml("x", font, Qt::black, 2, false);
        QVERIFY(html.contains(QStringLiteral("font-size: 14px;")));
        QVERIFY(html.contains(QStringLiteral("<u><div style=\" \">x</div></u>")));
    }

    void scriptStaysEscaped() {
        BehaviourFixture fx;
        QFont font;
        // Escaping comes first. The later steps add tags of their own to this text, so they must
        // neither undo the escaping nor run before it.
        const QString html = CDataFile::recordTextToHtml(QStringLiteral("<script>alert(1)</script>"));
        const QString out = CDataFile::styleToHtml(
            CDataFile::addSelectBackground(fx.df.get(), html, html, QStringLiteral("alert"), QStringLiteral("#F6CA29")),
            font, QColor(Qt::black), 1, false);
        QVERIFY(!out.contains(QStringLiteral("<script")));
        // The mark starts right after the "&gt;" entity, which shows that highlighting kept the
        // entities next to the word whole.
        QVERIFY(out.contains(QStringLiteral("&lt;script&gt;") + mark + QStringLiteral("alert</span>")));
    }
};
HX_TEST(TestHtmlStyle)
#include "tst_htmlstyle.moc"
