// The small self-contained widgets: flowing gallery layout, picture label,
// tool bar, masked scroll bar, painted ribbon buttons and the preview label
// with its size floor.
#include "tests/common/HxTest.h"

#include "settings/CAppStyle.h"
#include "widgets/BoxLayout.h"
#include "widgets/CComboButton.h"
#include "widgets/CDrawButton.h"
#include "widgets/CFastEdit.h"
#include "widgets/CModLabel.h"
#include "widgets/CRibbonPanel.h"
#include "widgets/CToolBar.h"
#include "widgets/FlowLayout.h"
#include "widgets/MyQLabel.h"
#include "widgets/SScrollBar.h"

#include <QBuffer>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>

namespace {
// Checks small widgets one at a time by their geometry, signals and painted pixels. Much of this
// runs on hidden widgets: a layout gets its rectangle straight from setGeometry(), events are sent
// to the widget directly and grab() paints into a pixmap. Each test builds its own widgets, and a
// slot ending in _data only fills the table for the slot of the same name.
QWidget* fixedBox(const QSize& size, QWidget* parent) {
    auto* w = new QWidget(parent);
    // A plain QWidget has no size hint; the fixed size sets its minimum and maximum, from which
    // the layout takes the size of the item.
    w->setFixedSize(size);
    return w;
}
} // namespace

class TestSimpleWidgets : public QObject {
    Q_OBJECT
private slots:
    void flowLayoutWraps() {
        QWidget host;
        auto* layout = new FlowLayout(&host, 5, 4, 3);
        for (int i = 0; i < 5; ++i) {
            layout->addWidget(fixedBox(QSize(40, i == 1 ? 30 : 20), &host));
        }
        // Inner width 100: two boxes of 40 plus a spacing of 4 fit per row.
        layout->setGeometry(QRect(0, 0, 110, 300));
        QCOMPARE(layout->itemAt(0)->geometry().topLeft(), QPoint(5, 5));
        QCOMPARE(layout->itemAt(1)->geometry().topLeft(), QPoint(49, 5));
        // The first row is as high as its tallest box (30).
        QCOMPARE(layout->itemAt(2)->geometry().topLeft(), QPoint(5, 38));
        QCOMPARE(layout->itemAt(4)->geometry().topLeft(), QPoint(5, 61));
        QCOMPARE(layout->heightForWidth(110), 5 + 30 + 3 + 20 + 3 + 20 + 5);
        QVERIFY(layout->hasHeightForWidth());
        QCOMPARE(layout->expandingDirections(), Qt::Orientations());
        // The largest width and height among the boxes, 40 and 30, plus the margin of 5 on both
        // sides give 50 by 40.
        QCOMPARE(layout->minimumSize(), QSize(40 + 10, 30 + 10));
        QCOMPARE(layout->sizeHint(), layout->minimumSize());
    }

    void flowLayoutGallery() {
        QWidget host;
        auto* layout = new FlowLayout(&host, 0, 0, 0);
        // Scaled by 0.25 this picture is 250 wide and 102.5 high, cut to 102; the 20 by 30 one is
        // shown as it is, not enlarged.
        QPixmap big(1000, 410);
        big.fill(Qt::red);
        QPixmap small(20, 30);
        small.fill(Qt::blue);
        layout->addImage(big);
        layout->addImage(small);
        auto* bigLabel = qobject_cast<MyQLabel*>(layout->itemAt(0)->widget());
        QVERIFY(bigLabel);
        // 250 / 1000 is the smaller factor.
        QCOMPARE(bigLabel->pixmap(Qt::ReturnByValue).size(), QSize(250, 102));
        QCOMPARE(qobject_cast<QLabel*>(layout->itemAt(1)->widget())->pixmap(Qt::ReturnByValue).size(), QSize(20, 30));

        QSignalSpy clicked(layout, &FlowLayout::itemClicked);
        QTest::mouseClick(bigLabel, Qt::RightButton);
        QTest::mouseClick(bigLabel, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QTest::mouseDClick(bigLabel, Qt::LeftButton);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.last().first().value<QPixmap>().size(), QSize(1000, 410));

        layout->clear();
        QCOMPARE(layout->count(), 0);
        // Checked with no event loop in between, so the labels have to leave the host at once;
        // only taking them out of the layout, or deleteLater(), would still leave them as
        // children.
        QCOMPARE(host.findChildren<QLabel*>().size(), 0);
    }

