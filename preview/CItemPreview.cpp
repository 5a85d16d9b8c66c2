// Construction, faces, sizes and the layout menu of the item preview panel.
#include "preview/CItemPreview.h"

#include "preview/CPreviewView.h"
#include "preview/PreviewScrollArea.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/CFastEdit.h"
#include "widgets/ScrollArea.h"

#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QWebEngineSettings>

#include <utility>

namespace {

// Shown as the statistics face until the main window hands in the real one.
class PlaceholderStatsFace : public IStatsFace {
public:
    // The label is made without a parent. The constructor of the panel passes this face to
    // setStatsFace, which gives the label to the statistics scroll area, and QScrollArea deletes
    // its widget itself.
    PlaceholderStatsFace() : m_label(new QLabel(StaticTranslate::t(QStringLiteral("Statistics are not available yet.")))) {
        m_label->setAlignment(Qt::AlignCenter);
    }
    QWidget* widget() override { return m_label; }
    void clearCache(bool) override {}
    void updateStat() override {}
    void runStatsDialog(QWidget*, const QRect&) override {}

private:
    QLabel* m_label; // owned by the statistics scroll area
};

} // namespace

// Builds all three faces at once but not the web view, which getPreview makes later. OnDetails
// then picks the preview face; it touches the scroll areas, the statistics widget and the
// fast-edit label, so these have to exist before it runs.
CItemPreview::CItemPreview(CDataFile* db, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings), database(db) {
    layoutMenu = new QMenu(StaticTranslate::t(QStringLiteral("Layout")), this);
    layoutGroup = new QActionGroup(this);
    layoutGroup->setExclusive(true);

    backgroundWidget = new QWidget(this);
    backgroundWidget->move(0, 2);

    previewScrollArea = new PreviewScrollArea(settings, QStringLiteral("CItemPreview"), this);
    previewScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    previewScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    statsScrollArea = new ScrollArea(settings, QStringLiteral("CItemPreview"), this);
    statsScrollArea->setStyleSheet(QStringLiteral("QScrollArea {background: white;}"));
    statsScrollArea->move(0, 2);
    // No statistics widget is set yet, so setStatsFace takes the face as not shown and hides its
    // widget. Without this call statsView would still be null when OnDetails hides it.
    setStatsFace(std::make_unique<PlaceholderStatsFace>());

    fastEditArea = new ScrollArea(settings, QStringLiteral("CItemPreview"), this);
    fastEditLabel = new CFastEdit(fastEditArea);
    fastEditArea->setWidget(fastEditLabel);
    fastEditArea->setStyleSheet(QStringLiteral("QScrollArea {background: white;} "));
    fastEditArea->hide();
    fastEditLabel->setMinimumWidth(int(800 * uiScale()));

    OnDetails();

    leftStrip = new QWidget(this);
    topStrip = new QWidget(this);

    connect(previewScrollArea, &PreviewScrollArea::sizeChanged, this, &CItemPreview::updateHtmlPreivewSize);
}

CItemPreview::~CItemPreview() = default;

