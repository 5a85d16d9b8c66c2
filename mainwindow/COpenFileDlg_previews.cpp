// Reading the headers of the known databases and building the tiles. A read
// runs in one pool task (or on the main thread for the synchronous load)
// and produces data only; tiles, records and the known list change on the
// main thread.
#include "mainwindow/COpenFileDlg.h"

#include "settings/CAppSettings.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeLabel.h"
#include "widgets/CEListWidget.h"
#include "widgets/ScrollArea.h"

#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidgetItem>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QScrollBar>
#include <QtConcurrent>
#include "settings/ProgramText.h"

QMutex mutexloadDBPreviews;

namespace {

const QString kBroken = QStringLiteral("(Broken)");

} // namespace

QString COpenFileDlg::tileText(int items, const QString& size) {
    return QStringLiteral("\n") + t("Items") + QStringLiteral(": ") + QString::number(items) + QStringLiteral("\n") +
           t("Size") + QStringLiteral(": ") + size;
}

COpenFileDlg::LoadResult COpenFileDlg::readRecords(const QStringList& paths, const QString& noImagePath,
                                                   int generation, const std::atomic<bool>* cancel) {
    LoadResult result;
    result.generation = generation;
    for (const QString& path : paths) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        sDBFileExt record;
        if (CDataFile::loadDBPreview(path, record, noImagePath, nullptr)) {
            record.filePath = path;
        } else {
            const QFileInfo info(path);
            if (!info.exists() || !info.isFile()) {
                result.missing << path;
                continue;
            }
            record.filePath = path;
            record.docName = info.fileName() + QLatin1Char(' ') + kBroken;
            record.itemCount = 0;
            record.broken = true;
            if (record.icon.isNull()) {
                record.icon.load(noImagePath);
            }
        }
        record.sizeText = CDataFile::calcDbSize(record.filePath);
        result.records.append(record);
    }
    if (cancel && cancel->load()) {
        result.cancelled = true;
    }
    return result;
}

void COpenFileDlg::preloadDBPreviews() {
    if (!previewFuture.isFinished()) {
        return;
    }
    pList->clearSelection();
    pScrollArea->verticalScrollBar()->setValue(0);
    const QStringList paths = settings->databases;
    const QString noImage = settings->imagesPath + QStringLiteral("noimage.png");
    const int generation = ++startedGeneration;
    const std::shared_ptr<std::atomic<bool>> cancel = cancelFlag;
    // The manager waits for this task before it goes, so the pointer names
    // it for as long as the task runs; a queued call it has not taken yet is
    // dropped with it.
    COpenFileDlg* target = this;
    previewFuture = QtConcurrent::run([target, paths, noImage, generation, cancel]() {
        LoadResult result;
        {
            QMutexLocker lock(&mutexloadDBPreviews);
            result = readRecords(paths, noImage, generation, cancel.get());
        }
        if (result.cancelled || cancel->load()) {
            return;
        }
        QMetaObject::invokeMethod(
            target,
            [target, result]() mutable {
                if (target->applyResult(result)) {
                    target->finishLoad(false);
                }
            },
            Qt::QueuedConnection);
    });
}

void COpenFileDlg::preloadDBPreviews(QEvent* event) {
    Q_UNUSED(event);
    preloadDBPreviews();
}

void COpenFileDlg::loadDBPreviews() {
    loadDBPreviews(false, false);
}

void COpenFileDlg::loadDBPreviews(bool focusList, bool unused) {
    Q_UNUSED(unused);
    if (!pList || !pScrollArea) {
        return;
    }
    // The end of a load pauses in the event loop; a load asked for then
    // runs once that one has finished.
    if (syncLoadRunning) {
        syncLoadPending = true;
        return;
    }
    syncLoadRunning = true;
    do {
        syncLoadPending = false;
        pList->clearSelection();
        pScrollArea->verticalScrollBar()->setValue(0);
        LoadResult result;
        {
            // Waits here while a pool task reads.
            QMutexLocker lock(&mutexloadDBPreviews);
            result = readRecords(settings->databases, settings->imagesPath + QStringLiteral("noimage.png"),
                                 ++startedGeneration, cancelFlag.get());
        }
        if (result.cancelled || !applyResult(result)) {
            break;
        }
        finishLoad(focusList);
    } while (syncLoadPending && !cancelFlag->load());
    syncLoadRunning = false;
}

