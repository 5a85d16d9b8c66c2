/*
 * Keeps a newest-first list of messages and draws it from their ages alone. A repeating timer,
 * started in the constructor, runs OnPTmr(), which ages and drops messages and compares
 * visibleLines() with m_painted, the lines recorded by the last paint. Only a difference or a
 * partial last paint leads to update(), so adding a message just changes the list and the next
 * tick notices it. The CToolButton methods at the end turn enter and leave events into signals.
 */
#include "mainwindow/CStatusWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

CStatusWidget::CStatusWidget(QWidget* parent) : QWidget(parent) {
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(tickInterval);
    connect(m_tickTimer, &QTimer::timeout, this, &CStatusWidget::OnPTmr);
    m_tickTimer->start();
}

void CStatusWidget::addStatus(QString text) {
    m_messages.prepend({std::move(text), 0});
}

void CStatusWidget::updateLastStatus(QString text) {
    if (!m_messages.isEmpty() && m_messages.first().age < restTime) {
        m_messages.first() = {std::move(text), 0};
        return;
    }
    addStatus(std::move(text));
}

void CStatusWidget::OnPTmr() {
    for (sMessage& message : m_messages) {
        message.age += tickInterval;
    }
    // The comparison is strict: a message aged exactly 2000 ms stays and goes at the next tick, at
    // 2040.
    m_messages.erase(std::remove_if(m_messages.begin(), m_messages.end(),
                                    [](const sMessage& m) { return m.age > lifeTime; }),
                     m_messages.end());
    if (m_partlyPainted || visibleLines() != m_painted) {
        update();
    }
}

int CStatusWidget::offsetForAge(int age) {
    // After resting, a message rises one pixel every 10 ms (a quarter tick).
    return age <= restTime ? lineHeight : lineHeight + (age - restTime) / 10;
}

// At age 1200 the offset is 11 + 200 / 10 = 31, so alpha is 255 - 6 * 20 = 135. From age 1430
// (offset 54) the sum is negative and the clamp gives 0.
int CStatusWidget::alphaForOffset(int offset) {
    return std::max(0, 255 - 6 * (offset - lineHeight));
}

QVector<CStatusWidget::sLine> CStatusWidget::lines() const {
    QVector<sLine> result;
    const int w = width();
    const int h = height();
    for (int i = 0; i < m_messages.size(); ++i) {
        const int c = offsetForAge(m_messages[i].age);
        // With a height of 40, the newest resting message covers rows 29 to 39 and the next one
        // rows 18 to 28; both corners belong to the rectangle.
        const int top = h - c - lineHeight * i;
        result.append({m_messages[i].text, QRect(QPoint(3, top), QPoint(w - 4, top + 10)), alphaForOffset(c)});
    }
    return result;
}

QVector<CStatusWidget::sLine> CStatusWidget::visibleLines() const {
    QVector<sLine> result = lines();
    const QRect area = rect();
    result.erase(std::remove_if(result.begin(), result.end(),
                                [&area](const sLine& line) { return line.alpha == 0 || !line.rect.intersects(area); }),
                 result.end());
    return result;
}

void CStatusWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Let the style sheet paint the background as for any styled widget.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Arial"), 11);
    font.setPixelSize(13);
    painter.setFont(font);
    m_painted = visibleLines();
    // A paint of part of the line (the window beneath it repainted) leaves
    // the rest as it was: the next tick draws it whole.
    m_partlyPainted = !event->region().contains(rect());
    for (const sLine& line : qAsConst(m_painted)) {
        painter.setPen(QColor(0, 0, 0, line.alpha));
        painter.drawText(line.rect, Qt::AlignLeft | Qt::AlignVCenter, line.text);
    }
}

void CStatusWidget::resizeEvent(QResizeEvent*) {}

CToolButton::CToolButton(QWidget* parent) : QToolButton(parent) {}

void CToolButton::enterEvent(QEvent*) {
    emit signalEnterEvent();
}

void CToolButton::leaveEvent(QEvent*) {
    emit signalLeaveEvent();
}
