// Outside text and the rich-text engine: the inert document fetches nothing
// its HTML names (no file opened, no pipe waited on), handed-in resources
// still show, and labels and item tool tips show outside text as typed.
#include "tests/common/HxTest.h"
#include "tests/common/OpenWatch.h"

#include "widgets/InertText.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace {

// A folder with a marker file and a named pipe, watched for opens.
struct Bait {
    Bait() : marker(dir.filePath("marker.css")), pipe(dir.filePath("pipe.css")), fifo(pipe) {
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("body { color: red }");
        }
        file.close();
        watch = std::make_unique<hxtest::OpenWatch>(dir.path());
    }
    bool isValid() const { return dir.isValid() && fifo.isValid() && watch->isValid(); }
    QTemporaryDir dir;
    QString marker;
    QString pipe;
    hxtest::FifoGuard fifo;
    std::unique_ptr<hxtest::OpenWatch> watch;
};

// What an HTML text can name for the engine to fetch; FILE is the target.
void addFetchRows() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("pipe");
    const QStringList forms = {
        "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"FILE\"></head><body>text</body></html>",
        "<img src=\"FILE\">text",
        "<img src=\"file://FILE\">text",
        "<table background=\"FILE\"><tr><td>text</td></tr></table>",
        "<style>@import url(FILE);</style>text",
        "<p style=\"background-image: url(FILE)\">text</p>",
    };
    const QStringList names = {"style sheet link", "image", "image as file address", "table background",
                               "style import", "paragraph background"};
    for (int i = 0; i < forms.size(); ++i) {
        QTest::addRow("%s, file", qPrintable(names.at(i))) << forms.at(i) << false;
        QTest::addRow("%s, pipe", qPrintable(names.at(i))) << forms.at(i) << true;
    }
}

} // namespace

class TestInertText : public QObject {
    Q_OBJECT
private slots:
    // The watch sees what Qt's own document does with the same HTML, so the
    // tests below can tell "opened nothing" from "watched nothing".
    void watchSeesQtsDocument() {
        Bait bait;
        QVERIFY(bait.isValid());
        QTextDocument document;
        document.setHtml("<img src=\"" + bait.marker + "\">text");
        document.size();
        QVERIFY(bait.watch->opens() > 0);
    }

