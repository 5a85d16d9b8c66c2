// The rating editor: hover preview per pointer position, clicks, colours and
// the mass-edit marking.
#include "entry/CRatingWidget.h"
#include "tests/common/HxTest.h"

#include <QImage>

namespace {

// No button is held during this move, and Qt delivers such moves only to a widget with mouse
// tracking on. The hover tests therefore rely on the widget enabling it.
void moveTo(CRatingWidget* w, int x) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// The press always lands at x 1, whatever position was hovered before. A rating of 5 after
// moveTo(95) thus shows that the click takes the preview and does not work out a count from its
// own position.
void press(CRatingWidget* w, Qt::MouseButton button) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 10), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// One pixel of exactly this colour is enough. Blended pixels at the edge of a shape do not count,
// so the colour has to be painted solid somewhere.
bool hasColor(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Events are sent straight to widgets that are never shown, and every result can be read as soon
// as the helper returns. A new widget ignores the pointer until m_bEditable is set.
class TestRatingWidget : public QObject {
    Q_OBJECT
private slots:
    void hoverPreview_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("preview");
        // 28 px high: cells of 20 px, each counting from 3/4 of the one before.
        QTest::addRow("x 0") << 0 << 0;
        QTest::addRow("x 14") << 14 << 0;
        // Star n starts to count at 20 * (n - 1) + 15, which gives 15, 35, 55, 75 and 95. That is
        // why 14 still previews 0 and 94 still previews 4.
        QTest::addRow("x 15") << 15 << 1;
        QTest::addRow("x 35") << 35 << 2;
        QTest::addRow("x 94") << 94 << 4;
        QTest::addRow("x 95") << 95 << 5;
        // Positions far to the right of the last cell stay at the maximum of 5.
        QTest::addRow("x 400") << 400 << 5;
    }
    void hoverPreview() {
        QFETCH(int, x);
        QFETCH(int, preview);
        CRatingWidget w(nullptr);
        w.m_bEditable = true;
        w.resize(140, 28);
        moveTo(&w, x);
        QCOMPARE(w.hoverCount(), preview);
        // A click takes the previewed value; leaving removes the preview only.
        press(&w, Qt::LeftButton);
        QCOMPARE(w.m_nRating, preview);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &leave);
        QCOMPARE(w.hoverCount(), 0);
        QCOMPARE(w.m_nRating, preview);
    }

    void notEditableIgnoresPointer() {
        CRatingWidget w(nullptr);
        w.resize(140, 28);
        // A new widget starts with a rating of 3. At x 95 an editable widget would take 5, so an
        // unchanged 3 shows that the pointer was ignored.
        QCOMPARE(w.m_nRating, 3);
        moveTo(&w, 95);
        press(&w, Qt::LeftButton);
        QCOMPARE(w.hoverCount(), 0);
        QCOMPARE(w.m_nRating, 3);
    }

    void tooSmallIgnoresHover_data() {
        QTest::addColumn<int>("height");
        QTest::addRow("8 px") << 8;
        QTest::addRow("5 px") << 5;
    }
    // At a height of 28 the same move to x 50 would preview 2, since it lies between 35 and 55. At
    // these heights the preview has to stay 0.
    void tooSmallIgnoresHover() {
        QFETCH(int, height);
        CRatingWidget w(nullptr);
        w.m_bEditable = true;
        w.resize(140, height);
        moveTo(&w, 50);
        QCOMPARE(w.hoverCount(), 0);
        w.grab(); // painting a degenerate cell must not fail either
    }

    void colours() {
        CRatingWidget w(nullptr);
        w.m_bEditable = true;
        w.resize(140, 28);
        // The rating of 2 and the preview of 5 differ, so a single picture has to contain both
        // colours checked below.
        w.m_nRating = 2;
        moveTo(&w, 95);
        QImage image = w.grab().toImage();
        QVERIFY(hasColor(image, QColor(0x90, 0xBA, 0x24)));
        QVERIFY(hasColor(image, QColor(0x96, 0x32, 0x32)));
        w.m_bDefaultColor = false;
        w.m_starColor = QColor(0, 0, 255);
        // grab() paints the widget again, so the changed fields take effect without a call to
        // update().
        image = w.grab().toImage();
        QVERIFY(hasColor(image, QColor(0, 0, 255)));
        // The star colour replaces the default one completely, so no pixel of the old colour may
        // remain.
        QVERIFY(!hasColor(image, QColor(0x90, 0xBA, 0x24)));
    }

    void styleSheetAppends() {
        CRatingWidget w(nullptr);
        QVERIFY(w.property("CRatingWidget_").toBool());
        QVERIFY(w.styleSheet().isEmpty());
        w.setStyleSheet(w.getDefaultStyle());
        // The second sheet is added after the first. QWidget::setStyleSheet replaces the sheet and
        // is not virtual, so the appending holds only for calls made through the CRatingWidget
        // type.
        w.setStyleSheet("CRatingWidget { background: white; }");
        QCOMPARE(w.styleSheet(), w.getDefaultStyle() + "CRatingWidget { background: white; }");
    }

    void massEdit_data() {
        QTest::addColumn<bool>("keyHeld");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("mark");
        QTest::addRow("left click marks") << false << int(Qt::LeftButton) << "true|edited";
        QTest::addRow("Ctrl + left click resets") << true << int(Qt::LeftButton) << "true";
        QTest::addRow("right click leaves the mark") << false << int(Qt::RightButton) << "true";
    }
    void massEdit() {
        QFETCH(bool, keyHeld);
        QFETCH(int, button);
        QFETCH(QString, mark);
        bool keyFlag = keyHeld;
        // The widget looks at the flag through this pointer when it is pressed: with the flag set,
        // a left click puts the mark back to plain "true" instead of adding "|edited".
        CRatingWidget w(&keyFlag);
        w.m_bEditable = true;
        w.resize(140, 28);
        w.setProperty("isMassEdit", "true");
        moveTo(&w, 60);
        press(&w, Qt::MouseButton(button));
        QCOMPARE(w.property("isMassEdit").toString(), mark);
        QCOMPARE(w.m_nRating, 3); // the value is taken in every case
    }
};

HX_TEST(TestRatingWidget)
#include "tst_ratingwidget.moc"
