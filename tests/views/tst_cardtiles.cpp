// The field tile lists of the quick cards creator: gliding, the list
// height, drop places, and what a drag does between the lists.
#include "tests/common/HxTest.h"
#include "views/CTSContainer.h"
#include "views/CTSContainerWidget.h"
#include "views/CTSItem.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimerEvent>

namespace {

// Puts the tile into the list directly, without a drop. Its place is worked out later, so callers
// run updateContainer once their tiles are in. The list is the tile's parent and deletes it.
CTSItem* addTile(CTSContainerWidget* list, const QString& caption, bool source = false, int field = 0) {
    auto* tile = new CTSItem(nullptr, list);
    tile->caption = caption;
    tile->isSource = source;
    tile->fieldIndex = field;
    // Qt keeps a child hidden when it is created after its parent was shown, so the tile needs its
    // own show().
    tile->show();
    list->items.append(tile);
    return tile;
}

// Null entries are printed as "<gap>", so a placeholder left behind by a drag makes the comparison
// fail instead of crashing it.
QStringList captions(const CTSContainerWidget* list) {
    QStringList out;
    for (const CTSItem* tile : list->items) {
        out << (tile ? tile->caption : QStringLiteral("<gap>"));
    }
    return out;
}

// Delivers one timer event under the tile's own timer id, at once and without waiting, so a test
// can follow the glide step by step.
void tick(CTSItem* tile) {
    QTimerEvent event(tile->timerId);
    QCoreApplication::sendEvent(tile, &event);
}

// Presses on the tile at index and drags; runner plays the drag's end.
void dragTile(CTSContainerWidget* from, int index, std::function<Qt::DropAction(QDrag*)> runner) {
    // The runner takes the place of the blocking drag loop, and the action it returns is what the
    // list sees as the outcome of the drag.
    from->dragRunner = std::move(runner);
    const QPoint at = from->items.at(index)->geometry().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(from, &press);
    // Moves 30 pixels, well over Qt's usual start distance for a drag. A move event names no
    // button of its own; the held left button is in the buttons argument.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(0, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(from, &move);
}

// Three lists as the creator has them: two that keep drops, the available
// fields that do not.
struct Lists {
    CTSContainer bottom{nullptr, QStringLiteral("test"), nullptr, true};
    CTSContainer right{nullptr, QStringLiteral("test"), nullptr, true};
    CTSContainer available{nullptr, QStringLiteral("test"), nullptr, false};
    Lists() {
        for (CTSContainer* list : {&bottom, &right, &available}) {
            list->resize(180, 190);
            list->show();
        }
        addTile(bottom.getWidget(), "b0", false, 0);
        addTile(bottom.getWidget(), "b1", false, 1);
        // Marked as source tiles: dragging one out copies it and leaves the original in the list.
        addTile(available.getWidget(), "a0", true, 0);
        addTile(available.getWidget(), "a1", true, 1);
        for (CTSContainer* list : {&bottom, &right, &available}) {
            // Runs after all tiles are in, so that each has its place before a test presses on it.
            list->getWidget()->updateContainer();
        }
    }
};

} // namespace

class TestCardTiles : public QObject {
    Q_OBJECT
private slots:
    void glide_data();
    void glide();
    void sourceTileFreezes();
    void listHeight_data();
    void listHeight();
    void dropPlace_data();
    void dropPlace();
    void dragBetweenLists_data();
    void dragBetweenLists();
    void cancelledDragRestores();
    void brokenPayloadRefused();
};

// Each step covers half of the remaining way, rounded up: from 7 the steps are 4, 2 and 1. The
// closing 0 checks that the tile rests once it has arrived.
void TestCardTiles::glide_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<int>>("steps");
    QTest::addRow("7 px left of the target") << -7 << QList<int>{4, 2, 1, 0};
    QTest::addRow("7 px right of the target") << 7 << QList<int>{-4, -2, -1, 0};
    QTest::addRow("at the target") << 0 << QList<int>{0};
}

