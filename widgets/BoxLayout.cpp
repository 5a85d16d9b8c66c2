/*
 * Creates one of two Qt layouts by the flag and leaves the other pointer null; the setters and
 * addWidget reach the live one through layout().
 */
#include "widgets/BoxLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

BoxLayout::BoxLayout(bool horizontal, QWidget* parent) : m_horizontal(horizontal) {
    if (horizontal) {
        m_hLayout = new QHBoxLayout(parent);
    } else {
        m_vLayout = new QVBoxLayout(parent);
    }
    QBoxLayout* box = layout();
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    // Holds the parent at the layout's size hint, so it grows and shrinks with its widgets and
    // cannot be resized otherwise.
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->setAlignment(Qt::AlignLeft);
}

QBoxLayout* BoxLayout::layout() const {
    if (m_horizontal) {
        return m_hLayout;
    }
    return m_vLayout;
}

void BoxLayout::addWidget(QWidget* widget) { layout()->addWidget(widget, 0); }

void BoxLayout::setAlignment(Qt::Alignment alignment) { layout()->setAlignment(alignment); }

void BoxLayout::setMargin(int margin) { layout()->setContentsMargins(margin, margin, margin, margin); }

void BoxLayout::setSpacing(int spacing) { layout()->setSpacing(spacing); }
