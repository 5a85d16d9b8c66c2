/*
 * Runs a column of tiles that can be clicked and reordered by dragging. A press on a tile reaches
 * OnStartDD, which only records the tile and the pointer; processItems, called repeatedly, then
 * turns that into a click, a drag or a drop. During a drag the tile is out of its container's
 * list, a null entry in tiles can hold a row open and dragCopy follows the pointer, so code that
 * walks tiles must expect nulls. The list order is the layout: after a change to it,
 * updateContainer must run to give the tiles new targets, which they reach on their own timers.
 */
#include "reports/CIconList.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/ScrollArea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QTimerEvent>

#include <cstdlib>

namespace {

constexpr int kGlideMs = 30;
// Manhattan distance in pixels at which a press becomes a drag.
constexpr int kDragDistance = 11;

// Integer division drops the remainder, so one is added away from zero first: 5 gives 3, -5 gives
// -3 and 1 gives 1. Plain halving would turn 1 into 0 and leave a tile one pixel short.
int halfAwayFromZero(int d) {
    return d > 0 ? (d + 1) / 2 : (d - 1) / 2;
}

} // namespace

// Static, so replacing one of these changes the pointer source of every strip at once.
std::function<QPoint()> CIconList::cursorPos = [] { return QCursor::pos(); };
std::function<Qt::MouseButtons()> CIconList::mouseButtons = [] { return QGuiApplication::mouseButtons(); };

// ---------------------------------------------------------------------------
// Tiles

CILItem::CILItem(CAppSettings* settings, QWidget* parent) : QWidget(parent), settings(settings) {}

CILItem::~CILItem() {
    if (timerId >= 0) {
        killTimer(timerId);
    }
}

void CILItem::setPos(int x, int y) {
    targetPos = QPoint(x, y);
    // A negative timerId marks a tile that has not been placed yet. Later calls change only the
    // target; the timer keeps running after arrival and picks the new target up.
    if (timerId < 0) {
        move(targetPos);
        timerId = startTimer(kGlideMs);
    }
}

void CILItem::glideStep() {
    // startDrag parks the tile out of view, and gliding on would pull it back to its old row.
    if (dragged) {
        return;
    }
    // A gap of 20 closes in five ticks: 10, 5, 3, 1, 1.
    const int dx = targetPos.x() - x();
    const int dy = targetPos.y() - y();
    if (dx != 0 || dy != 0) {
        move(x() + (dx != 0 ? halfAwayFromZero(dx) : 0), y() + (dy != 0 ? halfAwayFromZero(dy) : 0));
    }
}

void CILItem::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timerId) {
        glideStep();
    }
}

void CILItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture) {
        p.drawImage(QPoint(0, 0), *picture);
    }
    p.setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    p.setFont(QFont(QStringLiteral("Times"), 10));
    const int w = width();
    const int h = height();
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    // Without a count the name gets the taller box. On a 70 by 60 tile that is 65 by 51, against
    // 65 by 43 with a count, which goes right-aligned into 42 by 14 at (20, 40).
    if (countText.isEmpty()) {
        p.drawText(QRect(4, 4, w - 5, h - 9), flags, name);
        return;
    }
    p.drawText(QRect(4, 4, w - 5, h - 17), flags, name);
    p.drawText(QRect(20, h - 20, w - 28, 14), Qt::AlignRight | Qt::AlignVCenter, countText);
}

void CILItem::mousePressEvent(QMouseEvent* event) {
    emit startDD(this);
    QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------------------
// Containers

CILContainer::CILContainer(CAppSettings* settings, QWidget* parent) : QScrollArea(parent), settings(settings) {
    // QScrollArea does not resize its widget by default, so updateContainer has to size inner
    // itself.
    inner = new CILContainerWidget;
    setWidget(inner);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (settings) {
        ScrollArea::setScrollBarStylesheet(this, settings, QStringLiteral("CILContainer "));
    }
}

void CILContainer::calcItemPos(CILItem* tile, int row) {
    tile->setPos(3, row * rowPitch + 4);
}

void CILContainer::updateContainer() {
    const int n = tiles.size();
    const int hc = height();
    // One row more than the entries need stays free at the end: 5 entries in a container 250 high
    // give 6 * 64 = 384. A short list still fills the container's height.
    const int innerHeight = n > 0 ? qMax((n + 1) * rowPitch, hc) : hc;
    inner->resize(tileSize.width() + 8, innerHeight);
    for (int i = 0; i < n; ++i) {
        if (tiles.at(i)) {
            calcItemPos(tiles.at(i), i);
        }
    }
}

void CILContainer::prepareItemPlace(int x, int y) {
    // The old placeholder goes first, so at most one exists and a point outside inner leaves none.
    tiles.removeAll(nullptr);
    const QPoint p = inner->mapFrom(parentWidget(), QPoint(x, y));
    if (p.x() < 1 || p.y() < 1) {
        return;
    }
    if (p.x() < inner->width() && p.y() < inner->height()) {
        // inner moves when scrolled, so the mapped y already counts the scroll offset. y 150 is
        // row 150 / 64 = 2; with a single tile in the list the index is cut to 1, the end.
        const int row = p.y() / rowPitch;
        tiles.insert(qMin(row, tiles.size()), nullptr);
    }
}

void CILContainer::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateContainer();
}

