// Item pages: a page template filled with one record.
#include "preview/ItemHtml.h"
#include "preview/PreviewTemplate.h"
#include "tests/common/HxTest.h"
#include "tests/common/PersonNumbers.h"
#include "tests/preview/PreviewFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using previewtest::FolderImageStore;
using previewtest::PreviewFixture;

// Checks how a page template and one record become the HTML of an item page. A test that needs a
// database builds its own PreviewFixture, adds fields and a record, sets values by the index
// addField returned, and compares the text that fill gets from genItemHTML. Link making and block
// removal are also tested directly on plain strings, through linkifyText and removeHtmRow. Slots
// ending in _data supply the rows for the slot of the same name. No state is shared between tests,
// so each can run alone and in any order.
class ItemHtmlTest : public QObject {
    Q_OBJECT

private:
    // Returns the page for one record. The string starts empty, and genItemHTML leaves it
    // untouched when the record or the database is null, so an empty result can also mean that
    // nothing was filled.
    static QString fill(PreviewFixture& f, CDataFile::slinedata* record, const QString& pageTemplate,
                        hxpreview::ItemHtmlOptions options = {}) {
        QString html;
        hxpreview::genItemHTML(html, pageTemplate, f.df.get(), record, options);
        return html;
    }

private slots:
    // Runs the whole path once: a template built from the layout of all fields, filled with a
    // record of many field types, then checked piece by piece and finally by a script.
    void samplePage() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The store is declared before the fixture that holds its address, so it is destroyed
        // after it. The folder is passed with its closing slash.
        FolderImageStore store(dir.path() + QStringLiteral("/"));
        PreviewFixture f(&store);
        const int name = f.addField(CDataFile::etString, QStringLiteral("name"), QStringLiteral("Name & Year"));
        const int note = f.addField(CDataFile::etText, QStringLiteral("note"));
        const int pics = f.addField(CDataFile::etImageList, QStringLiteral("pics"));
        const int tags = f.addField(CDataFile::etTags, QStringLiteral("tags"), QString(),
                                    {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
        const int rating = f.addField(CDataFile::etRating, QStringLiteral("rating"));
        const int date = f.addField(CDataFile::etDate, QStringLiteral("date"));
        const int price = f.addField(CDataFile::etNumber, QStringLiteral("price"));
        f.addField(CDataFile::etString, QStringLiteral("empty"), QStringLiteral("Nothing here"));
        f.addField(CDataFile::etIcon, QStringLiteral("icon"));
        CDataFile::slinedata* record = f.addRecord();
        // Typed HTML has to come out escaped, while the [b] marks in the same text become a real b
        // element. Both are checked in one string below, which fixes that escaping does not
        // swallow the formatting.
        f.setText(record, name, QStringLiteral("<script>alert(1)</script> [b]bold[/b]"));
        f.setText(record, note, QStringLiteral("See http://example.com/a?b=1&c=2 now\nsecond line"));
        record->setListIdNameImg(pics, {{1, QStringLiteral("front")}, {2, QStringLiteral("back <side>")}},
                                 f.id(pics));
        // The numbers are positions in the field's tag names, from 0. {2, 0} gives "Blue; Red; ",
        // so the order is that of the record's list and not that of the names.
        record->setListIntValue(tags, {2, 0}, f.id(tags));
        record->setRatingIntValue(rating, 3, f.id(rating));
        // A date is packed as year, month and day, with the year shifted by 16 bits and the month
        // by 8. These values are expected as 05/17/2020.
        record->setDateIntValue(date, (2020 << 16) | (5 << 8) | 17, f.id(date));
        // A number of 0 counts as a value, so the price caption has to stay on the page even
        // though empty fields are hidden.
        record->setDoubleValue(price, 0, f.id(price));
        f.df->hideEmptyFields = true;
        // Only the full pictures are written. Their thumbnails do not exist yet, which is what
        // makes the store record a rebuild that is checked near the end.
        for (const int id : {1, 2}) {
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(store.getNamebyID(id, false), "JPG"));
        }

        const QString pageTemplate =
            hxpreview::buildPageTemplate(f.df.get(), f.layoutOfAllFields(), QString(), 1.0).text;
        hxpreview::ItemHtmlOptions options;
        options.hideScrollBar = true;
        const QString page = fill(f, record, pageTemplate, options);

        QVERIFY(!page.contains(QLatin1String("%%%")));
        QVERIFY(page.contains(QLatin1String("Name &amp; Year: ")));
        QVERIFY(page.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt; <b>bold</b>")));
        // Holds for the whole page, so the template may not bring a script element of its own
        // either.
        QVERIFY(!page.contains(QLatin1String("<script")));
        QVERIFY(page.contains(QLatin1String("See <a href=\"http://example.com/a?b=1&amp;c=2\">"
                                            "http://example.com/a?b=1&amp;c=2</a> now<br />second line")));
        QVERIFY(page.contains(QLatin1String("Blue; Red; ")));
        QVERIFY(page.contains(QString(3, QChar(0x2605)) + QLatin1String("</span>")));
        // Three stars are also found inside a longer row, so the check above would accept four or
        // five. This one sets the upper limit.
        QVERIFY(!page.contains(QString(4, QChar(0x2605))));
        QVERIFY(page.contains(QLatin1String("05/17/2020")));
        QVERIFY(page.contains(QLatin1String("price: </span>")));
        QVERIFY2(!page.contains(QLatin1String("Nothing here")), "the empty field's block is removed");
        // The two addresses of a picture differ in form: src holds an encoded file URL of the
        // thumbnail, data-srcFull the plain path of the full picture.
        const QString thumb = QUrl::fromLocalFile(store.getNamePreviewbyID(2, false)).toString(QUrl::FullyEncoded);
        QVERIFY(page.contains(QStringLiteral("src=\"") + thumb + QLatin1Char('"')));
        QVERIFY(page.contains(QStringLiteral(" data-srcFull='") + store.getNamebyID(2, false) + QLatin1Char('\'')));
        QVERIFY(page.contains(QLatin1String("back &lt;side&gt;<br>")));
        // With hideScrollBar set, the style block stands directly before the html element. The
        // comparison is exact, down to the spaces.
        QVERIFY(page.contains(QLatin1String("<style media=\"screen\" type=\"text/css\">    body::-webkit-scrollbar "
                                            "{ display: none;  }</style><html xmlns")));
        // The thumbnails were missing: rebuilt once, on the main thread.
        QCOMPARE(store.rebuilds, QList<int>{0});
        QCOMPARE(store.taskIndexes, QList<int>{-1});

        // The page is written out for the Python script. Both its exit code and its printed "ok"
        // are required, so a script that ends early without a verdict does not pass.
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QVERIFY(previewtest::writeFile(path, page.toUtf8()));
        QByteArray out;
        QByteArray err;
        QCOMPARE(hxtest::runPython(QStringLiteral("check_html.py"), {path}, &out, &err), 0);
        QCOMPARE(out.trimmed(), QByteArray("ok"));
    }

    // A placeholder is VAR, the field id, a comma and a selector, between two %%% marks; selector
    // 0 gives the caption and 1 the value. A piece that cannot be resolved stays as text, but its
    // marks are still removed. The first row shows that formatting marks in the template itself
    // are converted too.
    void placeholdersAndPieces_data() {
        QTest::addColumn<QString>("pageTemplate");
        QTest::addColumn<QString>("expected");
        QTest::addRow("no placeholder") << "<p>[i]x[/i]</p>" << "<p><i>x</i></p>";
        QTest::addRow("stray marks disappear") << "a%%%b" << "ab";
        QTest::addRow("caption") << "%%%VARs,0%%%" << "Caption";
        QTest::addRow("value") << "%%%VARs,1%%%" << "Value";
        QTest::addRow("other selector stays") << "%%%VARs,7%%%" << "VARs,7";
        QTest::addRow("unknown field stays") << "%%%VARnone,1%%%" << "VARnone,1";
        QTest::addRow("icon stays") << "%%%VARi,1%%%" << "VARi,1";
        QTest::addRow("authors outside books stay") << "%%%VARa,1%%%" << "VARa,1";
        // The ids s and ss both exist in the fixture. The id has to be compared as a whole, since
        // a match on its beginning would give "Value", the text of s.
        QTest::addRow("prefix of another id") << "%%%VARss,1%%%" << "Other";
        QTest::addRow("rating 0 gives nothing") << "<%%%VARr,1%%%>" << "<>";
        QTest::addRow("tags out of range add nothing") << "%%%VARt,1%%%" << "Blue; Red; ";
        QTest::addRow("no date") << "%%%VARd,1%%%" << "-/-/-";
        QTest::addRow("time") << "%%%VARtm,1%%%" << "13:05";
        // The ampersand in the link is escaped because it stands in an attribute. The visible text
        // separates the coordinates with a semicolon, the address with a comma.
        QTest::addRow("location") << "%%%VARl,1%%%"
                                  << "<a href=\"https://maps.google.com/maps?f=q&amp;q=1.5,2.25\">1.5; 2.25</a>";
    }

    void placeholdersAndPieces() {
        QFETCH(QString, pageTemplate);
        QFETCH(QString, expected);
        PreviewFixture f;
        const int s = f.addField(CDataFile::etString, QStringLiteral("s"), QStringLiteral("Caption"));
        const int ss = f.addField(CDataFile::etString, QStringLiteral("ss"));
        f.addField(CDataFile::etIcon, QStringLiteral("i"));
        f.addField(CDataFile::etAuthors, QStringLiteral("a"));
        f.addField(CDataFile::etRating, QStringLiteral("r"));
        const int t = f.addField(CDataFile::etTags, QStringLiteral("t"), QString(),
                                 {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
        const int d = f.addField(CDataFile::etDate, QStringLiteral("d"));
        const int tm = f.addField(CDataFile::etTime, QStringLiteral("tm"));
        const int l = f.addField(CDataFile::etLocation, QStringLiteral("l"));
        CDataFile::slinedata* record = f.addRecord();
        f.setText(record, s, QStringLiteral("Value"));
        f.setText(record, ss, QStringLiteral("Other"));
        record->setRatingIntValue(f.df->indexByFieldID(QStringLiteral("r")), 0, QStringLiteral("r"));
        // Three tag names exist, so 3 and -1 are outside the list. They are skipped without
        // leaving a separator: {2, 3, -1, 0} gives "Blue; Red; ".
        record->setListIntValue(t, {2, 3, -1, 0}, f.id(t));
        record->setDateIntValue(d, 0, f.id(d));
        // A time is packed like a date, with the hour shifted by 16 bits and the minutes by 8: 13
        // and 5 are shown as 13:05, with the minutes padded to two digits.
        record->setTimeIntValue(tm, (13 << 16) | (5 << 8), f.id(tm));
        record->setSdtLocation(l, 1.5, 2.25, f.id(l));
        QCOMPARE(fill(f, record, pageTemplate), expected);
    }

    // Fixes which field types count as empty. Texts, categories, tags and dates without a value
    // are hidden; a number or rating of 0 and an empty picture list are not.
    void emptyValuesAndTheHideFlag_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hidden");
        QTest::addRow("empty string") << int(CDataFile::etString) << true;
        QTest::addRow("empty text") << int(CDataFile::etText) << true;
        QTest::addRow("empty category") << int(CDataFile::etCategory) << true;
        QTest::addRow("no tags") << int(CDataFile::etTags) << true;
        QTest::addRow("no date") << int(CDataFile::etDate) << true;
        QTest::addRow("number 0") << int(CDataFile::etNumber) << false;
        QTest::addRow("rating 0") << int(CDataFile::etRating) << false;
        QTest::addRow("no pictures") << int(CDataFile::etImageList) << false;
    }

    void emptyValuesAndTheHideFlag() {
        QFETCH(int, type);
        QFETCH(bool, hidden);
        PreviewFixture f;
        const int n = f.addField(CDataFile::EntryTypes(type), QStringLiteral("x"), QStringLiteral("The caption"));
        CDataFile::slinedata* record = f.addRecord();
        // The date and the rating get an explicit 0. The other types keep what a new record holds.
        if (type == CDataFile::etDate) {
            record->setDateIntValue(n, 0, f.id(n));
        } else if (type == CDataFile::etRating) {
            record->setRatingIntValue(n, 0, f.id(n));
        }
        CDataFile::layoutType layout = f.layoutOfAllFields();
        // The outer div is there to show how far a removal reaches: it has to survive when the
        // field's own block goes.
        const QString pageTemplate = QStringLiteral("<body><div id=\"a\">") +
                                     hxpreview::genTemplateField(f.df.get(), 0, &layout, 1.0) +
                                     QStringLiteral("</div></body>");
        // The same template is filled with the flag off and then on, so the flag has to take
        // effect while filling and not only when the template is built.
        f.df->hideEmptyFields = false;
        QVERIFY(fill(f, record, pageTemplate).contains(QLatin1String("The caption")));
        f.df->hideEmptyFields = true;
        const QString page = fill(f, record, pageTemplate);
        QCOMPARE(!page.contains(QLatin1String("The caption")), hidden);
        if (hidden) {
            QCOMPARE(page, QStringLiteral("<body><div id=\"a\"></div></body>"));
        }
    }

    // The page shows a price, with and without a currency, in full.
    void numbersInFull_data() { hxtest::addPersonNumberRows(); }
    // The same value goes into a plain number field and into one shown with a currency symbol, and
    // both have to appear without an exponent.
    void numbersInFull() {
        QFETCH(double, value);
        QFETCH(QString, shown);
        PreviewFixture f;
        const int plain = f.addField(CDataFile::etNumber, QStringLiteral("weight"), QStringLiteral("Weight"));
        const int price = f.addField(CDataFile::etNumber, QStringLiteral("price"), QStringLiteral("Price"));
        // Only the price field gets this flag, and only its number is expected with the symbol.
        // With the settings below, the symbol stands directly before the digits.
        f.df->doc.docHeader[price].flags = 1;
        f.df->doc.curSettings.curPosition = 1;
        f.df->doc.curSettings.curSymbol = QStringLiteral("$");
        CDataFile::slinedata* record = f.addRecord();
        record->setDoubleValue(plain, value, f.id(plain));
        record->setDoubleValue(price, value, f.id(price));
        const QString page =
            fill(f, record, hxpreview::buildPageTemplate(f.df.get(), f.layoutOfAllFields(), QString(), 1.0).text);
        QVERIFY2(!page.contains(QLatin1String("e+")), qPrintable(page));
        // The angle brackets tie the match to the whole number, so a longer number containing the
        // same digits does not pass. The price cannot satisfy this line either, because its $
        // stands between the bracket and the digits.
        QVERIFY2(page.contains(QLatin1Char('>') + shown + QLatin1Char('<')), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral(">$") + shown + QLatin1Char('<')), qPrintable(page));
    }

    // The input is text that is already escaped, as the &quot; and &lt; in the rows show. A link
    // runs up to a space, a line feed or an escaped bracket, and line feeds become br elements.
    void textLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("in a sentence") << "see http://a.b/c now" << "see <a href=\"http://a.b/c\">http://a.b/c</a> now";
        QTest::addRow("at the end") << "go https://x.y" << "go <a href=\"https://x.y\">https://x.y</a>";
        // The scheme is recognised in any case, but the address is kept as typed.
        QTest::addRow("capital scheme") << "FTP://h/f" << "<a href=\"FTP://h/f\">FTP://h/f</a>";
        QTest::addRow("line feed") << "a\nb" << "a<br />b";
        QTest::addRow("two links")
            << "http://a x\nhttp://b" << "<a href=\"http://a\">http://a</a> x<br /><a href=\"http://b\">http://b</a>";
        QTest::addRow("trailing line feed") << "http://a\n" << "<a href=\"http://a\">http://a</a><br />";
        // An address directly after an escaped quote stays plain text. The rule is checked for
        // each of the four schemes that otherwise become links.
        QTest::addRow("after a quote, http") << "&quot;http://a&quot;" << "&quot;http://a&quot;";
        QTest::addRow("after a quote, https") << "&quot;https://a&quot;" << "&quot;https://a&quot;";
        QTest::addRow("after a quote, ftp") << "&quot;ftp://a&quot;" << "&quot;ftp://a&quot;";
        QTest::addRow("after a quote, file") << "&quot;file:///a&quot;" << "&quot;file:///a&quot;";
        QTest::addRow("ends before an escaped bracket")
            << "http://a.b&lt;x" << "<a href=\"http://a.b\">http://a.b</a>&lt;x";
        // For a file link the visible text is the decoded file name in brackets, while the address
        // keeps its %20.
        QTest::addRow("file link shows the name")
            << "doc file:///home/u/Doc%20One.pdf end"
            << "doc <a href=\"file:///home/u/Doc%20One.pdf\">[Doc One.pdf]</a> end";
        QTest::addRow("other schemes are text") << "javascript:alert(1) mailto:a@b" << "javascript:alert(1) mailto:a@b";
    }