bool COpenFileDlg::applyResult(LoadResult& result) {
    if (result.generation <= appliedGeneration || cancelFlag->load()) {
        return false;
    }
    appliedGeneration = result.generation;
    for (const QString& path : qAsConst(result.missing)) {
        settings->databases.removeOne(path);
    }
    // Tiles stay bound to their databases: when the list of files changed,
    // they are built anew instead of being refreshed in place.
    QStringList oldPaths;
    for (const sDBFileExt* record : qAsConst(dbFiles)) {
        oldPaths << record->filePath;
    }
    QStringList newPaths;
    for (const sDBFileExt& record : qAsConst(result.records)) {
        newPaths << record.filePath;
    }
    if (rowsBuilt && oldPaths != newPaths) {
        clearTiles();
        rowsBuilt = false;
        lastOpenedRow = -1;
        selectedIndex = -1;
    }
    sizeCachePath.clear();
    sizeCacheText.clear();
    qDeleteAll(dbFiles);
    dbFiles.clear();
    for (const sDBFileExt& record : qAsConst(result.records)) {
        dbFiles.append(new sDBFileExt(record));
    }
    return true;
}

void COpenFileDlg::clearTiles() {
    if (pList) {
        pList->clear();
    }
    rowItems.clear();
}

void COpenFileDlg::buildTiles() {
    for (int i = 0; i < dbFiles.size(); ++i) {
        if (cancelFlag->load()) {
            return;
        }
        const sDBFileExt* record = dbFiles.at(i);
        const QString text = tileText(record->itemCount, record->sizeText);
        QIcon icon(QPixmap::fromImage(record->icon));
        icon.addPixmap(QPixmap::fromImage(record->icon), QIcon::Selected, QIcon::Off);

        QListWidgetItem* item = nullptr;
        bool isNew = false;
        if (rowsBuilt && i < rowItems.size()) {
            item = pList->item(i);
            if (!item) {
                continue;
            }
        } else {
            item = new QListWidgetItem(icon, text);
            isNew = true;
        }
        // Every load reads the headers again: a database saved meanwhile
        // shows its new item count and size.
        item->setData(Qt::DisplayRole, text);
        item->setData(g_nDBNameRole, cutToLength(record->docName, 150, rowFont));
        if (isNew || i == lastOpenedRow) {
            item->setData(Qt::SizeHintRole, rowWidth >= 0 ? QVariant(QSize(rowWidth, 65)) : QVariant());
            QFont font = item->font();
            font.setPixelSize(13);
            item->setData(Qt::FontRole, font);
            item->setData(Qt::UserRole, i);
            item->setFlags(item->flags() | Qt::ItemIsDropEnabled);
            item->setData(Qt::TextAlignmentRole, int(Qt::AlignLeft));
            if (isNew) {
                pList->addItem(item);
                rowItems.append(qMakePair(item, record->docName));
            } else if (i < rowItems.size()) {
                rowItems[i].second = record->docName;
            }
            item->setData(Qt::DecorationRole, QStringLiteral("disable icon"));
        }
        item->setData(g_nDBIconRole, record->icon);
        item->setData(g_nDBFontRole, rowFont);
    }
}

void COpenFileDlg::finishLoad(bool focusList) {
    if (pList) {
        buildTiles();
    } else {
        qDebug() << "ERR 98456132 colIcon == NULL";
    }
    if (!cancelFlag->load() && pList && pList->count() > 0) {
        pList->setCurrentRow(0);
        setIsMousePressedFalse(false);
        pList->item(0)->setSelected(true);
        if (focusList) {
            pList->setFocus(Qt::OtherFocusReason);
            onSelectItem();
        } else if (!pList->selectedItems().isEmpty()) {
            emit pList->itemClicked(pList->selectedItems().first());
        }
    } else if (pList && pList->count() == 0) {
        selectedIndex = -1;
        selectedPath.clear();
    }
    rowsBuilt = true;
    previewsPreloaded = true;
    if (showColIconAfterLoadPreview) {
        QPointer<COpenFileDlg> self(this);
        wait(1);
        if (!self) {
            return;
        }
        emit needShowColicon();
        wait(1);
        if (!self) {
            return;
        }
        emit needRepaintColicon();
        wait(1);
    }
}

void COpenFileDlg::showColIcon() {
    if (showColIconAfterLoadPreview && pList->isHidden()) {
        pWaitIcon->hide();
        pLoadingLabel->hide();
        pList->show();
        resizeEvent(nullptr);
    }
}

void COpenFileDlg::showColIcon(bool show) {
    if (!showColIconAfterLoadPreview) {
        return;
    }
    if (show) {
        if (!pList->isHidden()) {
            return;
        }
        pWaitIcon->hide();
        pLoadingLabel->hide();
        pList->show();
    } else {
        pList->hide();
        pLoadingLabel->show();
        pWaitIcon->show();
    }
}

void COpenFileDlg::repaintColicon() {
    // Two layout passes: the list settles its grid only after the second.
    if (frame) {
        const QSize size = frame->size();
        frame->resize(size.width(), size.height() - 1);
        frame->resize(size);
    } else {
        const QSize size = this->size();
        QWidget::resize(size.width(), size.height() - 1);
        QWidget::resize(size);
    }
    pList->setBlockPaint(false);
    pList->viewport()->update();
}
