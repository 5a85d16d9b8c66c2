// The pages and blocks strips: tiles gliding, laying out, clicks and drags
// through the polled pointer, and the panel's geometry.
#include "reports/CIconList.h"
#include "reports/CReportPEPages.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// The pointer the strips poll, set by the tests.
QPoint g_cursor;
// init() resets the buttons before each test but not the cursor, so a test that starts a drag has
// to place g_cursor itself.
Qt::MouseButtons g_buttons = Qt::NoButton;

} // namespace

class TestStrip : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> m_settings;
    // Owns the whole widget tree. The two raw pointers below point into it and dangle once
    // cleanup() resets it.
    std::unique_ptr<QWidget> m_root;
    CIconList* m_strip = nullptr;
    QWidget* m_layer = nullptr;

    // Looks up by current row, not by identity: after a reorder the same index gives another tile,
    // and during a drag the row of the gap holds null.
    CILItem* tile(int i) { return m_strip->containers.first()->tiles.at(i); }
    QPoint globalIn(int x, int y) { return m_strip->mapToGlobal(QPoint(x, y)); }

private slots:
    void initTestCase() {
        m_settings = std::make_unique<CAppSettings>();
        // Both hooks are static, so they serve every strip in the process. They read the globals
        // at each poll, which lets a test move the pointer between two processItems() calls.
        CIconList::cursorPos = [] { return g_cursor; };
        CIconList::mouseButtons = [] { return g_buttons; };
    }
    void init() {
        m_root = std::make_unique<QWidget>();
        m_root->resize(600, 600);
        m_layer = m_root.get();
        m_strip = new CIconList(nullptr, m_settings.get(), m_root.get());
        m_strip->setGeometry(0, 0, 100, 300);
        for (const char* name : {"A", "B", "C"}) {
            m_strip->addItem(QString::fromLatin1(name), 0, nullptr);
        }
        m_root->show();
        g_buttons = Qt::NoButton;
    }
    void cleanup() { m_root.reset(); }

    void tilesGlideHalfTheWay() {
        CILItem* t = tile(0);
        t->setPos(3, 4);
        t->move(3, 104);
        QList<int> steps;
        // The cap of 20 steps ends the loop if a glide stalls short of its target.
        while (t->y() != 4 && steps.size() < 20) {
            const int before = t->y();
            t->glideStep();
            steps << before - t->y();
        }
        // From 104 to 4 each step goes to the mean of position and target, rounded down: 104, 54,
        // 29, 16, 10, 7, 5, 4. Rounding down is what closes the last pixel.
        QCOMPARE(steps, (QList<int>{50, 25, 13, 6, 3, 2, 1}));
        t->move(3, 5);
        t->glideStep();
        QCOMPARE(t->y(), 4);
    }

    void containerLaysOutItsTiles() {
        CILContainer* c = m_strip->containers.first();
        QCOMPARE(c->inner->width(), 78);
        // 256 is four rows of 64, one more than the three tiles need; a taller container wins.
        QCOMPARE(c->inner->height(), qMax(256, c->height()));
        QCOMPARE(tile(2)->targetPos, QPoint(3, 2 * 64 + 4));
        m_strip->clear();
        QCOMPARE(c->inner->height(), c->height());
    }

    void clickSelects_data() {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("drags");
        QTest::addRow("no move") << QPoint(0, 0) << false;
        QTest::addRow("10 right is still a click") << QPoint(10, 0) << false;
        // The rows fit a limit on the sum of both distances: 10 + 0 = 10 is still a click, 6 + 5 =
        // 11 drags.
        QTest::addRow("6 right and 5 down drags") << QPoint(6, 5) << true;
    }
    void clickSelects() {
        QFETCH(QPoint, move);
        QFETCH(bool, drags);
        QSignalSpy selected(m_strip, &CIconList::itemSelected);
        g_cursor = globalIn(20, 70);
        // The press point is taken here, so the cursor must be on the tile before this call and
        // moved only after it. Height 70 lies in row 1, which starts at 64 + 4 = 68.
        m_strip->OnStartDD(tile(1));
        g_buttons = Qt::LeftButton;
        g_cursor += move;
        m_strip->processItems(m_layer);
        QCOMPARE(m_strip->dragging, drags);
        if (!drags) {
            g_buttons = Qt::NoButton;
            m_strip->processItems(m_layer);
            QCOMPARE(selected.count(), 1);
            QVERIFY(tile(1)->selected);
            QCOMPARE(m_strip->getSelectedItem(), tile(1));
        }
    }

    void dragWithinTheStripReorders() {
        QSignalSpy dropped(m_strip, &CIconList::itemDropped);
        QSignalSpy ended(m_strip, &CIconList::signalItemDrop);
        CILItem* b = tile(1);
        g_cursor = globalIn(20, 70);
        m_strip->OnStartDD(b);
        g_buttons = Qt::LeftButton;
        g_cursor = globalIn(20, 10);
        m_strip->processItems(m_layer);
        QVERIFY(m_strip->dragging);
        // While the drag lasts, the tile's place is a null entry that follows the pointer; height
        // 10 puts it in row 0.
        QCOMPARE(m_strip->containers.first()->tiles.indexOf(nullptr), 0);
        g_buttons = Qt::NoButton;
        m_strip->processItems(m_layer);
        QCOMPARE(tile(0), b);
        QCOMPARE(ended.count(), 1);
        // A drop inside the strip ends the drag without itemDropped, which is kept for drops
        // outside.
        QCOMPARE(dropped.count(), 0);
        QVERIFY(!m_strip->dragCopy);
    }

    void dropOutsideAnnouncesThePosition() {
        QSignalSpy dropped(m_strip, &CIconList::itemDropped);
        QSignalSpy ended(m_strip, &CIconList::signalItemDrop);
        CILItem* b = tile(1);
        g_cursor = globalIn(20, 70);
        m_strip->OnStartDD(b);
        g_buttons = Qt::LeftButton;
        g_cursor = globalIn(400, 200);
        m_strip->processItems(m_layer);
        QVERIFY(m_strip->dragCopy);
        QCOMPARE(m_strip->dragCopy->parentWidget(), m_layer);
        g_buttons = Qt::NoButton;
        m_strip->processItems(m_layer);
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().at(0).value<CILItem*>(), b);
        // The position is in global coordinates, so a receiver has to map it to its own widget.
        QCOMPARE(dropped.first().at(1).toPoint(), g_cursor);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(tile(1), b);
    }

    void panelGeometry() {
        QWidget root;
        QWidget middle(&root);
        QWidget low(&middle);
        CReportPEPages panel(nullptr, m_settings.get(), &low);
        // The drag layer is the topmost ancestor, not the direct parent, and is already set when
        // the constructor returns.
        QCOMPARE(panel.dragLayer, &root);
        panel.resize(100, 600);
        root.show();
        // Each list gets half of the 600: a list of 265, then its buttons at 270. The lower half
        // repeats this from 300, hence 300 + 270 = 570.
        QCOMPARE(panel.pagesList->height(), 265);
        QCOMPARE(panel.blocksList->height(), 265);
        QCOMPARE(panel.addPagesButton->y(), 270);
        QCOMPARE(panel.addBlockButton->y(), 570);
        QCOMPARE(panel.pagesPropertiesButton->x(), 50);
        QCOMPARE(panel.deleteBlockButton->toolTip(), QStringLiteral("Delete Block"));
    }
};

HX_TEST(TestStrip)
#include "tst_strip.moc"
