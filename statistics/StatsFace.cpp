#include "statistics/StatsFace.h"

#include "statistics/CStats.h"
#include "statistics/CStatsDlgWin.h"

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

void StatsFace::runStatsDialog(QWidget* parent, const QPoint& topLeft) {
    CStatsDlgWin frame(m_database, m_settings, m_stats, parent);
    frame.move(topLeft);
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
    m_stats->selectedRows = rows;
}