// Makes the view on the first call and returns the same one afterwards. The member is set before
// the setup function runs, so a setup that calls getPreview gets this view and does not start a
// second one.
CPreviewView* CItemPreview::getPreview() {
    if (preview) {
        return preview;
    }
    preview = new CPreviewView(database, this);
    previewScrollArea->setWidget(preview);

    // Every scroll ends hover effects in the page and moves the marked images.
    QScrollBar* bar = previewScrollArea->verticalScrollBar();
    // qOverload<>() picks the leaveEvent without parameters; the signal's new scroll value is
    // dropped.
    connect(bar, &QScrollBar::valueChanged, preview, qOverload<>(&CPreviewView::leaveEvent));
    connect(bar, &QScrollBar::valueChanged, preview, &CPreviewView::previewAbsoluteImagesUpdateMarginTop);

    preview->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    preview->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The application's event filter sends wheel events over the page to
    // this area's scroll bar.
    qRegisterMetaType<PreviewScrollArea*>("PreviewScrollArea*");
    preview->setProperty("ParentScrollArea", QVariant::fromValue(previewScrollArea));

    connect(preview, &CPreviewView::imageClicked, this, &CItemPreview::emitImageClicked);
    connect(preview, &CPreviewView::pleaseUpdateMySize, this, &CItemPreview::updateHtmlPreivewSize);
    // The setup comes before the zoom and the waiting page, so the first page is loaded into a
    // view that is already set up.
    if (previewSetup) {
        previewSetup(preview);
    }
    if (std::exchange(zoomWanted, false)) {
        preview->setZoomFactor(1.03);
    }
    if (pendingPage) {
        // Takes the page out and empties the member in one step, so it is loaded once.
        const auto [html, base] = *std::exchange(pendingPage, std::nullopt);
        preview->setHtml(html, base, 2);
    }
    updateHtmlPreivewSize();
    return preview;
}

// Keeps the function for a view made later and also runs it on an existing one. An empty function
// is stored but not called, and what an earlier setup did to the view is not undone.
void CItemPreview::setPreviewSetup(std::function<void(CPreviewView*)> setup) {
    previewSetup = std::move(setup);
    if (preview && previewSetup) {
        previewSetup(preview);
    }
}

ScrollArea* CItemPreview::getPageScrollArea() const {
    return previewScrollArea;
}

// Without settings, or with a scale of zero or less, sizes are taken unscaled.
double CItemPreview::uiScale() const {
    return settings && settings->uiScale > 0 ? settings->uiScale : 1.0;
}

// A null face is ignored and the present one stays, so m_statsFace can be used without a check.
// isHidden() is asked rather than isVisible(), because it tells whether the statistics face was
// chosen even while the panel itself is not on screen.
void CItemPreview::setStatsFace(std::unique_ptr<IStatsFace> face) {
    if (!face) {
        return;
    }
    const bool shown = statsView && !statsView->isHidden();
    // The area deletes the widget of the face it replaces.
    m_statsFace = std::move(face);
    showStatsWidget(m_statsFace->widget());
    statsView->setVisible(shown);
}

void CItemPreview::showStatsWidget(QWidget* widget) {
    statsView = widget;
    // Only a starting size: updateSize later replaces the height and keeps the width.
    statsView->resize(100, int(280 * uiScale()));
    statsView->move(200, 200);
    statsScrollArea->setWidget(statsView);
}

void CItemPreview::setCurrentItem(CDataFile* db, CDataFile::slinedata* record) {
    database = db;
    currentRecord = record;
    if (!record) {
        return;
    }
    QString html;
    genItemHTML(html, db, record, false, false, true, true);
    // A page still waiting is dropped first; otherwise getPreview, when it makes the view here,
    // would load that page just before the record's own.
    pendingPage.reset();
    getPreview()->setHtml(html, templateBaseUrl, 2);
    updateSize();
}

// Makes the page again from the stored record, for instance after its values changed. With no
// record the page stays as it is.
void CItemPreview::updateDetails() {
    setCurrentItem(database, currentRecord);
}

void CItemPreview::setPreviewHTML(QString html, QUrl base) {
    if (preview) {
        preview->setHtml(html, base, 2);
    } else {
        // A later call before the view exists replaces the waiting page, so just the last one is
        // loaded.
        pendingPage.emplace(html, base);
    }
    updateSize();
}

void CItemPreview::setDefaulText() {
    setPreviewHTML(QStringLiteral("<html><body><h3>") +
                       StaticTranslate::t(QStringLiteral("Welcome to Tavrin Hoardex!")) +
                       QStringLiteral("</h3></body></html>"),
                   QUrl());
}

