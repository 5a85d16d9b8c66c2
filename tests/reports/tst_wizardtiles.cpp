// The wizard's field tile lists, driven with the drag and drop events a
// drag delivers to the list bodies.
#include "reports/CWCLContainer.h"
#include "reports/CWCLContainerWidget.h"
#include "reports/CWCLItem.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTimerEvent>

namespace {

// Runs the tile's 30 ms animation steps.
void tick(CWCLItem* tile, int times) {
    for (int i = 0; i < times; ++i) {
        QTimerEvent event(tile->timerId);
        QApplication::sendEvent(tile, &event);
    }
}

// Two lists side by side: "order" keeps drops, "trash" deletes them.
struct Lists {
    explicit Lists(CAppSettings* settings)
        : order(new CWCLContainer(settings, QStringLiteral("CWizardContentList"), &host, true)),
          trash(new CWCLContainer(settings, QStringLiteral("CWizardContentList"), &host, false)) {
        host.resize(400, 200);
        order->setGeometry(16, 26, 178, 188);
        trash->setGeometry(206, 26, 178, 188);
    }
    CWCLContainerWidget* body(CWCLContainer* list) const { return list->getWidget(); }

    // Appends tiles captioned by the letters of `texts`.
    void fill(CWCLContainer* list, const QString& texts, bool keepOnDrag) {
        CWCLContainerWidget* b = body(list);
        for (const QChar c : texts) {
            auto* tile = new CWCLItem(b->settings, b);
            tile->text = c;
            tile->fieldIndex = c.unicode() - 'A';
            tile->fieldType = 3;
            tile->keepOnDrag = keepOnDrag;
            tile->spare2 = 1;
            tile->resize(b->tileSize);
            tile->show();
            b->items << tile;
        }
        b->updateContainer();
    }
    static QString texts(const CWCLContainerWidget* b) {
        QString out;
        for (const CWCLItem* tile : b->items) {
            out += tile ? tile->text : QStringLiteral("_");
        }
        return out;
    }

    // Drags tile `row` of `from` and plays enter, move and (with drop) the
    // drop at pos on `to`, whose drops come from `source` (the dragging
    // list when null). Without drop the drag leaves and is cancelled.
    Qt::DropAction drag(CWCLContainerWidget* from, int row, QWidget* to, QPoint pos, bool drop = true,
                        QObject* source = nullptr) {
        // The tiles have glided to their rows, as they do between two drags.
        for (CWCLItem* tile : from->items) {
            tick(tile, 10);
        }
        from->pressPos = from->items.at(row)->geometry().center();
        if (auto* target = qobject_cast<CWCLContainerWidget*>(to)) {
            target->dropSource = [=] { return source ? source : from; };
        }
        Qt::DropAction result = Qt::IgnoreAction;
        from->dragRunner = [&](QDrag* d) {
            const QMimeData* data = d->mimeData();
            QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &enter);
            if (!enter.isAccepted()) {
                return Qt::IgnoreAction;
            }
            QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &move);
            gapWhileOver = texts(qobject_cast<CWCLContainerWidget*>(to));
            if (!drop) {
                QDragLeaveEvent leave;
                QApplication::sendEvent(to, &leave);
                return Qt::IgnoreAction;
            }
            QDropEvent dropped(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &dropped);
            result = dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
            return result;
        };
        from->startDrag();
        from->dragRunner = nullptr;
        return result;
    }

    QWidget host;
    CWCLContainer* order;
    CWCLContainer* trash;
    QString gapWhileOver;
};

} // namespace

