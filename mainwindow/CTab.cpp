/*
 * Handles the ribbon after its construction: recolouring, hover clean-up, sort box widths, the
 * background picture and teardown. The colour setters walk the button and list collections and
 * skip null entries. A resize runs rPaint(), which fits the container and then emits
 * signalRepaint, so that a receiver can fetch a fresh picture from drawBackground(). The two sort
 * box slots keep the boxes equally wide as one grows, switching off their own connections through
 * connectSortSizes() while they work.
 */
#include "mainwindow/CTab.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeDoubleButtonVertical_PopupMenu.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/HBoxLayout.h"
#include "widgets/HBoxLayoutColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

// This body runs before the QWidget destructor deletes the child widgets, so the pages still exist
// while their layouts go. The three actions are created without a parent in buildFilePage(), so Qt
// would not delete them for us.
CTab::~CTab() {
    delete m_pPagesLayout;
    delete m_pHomeLayout;
    delete m_pFileLayout;
    delete m_pToolsLayout;
    delete m_pSettingLayout;
    delete m_pHelpLayout;
    delete m_pCardsManagerAction;
    delete m_pCardsScaleAction;
    delete m_pLayoutManagerAction;
}

// QWidget::pos() is relative to the button's parent widget, so map the point through that parent
// before using it elsewhere. Without a button the result is (0, 0).
QPoint CTab::getM_pRowButtonPos() const {
    return m_pRowButton ? m_pRowButton->pos() : QPoint(0, 0);
}

// Plain members may be null in the result and the caller has to skip them. The pairs are checked
// here because their getters are called at once; the two halves of the cards pair have no member
// of their own and are reached only this way.
QVector<AweasomePushButton*> CTab::recolourButtons() const {
    QVector<AweasomePushButton*> all = {
        m_pFilterButton, m_pTagsButton, m_pListButton, m_pRowButton, m_pDetailsButton, m_pPrintButton,
        m_pEditButton, m_pStatButton, m_pRefreshButton, m_pPasswordButton, m_pBackupButton,
        m_pBackupManagerButton, m_pDefaultValuesButton, m_pEditTemplateButton, m_pAuthorsButton,
        m_pDBSettingsButton, m_pCurrencyDateButton, m_pRefreshDBButton, m_pTrashButton, m_pCalculateButton,
        m_pReplaceButton, m_pPreferencesButton, m_pUserFilesButton, m_pUpdateScriptsButton,
        m_pCheckUpdatesButton, m_pUserGuideButton, m_pAboutButton, m_pContactButton, m_pFeatureRequestButton,
        m_pBugReportButton, m_pSendLogsButton};
    if (m_pStatDoubleButton) all << m_pStatDoubleButton->getButtonTwo();
    if (m_pThumbDoubleButton) all << m_pThumbDoubleButton->getButtonTwo() << m_pThumbDoubleButton->getButtonOne();
    if (m_pFastSearch) all << m_pFastSearch->getAwesomeBtn_search();
    if (m_pDetailsDoubleButton)
        all << m_pDetailsDoubleButton->getButtonOne() << m_pDetailsDoubleButton->getButtonTwo();
    return all;
}

QVector<AweasomeDropDownList*> CTab::lists() const {
    return {m_pSaveAsList, m_pExportList, m_pImportList, m_pReportList,
            m_pLayoutList, m_pStyleList, m_pSortingBox, m_pSubSortingBox};
}

// Passing each control's own checked background back to setCheckedColor() changes the checked icon
// and text colours while keeping that background. This also replaces the white checked colours set
// during construction.
void CTab::setMenuButtonsIconColor(QColor color) {
    for (AweasomePushButton* b : recolourButtons()) {
        if (!b) continue;
        b->setIconColor(color);
        b->setTextColor(color);
        b->setCheckedColor(b->getCheckedBackgroundColor(), color, color);
    }
    for (AweasomeDropDownList* list : lists()) {
        if (!list || !list->getTitleBtn()) continue;
        AweasomePushButton* b = list->getTitleBtn();
        b->setTextColor(color);
        b->setCheckedColor(b->getCheckedBackgroundColor(), color, color);
    }
    // This has to follow the loop, which hands the tags button its own checked background back.
    // Here it takes the list button's background instead, while keeping its checked icon colour.
    if (m_pTagsButton && m_pListButton)
        m_pTagsButton->setCheckedColor(m_pListButton->getCheckedBackgroundColor(),
                                       m_pTagsButton->getCheckedIconColor());
}