// ---------------------------------------------------------------------------
// Strips

CIconList::CIconList(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings), dataFile(dataFile) {
    setMouseTracking(true);
    auto* container = new CILContainer(settings, this);
    container->resize(100, 250);
    container->move(0, 0);
    containers.append(container);
    if (settings && settings->style) {
        tilePicture = settings->style->iconListItemImage;
    }
}

CIconList::~CIconList() {
    // The copy is a child of the drag layer, not of the strip, so the strip's own child cleanup
    // would not reach it.
    delete dragCopy;
}

bool CIconList::owns(const CILItem* tile) const {
    for (const CILContainer* c : containers) {
        // Compares pointers without reading the tile. A null argument would match a drag
        // placeholder, which is why setCurrentItem tests for null first.
        if (c->tiles.contains(const_cast<CILItem*>(tile))) {
            return true;
        }
    }
    return false;
}

CILItem* CIconList::addItem(const QString& name, int number, CREPage* page) {
    CILContainer* container = containers.first();
    auto* tile = new CILItem(settings, container->inner);
    // The tiles share the strip's one picture by address, so setItemPicture changes what they all
    // paint next.
    tile->picture = &tilePicture;
    tile->number = number;
    tile->page = page;
    tile->name = name;
    tile->resize(container->tileSize);
    connect(tile, &CILItem::startDD, this, &CIconList::OnStartDD);
    container->tiles.append(tile);
    tile->show();
    container->updateContainer();
    return tile;
}

void CIconList::clear() {
    for (CILContainer* c : qAsConst(containers)) {
        for (CILItem* tile : qAsConst(c->tiles)) {
            delete tile;
        }
        c->tiles.clear();
        c->updateContainer();
    }
    currentTile = nullptr;
}

void CIconList::clearSel() {
    for (CILContainer* c : qAsConst(containers)) {
        for (CILItem* tile : qAsConst(c->tiles)) {
            if (tile && tile->selected) {
                tile->selected = false;
                tile->update();
            }
        }
    }
    currentTile = nullptr;
}

// With select, the old selection goes even when tile is null or belongs to another strip, so such
// a call deselects everything. Without select, such a call changes nothing.
void CIconList::setCurrentItem(CILItem* tile, bool select) {
    if (select) {
        clearSel();
    }
    if (!tile || !owns(tile)) {
        return;
    }
    currentTile = tile;
    if (select) {
        tile->selected = true;
    }
    tile->update();
}

void CIconList::setCurrentItemByPData(void* data, bool select) {
    CILItem* found = nullptr;
    if (data) {
        for (CILContainer* c : qAsConst(containers)) {
            for (CILItem* tile : qAsConst(c->tiles)) {
                // The first match wins when several tiles carry the same data.
                if (!found && tile && tile->pData == data) {
                    found = tile;
                }
            }
        }
    }
    setCurrentItem(found, select);
}

CILItem* CIconList::getSelectedItem() const {
    for (const CILContainer* c : containers) {
        for (CILItem* tile : c->tiles) {
            if (tile && tile->selected) {
                return tile;
            }
        }
    }
    return nullptr;
}

void CIconList::OnStartDD(void* tile) {
    auto* item = static_cast<CILItem*>(tile);
    if (owns(item)) {
        currentTile = item;
        item->update();
    }
    pressPos = cursorPos();
    pressed = true;
}

void CIconList::updateList() {
    for (CILContainer* c : qAsConst(containers)) {
        c->updateContainer();
    }
}

void CIconList::setItemPicture(QImage* picture) {
    tilePicture = picture ? *picture : QImage();
}

void CIconList::processItems(QWidget* dragLayer) {
    if (!currentTile) {
        return;
    }
    const QPoint c = cursorPos();
    const bool down = mouseButtons() & Qt::LeftButton;
    if (!down) {
        // Released before the drag distance was reached: this is a click. Only this tile's flag is
        // set; the flags of other tiles are cleared by clearSel or setCurrentItem.
        if (pressed && !dragging) {
            currentTile->selected = true;
            currentTile->update();
            emit itemSelected(currentTile);
        }
        if (!dragging) {
            pressed = false;
        }
    } else if (!dragging && pressed &&
               std::abs(pressPos.x() - c.x()) + std::abs(pressPos.y() - c.y()) >= kDragDistance) {
        // A press at (100, 100) becomes a drag at (106, 105), since 6 + 5 = 11. The same poll then
        // goes on to followDrag.
        startDrag(dragLayer);
    }
    if (!dragging) {
        return;
    }
    if (down) {
        followDrag(dragLayer, c);
    } else {
        endDrag(c);
    }
}