    void documentFetchesNothing_data() { addFetchRows(); }
    void documentFetchesNothing() {
        QFETCH(QString, html);
        QFETCH(bool, pipe);
        Bait bait;
        QVERIFY(bait.isValid());
        QElapsedTimer timer;
        timer.start();
        InertTextDocument document;
        document.setHtml(QString(html).replace("FILE", pipe ? bait.pipe : bait.marker));
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter);
        painter.end();
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(!bait.fifo.released());
        QCOMPARE(bait.watch->opens(), 0);
        QVERIFY(document.toPlainText().contains("text"));
    }

    void plainTextFetchesNothing_data() { addFetchRows(); }
    void plainTextFetchesNothing() {
        QFETCH(QString, html);
        QFETCH(bool, pipe);
        Bait bait;
        QVERIFY(bait.isValid());
        const QString text = InertText::plainTextOfHtml(QString(html).replace("FILE", pipe ? bait.pipe : bait.marker));
        QVERIFY(!bait.fifo.released());
        QCOMPARE(bait.watch->opens(), 0);
        QVERIFY(text.contains("text"));
    }

    void plainTextOfHtml() {
        QCOMPARE(InertText::plainTextOfHtml("<b>Dune</b> &amp; <i>more</i>"), QString("Dune & more"));
        QCOMPARE(InertText::plainTextOfHtml(QString()), QString());
    }

    // Ordinary markup reads the same through the document and through the
    // linear reader, which takes text past the document's bounds (here a
    // long comment at the end, which adds no text).
    void longHtmlReadsAsShort_data() {
        QTest::addColumn<QString>("html");
        QTest::addRow("markup and entity") << "<b>Dune</b> &amp; <i>more</i>";
        QTest::addRow("paragraphs") << "<p>Sand</p><p>Spice</p>";
        QTest::addRow("line breaks") << "a<br>b<br/><br />c";
        QTest::addRow("nested blocks") << "<div><div>in</div></div><div>next</div>";
        QTest::addRow("blanks collapse") << "  a \n\t b  <span> c </span> ";
        QTest::addRow("blanks at block ends") << "<p> a </p>\n<p>b <br> c</p><div> d </div>";
        QTest::addRow("list") << "<ul><li>one</li><li>two</li></ul>";
        QTest::addRow("heading") << "<h1>Title</h1>text";
        QTest::addRow("head, style and script hidden")
            << "<html><head><title>T</title><style>p { color: red }</style></head>"
               "<body>x<script>var a = \"<b>y</b>\";</script>z</body></html>";
        QTest::addRow("entities") << "&eacute;&#233;&#x41;&nbsp;&lt;&gt;&quot;&euro;&hellip;";
        QTest::addRow("unknown entity and bare ampersand") << "&bogus; & x";
        QTest::addRow("comment") << "a<!-- <b>c</b> -->b";
        QTest::addRow("greater-than in an attribute") << "<a title=\"x>y\">link</a>";
        QTest::addRow("preformatted") << "<pre>a  b\n c</pre>";
        QTest::addRow("as typed") << InertText::asTyped("<b>a</b>   b\nc & d");
        QTest::addRow("less-than before a blank") << "a < b &amp; c <p>x</p>";
        QTest::addRow("less-than before a digit and at the end") << "1<2 and <b>3</b> > 2 <";
        QTest::addRow("style element") << "<style>p { color: red }</style><p>a <i>b</i></p>";
    }
    void longHtmlReadsAsShort() {
        QFETCH(QString, html);
        const QString padding = "<!--" + QString(200 * 1024, QLatin1Char('x')) + "-->";
        QCOMPARE(InertText::plainTextOfHtml(html + padding), InertText::plainTextOfHtml(html));
    }

    // HTML as large as a page reply may be, nested or tabular past what
    // the document reads quickly: every word is kept.
    void hostileHtmlKeepsItsText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("words"); // how often "Sand" is in the text
        constexpr int kPage = 16 * 1024 * 1024;
        const QString div = "<div>Sand ";
        QTest::addRow("16 MB of nested blocks")
            << div.repeated(kPage / 16 / div.size()) + QString("</div>").repeated(kPage / 16 / div.size())
            << kPage / 16 / div.size();
        QTest::addRow("40 nested tables")
            << QString("<table border=1 width=\"100%\"><tr><td>Sand").repeated(40) + QString("</td></tr></table>").repeated(40)
            << 40;
        const QString paragraph = "<p>Sand <b>dune</b> &amp; spice</p>";
        QTest::addRow("16 MB of paragraphs") << paragraph.repeated(kPage / paragraph.size())
                                             << kPage / paragraph.size();
        QTest::addRow("26,000 cells in a row") << "<table><tr>" + QString("<td>Sand</td>").repeated(26000) + "</tr></table>"
                                               << 26000;
        QTest::addRow("cells spanning 1,000 rows")
            << "<table>" + QString("<tr><td rowspan=1000>Sand</td></tr>").repeated(8000) + "</table>" << 8000;
        const QString open = "<b><i>Sand ";
        QTest::addRow("16 MB of tags left open") << open.repeated(kPage / open.size()) << kPage / open.size();
    }
    void hostileHtmlKeepsItsText() {
        QFETCH(QString, html);
        QFETCH(int, words);
        QElapsedTimer timer;
        timer.start();
        const QString text = InertText::plainTextOfHtml(html);
        QVERIFY2(timer.elapsed() < 60000, "hang guard"); // the linear reader takes well under a second
        QCOMPARE(text.count(QStringLiteral("Sand")), words);
    }

    // Markup that Qt's document nests deeply, or reads slowly, however the
    // tags are spelled: a blank before the name, end tags that close
    // nothing, elements HTML leaves empty but the document nests, many
    // pictures. Each converts quickly with its words.
    void documentMeasureNotFooled_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("words"); // how often "Sand" is in the text
        const auto page = [](const QString& unit, int count) {
            // A word after every hundred units, so the text has its words.
            return (unit.repeated(100) + "Sand ").repeated(count / 100);
        };
        QTest::addRow("< div> x 21,000") << page("< div>", 21000) << 210;
        QTest::addRow("<ul><li></i> x 10,000") << page("<ul><li></i>", 10000) << 100;
        QTest::addRow("<div></i> x 14,000") << page("<div></i>", 14000) << 140;
        QTest::addRow("<input> x 18,000") << page("<input>", 18000) << 180;
        QTest::addRow("<img> x 20,000") << page("<img>", 20000) << 200;
    }
    void documentMeasureNotFooled() {
        QFETCH(QString, html);
        QFETCH(int, words);
        QElapsedTimer timer;
        timer.start();
        const QString text = InertText::plainTextOfHtml(html);
        // A hang guard: the conversion takes milliseconds (figures in bench/).
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed()) + " ms"));
        QCOMPARE(text.count(QStringLiteral("Sand")), words);
    }

    // Style sheets cost Qt's document their rules times its elements and
    // their ancestors; within the document's size bound each converts
    // quickly (figures in bench/) with its words.
    void styleSheetsKeepTheirWords_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("words"); // how often "Sand" is in the text
        const auto sheet = [](const QString& rule, int count) { return "<style>" + rule.repeated(count) + "</style>"; };
        QTest::addRow("1,365 rules, 2,700 paragraphs")
            << sheet("p{a:b}", 1365) + QString(QString("<p>").repeated(300) + "Sand ").repeated(9) << 9;
        QTest::addRow("* * rules, 17 runs of 60 nested elements")
            << sheet("* *{a:b}", 1000) + QString(QString("<b>").repeated(60) + "Sand" + QString("</b>").repeated(60)).repeated(17)
            << 17;
        QTest::addRow("600 * rules, 1,100 <i>")
            << sheet("*{color:red}", 600) + QString(QString("<i>").repeated(100) + "Sand ").repeated(11) << 11;
    }
    void styleSheetsKeepTheirWords() {
        QFETCH(QString, html);
        QFETCH(int, words);
        QVERIFY(html.size() < 16 * 1024); // within the document's size bound
        QElapsedTimer timer;
        timer.start();
        const QString text = InertText::plainTextOfHtml(html);
        QVERIFY2(timer.elapsed() < 60000, "hang guard");
        QCOMPARE(text.count(QStringLiteral("Sand")), words);
        QVERIFY(!text.contains("color") && !text.contains("a:b"));
        // The style rules cost nothing: the text with them converts within a
        // few times what the same text without them takes, measured here, so
        // the verdict is the same on a quick computer and a slow one (Qt's
        // document would take its rules times its elements, a hundred times
        // as long and more). The fastest of three runs each, as a busy
        // computer's pauses only ever add.
        const auto fastestUs = [](const QString& h) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int run = 0; run < 3; ++run) {
                QElapsedTimer clock;
                clock.start();
                (void)InertText::plainTextOfHtml(h);
                best = std::min(best, clock.nsecsElapsed() / 1000);
            }
            return std::max<qint64>(best, 1);
        };
        const QString sheetless = html.mid(html.indexOf(QLatin1String("</style>")) + 8);
        const qint64 styled = fastestUs(html);
        const qint64 plain = fastestUs(sheetless);
        qInfo("with its rules %lld us, without them %lld us", styled, plain);
        QVERIFY2(styled < 10 * plain + 2000, qPrintable(QStringLiteral("%1 us against %2 us").arg(styled).arg(plain)));
    }

    // A page that leaves out </head> keeps its body: the head ends where
    // the body's first element or text begins, as HTML reads a page.
    void headLeftOpen_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("words"); // how often "Sand" is in the text
        const QString head = "<html><head><title>Sand shop</title><meta charset=\"utf-8\">\n"
                             "<link rel=\"stylesheet\" href=\"shop.css\"><style>p { color: red }</style>\n";
        const auto paragraphs = [](int count) {
            QString text;
            for (int i = 0; i < count; ++i) {
                text += QStringLiteral("<p>Sand %1 dune</p>\n").arg(i, 4, 10, QLatin1Char('0'));
            }
            return text;
        };
        QTest::addRow("176,000 characters, 8,000 paragraphs") << head + paragraphs(8000) << 8000;
        QTest::addRow("a short page") << head + paragraphs(10) << 10;
        QTest::addRow("text straight after the head's elements") << head + "Sand <b>Sand</b>" << 2;
        QTest::addRow("the body's start tag") << head + "<body>Sand<p>Sand" << 2;
        QTest::addRow("with </head>, as before") << head + "</head><body>" + paragraphs(8000) << 8000;
        QTest::addRow("title and script in the head stay hidden")
            << "<head><title>Sand</title><script>Sand</script>\n<div>Sand</div>" << 1;
    }
    void headLeftOpen() {
        QFETCH(QString, html);
        QFETCH(int, words);
        const QString text = InertText::plainTextOfHtml(html);
        QCOMPARE(text.count(QStringLiteral("Sand")), words);
        QVERIFY(!text.contains("color"));
    }

    // A picture the program hands in is shown all the same.
    void handedInResourcesShow() {
        InertTextDocument document;
        QImage red(20, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        document.setHtml("<img src=\"mydata://i1.jpg\" width=\"20\" height=\"20\">");
        document.addResource(QTextDocument::ImageResource, QUrl("mydata://i1.jpg"), red);
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter);
        painter.end();
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y) {
            for (int x = 0; x < image.width() && !found; ++x) {
                found = image.pixelColor(x, y) == QColor(Qt::red);
            }
        }
        QVERIFY(found);
    }

    void asTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("plain") << "Blue";
        QTest::addRow("empty") << "";
        QTest::addRow("image tag") << "<img src=\"/dev/zero\">";
        QTest::addRow("style sheet link") << "<link rel=stylesheet href=/dev/zero>Blue";
        QTest::addRow("markup and blanks") << "<b>a</b>   b";
        QTest::addRow("less-than sign") << "a < b & c";
    }
    // Shown as rich text or not, the tip reads as the text itself.
    void asTyped() {
        QFETCH(QString, text);
        const QString tip = InertText::asTyped(text);
        if (Qt::mightBeRichText(tip)) {
            QCOMPARE(InertText::plainTextOfHtml(tip), text);
        } else {
            QCOMPARE(tip, text);
        }
    }

    void plainLabel() {
        Bait bait;
        QVERIFY(bait.isValid());
        QLabel label;
        InertText::makePlain(&label);
        const QString text = "<img src=\"" + bait.marker + "\"><link rel=stylesheet href=" + bait.pipe + ">";
        label.setText(text);
        label.grab();
        QCOMPARE(label.text(), text);
        QVERIFY(!bait.fifo.released());
        QCOMPARE(bait.watch->opens(), 0);
    }

    void itemToolTipsArePlain() {
        Bait bait;
        QVERIFY(bait.isValid());
        QListWidget list;
        const QString value = "<img src=\"" + bait.marker + "\">Blue";
        auto* item = new QListWidgetItem("Blue", &list);
        item->setData(Qt::ToolTipRole, value);
        InertText::plainItemToolTips(&list);
        list.resize(200, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QPoint at = list.visualItemRect(item).center();
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list.viewport(), &help);
        QCOMPARE(QToolTip::text(), InertText::asTyped(value));
        QCOMPARE(item->data(Qt::ToolTipRole).toString(), value);
        QCOMPARE(bait.watch->opens(), 0);
        QToolTip::hideText();
    }
};

HX_TEST(TestInertText)
#include "tst_inerttext.moc"
