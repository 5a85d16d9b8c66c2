// The web search's addresses and pages: search addresses per site, the
// result table's cells and escaping, the address "Open URL" loads, the site
// hosts from the settings and the reading of a collecting script's result.

#include "entry/WebSearchSites.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QRegularExpression>

// Checks the web search's address, page and result functions with text in and text out, without
// loading a page. Each table-driven slot gets its rows from the slot of the same name ending in
// _data, runs once per row, and fetches the columns by name. Sites are given as plain numbers: 0
// is eBay, 1 Amazon and 2 Delcampe. Only hosts() needs a settings object, and it builds a new one
// for every row, so no row depends on another.
class TestWebSearchSites : public QObject {
    Q_OBJECT
private slots:
    void addresses_data() {
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("address");
        const QString host = "http://127.0.0.1:8080";
        // Two blanks still give a single plus, so no empty word gets between the others. The
        // numbers 12, 34 and 56 passed by addresses() come back as p12, m34 and l56.
        QTest::addRow("eBay, two blanks between words")
            << 0 << "Thaler  Maria Theresia"
            << host + "/sch/i.html?_nkw=Thaler+Maria+Theresia&_sacat=See-All-Categories&_trksid=p12.c0.m34.l56";
        // Blanks around the phrase leave no plus at either end, and the three tracking numbers do
        // not appear in this site's address.
        QTest::addRow("Amazon") << 1 << " Penny Black " << host + "/s?ref=nb_sb_noss&k=Penny+Black";
        QTest::addRow("Delcampe") << 2 << "Penny Black" << host + "/en_US/collections/search?term=Penny+Black";
        // Characters of the query syntax stay inside their word.
        QTest::addRow("plus and ampersand encoded")
            << 2 << "C++ a&b=c" << host + "/en_US/collections/search?term=C%2B%2B+a%26b%3Dc";
        // The letter ü is the two bytes C3 BC in UTF-8, hence two percent codes for one character.
        QTest::addRow("non-ASCII") << 1 << "Münze" << host + "/s?ref=nb_sb_noss&k=M%C3%BCnze";
        // A bare # would begin the fragment, which a browser does not send, and the site would get
        // an empty phrase.
        QTest::addRow("hash does not cut the query") << 1 << "#1 x" << host + "/s?ref=nb_sb_noss&k=%231+x";
    }
    void addresses() {
        QFETCH(int, site);
        QFETCH(QString, phrase);
        QFETCH(QString, address);
        const QUrl url = WebSearch::searchAddress(WebSearch::Site(site), QUrl("http://127.0.0.1:8080"),
                                                  WebSearch::searchWords(phrase), 12, 34, 56);
        // The encoded bytes are compared because QUrl::toString() would turn %C3%BC back into ü
        // and hide a difference.
        QCOMPARE(QString::fromLatin1(url.toEncoded()), address);
    }

    void noWords() { QVERIFY(WebSearch::searchWords("   ").isEmpty()); }