// Rebuilds the menu so that an action's position equals its layout's index, which OnTemplateChange
// relies on to turn the checked action into curLaySet. Without a database the menu is left empty.
void CItemPreview::loadMenuTemplates() {
    qDeleteAll(layoutActions);
    layoutActions.clear();
    layoutMenu->clear();
    if (!database) {
        return;
    }
    const QList<CDataFile::layoutType>& layouts = database->layTemplList;
    for (int i = 0; i < layouts.size(); ++i) {
        // The first layout is the built-in one: its name is translated.
        const QString name = i == 0 ? StaticTranslate::t(layouts.at(i).name) : layouts.at(i).name;
        auto* action = new QAction(name, layoutGroup);
        action->setCheckable(true);
        layoutMenu->addAction(action);
        layoutActions << action;
        connect(action, &QAction::triggered, this, qOverload<>(&CItemPreview::OnTemplateChange));
    }
    // A reference, so the correction is stored in the document: with 3 layouts, an index of 5 or
    // -1 becomes 0.
    int& current = database->doc.curLaySet;
    if (current >= layouts.size() || current < 0) {
        current = 0;
    }
    if (!layoutActions.isEmpty()) {
        layoutActions.at(current)->setChecked(true);
        // setChecked does not emit triggered, so this call is what builds the template and shows
        // the record. In an exclusive group the action that is already checked stays checked when
        // triggered.
        layoutActions.at(current)->trigger();
    }
}

void CItemPreview::OnDetails() {
    previewScrollArea->show();
    backgroundWidget->show();
    // The widget is hidden along with its area because setStatsFace reads the widget's own hidden
    // state to decide whether a new face is shown.
    statsView->hide();
    statsScrollArea->hide();
    fastEditArea->hide();
    fastEditLabel->setAllowSetMinimumSize(true);
}

void CItemPreview::OnStat() {
    previewScrollArea->hide();
    backgroundWidget->hide();
    fastEditArea->hide();
    statsView->show();
    statsScrollArea->show();
    m_statsFace->updateStat();
    statsView->repaint();
    // Comes after updateStat, since the chart's place is asked from the face just updated.
    scrollToChart();
    fastEditLabel->setAllowSetMinimumSize(true);
}

void CItemPreview::scrollToChart() {
    const QRect chart = m_statsFace->chartArea();
    if (chart.isEmpty()) {
        return;
    }
    QScrollBar* bar = statsScrollArea->verticalScrollBar();
    const int view = statsScrollArea->viewport()->height();
    // In a view 200 high, a chart at y 100 with height 100 is centred: 149 - 100 = 49. One with
    // height 300 ends at row 399, so 400 - 200 = 200 puts its last row at the lower edge. The
    // result is then held within the bar's range.
    const int top = chart.height() <= view ? chart.center().y() - view / 2 : chart.bottom() + 1 - view;
    bar->setValue(qBound(bar->minimum(), top, bar->maximum()));
}

// Switches to the fast-edit face; a null widget shows the area without an editor. The pointer is
// kept, not owned, and updateSize uses it while this face is shown, so the editor must live until
// another call replaces it. With setParent the editor becomes a child of the label and is deleted
// with it.
void CItemPreview::OnFastEdit(QWidget* widget, bool setParent) {
    hostedEditor = widget;
    previewScrollArea->hide();
    backgroundWidget->hide();
    statsView->hide();
    statsScrollArea->hide();
    fastEditArea->show();
    if (!widget) {
        return;
    }
    if (setParent) {
        widget->setParent(fastEditLabel);
        // Changing a widget's parent hides it, so it has to be shown again.
        widget->show();
    }
    updateSize();
}

bool CItemPreview::isFastEditActive() const {
    return !fastEditArea->isHidden();
}

void CItemPreview::slotStatsRefresh() {
    m_statsFace->clearCache(true);
    m_statsFace->updateStat();
    statsView->repaint();
}

