// The tile list: how a tile is painted, how the list is laid out and
// centred, how the manager follows the selection, how arrow keys keep the
// selected tile in view and how dragging exchanges two databases.
#include "mainwindow/COpenFileDlg.h"

#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeLabel.h"
#include "widgets/CEListWidget.h"
#include "widgets/ScrollArea.h"

#include <QCache>
#include <QFileInfo>
#include <QLabel>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>
#include "settings/ProgramText.h"

// Qt's own blur, the one its drop-shadow effect uses.
Q_DECL_IMPORT void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

// ---------------------------------------------------------------------------
// Painting a tile

QImage MaterializeItemDelegate::shadowImage(int w, int h, int fh) {
    // Every tile of a list has the same size: the blur is made once per size.
    static QCache<QString, QImage> cache(16);
    const QString key = QStringLiteral("%1x%2x%3").arg(w).arg(h).arg(fh);
    if (QImage* cached = cache.object(key)) {
        return *cached;
    }
    QImage shape(w + 40, h + fh + 40, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const int bottom = h + 19 + int(std::floor(1.2 * fh + 3));
        p.fillRect(QRect(QPoint(17, 17), QPoint(w + 22, bottom)), Qt::white);
    }
    QImage blurred(shape.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        QPainter p(&blurred);
        qt_blurImage(&p, shape, 30, false, true);
    }
    {
        QPainter p(&blurred);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(blurred.rect(), QColor(171, 173, 191));
    }
    cache.insert(key, new QImage(blurred));
    return blurred;
}

void MaterializeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    // The decoration is the text "disable icon": no picture is drawn, and
    // no room for one is kept, or the icon view would lay the item text out
    // below an empty icon area, outside the tile.
    if (index.data(Qt::DecorationRole).userType() == QMetaType::QString) {
        copy.features &= ~QStyleOptionViewItem::HasDecoration;
        copy.decorationSize = QSize();
    }
    const QRect r = option.rect;
    const int fh = option.fontMetrics.height();

    painter->save();
    const QImage shadow = shadowImage(r.width(), r.height(), fh);
    painter->drawImage(QRect(r.x() - 20, r.y() - 5, r.width() + 40, r.height() + 30), shadow);
    painter->restore();
    QStyledItemDelegate::paint(painter, copy, index);

    painter->save();
    painter->setPen(QColor((option.state & QStyle::State_Selected) ? "#c7ddfa" : "#6281AB"));
    painter->setFont(index.data(g_nDBFontRole).value<QFont>());
    painter->drawText(QPoint(r.x() + 20, r.y() + 20), index.data(g_nDBNameRole).toString());
    const QImage icon = index.data(g_nDBIconRole).value<QImage>();
    if (!icon.isNull()) {
        painter->drawImage(QPoint(r.x() + r.width() - 60, r.y() + 5),
                           icon.scaled(55, 55, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// Layout

void COpenFileDlg::resizeEvent(QResizeEvent* event) {
    if (event) {
        QWidget::resizeEvent(event);
    }
    const int W = width();
    const int H = height();
    pRightPanel->resize(150, H);
    pRightPanel->move(W - 150, 0);
    pBottomPanel->resize(W - 150, 100);
    pBottomPanel->move(0, H - 100);

    const int avail = W - scrollBarWidth;
    const int columns = qMax(1, avail / 272);
    pList->setOneRowElementsCount(columns);
    const int n = rowItems.size();
    const int rows = (n + columns - 1) / columns;
    const int rest = columns < n ? avail % 272 : avail - 272 * n;
    const int margin = (rest - 5) / 2;

    pScrollArea->resize(W - margin, H - 95);
    pScrollArea->move(margin, 0);
    pLeftMargin->resize(margin + 10, pScrollArea->height());
    if (pList->isVisible() || !pList->isHidden()) {
        pListHost->resize(pScrollArea->width(), 93 * rows + 30);
    }
    placeWaitLoadIcon();
}

void COpenFileDlg::placeWaitLoadIcon() {
    const int W = width();
    const int H = height();
    pLoadingLabel->move(int(W / 2 - 0.65 * pLoadingLabel->width()),
                        H / 2 - pLoadingLabel->height() / 2 - pWaitIcon->height());
    pWaitIcon->move(W / 2 - pWaitIcon->width(), H / 2 - pWaitIcon->height() / 2);
}

// ---------------------------------------------------------------------------
// Following the selection

void COpenFileDlg::setIsMousePressedTrue() {
    isMousePressed = true;
}

void COpenFileDlg::OnSelected() {
    pressedRow = pList->currentRow();
    if (!isMousePressed) {
        setIsMousePressedFalse(true);
    }
}

void COpenFileDlg::setIsMousePressedFalse() {
    setIsMousePressedFalse(true);
}

void COpenFileDlg::setIsMousePressedFalse(bool needRepaint) {
    isMousePressed = false;
    const int i = currentRecord();
    if (i >= 0) {
        selectedPath = dbFiles.at(i)->filePath;
        selectedIndex = i;
    } else {
        selectedIndex = -1;
    }
    if (needRepaint) {
        update();
    }
}

void COpenFileDlg::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    isMousePressed = false;
}

void COpenFileDlg::onSelectItem() {
    if (!pList || dbFiles.isEmpty() || pList->currentRow() < 0) {
        return;
    }
    const int row = pList->currentRow();
    if (row >= dbFiles.size()) {
        lastModifiedText = QStringLiteral("......");
    } else {
        const QFileInfo info(dbFiles.at(row)->filePath);
        if (info.exists() && dataFile) {
            // An empty window takes the selected file's name, so the image
            // store and the manager's commands name the same database.
            if (dataFile->isDocEmpty()) {
                dataFile->setCFileName(info.fileName());
            }
            lastModifiedText = info.lastModified().toString(dataFile->doc.curSettings.dateFormat);
        } else {
            lastModifiedText = QStringLiteral("......");
        }
    }
    update();
}

// ---------------------------------------------------------------------------
// Keeping the selected tile in view

void COpenFileDlg::selectedRowChangedDown(int row) {
    const int g = 93;
    QScrollBar* bar = pScrollArea->verticalScrollBar();
    const int v = bar->value();
    const int A = pScrollArea->height();
    const int f = pList->getSelectedColumn() == 0 ? 1 : 0;
    if (row * g < v) {
        bar->setValue(row * g);
        return;
    }
    const int b = (row + f + 1) * g - A;
    if (b > v) {
        bar->setValue(b + 20);
    }
}

void COpenFileDlg::selectedRowChangedUp(int row) {
    const int g = 93;
    QScrollBar* bar = pScrollArea->verticalScrollBar();
    const int v = bar->value();
    const int A = pScrollArea->height();
    const int f = pList->getSelectedColumn() == 0 ? 1 : 0;
    const int top = (row + f - 2) * g;
    if (v + A < top + g) {
        bar->setValue(top + g - A + 20);
    } else if (top < v) {
        bar->setValue(top);
    }
}

// ---------------------------------------------------------------------------
// Exchanging two databases by dragging one tile onto another

void COpenFileDlg::OnMoved() {
    selectedIndex = -1;
    while (pList->count() > dbFiles.size()) {
        delete pList->takeItem(pList->count() - 1);
    }
    const int s = pressedRow;
    if (s >= 0 && s < pList->count()) {
        const QVariant key = pList->item(s)->data(Qt::UserRole);
        int i = -1;
        for (int row = 0; row < pList->count(); ++row) {
            if (row != s && pList->item(row)->data(Qt::UserRole) == key) {
                i = row;
                break;
            }
        }
        if (i >= 0) {
            const int lo = qMin(i, s);
            const int hi = qMax(i, s);
            const auto exchange = [lo, hi](auto& list) {
                if (hi < list.size()) {
                    list.move(lo, hi);
                    list.move(hi - 1, lo);
                }
            };
            exchange(dbFiles);
            exchange(rowItems);
            exchange(settings->databases);
            for (int row : {i, s}) {
                if (row >= dbFiles.size()) {
                    continue;
                }
                const sDBFileExt* record = dbFiles.at(row);
                QListWidgetItem* item = pList->item(row);
                item->setData(g_nDBIconRole, record->icon);
                item->setData(Qt::UserRole, row);
                item->setData(Qt::DisplayRole, tileText(record->itemCount, CDataFile::calcDbSize(record->filePath)));
                item->setData(g_nDBNameRole, cutToLength(record->docName, 150, rowFont));
                item->setData(Qt::DecorationRole, QStringLiteral("disable icon"));
                item->setData(g_nDBFontRole, rowFont);
                if (row < rowItems.size()) {
                    rowItems[row].first = item;
                }
            }
        }
    }
    pList->reset();
    pressedRow = -1;
    update();
}
