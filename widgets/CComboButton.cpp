/*
 * Stacks two CDrawButtons without gap or margin; the lower one keeps the triangle its constructor
 * sets, and its 5 x 3 icon size matches that image.
 */
#include "widgets/CComboButton.h"

#include "widgets/CDrawButton.h"

#include <QVBoxLayout>

CComboButton::CComboButton(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_upper = new CDrawButton(this);
    m_upper->setIconSize(QSize(32, 32));
    m_upper->setAutoRaise(true);
    m_upper->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_upper->setText(QStringLiteral("Button"));
    m_upper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_lower = new CDrawButton(this);
    m_lower->setIconSize(QSize(5, 3));
    m_lower->setAutoRaise(true);
    m_lower->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_lower->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With the height fixed, extra vertical space goes to the upper button, whose policy lets it
    // grow.
    m_lower->setFixedHeight(15);
    m_lower->setMaximumWidth(100);

    layout->addWidget(m_upper);
    layout->addWidget(m_lower);
}
