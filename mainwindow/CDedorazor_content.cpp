// The content host, the two view switches (grid or cards, item page or
// statistics), rebinding the grid to the open database, the start-up tick
// and the small window services.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"

#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kViewerKey = QStringLiteral("dataViewer");
const QString kDetailsKey = QStringLiteral("details");

} // namespace

int CDedorazor::scaledRowHeight(int rowHeight, double uiScale) {
    return int(rowHeight * uiScale);
}

QSize CDedorazor::gridIconSize(int rowHeight, double uiScale, int imageCount) {
    return QSize(qMax(1, imageCount) * 80 - 2, int(rowHeight * uiScale - 2.0));
}

// ---------------------------------------------------------------------------
// Content host

void CDedorazor::clearRedesignContentLayput() {
    while (QLayoutItem* item = pContentLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
        }
        delete item;
    }
}

void CDedorazor::setContentWidget(QWidget* w) {
    clearRedesignContentLayput();
    if (!w) {
        qDebug() << "CDedorazor::addWidgetRedesignContentLayput  wgt is NULL";
        return;
    }
    pContentLayout->addWidget(w);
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

void CDedorazor::clearLeftToolbarLayout() {
    while (QLayoutItem* item = pLeftBarLayout->takeAt(0)) {
        delete item;
    }
}

// ---------------------------------------------------------------------------
// View switches. Each writes its choice into the database, which keeps it.

void CDedorazor::OnList() {
    datafile->doc.docProperties.insert(kViewerKey, QStringLiteral("List"));
    datafile->localData.modified = true;
    if (!listWidget) {
        qDebug() << "ERR 966251 listWidget == NULL";
    }
}

void CDedorazor::OnThumb() {
    datafile->doc.docProperties.insert(kViewerKey, QStringLiteral("Thumb"));
    datafile->localData.modified = true;
    if (!listWidget) {
        qDebug() << "ERR 966252 listWidget == NULL";
    }
}

void CDedorazor::OnDetails() {
    datafile->doc.docProperties.insert(kDetailsKey, QStringLiteral("Details"));
    if (!itemPreview) {
        qDebug() << "ERR 966253 itemPreview == NULL";
    }
    datafile->localData.modified = true;
    startTmr();
}

void CDedorazor::OnStat() {
    if (datafile) {
        datafile->doc.docProperties.insert(kDetailsKey, QStringLiteral("Stat"));
        datafile->localData.modified = true;
    }
    if (!itemPreview) {
        qDebug() << "ERR 966254 itemPreview == NULL";
    }
    startTmr();
}

void CDedorazor::OnRowList(bool skipSwitch) {
    Q_UNUSED(skipSwitch);
    if (!listWidget) {
        qDebug() << "ERR 966255 listWidget == NULL";
    }
    datafile->localData.modified = true;
}

void CDedorazor::slotPopupScaleThumbsWrapper() {
    if (!listWidget) {
        qDebug() << "ERR 966256 listWidget == NULL";
    }
}

void CDedorazor::initWview() {
    // Only a kept page and an existing form make a hand-over.
    if (!pEntryWebPage || !edlg) {
        return;
    }
}

void CDedorazor::UpdateList(bool keepState, bool showProgress, QString text) {
    Q_UNUSED(keepState);
    Q_UNUSED(showProgress);
    Q_UNUSED(text);
    if (!listWidget) {
        qDebug() << "ERR 966257 listWidget == NULL";
        return;
    }
}

// ---------------------------------------------------------------------------
// Start-up tick

void CDedorazor::OnLUTimer() {
    if (startTicks++ <= 3) {
        window()->update();
        return;
    }
    if (pStartTimer) {
        pStartTimer->stop();
        pStartTimer->deleteLater();
        pStartTimer = nullptr;
    }
    if (settings->startupState == 0) {
        pStatusWidget->addStatus(StaticTranslate::t(QStringLiteral("Feel the magic...")));
    }
    if (settings->firstStart) {
        const QString guide = settings->valueMap.value(setupGuideKey);
        const QUrl url = remoteUrl(guide, QString());
        if (!url.isEmpty()) {
            QDesktopServices::openUrl(url);
        }
    }
    const bool named = !datafile->getCFileName().isEmpty() || !datafile->getCFilePath().isEmpty();
    OnOpenDoc(named);
    window()->update();
}

// ---------------------------------------------------------------------------
// Window services

void CDedorazor::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    settings->style->drawMainDlg(painter, this, DLG_MAIN, false);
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
    OnMaximize();
    QWidget::mouseReleaseEvent(event);
}

void CDedorazor::OnMaximize() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    settings->screenNumber = screens.indexOf(window()->screen());
}

void CDedorazor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
}

void CDedorazor::OnHide() {}

void CDedorazor::resize(const QSize& size) {
    QWidget::resize(size);
}

void CDedorazor::resize(int w, int h) {
    QWidget::resize(w, h);
}

void CDedorazor::resizeEvent(QResizeEvent* event) {
    qDebug() << "void CDedorazor::resizeEvent(QResizeEvent * event)  h = " << event->size().height();
    QWidget::resizeEvent(event);
    placeLeftBarBottomButtons(event->size().height());
    placeStatusLine();
}