void TestCardTiles::glide() {
    QFETCH(int, offset);
    QFETCH(QList<int>, steps);
    QWidget surface;
    CTSItem tile(nullptr, &surface);
    tile.setPos(40, 10);
    QVERIFY(tile.timerRunning());
    // Shifts the widget itself and leaves the target at (40, 10), which sets the distance the
    // glide has to cover.
    tile.move(40 + offset, 10);
    for (int step : steps) {
        const int before = tile.x();
        tick(&tile);
        QCOMPARE(tile.x() - before, step);
    }
    QCOMPARE(tile.pos(), QPoint(40, 10));
}

// A source tile freezes at its first place: the later setPos to y = 52 and another tick leave it
// at (6, 4).
void TestCardTiles::sourceTileFreezes() {
    QWidget surface;
    CTSItem tile(nullptr, &surface);
    tile.isSource = true;
    tile.setPos(6, 4);
    tick(&tile);
    QVERIFY(tile.isFrozen);
    tile.setPos(6, 52);
    tick(&tile);
    QCOMPARE(tile.pos(), QPoint(6, 4));
}

// Rows are 24 apart from y = 4, so tile 2 sits at 4 + 2 x 24 = 52. Nine tiles need 240 and outgrow
// the viewport; fewer leave the list as high as the viewport, 190 less the frame.
void TestCardTiles::listHeight_data() {
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("height");
    QTest::addRow("empty keeps the viewport") << 0 << 188;
    QTest::addRow("three tiles") << 3 << 188;
    QTest::addRow("nine tiles") << 9 << 240;
}

void TestCardTiles::listHeight() {
    QFETCH(int, tiles);
    QFETCH(int, height);
    CTSContainer list(nullptr, QStringLiteral("test"), nullptr, true);
    list.resize(180, 190);
    list.show();
    for (int i = 0; i < tiles; ++i) {
        addTile(list.getWidget(), QString::number(i));
    }
    list.getWidget()->updateContainer();
    QCOMPARE(list.getWidget()->width(), 158);
    // Takes the larger of the two, so the check also holds where the style gives a viewport higher
    // than the number in the table.
    QCOMPARE(list.getWidget()->height(), std::max(height, list.viewport()->height()));
    if (tiles > 2) {
        QCOMPARE(list.getWidget()->items.at(2)->target, QPoint(6, 52));
    }
}

// The second row starts at 4 + 24 = 28, so y = 30 falls on t1 and the new tile goes in before it.
// Points past the last tile, even far outside the list, append.
void TestCardTiles::dropPlace_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("y = 30 lands at index 1") << 30 << QStringList{"t0", "new", "t1", "t2"};
    QTest::addRow("top row") << 5 << QStringList{"new", "t0", "t1", "t2"};
    QTest::addRow("below the last appends") << 150 << QStringList{"t0", "t1", "t2", "new"};
    QTest::addRow("outside appends") << 5000 << QStringList{"t0", "t1", "t2", "new"};
}

void TestCardTiles::dropPlace() {
    QFETCH(int, y);
    QFETCH(QStringList, expected);
    CTSContainer list(nullptr, QStringLiteral("test"), nullptr, true);
    list.resize(180, 190);
    list.show();
    CTSContainerWidget* surface = list.getWidget();
    for (const char* name : {"t0", "t1", "t2"}) {
        addTile(surface, name);
    }
    surface->updateContainer();
    // Belongs to no list; it just supplies the values for the payload. The drop builds a new tile
    // from the bytes, which is why the field index and type are checked on that one.
    CTSItem dragged(nullptr);
    dragged.caption = QStringLiteral("new");
    dragged.fieldIndex = 4;
    dragged.fieldType = 7;
    QMimeData data;
    data.setData(CTSContainerWidget::mimeType, CTSContainerWidget::payloadOf(&dragged));
    QSignalSpy released(surface, &CTSContainerWidget::signalRel);
    QSignalSpy selected(surface, &CTSContainerWidget::itemSel);
    QVERIFY(surface->dropPayload(&data, QPoint(20, y)));
    QCOMPARE(captions(surface), expected);
    const CTSItem* made = surface->items.at(expected.indexOf("new"));
    QCOMPARE(made->fieldIndex, 4);
    QCOMPARE(made->fieldType, 7);
    // The dropped tile is put straight at its target and does not glide there.
    QCOMPARE(made->pos(), made->target);
    QCOMPARE(released.count(), 1);
    QCOMPARE(selected.count(), 1);
}

