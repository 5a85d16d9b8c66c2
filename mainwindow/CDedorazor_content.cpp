// The content host, the two view switches (grid or cards, item page or
// statistics), rebinding the grid to the open database, the start-up tick
// and the small window services.
#include "mainwindow/CDedorazor.h"

#include "platform/DesktopServices.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomePushButton.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "widgets/CProgressDialog.h"

#include <QDebug>
#include <QEventLoop>
#include <QSlider>
#include <QTimer>
#include <memory>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Property names under which the view switches store their choice in the database's docProperties.
// Databases already saved hold these exact strings, so a renamed key would no longer find the
// stored choice.
const QString kViewerKey = QStringLiteral("dataViewer");
const QString kDetailsKey = QStringLiteral("details");

} // namespace

// The product is cut, not rounded: a row height of 25 at scale 1.5 gives 37.5 and returns 37.
int CDedorazor::scaledRowHeight(int rowHeight, double uiScale) {
    return int(rowHeight * uiScale);
}

// Reserves 80 pixels of width per picture, less 2 for the whole cell, and counts at least one
// picture. Three pictures give 238, none gives 78. The height stays 2 below the scaled row: 50 at
// scale 1.25 gives 60.5, cut to 60.
QSize CDedorazor::gridIconSize(int rowHeight, double uiScale, int imageCount) {
    return QSize(qMax(1, imageCount) * 80 - 2, int(rowHeight * uiScale - 2.0));
}

// ---------------------------------------------------------------------------
// Content host

void CDedorazor::clearRedesignContentLayput() {
    // takeAt hands the layout item to the caller, so it is deleted here. The widget itself is only
    // hidden and keeps its parent, which lets setContentWidget bring it back later.
    while (QLayoutItem* item = pContentLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
        }
        delete item;
    }
}

// The host is emptied before the null check, so passing null leaves it blank rather than keeping
// the former widget.
void CDedorazor::setContentWidget(QWidget* w) {
    clearRedesignContentLayput();
    if (!w) {
        qDebug() << "CDedorazor::addWidgetRedesignContentLayput  wgt is NULL";
        return;
    }
    pContentLayout->addWidget(w);
    // A widget that was already the content has just been hidden by the clearing above, and a
    // layout does not show an explicitly hidden widget by itself.
    if (w->isHidden()) {
        w->show();
    }
}

void CDedorazor::addWidgetleftToolbarLayout(QWidget* w) {
    if (!w) {
        qDebug() << "CDedorazor::addWidgetleftToolbarLayout  wgt is NULL";
        return;
    }
    pLeftBarLayout->addWidget(w);
}

// Frees the layout items only. Unlike the content host, the widgets are not hidden here, so they
// stay on screen where they were until the caller places or hides them.
void CDedorazor::clearLeftToolbarLayout() {
    while (QLayoutItem* item = pLeftBarLayout->takeAt(0)) {
        delete item;
    }
}

// ---------------------------------------------------------------------------
// View switches. Each writes its choice into the database, which keeps it.

void CDedorazor::OnList() {
    // The choice is stored before the list is looked for, so it is kept even when there is no list
    // widget to switch.
    datafile->doc.docProperties.insert(kViewerKey, QStringLiteral("List"));
    datafile->localData.modified = true;
    if (!listWidget) {
        qDebug() << "ERR 966251 listWidget == NULL";
        return;
    }
    listWidget->gridView->setFocus(Qt::OtherFocusReason);
    mirrorViewButtons(true, false);
    listWidget->gridView->show();
    listWidget->backdrop->show();
    listWidget->cardList->hide();
}

void CDedorazor::OnThumb() {
    datafile->doc.docProperties.insert(kViewerKey, QStringLiteral("Thumb"));
    datafile->localData.modified = true;
    if (!listWidget) {
        qDebug() << "ERR 966252 listWidget == NULL";
        return;
    }
    mirrorViewButtons(false, true);
    listWidget->gridView->hide();
    listWidget->backdrop->hide();
    listWidget->cardList->setFocus(Qt::OtherFocusReason);
    // Shown first, so the one layout of the cards below has the list's own
    // size and takes the place of the one its resize would ask for.
    listWidget->cardList->show();
    listWidget->updateThumbs(datafile);
    // Applies the card size again (a layout only where it changes).
    emit listWidget->cardScaleSlider->valueChanged(listWidget->cardScaleSlider->value());
}

void CDedorazor::OnDetails() {
    datafile->doc.docProperties.insert(kDetailsKey, QStringLiteral("Details"));
    mirrorPreviewButtons(true, false);
    if (itemPreview) {
        itemPreview->OnDetails();
    } else {
        qDebug() << "ERR 966253 itemPreview == NULL";
    }
    datafile->localData.modified = true;
    startTmr();
}

void CDedorazor::OnStat() {
    // Without an open database the view still switches; just the storing of the choice is left
    // out.
    if (datafile) {
        datafile->doc.docProperties.insert(kDetailsKey, QStringLiteral("Stat"));
        datafile->localData.modified = true;
    }
    mirrorPreviewButtons(false, true);
    if (itemPreview) {
        itemPreview->OnStat();
    } else {
        qDebug() << "ERR 966254 itemPreview == NULL";
    }
    startTmr();
}