void CIconList::startDrag(QWidget* dragLayer) {
    for (CILContainer* container : qAsConst(containers)) {
        const int at = container->tiles.indexOf(currentTile);
        if (at < 0) {
            continue;
        }
        // Out of the list, the tile is skipped by updateContainer and its row can pass to the
        // placeholder. The source and index are kept for a drop outside the strip.
        container->tiles.removeAt(at);
        dragSource = container;
        dragSourceIndex = at;
        dragging = true;
        currentTile->dragged = true;
        currentTile->move(0, -100);
        dragCopy = new CILItem(settings, dragLayer);
        dragCopy->dragged = true;
        dragCopy->picture = &tilePicture;
        dragCopy->name = currentTile->name;
        dragCopy->number = currentTile->number;
        dragCopy->pData = currentTile->pData;
        dragCopy->selected = currentTile->selected;
        dragCopy->resize(currentTile->size());
        dragCopy->show();
        return;
    }
}

void CIconList::followDrag(QWidget* dragLayer, const QPoint& cursor) {
    if (dragCopy && dragLayer) {
        const QPoint at = dragLayer->mapFromGlobal(cursor);
        // Keeps the copy's full width inside the layer: a layer 500 wide and a copy 70 wide give x
        // from 0 to 430.
        const int x = qMin(dragLayer->width() - dragCopy->width(), qMax(0, at.x() - currentTile->width() / 2));
        const int y = qMin(dragLayer->height(), qMax(0, at.y() - currentTile->height() / 2));
        dragCopy->move(x, y);
        dragCopy->raise();
    }
    const QPoint inStrip = mapFromGlobal(cursor);
    for (CILContainer* container : qAsConst(containers)) {
        container->prepareItemPlace(inStrip.x(), inStrip.y());
        container->updateContainer();
    }
}

void CIconList::endDrag(const QPoint& cursor) {
    CILItem* tile = currentTile;
    const QPoint inStrip = mapFromGlobal(cursor);
    CILContainer* target = nullptr;
    for (CILContainer* container : qAsConst(containers)) {
        if (container->geometry().contains(inStrip)) {
            target = container;
            break;
        }
    }
    if (target) {
        tile->setParent(target->inner);
        // The tile goes in just before the placeholder, which is removed further down: A, null, B
        // becomes A, tile, null, B and then A, tile, B.
        const int g = target->tiles.indexOf(nullptr);
        if (g >= 0) {
            target->tiles.insert(g, tile);
        } else {
            target->tiles.append(tile);
        }
        tile->targetPos = QPoint(3, g * target->rowPitch + 4);
        if (tile->timerId < 0) {
            tile->timerId = tile->startTimer(kGlideMs);
        }
        tile->move(tile->targetPos);
    } else {
        tile->setParent(dragSource->inner);
        // The tile is back in its list before itemDropped is emitted, so a slot finds it there;
        // dragging and currentTile are still set at that moment.
        dragSource->tiles.insert(qMin(dragSourceIndex, dragSource->tiles.size()), tile);
        emit itemDropped(tile, cursor);
    }
    tile->dragged = false;
    // setParent hides a widget, so it has to be shown again.
    tile->show();
    dragging = false;
    pressed = false;
    currentTile = nullptr;
    delete dragCopy;
    dragCopy = nullptr;
    for (CILContainer* container : qAsConst(containers)) {
        container->prepareItemPlace(-1000, -1000);
        container->updateContainer();
    }
    // Sent after either kind of drop, once the drag state is reset and the rows are laid out.
    emit signalItemDrop();
}

void CIconList::resizeEvent(QResizeEvent*) {
    if (!containers.isEmpty()) {
        containers.first()->setGeometry(4, 4, width() - 8, height() - 8);
    }
}

void CIconList::paintEvent(QPaintEvent*) {
    if (!settings || !settings->style) {
        return;
    }
    const QImage& strip = settings->style->iconListImage;
    if (strip.isNull()) {
        return;
    }
    QPainter p(this);
    const int iw = strip.width();
    const int half = strip.height() / 2;
    const int H = height();
    // The strip is drawn in three parts so that its ends keep their shape. With a picture 40 high
    // and a height of 250, rows 0 to 18 go on top, row 19 is stretched over y 19 to 229, and the
    // rows from 21 on start at y 230.
    p.drawImage(QPoint(0, 0), strip, QRect(0, 0, iw, half - 1));
    p.drawImage(QRect(0, half - 1, iw, H - 2 * half + 1), strip, QRect(0, half - 1, iw, 1));
    p.drawImage(QPoint(0, H - half), strip, QRect(0, half + 1, iw, half - 1));
}
