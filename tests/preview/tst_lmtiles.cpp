// The layout manager's field tiles and their columns, driven through the
// columns' drop handlers with the payloads a drag carries.
#include "preview/CLMContainer.h"
#include "preview/CLMContainerWidget.h"
#include "preview/CLMItem.h"

#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimerEvent>

namespace {

// Checks how field tiles line up in rows, how a column turns a drop position into a list index,
// and what a tile takes along to another column. Columns shows two columns, and its drag runs the
// source's startDrag with a callback in place of a real drag. In most tests the callback hands the
// payload to the other column's dropPayload, and the action it returns tells the source whether
// the tile has moved. The tests then read the items lists, the row targets and the signals. A tile
// has to be listed and laid out by add before it can be dragged.
struct Columns {
    explicit Columns(CAppSettings* settings) : left(settings, QStringLiteral("CLayoutManagerDlg")),
                                               right(settings, QStringLiteral("CLayoutManagerDlg")) {
        for (CLMContainer* c : {&left, &right}) {
            c->resize(180, 200);
            c->show();
        }
    }
    // The tile is both a child of the column's body and an entry in its items list.
    // updateContainer has to come after the tile is listed, because it sets the row targets and
    // the height of the body.
    CLMItem* add(CLMContainer& column, const QString& caption) {
        CLMContainerWidget* body = column.getWidget();
        auto* tile = new CLMItem(body->settings, body);
        tile->caption = caption;
        tile->resize(150, 22);
        tile->show();
        body->items << tile;
        body->updateContainer();
        return tile;
    }
    // A null entry is the placeholder that prepareItemPlace puts in the list. It is written as a
    // dash, so one left behind shows up as a failed comparison.
    QStringList captions(CLMContainer& column) const {
        QStringList out;
        for (const CLMItem* tile : column.getWidget()->items) {
            out << (tile ? tile->caption : QStringLiteral("-"));
        }
        return out;
    }
    // Drags tile `index` of `from`; `drop` decides what the drag does.
    void drag(CLMContainer& from, int index, const std::function<Qt::DropAction(QDrag*)>& drop) {
        CLMContainerWidget* body = from.getWidget();
        // startDrag takes no index, so the tile is chosen through the press position, here the
        // centre of its geometry. The index must exist, since at() does not accept one out of
        // range.
        body->pressPos = body->items.at(index)->geometry().center();
        body->dragRunner = drop;
        body->startDrag();
        // The callbacks capture locals of the calling test by reference, so none may stay stored
        // once the drag is over.
        body->dragRunner = nullptr;
    }
    CLMContainer left;
    CLMContainer right;
};

} // namespace

// The columns and tiles keep a pointer to m_settings, which outlives them because they are locals
// of the test slots.
class TestLayoutTiles : public QObject {
    Q_OBJECT
    CAppSettings m_settings;

private slots:
    // A tick covers half of the distance left, rounded up. From 4 to 28 there are 24 pixels, so
    // the steps are 12, 6 and 3, then 2 of the last 3, then 1; the sixth tick has nothing left to
    // move.
    void glideTakesFiveTicksForOneRow() {
        CLMItem tile(&m_settings);
        tile.setPos(6, 4);
        // The first setPos places the tile at once, without a tick. The later calls only set a
        // goal that the ticks approach.
        QCOMPARE(tile.pos(), QPoint(6, 4));
        QVERIFY(tile.timerRunning());
        tile.setPos(6, 28);
        QList<int> steps;
        for (int tick = 0; tick < 6; ++tick) {
            const int before = tile.y();
            // The event carries the tile's own timer id and is sent directly, so the number of
            // steps does not depend on real time.
            QTimerEvent event(tile.timerId);
            QCoreApplication::sendEvent(&tile, &event);
            steps << tile.y() - before;
        }
        QCOMPARE(steps, (QList<int>{12, 6, 3, 2, 1, 0}));
        tile.setPos(6, 4);
        QTimerEvent event(tile.timerId);
        QCoreApplication::sendEvent(&tile, &event);
        // The way back is eased in the same manner: one tick covers 12 of the 24 pixels from 28 to
        // 4, which gives 16.
        QCOMPARE(tile.y(), 16);
    }

