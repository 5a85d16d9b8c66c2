// Selection, dragging and dropping on the template editor's canvas. Mouse
// events of the canvas page and its items reach the editor unhandled; their
// points are taken in canvas-page pixels.

#include "structure/CTmplEditor.h"

#include "structure/CTEPageItem.h"
#include "widgets/AweasomeListWidget.h"

#include <QApplication>
#include <QBitmap>
#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Marks a drag as the editor's own. The data under it is empty; what is being dragged is held in
// m_dragged.
const char* const kMime = "int/x-tm-item";
constexpr int kMouseIndexRole = 256;

} // namespace

QPoint CTmplEditor::toPage(const QPoint& editorPos) const {
    return m_pPage->mapFrom(this, editorPos);
}

// Pixels at 0 do not count as on the page. So an accepted press is never (0, 0), the value that
// m_pressPoint uses for "no press".
bool CTmplEditor::onPage(const QPoint& p) const {
    return p.x() > 0 && p.x() < m_pPage->width() && p.y() > 0 && p.y() < m_pPage->height();
}

// Needs a valid item index. The search starts at row 1 and passes over rows whose stored index
// lies outside m_fields.
void CTmplEditor::showFieldRow(int item) {
    const QString id = m_items.at(item)->fieldId();
    for (int r = 1; r < m_pFieldList->count(); ++r) {
        const int index = m_pFieldList->item(r)->data(kMouseIndexRole).toInt();
        if (index < 0 || index >= m_fields.size() || m_fields.at(index).fieldId != id) {
            continue;
        }
        if (m_pFieldList->currentRow() != r) {
            // The canvas already shows this choice: the list must not
            // select on the canvas again.
            disconnect(m_pFieldList, &QListWidget::itemSelectionChanged, this, &CTmplEditor::OnFieldChanged);
            m_pFieldList->setCurrentRow(r);
            // Reconnected in the branch that disconnected it. A connect without that disconnect
            // would make the slot run twice for one change.
            connect(m_pFieldList, &QListWidget::itemSelectionChanged, this, &CTmplEditor::OnFieldChanged);
        }
        return;
    }
}

void CTmplEditor::mousePressEvent(QMouseEvent* event) {
    const QPoint p = toPage(event->pos());
    m_pressPoint = QPoint(0, 0);
    if (!onPage(p)) {
        return;
    }
    // Kept for mouseMoveEvent() and startDrag(), which measure the way and the picture's hot spot
    // from it.
    m_pressPoint = p;
    const int top = isOnItem(p.x(), p.y());
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->button() == Qt::RightButton) {
        if (top < 0) {
            return;
        }
        // Adds to the selection instead of replacing it, so the context menu can act on several
        // items.
        m_items.at(top)->setSelected(true);
        updateFieldsSel();
        showFieldRow(top);
        m_pContextMenu->popup(event->globalPos());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (control) {
        if (top >= 0) {
            m_items.at(top)->setSelected(!m_items.at(top)->isSelected());
        }
        updateFieldsSel();
    } else if (shift) {
        // Takes the item with the highest index under the pointer that is not selected yet, so
        // repeated clicks reach covered items: with 3 and 7 overlapping, the first click adds 7
        // and the second adds 3.
        for (int i = m_items.size() - 1; i >= 0; --i) {
            if (isOnItem(p.x(), p.y(), i) && !m_items.at(i)->isSelected()) {
                m_items.at(i)->setSelected(true);
                break;
            }
        }
        updateFieldsSel();
    } else {
        // A press on an item that is already selected changes nothing, so the whole group can be
        // dragged. A press elsewhere clears the selection and takes the item under it, if there is
        // one.
        const QList<int> selected = getSelected();
        if (selected.isEmpty()) {
            if (top >= 0) {
                selItem(top, true);
            }
        } else if (isOnItems(p.x(), p.y(), selected) < 0) {
            selItem(-1, true);
            if (top >= 0) {
                selItem(top, true);
            }
        }
    }
    if (top >= 0) {
        showFieldRow(top);
    }
}

void CTmplEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onPage(toPage(event->pos()))) {
        OnFieldDoubleClicked(nullptr);
    }
}

