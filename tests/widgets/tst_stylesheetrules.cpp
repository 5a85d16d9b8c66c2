// A widget's rebuilt style sheet looks exactly like the appended one.
#include "tests/common/HxTest.h"
#include "tests/common/StyleChanges.h"
#include "widgets/StyleSheetRules.h"

#include <QEvent>
#include <QRandomGenerator>
#include <QWidget>

namespace {

// The declarations that win, in sheet order: for each selector and property
// the last declaration, ordered by where it stands. Two sheets of rules with
// plain selectors look the same exactly when these lists are equal.
QStringList winners(const QString& sheet) {
    struct Decl {
        QString key;
        QString value;
        int position;
    };
    QMap<QString, Decl> last;
    int position = 0;
    for (const QString& rule : sheet.split('}', Qt::SkipEmptyParts)) {
        const int open = rule.indexOf('{');
        if (open < 0) {
            continue;
        }
        const QString selector = rule.left(open).simplified();
        for (const QString& decl : rule.mid(open + 1).split(';', Qt::SkipEmptyParts)) {
            const int colon = decl.indexOf(':');
            if (colon < 0) {
                continue;
            }
            const QString key = selector + '|' + decl.left(colon).trimmed();
            last[key] = {key, decl.mid(colon + 1).trimmed(), position++};
        }
    }
    QList<Decl> decls = last.values();
    std::sort(decls.begin(), decls.end(), [](const Decl& a, const Decl& b) { return a.position < b.position; });
    QStringList out;
    for (const Decl& d : decls) {
        out << d.key + '=' + d.value;
    }
    return out;
}

struct Rule {
    QString selector;
    unsigned properties;
    QString text;
};

} // namespace

class TestStyleSheetRules : public QObject {
    Q_OBJECT
private slots:
    // Random sequences over a button's rule vocabulary, outside texts and
    // sheets set from outside: the rebuilt sheet always has the winners of
    // the naively appended one, and stays short.
    void sameLookAsAppended() {
        const QString tb = QStringLiteral("QToolButton");
        const QList<Rule> vocabulary{
            {tb, StyleSheetRules::Color, "QToolButton { color: rgb(1, 2, 3); }"},
            {tb, StyleSheetRules::Color, "QToolButton { color: rgb(9, 9, 9); }"},
            {tb, StyleSheetRules::Background, "QToolButton { background-color: rgb(4, 5, 6) }"},
            {tb, StyleSheetRules::Background, "QToolButton { background-color: rgb(7, 7, 7);  }"},
            {tb, StyleSheetRules::Color | StyleSheetRules::Background,
             "QToolButton { color: rgb(0, 0, 0); background-color: rgb(8, 8, 8) }"},
            {tb, StyleSheetRules::Color | StyleSheetRules::Background,
             " QToolButton { background-color: rgb(3, 3, 3); color: rgb(2, 2, 2); }"},
            {"QToolButton:pressed", StyleSheetRules::Background,
             "QToolButton:pressed { background-color: rgb(200, 200, 200);  }"},
            {"QToolButton[enabled=\"false\"]", StyleSheetRules::Color,
             "QToolButton[enabled=\"false\"] { color: rgb(185, 185, 185) }"},
            {QString(), 0, "QToolButton {  background-color: #f2f2f2; }"},
            {QString(), 0, "QToolButton {  background-color: white; }"},
            {QString(), 0, "QToolButton[enabled=\"false\"] { color: black;  }"},
        };
        QRandomGenerator random(20261215);
        for (int round = 0; round < 200; ++round) {
            QWidget widget;
            StyleSheetRules rules;
            QString appended;
            for (int step = 0; step < 60; ++step) {
                const int pick = random.bounded(vocabulary.size() + 1);
                if (pick == vocabulary.size()) {
                    // A sheet set from outside, or a refresh.
                    const QString theme = random.bounded(2) ? QStringLiteral("QWidget { color: rgb(5, 5, 5); }")
                                                            : widget.styleSheet();
                    widget.setStyleSheet(theme);
                    appended = theme;
                    continue;
                }
                const Rule& rule = vocabulary.at(pick);
                if (rule.selector.isEmpty()) {
                    rules.addText(&widget, rule.text);
                } else {
                    rules.addRule(&widget, rule.selector, rule.properties, rule.text);
                }
                appended += rule.text;
                QCOMPARE(winners(widget.styleSheet()), winners(appended));
                QCOMPARE(widget.styleSheet(), rules.text());
            }
            QVERIFY2(widget.styleSheet().size() < 700, qPrintable(widget.styleSheet()));
        }
    }

    // A rule that leaves the sheet as it was does not polish the widget
    // again; one that changes it does.
    void unchangedSheetIsNotSetAgain() {
        QWidget widget;
        StyleSheetRules rules;
        StyleChanges changes(&widget);
        const QString normal = QStringLiteral("QToolButton { color: rgb(1, 1, 1); background-color: rgb(2, 2, 2) }");
        const unsigned both = StyleSheetRules::Color | StyleSheetRules::Background;
        rules.addRule(&widget, "QToolButton", both, normal);
        // A polished widget is polished again by each new sheet.
        widget.ensurePolished();
        const int first = changes.count;
        rules.addRule(&widget, "QToolButton", both, normal);
        QCOMPARE(changes.count, first);
        QCOMPARE(widget.styleSheet(), normal);
        rules.addRule(&widget, "QToolButton", StyleSheetRules::Color, "QToolButton { color: rgb(3, 3, 3) }");
        QVERIFY(changes.count > first);
    }

    void outsideSheetIsKept() {
        QWidget widget;
        StyleSheetRules rules;
        rules.addRule(&widget, "QToolButton", StyleSheetRules::Color, "QToolButton { color: rgb(1, 1, 1); }");
        widget.setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        rules.addRule(&widget, "QToolButton", StyleSheetRules::Color, "QToolButton { color: rgb(2, 2, 2); }");
        QCOMPARE(widget.styleSheet(), QStringLiteral("QLabel { color: red; }QToolButton { color: rgb(2, 2, 2); }"));
    }
};
HX_TEST(TestStyleSheetRules)
#include "tst_stylesheetrules.moc"