    void columnSize_data() {
        QTest::addColumn<int>("tiles");
        QTest::addRow("empty") << 0;
        QTest::addRow("a few") << 3;
        QTest::addRow("more than the viewport") << 12;
    }
    void columnSize() {
        QFETCH(int, tiles);
        Columns c(&m_settings);
        for (int i = 0; i < tiles; ++i) {
            c.add(c.left, QString::number(i));
        }
        CLMContainerWidget* body = c.left.getWidget();
        body->updateContainer();
        const int viewport = body->parentWidget()->height();
        QCOMPARE(body->width(), 158);
        if (tiles > 0) {
            // Rows are 24 pixels high, and the body keeps room for one free row below the tiles
            // unless the viewport is taller. Three tiles need 96 pixels; twelve need 312, more
            // than the 200 pixel column can show.
            QCOMPARE(body->height(), std::max((tiles + 1) * 24, viewport));
        } else {
            QVERIFY(body->height() >= viewport);
        }
        for (int i = 0; i < tiles; ++i) {
            // The target is compared, not the current position, because a tile may still be
            // gliding towards it.
            QCOMPARE(body->items.at(i)->target, QPoint(6, i * 24 + 4));
        }
    }

    // The row is y divided by 24, but at most the number of tiles: 60 gives 2, while 150 gives 6
    // and is cut to 3. An x or y of 0, or an x equal to the body's width of 158, counts as
    // outside.
    void placeholderRow_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("index");
        QTest::addRow("first row") << QPoint(1, 1) << 0;
        QTest::addRow("third row") << QPoint(50, 60) << 2;
        QTest::addRow("below the last tile") << QPoint(50, 150) << 3;
        QTest::addRow("left border") << QPoint(0, 60) << -1;
        QTest::addRow("top border") << QPoint(50, 0) << -1;
        QTest::addRow("right of the column") << QPoint(158, 60) << -1;
    }
    void placeholderRow() {
        QFETCH(QPoint, pos);
        QFETCH(int, index);
        Columns c(&m_settings);
        for (const char* name : {"a", "b", "c"}) {
            c.add(c.left, QString::fromLatin1(name));
        }
        c.left.getWidget()->prepareItemPlace(pos.x(), pos.y());
        // The index of the null entry is the row that was opened; -1 means that no placeholder was
        // added.
        QCOMPARE(c.left.getWidget()->items.indexOf(nullptr), index);
    }

    // With two tiles, a y of 30 falls in row 1 and a y of 70 in row 2, the end of the list. A
    // border has no row, yet the drop is accepted there and the tile goes to the front.
    void dropPlaces_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("between") << QPoint(30, 30) << QStringList{"a", "x", "b"};
        QTest::addRow("the free row below the last") << QPoint(30, 70) << QStringList{"a", "b", "x"};
        QTest::addRow("on the top border") << QPoint(30, 0) << QStringList{"x", "a", "b"};
        QTest::addRow("on the left border") << QPoint(0, 30) << QStringList{"x", "a", "b"};
    }
    void dropPlaces() {
        QFETCH(QPoint, pos);
        QFETCH(QStringList, expected);
        Columns c(&m_settings);
        c.add(c.right, QStringLiteral("a"));
        c.add(c.right, QStringLiteral("b"));
        c.add(c.left, QStringLiteral("x"));
        // The two ends report differently: the source sends signalDroped, and the target sends
        // itemSel with a null tile.
        QSignalSpy dropped(c.left.getWidget(), &CLMContainerWidget::signalDroped);
        QSignalSpy cleared(c.right.getWidget(), &CLMContainerWidget::itemSel);
        c.drag(c.left, 0, [&](QDrag* drag) {
            return c.right.getWidget()->dropPayload(drag->mimeData(), pos, c.left.getWidget()) ? Qt::MoveAction
                                                                                                 : Qt::IgnoreAction;
        });
        QCOMPARE(c.captions(c.right), expected);
        QVERIFY(c.left.getWidget()->items.isEmpty());
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(cleared.at(0).at(0).value<void*>(), nullptr);
    }

    void droppedTileKeepsItsSettings_data() {
        QTest::addColumn<QFont>("titleFont");
        QTest::addColumn<QColor>("valueColor");
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<QString>("imageNamePos");
        QFont bold(QStringLiteral("Arial"), 14);
        bold.setBold(true);
        QFont italic(QStringLiteral("Courier"), 9);
        italic.setItalic(true);
        italic.setUnderline(true);
        QTest::addRow("bold title, hidden") << bold << QColor("#123456") << false << "above" << "left" << "top";
        QTest::addRow("italic, shown") << italic << QColor(Qt::red) << true << "below" << "center" << "bottom";
        // An invalid colour and a default font have to come through the payload unchanged too.
        QTest::addRow("defaults") << QFont() << QColor() << true << "none" << "none" << "hide";
    }
    void droppedTileKeepsItsSettings() {
        QFETCH(QFont, titleFont);
        QFETCH(QColor, valueColor);
        QFETCH(bool, titleShown);
        QFETCH(QString, separator);
        QFETCH(QString, alignment);
        QFETCH(QString, imageNamePos);
        Columns c(&m_settings);
        CLMItem* tile = c.add(c.left, QStringLiteral("Price"));
        tile->fieldIndex = 7;
        tile->reserved = -3;
        tile->extraValue = 100;
        tile->titleFont = titleFont;
        tile->valueFont = QFont(QStringLiteral("Times"), 20);
        tile->titleColor = QColor("#ABCDEF");
        tile->valueColor = valueColor;
        tile->titleShown = titleShown;
        // The two flags are opposites, so mixing them up on the way would be noticed.
        tile->valueShown = !titleShown;
        tile->separator = separator;
        tile->alignment = alignment;
        tile->imageNamePos = imageNamePos;
        // The bytes are taken before the drag, so the source tile is not needed once it has been
        // moved.
        const QByteArray before = CLMContainerWidget::payloadOf(tile);
        c.drag(c.left, 0, [&](QDrag* drag) {
            return c.right.getWidget()->dropPayload(drag->mimeData(), QPoint(5, 5), c.left.getWidget())
                       ? Qt::MoveAction
                       : Qt::IgnoreAction;
        });
        QCOMPARE(c.right.getWidget()->items.size(), 1);
        const CLMItem* copy = c.right.getWidget()->items.at(0);
        // Equal payloads only prove what payloadOf writes. The members compared one by one below
        // would also reveal a setting that the payload leaves out.
        QCOMPARE(CLMContainerWidget::payloadOf(copy), before);
        QCOMPARE(copy->titleFont, titleFont);
        QCOMPARE(copy->valueColor, valueColor);
        QCOMPARE(copy->titleShown, titleShown);
        QCOMPARE(copy->separator, separator);
        QCOMPARE(copy->extraValue, 100);
        QCOMPARE(copy->fieldIndex, 7);
        QCOMPARE(copy->size(), QSize(150, 22));
        QVERIFY(!copy->selected);
    }

    void refusedDrops() {
        Columns c(&m_settings);
        CLMItem tile(&m_settings);
        tile.caption = QStringLiteral("x");
        QMimeData data;
        data.setData(CLMContainerWidget::mimeType, CLMContainerWidget::payloadOf(&tile));
        // The payload is whole here, and the drop is refused because its source is a plain widget,
        // not a column's body.
        QWidget stranger;
        QVERIFY(!c.left.getWidget()->dropPayload(&data, QPoint(5, 5), &stranger));
        // Now the source is a column, but the payload is cut to ten bytes. A refusal must leave no
        // tile or placeholder in the list, which the last check covers.
        data.setData(CLMContainerWidget::mimeType, CLMContainerWidget::payloadOf(&tile).left(10));
        QVERIFY(!c.left.getWidget()->dropPayload(&data, QPoint(5, 5), c.right.getWidget()));
        QVERIFY(c.left.getWidget()->items.isEmpty());
    }

    void cancelledDragPutsTheTileBack() {
        Columns c(&m_settings);
        for (const char* name : {"a", "b", "c"}) {
            c.add(c.left, QString::fromLatin1(name));
        }
        CLMItem* b = c.left.getWidget()->items.at(1);
        QSignalSpy dropped(c.left.getWidget(), &CLMContainerWidget::signalDroped);
        QStringList during;
        c.drag(c.left, 1, [&](QDrag*) {
            // While the drag runs the tile is hidden and out of the list.
            during = c.captions(c.left);
            return Qt::IgnoreAction;
        });
        QCOMPARE(during, (QStringList{"a", "c"}));
        QCOMPARE(c.captions(c.left), (QStringList{"a", "b", "c"}));
        // The same tile object returns to its old index, not a copy of it, so pointers held
        // elsewhere stay valid.
        QCOMPARE(c.left.getWidget()->items.at(1), b);
        QVERIFY(!b->isHidden());
        // signalDroped is sent once for a cancelled drag as well, so it does not mean that a tile
        // has left.
        QCOMPARE(dropped.count(), 1);
    }

    void rightPressSelectsWithoutDragging() {
        Columns c(&m_settings);
        CLMItem* a = c.add(c.left, QStringLiteral("a"));
        QSignalSpy selected(a, &CLMItem::itemSel);
        QSignalSpy dropped(c.left.getWidget(), &CLMContainerWidget::signalDroped);
        // This point lies outside the tile, so a press that prepared a drag would visibly
        // overwrite it.
        c.left.getWidget()->pressPos = QPoint(-100, -100);
        QTest::mousePress(a, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseMove(a, QPoint(60, 15));
        QTest::mouseRelease(a, Qt::RightButton, {}, QPoint(60, 15));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<void*>(), static_cast<void*>(a));
        QCOMPARE(c.left.getWidget()->pressPos, QPoint(-100, -100));
        QCOMPARE(dropped.count(), 0);
    }
};

HX_TEST(TestLayoutTiles)
#include "tst_lmtiles.moc"