void CDedorazor::OnRowList(bool skipSwitch) {
    Q_UNUSED(skipSwitch);
    if (!listWidget) {
        qDebug() << "ERR 966255 listWidget == NULL";
        return;
    }
    // Icon size and row height come from the same gridRowHeight and scale, so change them
    // together. With height 40, scale 1.5 and two pictures the icons are 158 by 58 in rows of 60.
    listWidget->gridView->setIconSize(gridIconSize(gridRowHeight, settings->uiScale, datafile->doc.thumbCount));
    listWidget->gridView->setRowsHeight(scaledRowHeight(gridRowHeight, settings->uiScale));
    datafile->localData.modified = true;
}

void CDedorazor::slotPopupScaleThumbsWrapper() {
    if (!listWidget) {
        qDebug() << "ERR 966256 listWidget == NULL";
        return;
    }
    listWidget->slotPopupScaleThumbs();
}

void CDedorazor::initWview() {
    // Only a kept page and an existing form make a hand-over; the form owns
    // the page from then on.
    if (!pEntryWebPage || !edlg || !edlg->m_pEntryDlg) {
        return;
    }
    edlg->m_pEntryDlg->m_pKeptWebPage = pEntryWebPage;
    // Cleared so that a second call stops at the check above instead of handing the same page over
    // twice.
    pEntryWebPage = nullptr;
}

// Brings the tab's buttons in line with the view. The tab and each button may be absent, and one
// that is absent is passed over.
void CDedorazor::mirrorViewButtons(bool list, bool cards) {
    if (!pTab) {
        return;
    }
    if (pTab->m_pListButton) {
        pTab->m_pListButton->setChecked(list);
    }
    if (pTab->m_pThumbDoubleButton && pTab->m_pThumbDoubleButton->getButtonOne()) {
        pTab->m_pThumbDoubleButton->getButtonOne()->setChecked(cards);
    }
}

void CDedorazor::mirrorPreviewButtons(bool details, bool stat) {
    if (!pTab) {
        return;
    }
    if (pTab->m_pDetailsButton) {
        pTab->m_pDetailsButton->setChecked(details);
    }
    if (pTab->m_pStatButton) {
        pTab->m_pStatButton->setChecked(stat);
    }
    // Either view replaces the fast edit.
    if (pTab->m_pEditButton) {
        pTab->m_pEditButton->setChecked(false);
    }
}

