// The location editor: map links, the layout and the mass-edit marking of
// the widget and its two edits.
#include "entry/CLocationWidget.h"
#include "tests/common/HxTest.h"
#include "widgets/CLineEdit.h"

#include <QPushButton>
#include <QUrlQuery>

namespace {
// An unset property is an invalid QVariant and reads here as an empty string, so it differs from
// the mark "false". Where a test needs to prove that nothing was set, it asks isValid() on the
// property instead.
QString mark(QWidget* w) {
    return w->property("isMassEdit").toString();
}
} // namespace

// Each test builds its own widget, so no mark or text carries over from one to the next. Qt Test
// runs a slot ending in _data first and then calls the slot of the same name once per row.
class TestLocationWidget : public QObject {
    Q_OBJECT
private slots:
    void genLocationUrl_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("query");
        QTest::addRow("Paris") << 48.8584 << 2.2945 << "q=48.8584,2.2945";
        // Both numbers are cut to six significant digits, not to a fixed number of decimals:
        // -33.86882 keeps four decimals, while 151.20929 keeps three.
        QTest::addRow("six significant digits") << -33.86882 << 151.20929 << "q=-33.8688,151.209";
        // Values below 0.0001 switch to exponent form, so 0.00001 becomes 1e-05, and 1.0 loses its
        // decimals.
        QTest::addRow("exponent form") << 0.00001 << 1.0 << "q=1e-05,1";
    }
    void genLocationUrl() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, query);
        const QString url = CLocationWidget::genLocationURL(latitude, longitude);
        // The coordinates must come last, so anything appended to the URL after them breaks this
        // check.
        QVERIFY2(url.endsWith(query), qPrintable(url));
        QVERIFY(url.startsWith("https://"));
        QVERIFY(url.contains("/maps?f=q&"));
    }

    // "Show Map" sends the parsed numbers, never the typed text as it stands.
    void showMap_data() {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QString>("q");
        // The blanks around the longitude vanish because the number is parsed and then formatted
        // again.
        QTest::addRow("numbers") << "48.8584" << " 2.2945 " << "48.8584,2.2945";
        QTest::addRow("rounded") << "-33.86882" << "151.20929" << "-33.8688,151.209";
        QTest::addRow("empty edits") << "" << "" << ",";
        // The latitude text is not a number as a whole, so its place stays empty and its leading 1
        // is not used. The valid longitude is still sent.
        QTest::addRow("text is dropped") << "1&x=2#frag" << "3" << ",3";
    }
    void showMap() {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QString, q);
        CLocationWidget w(nullptr, nullptr);
        QList<QUrl> opened;
        // The opener takes the URL in place of a browser. It holds a reference to the list, which
        // therefore has to live until the click is done.
        w.setUrlOpener([&](const QUrl& url) { opened << url; });
        w.pLatEdit()->setText(lat);
        w.pLonEdit()->setText(lon);
        w.pActionButton()->click();
        QCOMPARE(opened.size(), 1);
        const QUrlQuery query(opened.first());
        // Exactly two items, f and q, are allowed. An ampersand passed on from the latitude text
        // would add a third, and its # would show up as a fragment below.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue("f"), QString("q"));
        QCOMPARE(query.queryItemValue("q"), q);
        QCOMPARE(opened.first().fragment(), QString());
        QCOMPARE(opened.first().path(), QString("/maps"));
    }

    void layout() {
        CLocationWidget w(nullptr, nullptr);
        w.resize(100, 24);
        w.show(); // a hidden widget is laid out when it is shown
        // The width of 100 is used up exactly: 39 for each edit, 16 for the button and two gaps of
        // 3.
        QCOMPARE(w.pLatEdit()->geometry(), QRect(0, 0, 39, 24));
        QCOMPARE(w.pLonEdit()->geometry(), QRect(42, 0, 39, 24));
        QCOMPARE(w.pActionButton()->geometry(), QRect(84, 0, 16, 24));
        QCOMPARE(w.pActionButton()->text(), QString("m"));
    }

    // Each coordinate carries its own mark; the widget reads edited while
    // either coordinate does.
    void massEdit() {
        // The widget keeps the address of this flag and sees later changes to it, so the flag is
        // declared first and outlives the widget.
        bool keyFlag = false;
        CLocationWidget w(&keyFlag, nullptr);
        w.setProperty("isMassEdit", "true");
        // ready() hands the widget's mark on to both edits, so the property has to be set before
        // this call.
        w.ready();
        QCOMPARE(mark(w.pLatEdit()), QString("true"));
        QCOMPARE(mark(w.pLonEdit()), QString("true"));

        QTest::keyClicks(w.pLonEdit(), "5");
        QCOMPARE(mark(&w), QString("true|edited"));
        QCOMPARE(mark(w.pLatEdit()), QString("true"));
        QCOMPARE(mark(w.pLonEdit()), QString("true|edited"));
        QVERIFY(!w.latitudeEdited());
        QVERIFY(w.longitudeEdited());

        // Nothing was typed into the latitude, so Backspace has no text to remove. The key alone
        // is enough to mark the coordinate as edited.
        QTest::keyClick(w.pLatEdit(), Qt::Key_Backspace);
        QVERIFY(w.latitudeEdited());

        // Ctrl/Cmd + click resets only the clicked coordinate.
        keyFlag = true;
        QTest::mouseClick(w.pLatEdit(), Qt::LeftButton);
        QCOMPARE(mark(w.pLatEdit()), QString("true"));
        QCOMPARE(mark(w.pLonEdit()), QString("true|edited"));
        QCOMPARE(mark(&w), QString("true|edited"));
        // This resets the last edited coordinate, and only now does the widget itself fall back to
        // "true".
        QTest::mouseClick(w.pLonEdit(), Qt::LeftButton);
        QCOMPARE(mark(&w), QString("true"));
        QCOMPARE(mark(w.pLonEdit()), QString("true"));

        // ready() after a new filling resets both coordinates.
        keyFlag = false;
        QTest::keyClicks(w.pLatEdit(), "1");
        w.ready();
        QVERIFY(!w.latitudeEdited());
        QVERIFY(!w.longitudeEdited());
    }

    void singleRecordAndPreview() {
        bool keyFlag = false;
        CLocationWidget form(&keyFlag, nullptr);
        // With the mark "false", typing leaves both the widget and the edit as they are: "|edited"
        // is added only in mass edit.
        form.setProperty("isMassEdit", "false");
        form.ready();
        QCOMPARE(mark(form.pLatEdit()), QString("false"));
        QTest::keyClicks(form.pLatEdit(), "1");
        QCOMPARE(mark(&form), QString("false"));
        QCOMPARE(mark(form.pLatEdit()), QString("false"));

        // Without a key flag (the template editor's preview) nothing is ever set.
        CLocationWidget preview(nullptr, nullptr);
        QTest::keyClicks(preview.pLatEdit(), "1");
        QTest::mouseClick(preview.pLonEdit(), Qt::LeftButton);
        QVERIFY(!preview.property("isMassEdit").isValid());
        QVERIFY(!preview.pLatEdit()->property("isMassEdit").isValid());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it for the test to link.
HX_TEST(TestLocationWidget)
#include "tst_locationwidget.moc"