// What happens depends on both ends: a placed tile leaves its list, an available one stays behind
// as well, and the available list takes in nothing new.
void TestCardTiles::dragBetweenLists_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("bottom");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QStringList>("available");
    QTest::addRow("placed tile moved") << "bottom" << "right" << QStringList{"b1"} << QStringList{"b0"}
                                       << QStringList{"a0", "a1"};
    QTest::addRow("available tile copied") << "available" << "right" << QStringList{"b0", "b1"}
                                           << QStringList{"a0"} << QStringList{"a0", "a1"};
    QTest::addRow("placed tile dropped on available vanishes")
        << "bottom" << "available" << QStringList{"b1"} << QStringList() << QStringList{"a0", "a1"};
    QTest::addRow("available back onto available") << "available" << "available" << QStringList{"b0", "b1"}
                                                   << QStringList() << QStringList{"a0", "a1"};
}

void TestCardTiles::dragBetweenLists() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, bottom);
    QFETCH(QStringList, right);
    QFETCH(QStringList, available);
    Lists l;
    const auto list = [&](const QString& name) {
        return name == "bottom" ? l.bottom.getWidget() : name == "right" ? l.right.getWidget()
                                                                          : l.available.getWidget();
    };
    CTSContainerWidget* target = list(to);
    // The drop happens inside the runner, while the source list is still in the middle of its
    // drag, as in a real one. MoveAction is returned even for available tiles, so keeping those is
    // up to the list.
    dragTile(list(from), 0, [target](QDrag* drag) {
        target->dropPayload(drag->mimeData(), QPoint(20, 5));
        return Qt::MoveAction;
    });
    QCOMPARE(captions(l.bottom.getWidget()), bottom);
    QCOMPARE(captions(l.right.getWidget()), right);
    QCOMPARE(captions(l.available.getWidget()), available);
    // The available tiles must still be sources and be visible after the drag, or they could not
    // be dragged out again.
    for (const CTSItem* tile : l.available.getWidget()->items) {
        QVERIFY(tile->isSource);
        QVERIFY(tile->isVisible());
    }
}

void TestCardTiles::cancelledDragRestores() {
    Lists l;
    CTSContainerWidget* bottom = l.bottom.getWidget();
    CTSItem* first = bottom->items.at(0);
    bool hiddenDuring = false;
    // Capturing locals by reference works because dragTile sends its events synchronously, so the
    // runner has finished before they go out of scope.
    dragTile(bottom, 0, [&](QDrag*) {
        hiddenDuring = !first->isVisible();
        return Qt::IgnoreAction;
    });
    QVERIFY(hiddenDuring);
    // IgnoreAction means that nobody took the tile: it returns to its old index and is shown
    // again.
    QCOMPARE(captions(bottom), (QStringList{"b0", "b1"}));
    QVERIFY(first->isVisible());
}

void TestCardTiles::brokenPayloadRefused() {
    Lists l;
    CTSItem dragged(nullptr);
    dragged.caption = QStringLiteral("cut");
    QMimeData data;
    // Ten bytes cut the payload off partway, so the format matches but the tile cannot be read in
    // full.
    data.setData(CTSContainerWidget::mimeType, CTSContainerWidget::payloadOf(&dragged).left(10));
    QVERIFY(!l.right.getWidget()->dropPayload(&data, QPoint(20, 5)));
    QMimeData other;
    other.setText(QStringLiteral("not a tile"));
    QVERIFY(!l.right.getWidget()->dropPayload(&other, QPoint(20, 5)));
    // Both refusals must come before the list is touched; no half-read tile may stay in it.
    QVERIFY(l.right.getWidget()->items.isEmpty());
}

HX_TEST(TestCardTiles)
#include "tst_cardtiles.moc"