class TestWizardTiles : public QObject {
    Q_OBJECT
    CAppSettings m_settings;

private slots:
    // A list is (n + 1) rows high, or the viewport when that is more, and
    // 158 pixels wide; the tiles sit at x 6, y row * 24 + 4.
    void listSize_data() {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("height"); // -1: the viewport's height
        QTest::addRow("empty") << 0 << -1;
        QTest::addRow("fewer than fill the view") << 3 << -1;
        QTest::addRow("more than fill the view") << 10 << 11 * 24;
    }
    void listSize() {
        QFETCH(int, tiles);
        QFETCH(int, height);
        Lists l(&m_settings);
        l.host.show();
        l.fill(l.order, QStringLiteral("ABCDEFGHIJ").left(tiles), false);
        CWCLContainerWidget* b = l.body(l.order);
        QCOMPARE(b->size(), QSize(158, height < 0 ? l.order->viewport()->height() : height));
        for (int i = 0; i < tiles; ++i) {
            QCOMPARE(b->items.at(i)->target, QPoint(6, i * 24 + 4));
            QCOMPARE(b->items.at(i)->pos(), QPoint(6, i * 24 + 4));
        }
    }

    void emptiedListKeepsItsHeight() {
        Lists l(&m_settings);
        l.host.show();
        l.fill(l.order, QStringLiteral("ABCDEFGHIJ"), false);
        for (int i = 0; i < 10; ++i) {
            l.drag(l.body(l.order), 0, l.body(l.trash), QPoint(20, 20));
        }
        QCOMPARE(Lists::texts(l.body(l.order)), QString());
        // The height it had with one tile: the viewport's.
        QCOMPARE(l.body(l.order)->height(), l.order->viewport()->height());
        QVERIFY(l.body(l.order)->height() > 2 * 24);
    }