// Binds the grid to the database again and rebuilds it. With keepState the category and sorting
// are first saved into the document and the sort is applied again afterwards; without it the
// stored values stay untouched and no sort is applied here.
void CDedorazor::UpdateList(bool keepState, bool showProgress, QString text) {
    if (!listWidget) {
        qDebug() << "ERR 966257 listWidget == NULL";
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    std::unique_ptr<CProgressDialog> progress;
    if (showProgress) {
        progress = std::make_unique<CProgressDialog>(text, StaticTranslate::t(QStringLiteral("Cancel")), 0, 100, this);
        progress->setStyleSheet(progress->styleSheet() + settings->style->progressBarSheet);
        progress->hideCancelButton();
        progress->setWindowModality(Qt::WindowModal);
        progress->setDecimalPlaces(1);
        progress->show();
        progress->setValue(0);
        // Lets the box be painted before the work starts.
        QEventLoop wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // The rebuild must not store widths, order or sorting of its own.
    connectGridHeader(false);
    if (keepState) {
        if (catList) {
            datafile->doc.catFieldIndex = qMax(0, catList->catIndex);
        }
        // Read before the grid is bound again, while the header still shows the user's sorting.
        // The low 16 bits hold the column and bit 16 means descending: column 3 descending is
        // stored as 0x10003.
        datafile->doc.sortState = grid->header->sortIndicatorSection() & 0xFFFF;
        if (grid->header->sortIndicatorOrder() == Qt::DescendingOrder) {
            datafile->doc.sortState |= 0x10000;
        }
    }
    grid->setDataFile(datafile);
    grid->setIconSize(gridIconSize(gridRowHeight, settings->uiScale, datafile->doc.thumbCount));
    grid->updateGridView();
    grid->setRowsHeight(scaledRowHeight(gridRowHeight, settings->uiScale));
    if (progress) {
        progress->setValue(99);
    }
    const int sections = grid->header->count();
    if (keepState && sections > 0) {
        int column = datafile->doc.sortState & 0xFFFF;
        // The rebuilt grid may have fewer columns than the stored one needs: column 7 with 5
        // sections becomes 4, the last.
        if (column >= sections) {
            column = sections - 1;
        }
        // A rebuilt grid starts from the stored order: the sub-sort first.
        sortGridWithSubSort(column, (datafile->doc.sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // Undoes the disconnect above. A return added between the two would leave the header's changes
    // unrecorded.
    connectGridHeader(true);
    if (progress) {
        progress->setValue(100);
        progress->close();
    }
}

// Tries the cheaper refilter and falls back to a full rebuild. The order of the tests matters: the
// grid is asked to refilter only once it is known to exist and to show the open database.
void CDedorazor::UpdateListRows() {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !datafile || grid->getDataFile() != datafile || !grid->refilterRows()) {
        UpdateList(true, false, QString());
        return;
    }
    // What a rebuild stores of the state it keeps.
    if (catList) {
        datafile->doc.catFieldIndex = qMax(0, catList->catIndex);
    }
    datafile->doc.sortState = grid->header->sortIndicatorSection() & 0xFFFF;
    if (grid->header->sortIndicatorOrder() == Qt::DescendingOrder) {
        datafile->doc.sortState |= 0x10000;
    }
}

// Passes the changed rows to the grid. When the grid is bound to another database or answers
// false, the whole list is rebuilt with its state kept. The added and removed variants below work
// the same way.
void CDedorazor::UpdateListRecordsChanged(const QVector<int>& rows) {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !datafile || grid->getDataFile() != datafile || !grid->recordsChanged(rows)) {
        UpdateList(true, false, QString());
    }
}

void CDedorazor::UpdateListRecordsAdded(int first, int count) {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !datafile || grid->getDataFile() != datafile || !grid->recordsInserted(first, count)) {
        UpdateList(true, false, QString());
    }
}

void CDedorazor::UpdateListRecordsRemoved(const QVector<int>& rows) {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !datafile || grid->getDataFile() != datafile || !grid->recordsRemoved(rows)) {
        UpdateList(true, false, QString());
    }
}

// ---------------------------------------------------------------------------
// Start-up tick

void CDedorazor::OnLUTimer() {
    // A box already up (a file handed over at start that cannot be opened)
    // is answered first: what the tick opens would cover it.
    if (QApplication::activeModalWidget()) {
        // Returns before the tick is counted and with the timer still running, so the start-up
        // work waits for a later tick.
        return;
    }
    // The old count is compared, so counting from 0 the first four ticks just repaint and the
    // fifth goes on.
    if (startTicks++ <= 3) {
        window()->update();
        return;
    }
    if (pStartTimer) {
        pStartTimer->stop();
        // Deletion is left to the event loop, as this may be running inside the timer's own
        // signal.
        pStartTimer->deleteLater();
        pStartTimer = nullptr;
    }
    if (settings->startupState == 0) {
        pStatusWidget->addStatus(StaticTranslate::t(QStringLiteral("Feel the magic...")));
    }
    if (settings->firstStart) {
        const QString guide = settings->valueMap.value(setupGuideKey);
        // A missing guide entry reads as an empty string, and nothing is opened unless a non-empty
        // address results.
        const QUrl url = remoteUrl(guide, QString());
        if (!url.isEmpty()) {
            hxplatform::openUrl(url);
        }
    }
    if (itemPreview) {
        itemPreview->setDefaulText();
    }
    const bool named = !datafile->getCFileName().isEmpty() || !datafile->getCFilePath().isEmpty();
    // Set before OnOpenDoc, so whatever runs inside that call already finds the tick passed.
    startTickPassed = true;
    if (startTickOpens) {
        OnOpenDoc(named);
    }
    window()->update();
}

// ---------------------------------------------------------------------------
// Window services

void CDedorazor::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    settings->style->drawMainDlg(painter, this, DLG_MAIN, false);
    // The title is refreshed as part of painting, so a change of the modified flag shows its star
    // at the next repaint. With an empty document the title stays as it was.
    if (!datafile->isDocEmpty()) {
        QString title = appTitle + QStringLiteral(" - ") + datafile->doc.docName;
        if (datafile->localData.modified) {
            title += QLatin1Char('*');
        }
        window()->setWindowTitle(title);
    }
}

void CDedorazor::mousePressEvent(QMouseEvent* event) {
    qDebug() << "CDedorazor::mousePressEvent";
    QWidget::mousePressEvent(event);
}

void CDedorazor::mouseReleaseEvent(QMouseEvent* event) {
    // A release may end a move to another screen, so the screen is recorded again.
    OnMaximize();
    QWidget::mouseReleaseEvent(event);
}

void CDedorazor::OnMaximize() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Despite the method's name, it only notes the window's screen as a position in Qt's list: the
    // second screen gives 1, and one not in the list gives -1.
    settings->screenNumber = screens.indexOf(window()->screen());
}

void CDedorazor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
}

void CDedorazor::OnHide() {}

// QWidget::resize is not virtual, so calls made through a QWidget pointer do not pass through
// these two overloads.
void CDedorazor::resize(const QSize& size) {
    QWidget::resize(size);
}

void CDedorazor::resize(int w, int h) {
    QWidget::resize(w, h);
}

void CDedorazor::resizeEvent(QResizeEvent* event) {
    qDebug() << "void CDedorazor::resizeEvent(QResizeEvent * event)  h = " << event->size().height();
    QWidget::resizeEvent(event);
    // The buttons are placed from the event's new height, so they and the status line must be
    // placed again on every resize.
    placeLeftBarBottomButtons(event->size().height());
    placeStatusLine();
    if (itemPreview) {
        itemPreview->updateHtmlPreivewSizeAfter(500);
    }
}