    void textLinks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(hxpreview::linkifyText(text), expected);
    }

    // A custom-files address is resolved against the database's place on disk: its folder, then
    // the file name up to the first dot, then custom-files. My.Coins.hx therefore leads to the
    // folder My. The # in the folder name has to become %23, since a bare # would start a fragment
    // and cut the path. The link ends at the space, so "#1.pdf" remains text.
    void customFilesLinks() {
        PreviewFixture f;
        const int n = f.addField(CDataFile::etText, QStringLiteral("note"));
        CDataFile::slinedata* record = f.addRecord();
        f.setText(record, n, QStringLiteral("custom-files:///Bill #1.pdf"));
        f.df->setCFilePath(QStringLiteral("/data/John's coins #2"));
        f.df->setCFileName(QStringLiteral("My.Coins.hx"));
        const QString page = fill(f, record, QStringLiteral("%%%VARnote,1%%%"));
        QCOMPARE(page, QStringLiteral("<a href=\"file:///data/John's%20coins%20%232/My/custom-files/Bill\">[Bill]</a> "
                                      "#1.pdf"));
    }

    // Expected texts are written for the folder /p/, which the test replaces with its temporary
    // one. The value form needs exactly eight items between commas, an empty last one included;
    // seven or nine give nothing. The last item is put after the picture.
    void pictures_data() {
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("realSize");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("expected");
        // The limits come from the 200 and 100 in the placeholder times the text scale of 1.5 that
        // the test sets: 300 and 150 pixels.
        const QString thumb = QStringLiteral("<div class=\"thumbnail\"><span><img width = 1 src=\"file:///p/thumb7.jpg\" "
                                             "data-srcFull='/p/img7.jpg' data-need_top_margin_when_scroll_perview=\"\" "
                                             "/></span><img style=\"max-width: 300px; max-height: 150px;\" "
                                             "src=\"file:///p/thumb7.jpg\"  data-srcFull='/p/img7.jpg' /></div>");
        QTest::addRow("names on top") << "VARp,1,1,200,100,,top,<br>" << false << "both"
                                      << "A&amp;B<br>" + thumb + "<br>";
        QTest::addRow("names hidden") << "VARp,9,1,200,100,,hide,!" << false << "both" << thumb + "!";
        QTest::addRow("seven items") << "VARp,1,1,200,100,,top" << false << "both" << "";
        QTest::addRow("nine items") << "VARp,1,1,200,100,,top,<br>,x" << false << "both" << "";
        // Only the two src addresses change to the full picture. The size limits stay, and
        // data-srcFull named the full picture already.
        QString real = thumb;
        real.replace(QLatin1String("file:///p/thumb7.jpg"), QLatin1String("file:///p/img7.jpg"));
        QTest::addRow("real size") << "VARp,1,1,200,100,,x," << true << "both" << real;
        QTest::addRow("caption") << "VARp,0" << false << "both" << "Pictures";
        // Opened without its picture folder: the no-picture image, for the
        // thumbnail and the full picture alike.
        QString missing = thumb;
        // The first replacement covers both src URLs, the second the plain path that is left in
        // data-srcFull.
        missing.replace(QLatin1String("file:///p/thumb7.jpg"), QLatin1String("file:///res/noimage.png"));
        missing.replace(QLatin1String("/p/img7.jpg"), QLatin1String("/res/noimage.png"));
        QTest::addRow("folder missing") << "VARp,1,1,200,100,,hide," << false << "gone" << missing;
        QTest::addRow("folder missing, real size") << "VARp,1,1,200,100,,hide," << true << "gone" << missing;
        // The thumbnail cache marks a picture it could not read with an
        // empty file.
        QTest::addRow("picture missing, thumbnail empty") << "VARp,1,1,200,100,,hide," << false << "empty thumbnail"
                                                          << missing;
    }

    void pictures() {
        QFETCH(QString, placeholder);
        QFETCH(bool, realSize);
        QFETCH(QString, files);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const bool folderThere = files != QLatin1String("gone");
        const QString folder = dir.path() + (folderThere ? QStringLiteral("/p/") : QStringLiteral("/gone/"));
        if (folderThere) {
            QVERIFY(QDir().mkpath(folder));
        }
        if (files == QLatin1String("both")) {
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(folder + QStringLiteral("img7.jpg"), "JPG"));
        }
        // Opening for writing creates the file with no content. It is closed at the end of this
        // block, before the page is filled.
        if (files == QLatin1String("empty thumbnail")) {
            QFile empty(folder + QStringLiteral("thumb7.jpg"));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        // Also works inside the file URLs, because the folder begins and ends with a slash as /p/
        // does. The rows for missing pictures no longer contain /p/ and stay as they are.
        expected.replace(QLatin1String("/p/"), folder);
        FolderImageStore store(folder);
        PreviewFixture f(&store);
        const int n = f.addField(CDataFile::etImageList, QStringLiteral("p"), QStringLiteral("Pictures"));
        CDataFile::slinedata* record = f.addRecord();
        record->setListIdNameImg(n, {{7, QStringLiteral("A&B")}}, f.id(n));
        hxpreview::ItemHtmlOptions options;
        options.useRealImageSize = realSize;
        options.textScale = 1.5;
        options.noPicture = QStringLiteral("/res/noimage.png");
        QCOMPARE(fill(f, record, QStringLiteral("%%%") + placeholder + QStringLiteral("%%%"), options), expected);
        // Filling the page must not create a picture folder that was missing.
        QCOMPARE(QFileInfo::exists(folder), folderThere);
    }

    // With useCharaterStar the stars are written as numeric entities, without the closing span
    // seen on the sample page. 9733 is the decimal form of the 0x2605 used there.
    void reportStars() {
        PreviewFixture f;
        const int n = f.addField(CDataFile::etRating, QStringLiteral("r"));
        CDataFile::slinedata* record = f.addRecord();
        record->setRatingIntValue(n, 3, f.id(n));
        hxpreview::ItemHtmlOptions options;
        options.useCharaterStar = true;
        QCOMPARE(fill(f, record, QStringLiteral("%%%VARr,1%%%"), options), QStringLiteral("&#9733;&#9733;&#9733;"));
    }

    // The search word "cafe" has to find "Café" despite the accent and the capital. The mark
    // encloses the spelling of the record, not that of the search, and the & outside it is still
    // escaped.
    void searchMarksIgnoringAccents() {
        PreviewFixture f;
        const int n = f.addField(CDataFile::etString, QStringLiteral("s"));
        CDataFile::slinedata* record = f.addRecord();
        f.setText(record, n, QStringLiteral("Le Caf\u00e9 & co"));
        CDataFile::sFormulaElement word;
        word.value = QStringLiteral("cafe");
        word.valueNoModified = QStringLiteral("cafe");
        f.df->localData.searchFilter.elements << word;
        f.df->localData.filterId = 1;
        f.df->doc.docProperties.insert(QStringLiteral("Ignore diaeresis"), QStringLiteral("1"));
        f.df->doc.docProperties.insert(QStringLiteral("searchedString"), QStringLiteral("cafe"));
        QCOMPARE(fill(f, record, QStringLiteral("%%%VARs,1%%%")),
                 QStringLiteral("Le <span style=\"background-color: #F6CA29\">Caf\u00e9</span> &amp; co"));
        // The filter is still set, so the missing mark is due to this option alone.
        hxpreview::ItemHtmlOptions options;
        options.markSearchMatches = false;
        QCOMPARE(fill(f, record, QStringLiteral("%%%VARs,1%%%"), options), QStringLiteral("Le Caf\u00e9 &amp; co"));
    }

    // The block runs from the last opening div before the index to the first closing one after it.
    // In the first row, index 3 leads back to "a" and forward to "b". Pieces in between are
    // emptied, not taken out, so the list keeps its length and later indexes stay valid.
    void removeBlocks_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("one block") << QStringList{"a<div x>", "VARs,0", ": ", "VARs,1", "</span></div>b"} << 3
                                   << QStringList{"a", "", "", "", "b"};
        QTest::addRow("nearest div") << QStringList{"<div>1</div><div>", "VAR", "</div></div>"} << 1
                                     << QStringList{"<div>1</div>", "", "</div>"};
        // Without an opening div everything from the start is cleared, and in the next row,
        // without a closing one, everything to the end.
        QTest::addRow("no div before") << QStringList{"x", "VAR", "y</div>z"} << 1 << QStringList{"", "", "z"};
        QTest::addRow("no end") << QStringList{"<div>", "VAR", "y"} << 1 << QStringList{"", "", ""};
        // An index outside the list, too large or negative, changes nothing.
        QTest::addRow("index too large") << QStringList{"<div>", "VAR"} << 2 << QStringList{"<div>", "VAR"};
        QTest::addRow("negative index") << QStringList{"<div>", "VAR"} << -1 << QStringList{"<div>", "VAR"};
    }

    void removeBlocks() {
        QFETCH(QStringList, pieces);
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        hxpreview::removeHtmRow(pieces, index);
        QCOMPARE(pieces, expected);
    }

    // A null record or a null database has to leave the caller's string as it was, neither cleared
    // nor partly filled. The starting text makes a cleared string visible.
    void withoutRecordOrDatabase() {
        PreviewFixture f;
        f.addField(CDataFile::etString, QStringLiteral("s"));
        CDataFile::slinedata* record = f.addRecord();
        QString html = QStringLiteral("kept");
        hxpreview::genItemHTML(html, QStringLiteral("x"), f.df.get(), nullptr, {});
        hxpreview::genItemHTML(html, QStringLiteral("x"), nullptr, record, {});
        QCOMPARE(html, QStringLiteral("kept"));
    }
};

HX_TEST(ItemHtmlTest)
#include "tst_itemhtml.moc"