    // Where a tile dropped on a list goes.
    void dropRow_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<QString>("after");
        QTest::addRow("on row 1") << QPoint(20, 30) << "a_bc" << "aXbc";
        QTest::addRow("below the last tile") << QPoint(20, 150) << "abc_" << "abcX";
        QTest::addRow("left edge") << QPoint(0, 60) << "abc" << "Xabc";
        QTest::addRow("top edge") << QPoint(20, 0) << "abc" << "Xabc";
    }
    void dropRow() {
        QFETCH(QPoint, pos);
        QFETCH(QString, gap);
        QFETCH(QString, after);
        Lists l(&m_settings);
        l.fill(l.order, QStringLiteral("abc"), false);
        l.fill(l.trash, QStringLiteral("X"), true);
        l.host.show();
        QCOMPARE(l.drag(l.body(l.trash), 0, l.body(l.order), pos), Qt::MoveAction);
        QCOMPARE(l.gapWhileOver, gap);
        QCOMPARE(Lists::texts(l.body(l.order)), after);
        QCOMPARE(Lists::texts(l.body(l.trash)), QStringLiteral("X"));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(l.body(l.order)->items.at(i)->target, QPoint(6, i * 24 + 4));
        }
    }

    // A source tile stays; the target gets an ordinary copy with its values.
    void sourceTileIsCopied() {
        Lists l(&m_settings);
        l.fill(l.trash, QStringLiteral("XY"), true);
        l.host.show();
        CWCLItem* source = l.body(l.trash)->items.at(1);
        source->spare1 = 7;
        source->fieldType = 6;
        source->selected = true;
        QSignalSpy selection(l.body(l.order), &CWCLContainerWidget::itemSel);
        QCOMPARE(l.drag(l.body(l.trash), 1, l.body(l.order), QPoint(20, 10)), Qt::MoveAction);
        QCOMPARE(l.body(l.trash)->items.at(1), source);
        QVERIFY(!source->isHidden());
        const CWCLItem* copy = l.body(l.order)->items.at(0);
        QCOMPARE(copy->text, QStringLiteral("Y"));
        QCOMPARE(copy->fieldIndex, source->fieldIndex);
        QCOMPARE(copy->spare1, 7);
        QCOMPARE(copy->spare2, 1);
        QCOMPARE(copy->fieldType, 6);
        QVERIFY(!copy->keepOnDrag);
        QVERIFY(!copy->selected);
        QVERIFY(!copy->isHidden());
        QCOMPARE(copy->size(), QSize(150, 22));
        // The drop clears the selection.
        QCOMPARE(selection.count(), 1);
        QCOMPARE(selection.at(0).at(0).value<void*>(), nullptr);
    }

    // A press on a tile that a drop made reaches the list's selection
    // signal with that tile.
    void droppedTileReportsItsPress() {
        Lists l(&m_settings);
        l.fill(l.trash, QStringLiteral("XY"), true);
        l.host.show();
        QCOMPARE(l.drag(l.body(l.trash), 1, l.body(l.order), QPoint(20, 10)), Qt::MoveAction);
        CWCLItem* copy = l.body(l.order)->items.at(0);
        QSignalSpy selection(l.body(l.order), &CWCLContainerWidget::itemSel);
        QTest::mousePress(copy, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(selection.count(), 1);
        QCOMPARE(selection.at(0).at(0).value<void*>(), static_cast<void*>(copy));
    }

    // Within one list the dragged tile is replaced by a new one built from
    // the payload: its selection is lost.
    void reorderMakesANewTile() {
        Lists l(&m_settings);
        l.fill(l.order, QStringLiteral("abc"), false);
        l.host.show();
        CWCLItem* old = l.body(l.order)->items.at(0);
        old->selected = true;
        QCOMPARE(l.drag(l.body(l.order), 0, l.body(l.order), QPoint(20, 60)), Qt::MoveAction);
        QCOMPARE(Lists::texts(l.body(l.order)), QStringLiteral("bca"));
        QVERIFY(!l.body(l.order)->items.contains(old));
        QVERIFY(!l.body(l.order)->items.at(2)->selected);
        QCOMPARE(l.body(l.order)->findChildren<CWCLItem*>().size(), 3);
    }

    // Dropping on the list that does not keep drops deletes the tile,
    // wherever the pointer was; the source list has let it go.
    void trashDeletesTheTile_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addRow("on a tile") << QPoint(20, 10);
        QTest::addRow("below the tiles") << QPoint(20, 150);
        QTest::addRow("edge") << QPoint(0, 0);
    }
    void trashDeletesTheTile() {
        QFETCH(QPoint, pos);
        Lists l(&m_settings);
        l.fill(l.order, QStringLiteral("abc"), false);
        l.fill(l.trash, QStringLiteral("XY"), true);
        l.host.show();
        QCOMPARE(l.drag(l.body(l.order), 1, l.body(l.trash), pos), Qt::MoveAction);
        QCOMPARE(Lists::texts(l.body(l.order)), QStringLiteral("ac"));
        QCOMPARE(Lists::texts(l.body(l.trash)), QStringLiteral("XY"));
        QCOMPARE(l.body(l.order)->findChildren<CWCLItem*>().size(), 2);
        QCOMPARE(l.body(l.trash)->findChildren<CWCLItem*>().size(), 2);
    }

    // A cancelled drag, or one dropped where nothing takes it, puts the tile
    // back at its row, visible.
    void refusedDragPutsTheTileBack_data() {
        QTest::addColumn<int>("how");
        QTest::addRow("cancelled over a list") << 0;
        QTest::addRow("dropped on another widget") << 1;
        QTest::addRow("from another kind of widget") << 2;
        QTest::addRow("payload cut short") << 3;
    }
    void refusedDragPutsTheTileBack() {
        QFETCH(int, how);
        Lists l(&m_settings);
        l.fill(l.order, QStringLiteral("abc"), false);
        l.fill(l.trash, QStringLiteral("XY"), true);
        l.host.show();
        CWCLItem* tile = l.body(l.order)->items.at(1);
        QWidget stranger;
        Qt::DropAction result = Qt::MoveAction;
        if (how == 0) {
            result = l.drag(l.body(l.order), 1, l.body(l.trash), QPoint(20, 10), false);
        } else if (how == 1) {
            result = l.drag(l.body(l.order), 1, &stranger, QPoint(20, 10));
        } else if (how == 2) {
            result = l.drag(l.body(l.order), 1, l.body(l.trash), QPoint(20, 10), true, &stranger);
        } else {
            QMimeData data;
            data.setData(CWCLContainerWidget::mimeType, CWCLContainerWidget::payloadOf(tile).left(13));
            QDropEvent dropped(QPoint(20, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            l.body(l.order)->dropSource = [&] { return l.body(l.trash); };
            QApplication::sendEvent(l.body(l.order), &dropped);
            result = dropped.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
        }
        QCOMPARE(result, Qt::IgnoreAction);
        QCOMPARE(l.body(l.order)->items.at(1), tile);
        QVERIFY(!tile->isHidden());
        QCOMPARE(Lists::texts(l.body(l.order)), QStringLiteral("abc"));
        QCOMPARE(Lists::texts(l.body(l.trash)), QStringLiteral("XY"));
        QCOMPARE(tile->target, QPoint(6, 28));
    }

    // A source tile that reached its row stays there when a drag over its
    // list moves its target; an ordinary tile glides to the new target.
    void arrivedSourceTileStays() {
        Lists l(&m_settings);
        l.fill(l.trash, QStringLiteral("XY"), true);
        l.fill(l.order, QStringLiteral("ab"), false);
        l.host.show();
        CWCLItem* source = l.body(l.trash)->items.at(1);
        CWCLItem* plain = l.body(l.order)->items.at(1);
        tick(source, 1);
        QVERIFY(source->arrived);
        l.body(l.trash)->prepareItemPlace(20, 10);
        l.body(l.trash)->updateContainer();
        l.body(l.order)->prepareItemPlace(20, 10);
        l.body(l.order)->updateContainer();
        QCOMPARE(source->target, QPoint(6, 52));
        tick(source, 10);
        tick(plain, 10);
        QCOMPARE(source->pos(), QPoint(6, 28));
        QCOMPARE(plain->pos(), QPoint(6, 52));
    }

    // Each 30 ms step covers half the way, rounded away from zero.
    void glideSteps_data() {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("steps");
        QTest::addRow("down 5") << QPoint(6, 9) << QList<QPoint>{{6, 7}, {6, 8}, {6, 9}, {6, 9}};
        QTest::addRow("up 5, right 1") << QPoint(7, -1) << QList<QPoint>{{7, 1}, {7, 0}, {7, -1}};
        QTest::addRow("distance 1") << QPoint(5, 3) << QList<QPoint>{{5, 3}};
    }
    void glideSteps() {
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, steps);
        CWCLItem tile(&m_settings);
        tile.setPos(6, 4);
        tile.setPos(to.x(), to.y());
        for (const QPoint& p : steps) {
            tick(&tile, 1);
            QCOMPARE(tile.pos(), p);
        }
        QVERIFY(!tile.arrived); // only source tiles stop for good
    }

    // The payload: field index, the two spare numbers, the caption and the
    // field type, big-endian in a stream of version 12.
    void payloadBytes() {
        CWCLItem tile(&m_settings);
        tile.fieldIndex = 3;
        tile.spare1 = 0;
        tile.spare2 = 1;
        tile.text = QStringLiteral("A");
        tile.fieldType = 6;
        const QByteArray expected = QByteArray::fromHex("00000003" "00000000" "00000001" "00000002" "0041" "00000006");
        QCOMPARE(CWCLContainerWidget::payloadOf(&tile), expected);
        CWCLItem back(&m_settings);
        QVERIFY(CWCLContainerWidget::readPayload(expected, &back));
        QCOMPARE(back.text, QStringLiteral("A"));
        QCOMPARE(back.fieldType, 6);
        QVERIFY(!CWCLContainerWidget::readPayload(expected.left(17), &back));
    }

    // A drag without the format is refused on entering.
    void foreignFormatIsRefused() {
        Lists l(&m_settings);
        l.host.show();
        QMimeData data;
        data.setText(QStringLiteral("x"));
        QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l.body(l.order), &enter);
        QVERIFY(!enter.isAccepted());
    }
};


HX_TEST(TestWizardTiles)
#include "tst_wizardtiles.moc"