    void flowLayoutBase64_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(6, 4, QImage::Format_RGB32).save(&buffer, "PNG");
        // The head names JPEG while the data is PNG, so the picture must be loaded by its content.
        QTest::addRow("data URL") << QByteArray("data:image/jpeg;base64,") + png.toBase64() << 1;
        QTest::addRow("head only") << QByteArray("data:image/jpeg;base64,") << 0;
        QTest::addRow("short") << QByteArray("abc") << 0;
        QTest::addRow("not an image") << QByteArray("data:image/jpeg;base64,") + QByteArray("hello").toBase64() << 0;
    }
    void flowLayoutBase64() {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QWidget host;
        auto* layout = new FlowLayout(&host);
        layout->addImageFromBase64(QString::fromLatin1(text));
        QCOMPARE(layout->count(), count);
        if (count) {
            auto* label = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
            // A cast to QLabel accepts a MyQLabel as well, so the second cast is needed to show
            // that this picture gets a plain label.
            QVERIFY(label && !qobject_cast<MyQLabel*>(label));
            QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(6, 4));
        }
    }

    void toolBarShowsNoMenu() {
        CToolBar bar;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1));
        // Must come before the event: it takes the expected debug message out of the log, and the
        // test fails if the message never arrives.
        QTest::ignoreMessage(QtDebugMsg, "CToolBar::contextMenuEvent(QContextMenuEvent *)");
        QApplication::sendEvent(&bar, &event);
        // Accepting ends the event here; an ignored one would go on to the parent widget, such as
        // a main window with its own tool bar menu.
        QVERIFY(event.isAccepted());
    }

    void scrollBarMasksHandle() {
        QWidget host;
        auto* bar = new SScrollBar(Qt::Vertical, &host);
        // A page of 10 in a range of 100 keeps the handle short, so the mask is well under 300
        // high and has room to move down.
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->resize(16, 300);
        host.show();
        const QRect before = bar->mask().boundingRect();
        QVERIFY(!before.isEmpty());
        QVERIFY(before.height() < 300);
        bar->setValue(100);
        QVERIFY(bar->mask().boundingRect().top() > before.top());
    }

    void drawButtonTriangle() {
        const QImage image = CDrawButton::triangleImage();
        QCOMPARE(image.size(), QSize(5, 3));
        const char* rows[] = {"#####", ".###.", "..#.."};
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Only full opacity counts as a mark, so a dot stands for any alpha below 255, not
                // strictly for 0.
                QCOMPARE(qAlpha(image.pixel(x, y)) == 255, rows[y][x] == '#');
            }
        }
        CDrawButton button;
        QVERIFY(!button.icon().isNull());
        button.resize(60, 40);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHovered());
        // The hover flag is gone once the button has been painted, so it has to be checked before
        // grab().
        button.grab();
        QVERIFY(!button.isHovered());
    }

    void comboButtonParts() {
        CComboButton combo;
        QCOMPARE(combo.upperButton()->text(), QStringLiteral("Button"));
        QCOMPARE(combo.upperButton()->iconSize(), QSize(32, 32));
        QCOMPARE(combo.lowerButton()->iconSize(), QSize(5, 3));
        QCOMPARE(combo.lowerButton()->maximumHeight(), 15);
        QCOMPARE(combo.lowerButton()->maximumWidth(), 100);
        QCOMPARE(combo.upperButton()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void fastEditFloor() {
        CFastEdit edit;
        edit.setMinimumSize(300, 200);
        // From here 300 by 200 is a floor, applied to each side on its own: 100 by 500 becomes 300
        // by 500, a minimum height of 50 ends as 200, and a minimum width of 400 is taken because
        // it is above 300.
        edit.setAllowSetMinimumSize(false);
        edit.resize(100, 500);
        QCOMPARE(edit.size(), QSize(300, 500));
        edit.setMinimumHeight(50);
        QCOMPARE(edit.minimumHeight(), 200);
        edit.setMinimumWidth(400);
        QCOMPARE(edit.minimumWidth(), 400);
        edit.setAllowSetMinimumSize(true);
        edit.setMinimumSize(0, 0);
        edit.resize(100, 100);
        QCOMPARE(edit.size(), QSize(100, 100));
        QCOMPARE(edit.getMinimumFloor(), QSize(300, 200));
    }

    void fastEditStaysLeft() {
        QWidget parent;
        parent.resize(200, 100);
        auto* edit = new CFastEdit(&parent);
        parent.show();
        edit->move(30, 12);
        // A child may not move right of its parent's left edge: x 30 becomes 0, x -40 stays, and y
        // passes through. A widget with no parent is not held.
        QCOMPARE(edit->pos(), QPoint(0, 12));
        edit->move(-40, 5);
        QCOMPARE(edit->pos(), QPoint(-40, 5));
        CFastEdit alone;
        alone.show();
        alone.move(30, 12);
        QCOMPARE(alone.pos(), QPoint(30, 12));
    }

    void ribbonPanelStylesCaption() {
        CAppStyle style(hxtest::resourcesFolder());
        style.setGlobalStyle(1);
        CRibbonPanel panel(&style);
        QCOMPARE(panel.caption()->text(), QStringLiteral("Text"));
        QCOMPARE(panel.caption()->styleSheet(), style.sheetFor(WT_PANEL_TITLE) + style.buttonRule());
        QCOMPARE(panel.leftLayout()->contentsMargins(), QMargins(2, 1, 1, 1));
        QCOMPARE(panel.rightLayout()->contentsMargins(), QMargins(1, 1, 2, 1));
        panel.resize(120, 90);
        // The gradient's top is the theme's form of grey 173.
        const QImage image = panel.grab().toImage();
        const QColor top = image.pixelColor(60, 2);
        const QColor expected = style.updateColor(QColor(173, 173, 173));
        // Row 2 is a little way into the gradient, and colours are rounded when painted, so the
        // three channel differences may add up to 9.
        QVERIFY2(qAbs(top.red() - expected.red()) + qAbs(top.green() - expected.green()) +
                         qAbs(top.blue() - expected.blue()) <= 9,
                 qPrintable(top.name() + " " + expected.name()));
        style.setGlobalStyle(0);
        panel.slotInitStyle();
        QCOMPARE(panel.caption()->styleSheet(), style.sheetFor(WT_PANEL_TITLE) + style.buttonRule());
    }

    void boxLayoutSetUp_data() {
        QTest::addColumn<bool>("horizontal");
        QTest::addRow("horizontal") << true;
        QTest::addRow("vertical") << false;
    }
    void boxLayoutSetUp() {
        QFETCH(bool, horizontal);
        QWidget host;
        BoxLayout box(horizontal, &host);
        QCOMPARE(host.layout(), box.layout());
        QCOMPARE(box.layout()->direction(), horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        QCOMPARE(box.layout()->spacing(), 0);
        QCOMPARE(box.layout()->contentsMargins(), QMargins());
        // Qt then holds the host at the layout's size hint, so it follows its children and can't
        // be resized by hand.
        QCOMPARE(box.layout()->sizeConstraint(), QLayout::SetFixedSize);
        QCOMPARE(box.layout()->alignment(), Qt::AlignLeft);
        auto* child = new QWidget;
        box.addWidget(child);
        QCOMPARE(box.layout()->indexOf(child), 0);
        box.setMargin(3);
        box.setSpacing(4);
        QCOMPARE(box.layout()->contentsMargins(), QMargins(3, 3, 3, 3));
        QCOMPARE(box.layout()->spacing(), 4);
    }

    void modLabelReportsClicks() {
        CModLabel label;
        label.resize(50, 50);
        label.rgb = qRgb(10, 20, 30);
        QSignalSpy positions(&label, qOverload<QPoint>(&CModLabel::signalClick));
        QColor reported;
        // QSignalSpy stores copies of arguments whose types it knows and can't record a QColor&,
        // so a lambda copies the colour during the emission.
        connect(&label, qOverload<QColor&>(&CModLabel::signalClick), this, [&](QColor& c) { reported = c; });
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 7));
        QVERIFY(label.isPressed());
        QCOMPARE(reported, QColor(10, 20, 30));
        QMouseEvent drag(QEvent::MouseMove, QPointF(8, 60), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&label, &drag);
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(8, 60));
        QVERIFY(!label.isPressed());
        QMouseEvent after(QEvent::MouseMove, QPointF(9, 9), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&label, &after);
        // The press gives the first report, the drag and release at (8, 60) together just one
        // more, and the move with no button held none.
        QCOMPARE(positions.count(), 2);
        QCOMPARE(positions.at(0).first().toPoint(), QPoint(5, 7));
        QCOMPARE(positions.at(1).first().toPoint(), QPoint(8, 60));
    }
};
HX_TEST(TestSimpleWidgets)
#include "tst_simplewidgets.moc"
