// Page templates of preview layouts: the built-in page, the blocks of the
// field records, the area settings and item template files.
#include "preview/PreviewTemplate.h"
#include "tests/common/HxTest.h"
#include "tests/preview/PreviewFixture.h"

#include <QTemporaryDir>

using previewtest::PreviewFixture;

// Checks the HTML that a preview layout is turned into, while the item's values are still
// placeholders. buildPageTemplate starts from a template file or the built-in page, puts the
// blocks of the layout's records into the area slots and replaces the style markers with the area
// settings stored in the database. genTemplateField makes the block of one record and
// addCustomization fills one kind of marker; both are also called directly. A field has to be
// defined in the fixture before a layout can show it. Many expected strings are exact, so spaces
// and line ends matter.
class PreviewTemplateTest : public QObject {
    Q_OBJECT

private:
    // Text of the slot's container in the built-in page, between its start
    // text and the next "</div>".
    static QString slotText(const QString& page, const QString& start) {
        // The text ends at the first closing div after the start text. In a filled slot that is
        // the end of the first block, not of the container. A start text that is not found gives a
        // marker string that no block begins with.
        const int from = page.indexOf(start);
        if (from < 0) {
            return QStringLiteral("<missing>");
        }
        const int begin = from + start.size();
        return page.mid(begin, page.indexOf(QLatin1String("</div>"), begin) - begin);
    }

private slots:
    void emptyLayoutGivesTheBarePage() {
        PreviewFixture f;
        // The layout stays empty, but the database needs at least one field definition, because
        // without any the page text is empty, as the next test shows.
        f.addField(CDataFile::etString, QStringLiteral("name"));
        CDataFile::layoutType layout;
        layout.name = QStringLiteral("Empty");
        const hxpreview::PageTemplate page = hxpreview::buildPageTemplate(f.df.get(), layout, QString(), 1.0);
        // No slot or style marker may remain when there is nothing to put there. The WKSTYLE
        // comment is different: it has to stay in the page.
        QVERIFY(!page.text.contains(QLatin1String("%%POS")));
        QVERIFY(!page.text.contains(QLatin1String("<!--POS")));
        QVERIFY(!page.text.contains(QLatin1String("%%%")));
        QVERIFY(page.text.contains(QLatin1String("<!-- WKSTYLE -->")));
        QVERIFY(page.text.startsWith(QLatin1String("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"")));
        QVERIFY(page.text.contains(QLatin1String("<html xmlns=\"http://www.w3.org/1999/xhtml\">")));
        QVERIFY(!page.text.contains(QLatin1Char('\n')));
        // The cell has no attribute besides its id, so an area without settings leaves no trace of
        // its marker.
        QVERIFY(page.text.contains(QLatin1String("<td id=\"left\">")));
        QVERIFY(page.baseUrl.isEmpty());
    }

    void noFieldDefinitionsGiveNothing() {
        PreviewFixture f;
        const hxpreview::PageTemplate page =
            hxpreview::buildPageTemplate(f.df.get(), f.layoutOfAllFields(), QString(), 1.0);
        // Even the built-in frame is left out when the database defines no fields, so callers can
        // get an empty text.
        QVERIFY(page.text.isEmpty());
    }

    void sixSlotsAreFilledFromTheLayout() {
        PreviewFixture f;
        CDataFile::layoutType layout;
        layout.name = QStringLiteral("Areas");
        // Each area gets one field named after its number, f0 to f5, so a block in the wrong slot
        // can be told by its placeholder.
        for (int area = 0; area < 6; ++area) {
            const QString id = QStringLiteral("f%1").arg(area);
            f.addField(CDataFile::etString, id);
            layout.fields << PreviewFixture::layoutField(area, id);
        }
        // A record whose field no longer exists is skipped.
        layout.fields << PreviewFixture::layoutField(0, QStringLiteral("gone"));
        const QString page = hxpreview::buildPageTemplate(f.df.get(), layout, QString(), 1.0).text;
        // The entries are in area order, and their odd spacing is that of the page, since they are
        // searched for literally.
        const QString containers[6] = {
            QStringLiteral("<div class=\"testimonials\">"), QStringLiteral("<div class=\"projects\">"),
            QStringLiteral("<div class=\"content_item\" > "),  QStringLiteral("<div class=\"ourwork\">"),
            QStringLiteral("<div id=\"div_pos4\">"),           QStringLiteral("<div id=\"div_pos5\" >")};
        for (int area = 0; area < 6; ++area) {
            const QString expected = QStringLiteral("%%%VARf%1,1%%%").arg(area);
            // A count of one shows that the block was not repeated in another slot.
            QVERIFY2(page.count(expected) == 1, qPrintable(expected));
            // The block starts right at its area's container.
            QVERIFY2(slotText(page, containers[area]).trimmed().startsWith(QLatin1String("<div align=\"left\">")),
                     qPrintable(containers[area]));
            QVERIFY2(page.indexOf(expected) > page.indexOf(containers[area]), qPrintable(expected));
        }
        QVERIFY(!page.contains(QLatin1String("VARgone")));
    }

    // In the placeholders, the number after the field's name selects the part: 0 is the title and
    // 1 the value. The image list adds size and name position to its value and uses 2 for the
    // names below. The first span carries the title and valueSpan switches to the value's style.
    void blockOfOneRecord_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        const QString style = QStringLiteral("font-family: 'Arial'; font-size:12px; color:#000000");
        const QString open = QStringLiteral("<div align=\"left\"><span style=\"") + style +
                             QStringLiteral("\"><span style=\"") + style + QStringLiteral("\">");
        const QString valueSpan = QStringLiteral("</span><span style=\"") + style + QStringLiteral("\">");
        QTest::addRow("string, bold value") << int(CDataFile::etString) << "boldValue"
                                            << open + "%%%VARx,0%%%: " + valueSpan + "<b>%%%VARx,1%%%</b><br />\r\n" +
                                                   "</span></div>";
        QTest::addRow("rating: two spaces after the title")
            << int(CDataFile::etRating) << ""
            << open + "%%%VARx,0%%%:  " + valueSpan + "<span class=\"ratingstyle\">%%%VARx,1%%%</span><br />\r\n" +
                   "</span></div>";
        QTest::addRow("image list, names below")
            << int(CDataFile::etImageList) << "namesBottom"
            << open + "%%%VARx,0%%%: " + valueSpan + "%%%VARx,1,1,200,200,,bottom,<br>%%%\r\n<br>%%%VARx,2%%%" +
                   "<br />\r\n</span></div>";
        // An icon record gives neither title nor value, only the frame of the block. A separator
        // is still written for it, as the next row shows.
        QTest::addRow("icon: an empty block") << int(CDataFile::etIcon) << "" << open + "</span></div>";
        QTest::addRow("icon with separators")
            << int(CDataFile::etIcon) << "above" << open + "<br>\r\n</span></div>";
        // Hidden parts drop their placeholders and the line break after the value, but the spans
        // stay.
        QTest::addRow("title and value hidden")
            << int(CDataFile::etString) << "hidden" << open + valueSpan + "</span></div>";
        QTest::addRow("separator below, italic underlined title")
            << int(CDataFile::etString) << "below"
            << open + "<i><u>%%%VARx,0%%%: </i></u>" + valueSpan + "%%%VARx,1%%%<br />\r\n<br>\r\n</span></div>";
    }

    void blockOfOneRecord() {
        QFETCH(int, type);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        PreviewFixture f;
        f.addField(CDataFile::EntryTypes(type), QStringLiteral("x"));
        CDataFile::layoutType layout;
        CDataFile::sLayoutField field = PreviewFixture::layoutField(0, QStringLiteral("x"));
        // An edit that matches no branch, such as the empty one, tests the record as the fixture
        // makes it.
        if (edit == QLatin1String("boldValue")) {
            // This weight has to count as bold, since the expected text has bold tags around the
            // value.
            field.valueFont.setWeight(75);
        } else if (edit == QLatin1String("namesBottom")) {
            field.imageNamePos = QStringLiteral("bottom");
        } else if (edit == QLatin1String("above")) {
            field.titlePos = QStringLiteral("above");
        } else if (edit == QLatin1String("hidden")) {
            field.titleVisible = false;
            field.valueVisible = false;
        } else if (edit == QLatin1String("below")) {
            field.titlePos = QStringLiteral("below");
            field.titleFont.setItalic(true);
            field.titleFont.setUnderline(true);
        }
        layout.fields << field;
        QCOMPARE(hxpreview::genTemplateField(f.df.get(), 0, &layout, 1.0), expected);
        // The layout holds one record, so index 1 is past its end and gives an empty string.
        QCOMPARE(hxpreview::genTemplateField(f.df.get(), 1, &layout, 1.0), QString());
    }

    // The size in pixels is the point size times the scale. A fraction is kept, as 13 times 1.5
    // gives 19.5, while a whole result such as 10 times 2 is written as 20 without decimals.
    void fontSizeFollowsTheTextScale_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("size");
        QTest::addRow("12 at 1.5") << 12 << 1.5 << "font-size:18px;";
        QTest::addRow("13 at 1.5") << 13 << 1.5 << "font-size:19.5px;";
        QTest::addRow("10 at 2") << 10 << 2.0 << "font-size:20px;";
    }

    void fontSizeFollowsTheTextScale() {
        QFETCH(int, points);
        QFETCH(double, scale);
        QFETCH(QString, size);
        PreviewFixture f;
        f.addField(CDataFile::etString, QStringLiteral("x"));
        CDataFile::layoutType layout;
        CDataFile::sLayoutField field = PreviewFixture::layoutField(0, QStringLiteral("x"));
        field.titleFont.setPointSize(points);
        // The value keeps the fixture's colour, so this one identifies the title's style. It also
        // shows that the colour is written in lower case, as #12abef.
        field.titleColor = QColor(0x12, 0xAB, 0xEF);
        layout.fields << field;
        const QString block = hxpreview::genTemplateField(f.df.get(), 0, &layout, scale);
        QVERIFY2(block.contains(QStringLiteral("font-family: 'Arial'; ") + size + QStringLiteral(" color:#12abef")),
                 qPrintable(block));
    }

    // An automatic setting is left out even though a colour and a width are passed in every row.
    // When both are chosen, the colour comes before the width; when neither is, the marker is
    // replaced by nothing.
    void areaSettingsReachTheMarkers_data() {
        QTest::addColumn<bool>("widthAuto");
        QTest::addColumn<bool>("colourAuto");
        QTest::addColumn<QString>("expected");
        QTest::addRow("automatic width, chosen colour") << true << false << " style=\"background-color: #ff8800; \"";
        QTest::addRow("width, default colour") << false << true << " style=\"width: 30%; \"";
        QTest::addRow("both") << false << false << " style=\"background-color: #ff8800; width: 30%; \"";
        QTest::addRow("neither") << true << true << "";
    }

    void areaSettingsReachTheMarkers() {
        QFETCH(bool, widthAuto);
        QFETCH(bool, colourAuto);
        QFETCH(QString, expected);
        QMap<QString, QString> properties;
        CDataFile::setDataItemPreview(&properties, QStringLiteral("L"), QStringLiteral("default"),
                                      QStringLiteral("left"), widthAuto, colourAuto, QStringLiteral("#ff8800"),
                                      QStringLiteral("30%"));
        // The setting is read back with the same layout name, template and area it was stored
        // under, so the test covers the stored form as well as the markers.
        const QString setting =
            CDataFile::getDataItemPreview(&properties, QStringLiteral("L"), QStringLiteral("default"),
                                          QStringLiteral("left"));
        // The DIV marker appears twice, since one call has to replace each occurrence. Markers
        // follow the tag name directly, which is why the inserted text brings its own leading
        // space.
        QString page = QStringLiteral("<td<!--POS3_DIV-->><table<!--POS3_TAB-->><td<!--POS3_DIV-->>");
        hxpreview::addCustomization(page, setting, QStringLiteral("<!--POS3_DIV-->"));
        hxpreview::addCustomization(page, setting, QStringLiteral("<!--POS3_TAB-->"));
        QCOMPARE(page, QStringLiteral("<td%1><table%1><td%1>").arg(expected));
    }

    void areaSettingsOfTheDatabaseGoIntoThePage() {
        PreviewFixture f;
        f.addField(CDataFile::etString, QStringLiteral("x"));
        CDataFile::layoutType layout = f.layoutOfAllFields();
        // The name is part of the key of the stored settings, so it has to be set before they are
        // written; buildPageTemplate looks them up by the same layout.
        layout.name = QStringLiteral("Mine");
        CDataFile::setDataItemPreview(&f.df->doc.docProperties, layout.name, layout.templ, QStringLiteral("center"),
                                      false, false, QStringLiteral("#00ff00"), QStringLiteral("250px"));
        CDataFile::setDataItemPreview(&f.df->doc.docProperties, layout.name, layout.templ, QStringLiteral("header"),
                                      true, false, QStringLiteral("#123456"), QStringLiteral("default"));
        const QString page = hxpreview::buildPageTemplate(f.df.get(), layout, QString(), 1.0).text;
        // One of the two spaces belongs to the page and the other to the inserted text.
        QVERIFY(page.contains(QLatin1String("<td  style=\"background-color: #00ff00; width: 250px; \">")));
        // The settings stored for the header area end up on the cell whose id is left. Its width
        // is automatic, so only the colour is written.
        QVERIFY(page.contains(QLatin1String("<td id=\"left\" style=\"background-color: #123456; \">")));
        // A cell of an area without stored settings keeps just the page's own space.
        QVERIFY(page.contains(QLatin1String("<td >")));
    }

    void templateFiles() {
        // The folder name has an apostrophe, spaces and a hash sign, because paths are turned into
        // URLs, where an unescaped hash would start a fragment.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/John's coins #2 XXXXXX"));
        QVERIFY(dir.isValid());
        const QString folder = hxpreview::itemTemplateFolder(dir.path());
        QVERIFY(folder.endsWith(QLatin1String("/TavrinHX/templatePreview3.hx/")));
        QVERIFY(QDir().mkpath(folder));
        // This page has one reference into the folder named after the template and one elsewhere,
        // a style marker, a slot and a UTF-8 character, so one build exercises them together.
        QVERIFY(previewtest::writeFile(
            folder + QStringLiteral("Classic.html"),
            "<html><body><img src=\"Classic/logo.png\"><img src=\"Other/x.png\"><td<!--POS0_TAB-->>%%POS0%%"
            "</td>\xc3\xa9</body></html>"));
        QVERIFY(previewtest::writeFile(folder + QStringLiteral("Empty.html"), QByteArray()));

        PreviewFixture f;
        f.addField(CDataFile::etString, QStringLiteral("x"));
        CDataFile::layoutType layout = f.layoutOfAllFields();

        layout.templ = QStringLiteral("Classic.html");
        hxpreview::PageTemplate page = hxpreview::buildPageTemplate(f.df.get(), layout, folder, 1.0);
        const QString logo = QUrl::fromLocalFile(folder + QStringLiteral("Classic/logo.png")).toString(QUrl::FullyEncoded);
        // A reference into the template's own folder becomes a complete file URL, while the one to
        // the other folder stays relative.
        QVERIFY2(page.text.contains(QStringLiteral("src=\"") + logo + QLatin1Char('"')), qPrintable(page.text));
        // This is the escaped form of the hash and digit with the spaces around them.
        QVERIFY(logo.contains(QLatin1String("%20%232%20")));
        QVERIFY(page.text.contains(QLatin1String("src=\"Other/x.png\"")));
        QVERIFY(page.text.contains(QLatin1String("<td><div align=\"left\">")));
        // The two bytes C3 A9 have to arrive as the single character E9, so the file is read as
        // UTF-8.
        QVERIFY(page.text.contains(QChar(0xE9)));
        QCOMPARE(page.baseUrl, QUrl::fromLocalFile(folder));

        layout.templ = QStringLiteral("Empty.html");
        page = hxpreview::buildPageTemplate(f.df.get(), layout, folder, 1.0);
        // An empty file gives the built-in page, but the base URL is still the template folder.
        QVERIFY(page.text.contains(QLatin1String("<!-- WKSTYLE -->")));
        QCOMPARE(page.baseUrl, QUrl::fromLocalFile(folder));

        layout.templ = QStringLiteral("Missing.html");
        page = hxpreview::buildPageTemplate(f.df.get(), layout, folder, 1.0);
        QVERIFY(page.text.contains(QLatin1String("<!-- WKSTYLE -->")));
        QVERIFY(page.text.contains(QLatin1String("%%%VARx,1%%%")));
        // A missing file also gives the built-in page with its fields filled in, but with no base
        // URL, unlike the empty file.
        QVERIFY(page.baseUrl.isEmpty());
    }
};

HX_TEST(PreviewTemplateTest)
#include "tst_previewtemplate.moc"
