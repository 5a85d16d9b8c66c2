// Items created from dropped image files: the records and image files are
// made on the main thread, image by image; each item's thumbnails are built
// by a task of the global thread pool.
#include "mainwindow/CDedorazor.h"

#include "images/CStorage.h"
#include "mainwindow/CStatusWidget.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CListWidget.h"
#include "widgets/CProgressDialog.h"

#include <QFileInfo>
#include <QFutureInterface>

namespace {

// At most this many thumbnail tasks run ahead of the main thread.
constexpr int kBatch = 50;

// Polls the futures every 5 ms in a local event loop until all have
// finished, so the window keeps repainting while it waits.
void awaitAll(const QList<QFuture<void>>& futures) {
    int next = 0;
    while (next < futures.size()) {
        while (next < futures.size() && futures.at(next).isFinished()) {
            ++next;
        }
        if (next < futures.size()) {
            wait(5);
        }
    }
}

QFuture<void> cancelledFuture() {
    QFutureInterface<void> refused;
    refused.reportStarted();
    refused.reportCanceled();
    refused.reportFinished();
    return refused.future();
}

} // namespace

void CDedorazor::createItemFromImage(QStringList images) {
    imagesToAdd = images;
    const int n = images.size();
    pImageItemsProgress = new CProgressDialog(StaticTranslate::t(QStringLiteral("Creating items...")),
                                              StaticTranslate::t(QStringLiteral("Cancel")), 0, 100, this);
    pImageItemsProgress->setStyleSheet(pImageItemsProgress->styleSheet() + settings->style->progressBarSheet);
    pImageItemsProgress->hideCancelButton();
    pImageItemsProgress->setValue(0);
    pImageItemsProgress->show();
    wait(200);
    pImageItemsProgress->calcDecimalSpaces(n);

    QList<QFuture<void>> pending;
    for (int i = 0; i < n; ++i) {
        pending.append(createItemFromImage(images.at(i), i));
        pImageItemsProgress->setValueWait((i + 1) * 98.0 / n, 1);
        if (pending.size() >= kBatch) {
            awaitAll(pending);
            pending.clear();
        }
    }
    pImageItemsProgress->setValueWait(99, 1);
    // The last tasks are awaited too: the views and a following delete must
    // find every item's thumbnails in place.
    awaitAll(pending);

    datafile->OnChectDBToUStaticID();
    UpdateList(true, false, QString());
    catList->updateMenu(datafile);
    listWidget->updateThumbs(datafile);
    updateControlStatus(false, false);
    pStatusWidget->addStatus(StaticTranslate::t(QStringLiteral("Item added")));
    if (itemPreview && itemPreview->statsFace()) {
        itemPreview->slotStatsRefresh();
    }
    pImageItemsProgress->close();
    delete pImageItemsProgress;
    pImageItemsProgress = nullptr;
}

void CDedorazor::awaitThumbTasks() {
    // The store's own wait blocks; this one keeps the window painting.
    while (m_pStorage && m_pStorage->thumbTasksRunning()) {
        wait(5);
    }
}

QFuture<void> CDedorazor::createItemFromImage(QString imagePath) {
    return createItemFromImage(imagePath, -1);
}

QFuture<void> CDedorazor::createItemFromImage(QString imagePath, int threadId) {
    // A database without fields has nowhere to keep the image: refused
    // before anything is copied into its folder.
    if (datafile->doc.docHeader.isEmpty()) {
        return cancelledFuture();
    }
    auto* record = new CDataFile::slinedata;
    datafile->construcDataLine(record, QStringList{imagePath}, true);
    if (record->fieldsSize() == 0) {
        delete record;
        return cancelledFuture();
    }
    if (datafile->doc.docHeader.at(0).type == CDataFile::etString) {
        const QString id = datafile->doc.getFieldName(0);
        const QString name = QFileInfo(imagePath).baseName();
        record->setStringValue(0, name, CDataFile::etString, id);
        if (datafile->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty()) {
            record->setStringValueNoModified(0, name, CDataFile::etString, id);
        } else {
            record->setTextValueNoModified(0, name, CDataFile::etString, id);
        }
    }
    record->time = QDateTime::currentDateTimeUtc();
    record->staticID = 0;
    datafile->doc.records.append(record);
    datafile->localData.modified = true;

    LoadThumbIconArgs args;
    args.recordIndex = datafile->doc.records.size() - 1;
    const int icon = datafile->indexByFieldType(CDataFile::etIcon);
    if (icon >= 0) {
        const CDataFile::SDTIcon holder = record->getSdtIcon(icon, datafile->doc.getFieldName(icon));
        args.thumbs = holder.listImages;
        args.iconUid = holder.uid;
    }
    const int list = datafile->indexByFieldType(CDataFile::etImageList);
    if (list >= 0) {
        args.images = record->getListIdNameImg(list, datafile->doc.getFieldName(list));
    }
    args.taskIndex = threadId;
    return m_pStorage->startLoadThumbIconThread(args);
}