void CTmplEditor::mouseReleaseEvent(QMouseEvent*) {
    QApplication::restoreOverrideCursor();
    setCursor(Qt::ArrowCursor);
    m_pressPoint = QPoint(0, 0);
}

void CTmplEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || m_pressPoint.isNull()) {
        return;
    }
    const QPoint moved = toPage(event->pos()) - m_pressPoint;
    // Sideways and downward movement are added up: 6 right and 5 down count as 11. Shorter moves
    // remain a click.
    if (moved.manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    startDrag();
}

void CTmplEditor::startDrag() {
    m_dragged = getSelected();
    const int under = isOnItem(m_pressPoint.x(), m_pressPoint.y());
    if (under < 0 && m_dragged.isEmpty()) {
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMime), QByteArray());
    if (m_dragged.isEmpty()) {
        selItem(under, true);
        m_dragged = {under};
    }
    QRect bounds;
    for (int i : qAsConst(m_dragged)) {
        bounds = bounds.united(m_items.at(i)->geometry());
    }
    QImage picture(bounds.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        for (int i : qAsConst(m_dragged)) {
            CTEPageItem* item = m_items.at(i);
            painter.save();
            painter.translate(item->pos() - bounds.topLeft());
            painter.setFont(item->font());
            item->drawItem(&painter, false, true);
            painter.restore();
        }
    }
    QPixmap pixmap = QPixmap::fromImage(picture);
    // Cuts the picture to the drawn items, so the gaps between them stay see-through.
    pixmap.setMask(QBitmap::fromImage(picture.createAlphaMask()));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    // Keeps the picture where it was gripped: a press at (50, 40) with bounds starting at (32, 24)
    // gives (18, 16).
    drag->setHotSpot(m_pressPoint - bounds.topLeft());
    for (int i : qAsConst(m_dragged)) {
        m_items.at(i)->setItemShown(false);
    }
    // Blocks until the drag ends, and dropEvent() runs inside this call. So m_dragged is cleared
    // only afterwards, and the items are shown again however the drag ended.
    drag->exec(Qt::MoveAction);
    for (int i : qAsConst(m_dragged)) {
        // Events are handled during the drag, so an index is checked against the list again before
        // use.
        if (i < m_items.size()) {
            m_items.at(i)->setItemShown(true);
        }
    }
    m_dragged.clear();
}

void CTmplEditor::dragEnterEvent(QDragEnterEvent* event) {
    qDebug() << "CTmplEditor::dragEnterEvent";
    // The format alone is not enough: without a drag under way in this editor, m_dragged is empty
    // and the drag is not accepted.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kMime)) && !m_dragged.isEmpty()) {
        event->acceptProposedAction();
    }
}

void CTmplEditor::dragMoveEvent(QDragMoveEvent*) {}

void CTmplEditor::dragLeaveEvent(QDragLeaveEvent*) {}

void CTmplEditor::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kMime)) || m_dragged.isEmpty()) {
        event->ignore();
        return;
    }
    const QPoint offset = toPage(event->pos()) - m_pressPoint;
    const int pageW = m_pPage->width();
    const int pageH = m_pPage->height();
    for (int i : qAsConst(m_dragged)) {
        if (i < 0 || i >= m_items.size()) {
            continue;
        }
        CTEPageItem* item = m_items.at(i);
        // Both coordinates go to the nearest cell, so a straight drag keeps
        // its line; each item is kept inside the page on its own.
        const int x = qBound(0, item->x() + offset.x(), qMax(0, pageW - item->width()));
        const int y = qBound(0, item->y() + offset.y(), qMax(0, pageH - item->height()));
        // Adding 4 before the division rounds to the nearest multiple of 8: 11 becomes 8 and 13
        // becomes 16.
        int left = ((x + 4) & 0xFFFF) / 8 * 8;
        int top = ((y + 4) & 0xFFFF) / 8 * 8;
        // Rounding up can cross the edge: on a page 304 wide, an item 100 wide at 204 rounds to
        // 208 and ends at 308, so it steps back to 200.
        if (left + item->width() > pageW) {
            left -= 8;
        }
        if (top + item->height() > pageH) {
            top -= 8;
        }
        // An item larger than the page would get a negative place here; it starts at 0 instead.
        item->move(qMax(0, left), qMax(0, top));
        item->updateGeometry();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
