// The details area below the tiles: the selected database's picture (an
// "Open" and a "Restore" button under the pointer), its texts and its path
// as a link. Painted, not widgets; a 10 ms poll of the pointer lights them.
#include "mainwindow/COpenFileDlg.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/CEListWidget.h"
#include "widgets/TextCut.h"

#include <QFontMetrics>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPainter>
#include "settings/ProgramText.h"

QString COpenFileDlg::cutToLength(QString text, int maxWidth, QFont font) {
    return ::cutToLength(text, maxWidth, font);
}

void COpenFileDlg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    QFont font = painter.font();
    const int W = width();
    const int H = height();
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, true);
        CAppStyle::setTitleStyle(painter, DLG_NEW_DATABASE);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(QPoint(0, H - 95), QPoint(W + 9, 2 * H - 96)), QColor("#373737"));
    if (dbFiles.isEmpty()) {
        return;
    }
    const bool selected = selectedIndex >= 0 && selectedIndex < dbFiles.size();
    if (selected) {
        QListWidgetItem* tile = pList->item(selectedIndex);
        const QImage picture = tile ? tile->data(g_nDBIconRole).value<QImage>() : QImage();
        if (!picture.isNull()) {
            painter.drawImage(QPoint(15, H - 79), picture.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        if (openHovered || restoreHovered) {
            const QBrush oldBrush = painter.brush();
            const QFont oldFont = painter.font();
            painter.setBrush(QColor(0x08, 0x08, 0x08, 0x44));
            painter.drawRect(QRect(QPoint(15, H - 79), QPoint(78, H - 16)));
            painter.setBrush(QColor(0xff, 0xff, 0xff, 0x88));
            if (openHovered) {
                painter.drawRect(QRect(QPoint(15, H - 79), QPoint(78, H - 48)));
            } else {
                painter.drawRect(QRect(QPoint(15, H - 47), QPoint(78, H - 16)));
            }
            painter.setPen(Qt::white);
            QFont label = painter.font();
            label.setPixelSize(12);
            label.setWeight(75);
            painter.setFont(label);
            const QFontMetrics metrics(label);
            const QString open = t("Open");
            const QString restore = t("Restore");
            const int h = metrics.height();
            painter.drawText(45 - metrics.horizontalAdvance(open) / 2, H - (130 - h) / 2, open);
            painter.drawText(45 - metrics.horizontalAdvance(restore) / 2, H - (70 - h) / 2, restore);
            painter.setFont(oldFont);
            painter.setBrush(oldBrush);
        }
    }
    painter.setPen(Qt::white);
    if (selected) {
        sDBFileExt record = *dbFiles.at(selectedIndex);
        font.setPixelSize(14);
        painter.setFont(font);
        QString sizeText;
        if (!sizeCacheText.isEmpty() && !sizeCachePath.isEmpty() && sizeCachePath == record.filePath) {
            sizeText = sizeCacheText;
        } else {
            sizeText = CDataFile::calcDbSize(record.filePath);
            sizeCacheText = sizeText;
            sizeCachePath = record.filePath;
        }
        if (record.numOfImages == -1) {
            CDataFile::calcDbIamgesAndFilesSize(record.filePath, &record.sizeOfImages, &record.numOfImages,
                                                &record.sizeOfUserFiles, &record.numOfUserFiles);
            // Large folders are counted once; small ones again at every paint.
            if (record.numOfImages > 1000 || record.numOfUserFiles > 1000) {
                *dbFiles[selectedIndex] = record;
            }
        }
        const QString items = t("Items") + QStringLiteral(": ") + QString::number(record.itemCount);
        const QString text = cutToLength(record.docName, W - 120, painter.font()) + QStringLiteral(" (") + sizeText +
                             QStringLiteral(")\n") + items + QStringLiteral("\n") + lastModifiedText;
        painter.drawText(QRect(QPoint(95, H - 79), QPoint(W - 21, H - 6)), Qt::AlignLeft, text);
        const QString counts = t("Images") + QStringLiteral(": ") + QString::number(record.numOfImages) +
                               QStringLiteral(",  ") + record.sizeOfImages + QStringLiteral("\n") + t("User files") +
                               QStringLiteral(": ") + QString::number(record.numOfUserFiles) + QStringLiteral(",  ") +
                               record.sizeOfUserFiles;
        const QFontMetrics metrics(painter.font());
        const int c = qMax(120, qMax(metrics.horizontalAdvance(items), metrics.horizontalAdvance(lastModifiedText)));
        painter.drawText(QRect(QPoint(c + 110, H - 62), QPoint(c + W - 286, H + 11)), Qt::AlignLeft, counts);
    }
    if (!settings || !settings->hideDatabasePath) {
        pathLinkText = selected ? dbFiles.at(selectedIndex)->filePath : QString();
        font.setPointSize(10);
        painter.setFont(font);
        if (pathHovered) {
            painter.setPen(QColor("#86b3f2"));
        }
        painter.drawText(QRect(QPoint(95, H - 24), QPoint(W - 316, H + 49)), Qt::AlignLeft,
                         cutToLength(pathLinkText, W - 410, painter.font()));
        delete pPathMetrics;
        pPathMetrics = new QFontMetrics(painter.font());
    }
}

void COpenFileDlg::mouseMove() {
    mouseMoveAt(mapFromGlobal(QCursor::pos()));
}

void COpenFileDlg::mouseMoveAt(const QPoint& position) {
    if (!isVisible()) {
        return;
    }
    const int x = position.x();
    const int y = position.y();
    const int H = height();
    const int fw = pPathMetrics->horizontalAdvance(pathLinkText);
    const int fh = pPathMetrics->height();
    const bool onLink = !(x < 95 || x > 95 + fw || y < H - 24 || y > H - 24 + fh);
    if (!onLink) {
        if (pathHovered) {
            setCursor(savedCursor);
            pathHovered = false;
            update();
        }
    } else if (!pathHovered) {
        savedCursor = cursor();
        setCursor(Qt::PointingHandCursor);
        pathHovered = true;
        update();
    }
    if (onLink || x >= 15) {
        if (x < 80 && y >= H - 79 && y <= H - 47) {
            restoreHovered = false;
            if (!openHovered) {
                openHovered = true;
                setCursor(Qt::PointingHandCursor);
                update();
            }
            return;
        }
        if (x < 80 && y > H - 47 && y <= H - 15) {
            openHovered = false;
            if (!restoreHovered) {
                restoreHovered = true;
                setCursor(Qt::PointingHandCursor);
                update();
            }
            return;
        }
    }
    if (openHovered || restoreHovered) {
        openHovered = false;
        restoreHovered = false;
        setCursor(Qt::ArrowCursor);
        update();
    }
}

void COpenFileDlg::mousePressEvent(QMouseEvent* event) {
    Q_UNUSED(event);
    if (pathHovered) {
        revealSelected();
    }
    if (openHovered) {
        const QList<QListWidgetItem*> selected = pList->selectedItems();
        if (!selected.isEmpty()) {
            emit pList->itemDoubleClicked(selected.first());
        }
    } else if (restoreHovered) {
        onRestore();
    }
    isMousePressed = true;
}

void COpenFileDlg::enterEvent(QEvent* event) {
    Q_UNUSED(event);
}
