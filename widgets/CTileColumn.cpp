/*
 * Turns mouse and drag events into calls of the virtual hooks that manage the tiles. On the
 * sending side a left press stores pressPos, and a move far enough from it calls startDrag. On the
 * receiving side a hovering payload moves the gap along with the pointer, leaving closes it, and
 * dropEvent lets dropTile decide whether the drop is accepted.
 */
#include "widgets/CTileColumn.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/AweasomePushButton.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMouseEvent>

const QString CTileColumn::mimeType = QStringLiteral("int/x-lm-item");

CTileColumn::CTileColumn(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAcceptDrops(true);
}

CTileColumn::~CTileColumn() = default;

bool CTileColumn::acceptsDrag(const QMimeData* data) const {
    return data && data->hasFormat(mimeType);
}

// The QDrag takes ownership of the mime data. This column becomes the drag's source, which the
// receiving column passes to dropTile.
QDrag* CTileColumn::makeDrag(const QByteArray& payload, const QPixmap& picture) {
    auto* data = new QMimeData;
    data->setData(mimeType, payload);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    return drag;
}

Qt::DropAction CTileColumn::runDrag(const QPointer<QDrag>& drag) {
    const Qt::DropAction result = dragRunner ? dragRunner(drag) : drag->exec(Qt::MoveAction);
    // The drag can be destroyed while it runs, hence the guarded pointer and this check.
    if (drag) {
        drag->deleteLater();
    }
    return result;
}

void CTileColumn::closeGap() {
    // The placeholders must go first, or the layout would still leave their row open.
    removePlaceholders();
    updateContainer();
}

void CTileColumn::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressPos = event->localPos().toPoint();
    }
}

void CTileColumn::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also sends moves without a button, so the button is checked. The distance
    // adds both axes: 6 across and 5 down count as 11, enough for a start distance of 10.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->localPos().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag();
    }
}

void CTileColumn::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrag(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CTileColumn::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(mimeType)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const QPoint pos = event->posF().toPoint();
    prepareItemPlace(pos.x(), pos.y());
    updateContainer();
}

void CTileColumn::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_UNUSED(event)
    closeGap();
}

void CTileColumn::dropEvent(QDropEvent* event) {
    if (dropTile(event->mimeData(), event->posF().toPoint(), event->source())) {
        // The source column's startDrag puts its tile back on any result other than a move, so the
        // action is set before accepting.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void frameTileList(QWidget* owner, QWidget* list, const CAppSettings* settings) {
    auto* label = new QLabel(owner);
    // The label must take the list's geometry before the list shrinks: a list of 100 by 200
    // becomes 98 by 198 and leaves the border visible around it. Both rectangles are in the
    // owner's coordinates, so the list must be its direct child.
    label->setGeometry(list->geometry());
    label->setProperty("werbkw_2", true);
    label->setAlignment(Qt::AlignCenter);
    QString colour = QStringLiteral("rgb(170, 170, 170)");
    if (settings && settings->style) {
        colour = AweasomePushButton::colorRgbStr(settings->style->generateStyleColor(QStringLiteral("aaaaaa"), 0));
    }
    label->setStyleSheet(QStringLiteral("QWidget, QLabel { background: transparent; border: none; }                 "
                                        "     QLabel[werbkw_2=true] { background: transparent; border: 1px solid ") +
                         colour + QStringLiteral("; }"));
    label->lower();
    list->setGeometry(list->geometry().adjusted(1, 1, -1, -1));
}