// Refreshes the figures, then runs the dialog with autosave stopped. Either hook may be empty.
// Autosave starts again as soon as runStatsDialog returns, so a face has to return only once its
// dialog is closed.
void CItemPreview::slotStatsDialog() {
    slotStatsRefresh();
    if (m_autosave.stop) {
        m_autosave.stop();
    }
    m_statsFace->runStatsDialog(this, window()->frameGeometry());
    if (m_autosave.start) {
        m_autosave.start();
    }
}

// Gives the faces one common rectangle, fits the statistics widget and redraws a hosted editor. It
// runs on each resize and whenever a page or editor is set.
void CItemPreview::updateSize() {
    const int w = width();
    const int h = height();
    const double s = uiScale();
    // Taken before the scroll bar policy and geometry change, to tell below whether the visible
    // area really changed; if not, the user's scroll position is kept.
    const QSize area = statsScrollArea->viewport()->size();
    // At scale 1 a panel 281 high gives the widget 277 and no scroll bar; at 280 the widget gets
    // the fixed 274 and scrolls. At scale 1.5 the limit is 410 and the fixed height 404.
    if (h - 20 > 260 * s) {
        statsView->resize(statsView->width(), h - 4);
        statsScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        statsView->resize(statsView->width(), int(260 * s + 14));
        statsScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    const QRect face(0, topOffset, w, h - 4 - bottomMargin);
    backgroundWidget->setGeometry(face);
    statsScrollArea->setGeometry(face);
    previewScrollArea->setGeometry(face);
    fastEditArea->setGeometry(face);
    if (!statsScrollArea->isHidden() && statsScrollArea->viewport()->size() != area) {
        scrollToChart();
    }
    fastEditLabel->setMinimumWidth(int(800 * s));
    // A resize caused by the drawing itself comes back here and still sets the geometry, but skips
    // this block, which ends the recursion. The flag is reset on leaving the block.
    if (!fastEditArea->isHidden() && hostedEditor && !m_drawingEditor) {
        const QScopedValueRollback<bool> drawing(m_drawingEditor, true);
        // The label shows a picture of the editor at its own size.
        hostedEditor->resize(fastEditLabel->size());
        QPixmap picture(fastEditLabel->size());
        // A new pixmap has undefined content, so it is cleared before the editor is drawn on it.
        picture.fill(Qt::transparent);
        hostedEditor->render(&picture, QPoint(), QRegion(),
                             QWidget::DrawWindowBackground | QWidget::DrawChildren);
        fastEditLabel->setPixmap(picture);
    }
}

// Returns to the top of the page and fits the view to the area. Before the view is made, just the
// scroll bar is reset.
void CItemPreview::updateHtmlPreivewSize() {
    previewScrollArea->verticalScrollBar()->setValue(0);
    if (preview) {
        preview->resizeMinHeigh(previewScrollArea->width() - 12, previewScrollArea->height());
    }
}

void CItemPreview::updateHtmlPreivewSizeAfter(int msec) {
    // Deleting the old timer cancels a request still pending; on the first call the pointer is
    // null and delete does nothing.
    delete resizeDelayTimer;
    resizeDelayTimer = new QTimer(this);
    resizeDelayTimer->setObjectName(QStringLiteral("resizeDelayTimer"));
    resizeDelayTimer->setSingleShot(true);
    connect(resizeDelayTimer, &QTimer::timeout, this, &CItemPreview::updateHtmlPreivewSize);
    resizeDelayTimer->start(msec);
}

void CItemPreview::emitImageClicked(QString hostName, QString src) {
    qDebug() << "CItemPreview::emitImageClicked( QString src) ";
    emit imageClicked(hostName, src);
}

// A QWidget subclass has to draw this primitive itself for a style sheet's background and border
// to appear.
void CItemPreview::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CItemPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateSize();
    leftStrip->resize(5, height());
    topStrip->resize(width(), 5);
    // Raised again so that the faces, which cover the same edges, do not hide the strips.
    leftStrip->raise();
    topStrip->raise();
}