// Covers the controls of lists() plus the two pairs that own a popup menu. A new list has to be
// added both here and in lists().
void CTab::setMenuItemBackgroundColorActive(QColor color) {
    for (AweasomeDropDownList* list : {m_pSaveAsList, m_pExportList, m_pImportList, m_pReportList})
        if (list) list->setMenuItemBackgroundColorActive(color);
    if (m_pStatDoubleButton) m_pStatDoubleButton->setMenuItemBackgroundColorActive(color);
    if (m_pDetailsDoubleButton) m_pDetailsDoubleButton->setMenuItemBackgroundColorActive(color);
    for (AweasomeDropDownList* list : {m_pLayoutList, m_pStyleList})
        if (list) list->setMenuItemBackgroundColorActive(color);
    if (m_pSortingBox) m_pSortingBox->setMenuItemBackgroundColorActive(color);
    if (m_pSubSortingBox) m_pSubSortingBox->setMenuItemBackgroundColorActive(color);
}

void CTab::clearSorting() {
    if (!m_pSortingBox || !m_pSubSortingBox) return;
    m_pSortingBox->clear();
    m_pSubSortingBox->clear();
    m_pSubSortingBox->setTitle(QString());
    m_pSortingBox->setTitle(QString());
    // Narrowing one box is not undone by the size slots, because they only widen: at 60 against a
    // neighbour still 120 wide, 60 > 120 is false and nothing is changed.
    m_pSortingBox->setWidth(60);
    m_pSubSortingBox->setWidth(60);
}

// Turning on twice would connect each slot twice, so calls must alternate between off and on. Only
// this bar's two slots are cut; other receivers of sizeChanged keep getting it.
void CTab::connectSortSizes(bool on) {
    if (on) {
        connect(m_pSortingBox, &AweasomeDropDownList::sizeChanged, this, &CTab::sortPanel_sortingSizeChanged);
        connect(m_pSubSortingBox, &AweasomeDropDownList::sizeChanged, this, &CTab::sortPanel_subSortingSizeChanged);
    } else {
        disconnect(m_pSortingBox, &AweasomeDropDownList::sizeChanged, this, &CTab::sortPanel_sortingSizeChanged);
        disconnect(m_pSubSortingBox, &AweasomeDropDownList::sizeChanged, this,
                   &CTab::sortPanel_subSortingSizeChanged);
    }
}

// Reads the real widths and ignores the argument. With 140 here and 100 in the other box, both end
// at 140; with 80 and 100 nothing changes. The slots are off during the resize, so the other box's
// signal does not start the second slot inside this one.
void CTab::sortPanel_sortingSizeChanged(QSize) {
    if (!m_pSortingBox || !m_pSubSortingBox) return;
    connectSortSizes(false);
    if (m_pSortingBox->width() > m_pSubSortingBox->width()) m_pSubSortingBox->setWidth(m_pSortingBox->width());
    connectSortSizes(true);
}

void CTab::sortPanel_subSortingSizeChanged(QSize) {
    if (!m_pSortingBox || !m_pSubSortingBox) return;
    connectSortSizes(false);
    if (m_pSubSortingBox->width() > m_pSortingBox->width()) m_pSortingBox->setWidth(m_pSubSortingBox->width());
    connectSortSizes(true);
}

