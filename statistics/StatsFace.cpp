/*
 * Forwards the preview's calls to one CStats pane, created in the constructor and not deleted
 * here. The modal dialog receives the same pane, database and settings pointers, so all three must
 * outlive it.
 */
#include "statistics/StatsFace.h"

#include "statistics/CStats.h"
#include "statistics/CStatsDlgWin.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

StatsFace::StatsFace(CDataFile* database, CAppSettings* settings)
    : m_database(database), m_settings(settings), m_stats(new CStats(database, settings)) {}

QWidget* StatsFace::widget() {
    return m_stats;
}

void StatsFace::clearCache(bool all) {
    m_stats->clearCache(all);
}

void StatsFace::updateStat() {
    m_stats->updateStat();
}

QPoint StatsFace::placeOver(const QSize& size, const QRect& over, const QRect& screen) {
    QPoint at = over.center() - QPoint(size.width() / 2, size.height() / 2);
    if (screen.isValid()) {
        // QRect's right() is the last pixel inside, hence the + 1. On a screen 0 to 1919, a 400
        // wide dialog centred at 1900 moves from 1700 to 1520. The outer qMax lets the left edge
        // win when the dialog is too wide.
        at.setX(qMax(screen.left(), qMin(at.x(), screen.right() + 1 - size.width())));
        at.setY(qMax(screen.top(), qMin(at.y(), screen.bottom() + 1 - size.height())));
    }
    return at;
}

void StatsFace::runStatsDialog(QWidget* parent, const QRect& over) {
    CStatsDlgWin frame(m_database, m_settings, m_stats, parent);
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen, the null rectangle is invalid and placeOver only centres.
    frame.move(placeOver(frame.size(), over, screen ? screen->availableGeometry() : QRect()));
    frame.exec();
}

void StatsFace::loadItemsDiagram() {
    m_stats->loadItemsDiagram();
}

void StatsFace::setDrawingAllowed(bool allowed) {
    // A blocked pane paints nothing until the next complete update.
    if (!allowed) {
        m_stats->updating = true;
        m_stats->viewport()->update();
    }
}

void StatsFace::setRecordSubset(const QList<int>& rows) {
    // Only stores the rows; no recount or repaint is requested here.
    m_stats->selectedRows = rows;
}

QRect StatsFace::chartArea() const {
    return m_stats->chartArea();
}
