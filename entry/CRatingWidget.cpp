/*
 * Paints a row of rating cells and turns the pointer position into a value. Mouse moves set the
 * hover count, a press copies it into the rating, and leaving the widget clears it. Painting and
 * hit testing both take the cell size from the height, so they stay in step without stored
 * geometry.
 */
#include "entry/CRatingWidget.h"

#include "widgets/MassEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QtMath>

namespace {
const QColor kValueColor(144, 186, 36);  // #90BA24
const QColor kPreviewColor(150, 50, 50); // #963232
} // namespace

CRatingWidget::CRatingWidget(bool* keyFlag, QWidget* parent) : QWidget(parent), m_pKeyFlag(keyFlag) {
    starRating(3, 5);
    m_nHover = 0;
    // Without tracking, moves arrive only while a button is held, and a click would take an
    // outdated hover count.
    setMouseTracking(true);
    m_bDefaultColor = true;
    setProperty("CRatingWidget_", true);
    m_defaultStyle = QStringLiteral(
        "CRatingWidget[CRatingWidget_=true] { border: none; border-radius: 0px; border-bottom: 1px solid #6086C5;  } ");
}

void CRatingWidget::starRating(int rating, int maxStars) {
    m_nRating = rating;
    m_nMaxStars = maxStars;
    // The star's points are spaced with 3.14, not pi: the outline the
    // program has always drawn.
    m_starPolygon << QPointF(1.0, 0.5);
    // Steps of about 144 degrees around (0.5, 0.5) visit every second tip, so the outline crosses
    // itself; i = 1 gives about (0.10, 0.79). The winding fill in paintEvent keeps the middle
    // solid.
    for (int i = 1; i < 5; ++i) {
        m_starPolygon << QPointF(0.5 + 0.5 * std::cos(0.8 * i * 3.14), 0.5 + 0.5 * std::sin(0.8 * i * 3.14));
    }
    m_diamondPolygon << QPointF(0.4, 0.5) << QPointF(0.5, 0.4) << QPointF(0.6, 0.5) << QPointF(0.5, 0.6)
                     << QPointF(0.4, 0.5);
}

// QWidget's function is not virtual, so a call through a QWidget pointer replaces the sheet
// instead of appending.
void CRatingWidget::setStyleSheet(const QString& styleSheet) {
    QWidget::setStyleSheet(QWidget::styleSheet() + styleSheet);
}

void CRatingWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const int cell = cellSize();
    if (cell <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QBrush valueBrush(m_bDefaultColor ? kValueColor : m_starColor);
    const QBrush previewBrush(kPreviewColor);
    // From here one unit is one cell: at height 28 a cell is 20 pixels, and the first star spans x
    // = 6 to 26.
    painter.translate(6, 4);
    painter.scale(cell, cell);
    for (int i = 0; i < m_nMaxStars; ++i) {
        if (i < m_nRating) {
            painter.setBrush(valueBrush);
            painter.drawPolygon(m_starPolygon, Qt::WindingFill);
        }
        if (m_bEditable && i < m_nHover) {
            painter.setBrush(previewBrush);
            painter.drawPolygon(m_diamondPolygon, Qt::WindingFill);
        }
        painter.translate(1.0, 0.0);
    }
    painter.restore();
}

void CRatingWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bEditable) {
        return;
    }
    const int cell = cellSize();
    // Too small to hold a cell: no value can be pointed at.
    if (cell <= 0) {
        return;
    }
    const int x = qRound(event->localPos().x());
    // The count steps up a quarter cell early: with 20-pixel cells, x = 14 gives 0 and x = 15
    // gives 1. Pointing at the left end thus previews 0, which lets a click empty the rating.
    m_nHover = qMin((x + cell / 4) / cell, m_nMaxStars);
    update();
}

void CRatingWidget::leaveEvent(QEvent* event) {
    m_nHover = 0;
    update();
    QWidget::leaveEvent(event);
}

void CRatingWidget::mousePressEvent(QMouseEvent* event) {
    if (!m_bEditable) {
        return;
    }
    if (m_pKeyFlag && event->button() == Qt::LeftButton && MassEdit::inMassEdit(this)) {
        if (*m_pKeyFlag) {
            MassEdit::markUntouched(this);
        } else {
            MassEdit::markEdited(this);
        }
    }
    // Every click takes the previewed value, also the one that resets the mark.
    m_nRating = m_nHover;
    update();
}

void CRatingWidget::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    QWidget::focusOutEvent(event);
}

// Nothing to lay out, as there are no child widgets.
void CRatingWidget::resizeEvent(QResizeEvent*) {}