    void hosts_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("host");
        QTest::addRow("not set") << "" << "https://www.ebay.com";
        QTest::addRow("https") << "https://www.ebay.de" << "https://www.ebay.de";
        // Plain http is kept only for the loopback rows; the same scheme with another host falls
        // back to the default further down.
        QTest::addRow("http to the loopback") << "http://127.0.0.1:4321" << "http://127.0.0.1:4321";
        QTest::addRow("http to localhost") << "http://localhost:4321" << "http://localhost:4321";
        QTest::addRow("http elsewhere") << "http://www.ebay.com" << "https://www.ebay.com";
        QTest::addRow("another scheme") << "file:///etc" << "https://www.ebay.com";
        QTest::addRow("no address") << "ebay" << "https://www.ebay.com";
    }
    void hosts() {
        QFETCH(QString, setting);
        QFETCH(QString, host);
        CAppSettings settings(nullptr, nullptr);
        // An empty setting is not inserted at all, so the first row covers a missing key, not an
        // empty value.
        if (!setting.isEmpty()) {
            settings.valueMap.insert(WebSearch::kEBayHostKey, setting);
            // A result that differs from the setting means the setting was refused, which must be
            // logged. The expectation has to stand before the call, and QTest fails the row if the
            // warning does not come.
            if (host != setting) {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Web search: "));
            }
        }
        QCOMPARE(WebSearch::siteHost(&settings, WebSearch::EBay).toString(), host);
    }

    void cells_data() {
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QList<int>>("rows");
        // The table opens its first row before any cell, so no links still give one row, with 0
        // cells.
        QTest::addRow("none") << 0 << 0 << QList<int>{0};
        QTest::addRow("one") << 1 << 5 << QList<int>{4, 1};
        // Seven links are padded to 10 cells, laid out as 4 + 4 + 2. Thirty fill seven rows of 4
        // and one of 2, and forty are cut to the same 30.
        QTest::addRow("seven") << 7 << 10 << QList<int>{4, 4, 2};
        QTest::addRow("thirty") << 30 << 30 << QList<int>{4, 4, 4, 4, 4, 4, 4, 2};
        QTest::addRow("forty") << 40 << 30 << QList<int>{4, 4, 4, 4, 4, 4, 4, 2};
    }
    void cells() {
        QFETCH(int, links);
        QFETCH(int, cells);
        QFETCH(QList<int>, rows);
        QStringList list;
        for (int i = 0; i < links; ++i) {
            list << QString("http://127.0.0.1/p%1.jpg").arg(i);
        }
        QCOMPARE(WebSearch::cellCount(links), cells);
        const QString html = WebSearch::resultTable(list);
        QList<int> found;
        // The piece before the first row tag is the page's head, so mid(1) drops it; each
        // remaining piece is one row.
        for (const QString& row : html.split("<tr>").mid(1)) {
            found << row.count("<td ");
        }
        QCOMPARE(found, rows);
        // Padding cells hold no picture: 7 links give 10 cells but 7 images.
        QCOMPARE(html.count("<img "), qMin(links, 30));
        QVERIFY(html.startsWith("<html><body oncontextmenu=\"return false;\"><table><tr>"));
    }

    // An address is one attribute value whatever it holds; addresses of
    // other kinds give an empty picture.
    void tableEscaping_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("src");
        QTest::addRow("plain") << "https://i.example/a.jpg?x=1&y=2" << "https://i.example/a.jpg?x=1&amp;y=2";
        QTest::addRow("quotes and a script")
            << "http://127.0.0.1/a.jpg\"><script>alert(1)</script>"
            << "http://127.0.0.1/a.jpg&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::addRow("data picture") << "data:image/png;base64,AAAA" << "data:image/png;base64,AAAA";
        // A refused address empties src but leaves the image element in its cell.
        QTest::addRow("javascript") << "javascript:alert(1)" << "";
        QTest::addRow("local file") << "file:///etc/passwd" << "";
        // The data scheme alone is not enough: the image type above passes, the HTML type does
        // not.
        QTest::addRow("data html") << "data:text/html,<b>x</b>" << "";
    }
    void tableEscaping() {
        QFETCH(QString, link);
        QFETCH(QString, src);
        const QString html = WebSearch::resultTable({link});
        // The neighbouring attributes are part of the match, because an empty expected src would
        // otherwise be found in any text.
        QVERIFY2(html.contains("width=\"220px\" src=\"" + src + "\" alt=\"Item image\""), qPrintable(html));
        QVERIFY(!html.contains("<script"));
    }

    void processingPage() {
        // The outer quotation marks belong to the page and stay plain; those inside the phrase are
        // escaped.
        QCOMPARE(WebSearch::processingPage("<b>\"x\"</b>", WebSearch::EBay),
                 QString("<html><body><font size=\"5\">Processing request: \"&lt;b&gt;&quot;x&quot;&lt;/b&gt;\""
                         "</font></body></html>"));
        QVERIFY(WebSearch::processingPage("x", WebSearch::Amazon).contains("<font style=\"font-size: 15pt\">"));
    }

    void openUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("loaded");
        QTest::addRow("no scheme") << "example.com/a" << "http://example.com/a";
        QTest::addRow("http") << "http://example.com" << "http://example.com";
        QTest::addRow("https") << "https://example.com" << "https://example.com";
        // A local file is loaded as typed here, while resultTable() refuses the same scheme for a
        // picture.
        QTest::addRow("local file") << "file:///tmp/a.html" << "file:///tmp/a.html";
        QTest::addRow("capital scheme") << "HTTPS://example.com" << "http://HTTPS://example.com";
    }
    void openUrl() {
        QFETCH(QString, text);
        QFETCH(QString, loaded);
        QCOMPARE(WebSearch::openUrlText(text), loaded);
    }

    void results_data() {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QStringList>("links");
        QTest::addRow("list") << QVariant("{\"ahrefi\":[\"a\",\"b\"]}") << QStringList{"a", "b"};
        QTest::addRow("no key") << QVariant("{\"other\":[\"a\"]}") << QStringList();
        QTest::addRow("not JSON") << QVariant("ahrefi") << QStringList();
        QTest::addRow("script failed") << QVariant() << QStringList();
        // The number and the null are dropped, not turned into text, and the remaining string is
        // kept.
        QTest::addRow("non-strings skipped") << QVariant("{\"ahrefi\":[1,\"b\",null]}") << QStringList{"b"};
    }
    void results() {
        QFETCH(QVariant, result);
        QFETCH(QStringList, links);
        QCOMPARE(WebSearch::linksFromResult(result), links);
    }

    void scripts() {
        for (int site : {0, 1, 2}) {
            // The script has to use the same key that linksFromResult() reads, or the links it
            // finds would be lost.
            QVERIFY(WebSearch::collectingScript(site).contains("ahrefi"));
        }
        // A number past the last site gives an empty script.
        QVERIFY(WebSearch::collectingScript(3).isEmpty());
    }
};

HX_TEST(TestWebSearchSites)
#include "tst_websearchsites.moc"
