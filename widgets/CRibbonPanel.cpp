/*
 * Paints a rounded grey gradient behind three layouts that are left empty for other code to fill,
 * with a caption label underneath. The constructor builds the layout tree once and styles the
 * caption, and slotInitStyle can repeat the styling later. The greys are looked up through
 * themed() during each paint and not stored, so a changed style shows at the next repaint.
 */
#include "widgets/CRibbonPanel.h"

#include "settings/CAppStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QVBoxLayout>

CRibbonPanel::CRibbonPanel(CAppStyle* style, QWidget* parent) : QWidget(parent), m_style(style) {
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    auto* columns = new QHBoxLayout;
    auto* leftColumn = new QVBoxLayout;
    m_leftLayout = new QVBoxLayout;
    m_leftLayout->setContentsMargins(2, 1, 1, 1);
    leftColumn->addLayout(m_leftLayout);
    // The spacer takes the spare height, so the shorter column stays packed at the top beside a
    // taller one.
    leftColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* rightColumn = new QVBoxLayout;
    m_rightLayout = new QVBoxLayout;
    m_rightLayout->setContentsMargins(1, 1, 2, 1);
    rightColumn->addLayout(m_rightLayout);
    rightColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);
    mainLayout->addLayout(columns);

    m_bottomLayout = new QVBoxLayout;
    mainLayout->addLayout(m_bottomLayout);

    m_caption = new QLabel(QStringLiteral("Text"), this);
    m_caption->setMinimumHeight(20);
    m_caption->setAlignment(Qt::AlignCenter);
    mainLayout->addWidget(m_caption);
    // Runs last because it hands m_caption to the style.
    slotInitStyle();
}

void CRibbonPanel::slotInitStyle() {
    if (m_style) {
        m_style->setWidgetStyle(m_caption, DLG_MAIN, WT_PANEL_TITLE);
    }
}

void CRibbonPanel::resizeEvent(QResizeEvent*) {}

QColor CRibbonPanel::themed(int grey) const {
    const QColor colour(grey, grey, grey);
    return m_style ? m_style->updateColor(colour) : colour;
}

void CRibbonPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, themed(173));
    gradient.setColorAt(0.219, themed(159));
    // This stop lies only 0.001 below the previous one, which makes a hard edge: at a height of
    // 100, the grey drops from 159 to 149 about 22 pixels down.
    gradient.setColorAt(0.22, themed(149));
    gradient.setColorAt(1, themed(167));
    QPainterPath path;
    // The half-pixel inset centres the 1-pixel pen on whole pixels and keeps the outline inside
    // the widget: at a width of 100 it runs from 0.5 to 99.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(themed(190), 1));
    painter.drawPath(path);
}
