// Highlighting of searched words and the font markup of cells and report items.
#include "database/HtmlMarkup.h"
#include "tests/common/HxTest.h"

#include <QColor>
#include <QFont>

namespace {
const QString mark = QStringLiteral("<span style=\"background-color: #F6CA29\">");
}

class TestHtmlStyle : public QObject {
    Q_OBJECT
private slots:
    void highlight_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::addRow("case of the text kept") << "xABy" << "ab" << "x" + mark + "AB</span>y";
        QTest::addRow("every match") << "abab" << "ab" << mark + "ab</span>" + mark + "ab</span>";
        QTest::addRow("not inside a link tag") << "<a href=\"ab\">ab</a>" << "ab"
                                               << "<a href=\"ab\">" + mark + "ab</span></a>";
        QTest::addRow("not inside an image tag") << "<img src=\"ab.png\">" << "ab" << "<img src=\"ab.png\">";
        QTest::addRow("not inside an entity") << "a &amp; b" << "amp" << "a &amp; b";
        QTest::addRow("escaped word matches escaped text") << "AT&amp;T" << "at&t"
                                                           << mark + "AT&amp;T</span>";
        QTest::addRow("marks are not matched again") << "span" << "span" << mark + "span</span>";
        QTest::addRow("empty word") << "abc" << "" << "abc";
    }
    void highlight() {
        QFETCH(QString, html);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        QCOMPARE(HtmlMarkup::highlight(html, html, word, QStringLiteral("#F6CA29"), false), expected);
    }

    void highlightInFoldedCopy() {
        // The folded copy decides where marks go; the text keeps its letters.
        const QString result = HtmlMarkup::highlight(QStringLiteral("Crème brûlée"), QStringLiteral("Creme brulee"),
                                                     QStringLiteral("brulee"), QStringLiteral("#F6CA29"), true);
        QCOMPARE(result, "Crème " + mark + "brûlée</span>");
    }

    void scriptStaysEscaped() {
        const QString html = HtmlMarkup::escape(QStringLiteral("<script>alert(1)</script>"));
        const QString out = HtmlMarkup::styleFragment(HtmlMarkup::highlight(html, html, QStringLiteral("alert"),
                                                                            QStringLiteral("#F6CA29"), false),
                                                      QFont(), QColor(Qt::black), 1, false);
        QVERIFY(!out.contains(QStringLiteral("<script")));
        QVERIFY(out.contains(QStringLiteral("&lt;script&gt;")));
    }
};
HX_TEST(TestHtmlStyle)
#include "tst_htmlstyle.moc"