// Only controls that report the pointer as entered are told to leave. The loops are split by
// pointer type, as a braced list in a range-for needs one element type; hence also the cast of the
// details pair.
void CTab::leaveEvent() {
    for (AweasomePushButton* b : {m_pFilterButton, m_pTagsButton})
        if (b && b->getMouseEntered()) b->leaveEvent();
    for (AweasomeDoubleButtonVertical* d : {m_pListDoubleButton})
        if (d && d->getMouseEntered()) d->leaveEvent();
    for (AweasomePushButton* b : {m_pListButton, m_pRowButton})
        if (b && b->getMouseEntered()) b->leaveEvent();
    for (AweasomeDoubleButtonVertical* d :
         {m_pThumbDoubleButton, static_cast<AweasomeDoubleButtonVertical*>(m_pDetailsDoubleButton)})
        if (d && d->getMouseEntered()) d->leaveEvent();
    for (AweasomePushButton* b : {m_pDetailsButton, m_pPrintButton, m_pEditButton})
        if (b && b->getMouseEntered()) b->leaveEvent();
    if (m_pStatDoubleButton && m_pStatDoubleButton->getMouseEntered()) m_pStatDoubleButton->leaveEvent();
    for (AweasomePushButton* b : {m_pStatButton, m_pRefreshButton, m_pPasswordButton})
        if (b && b->getMouseEntered()) b->leaveEvent();
    for (AweasomeDropDownList* l : {m_pExportList, m_pImportList, m_pSaveAsList})
        if (l && l->getMouseEntered()) l->leaveEvent();
    for (AweasomePushButton* b : {m_pBackupButton, m_pBackupManagerButton})
        if (b && b->getMouseEntered()) b->leaveEvent();
    if (m_pReportList && m_pReportList->getMouseEntered()) m_pReportList->leaveEvent();
    for (AweasomePushButton* b : {m_pDefaultValuesButton, m_pEditTemplateButton, m_pAuthorsButton,
                                  m_pDBSettingsButton, m_pCurrencyDateButton, m_pRefreshDBButton, m_pTrashButton,
                                  m_pCalculateButton, m_pReplaceButton})
        if (b && b->getMouseEntered()) b->leaveEvent();
    for (AweasomeDropDownList* l : {m_pLayoutList, m_pStyleList})
        if (l && l->getMouseEntered()) l->leaveEvent();
    for (AweasomePushButton* b : {m_pPreferencesButton, m_pUserFilesButton, m_pUpdateScriptsButton,
                                  m_pCheckUpdatesButton, m_pUserGuideButton, m_pAboutButton, m_pContactButton,
                                  m_pFeatureRequestButton, m_pBugReportButton, m_pSendLogsButton})
        if (b && b->getMouseEntered()) b->leaveEvent();
}

// The container gets 2 px more than the bar each way, for example 802 x 92 for a bar of 800 x 90.
// The signal comes after the resize, so drawBackground() then sees the new size.
void CTab::rPaint() {
    if (m_pContainer) m_pContainer->resize(width() + 2, height() + 2);
    emit signalRepaint();
}

QPixmap CTab::drawBackground() {
    const int w = m_pContainer ? m_pContainer->width() : width();
    const int h = m_pContainer ? m_pContainer->height() : height();
    auto themed = [this](QColor c) { return m_pStyle ? m_pStyle->updateColor(c) : c; };
    // A pixmap without width or height is null and cannot be painted on, so each side is at least
    // 1.
    QPixmap pixmap(qMax(1, w), qMax(1, h));
    pixmap.fill(themed(QColor(128, 128, 128)));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 10, 0, h - 10);
    gradient.setColorAt(0.0, themed(QColor(173, 173, 173)));
    // Two stops 0.001 apart make a hard edge instead of a blend. At height 110 the gradient runs
    // from y = 10 to 100, so the edge lies near 10 + 0.22 * 90 = 29.8.
    gradient.setColorAt(0.219, themed(QColor(157, 157, 157)));
    gradient.setColorAt(0.22, themed(QColor(149, 149, 149)));
    gradient.setColorAt(1.0, themed(QColor(167, 167, 167)));
    painter.setBrush(gradient);
    // Width 0 is a cosmetic pen, one pixel wide at any scale. It uses the gradient too, so the
    // outline blends into the fill.
    painter.setPen(QPen(QBrush(gradient), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(QRectF(2, 16, w - 6, h - 32), 5, 5, Qt::AbsoluteSize);
    return pixmap;
}

void CTab::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }

// The call without an argument picks the public overload, so this does not recurse.
void CTab::leaveEvent(QEvent* event) {
    leaveEvent();
    QWidget::leaveEvent(event);
}

void CTab::paintEvent(QPaintEvent*) {}

void CTab::resizeEvent(QResizeEvent*) { rPaint(); }
