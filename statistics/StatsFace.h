#pragma once
// The statistics face of the item preview: the statistics pane and the
// Statistic Manager behind the preview's interface.

#include "preview/PreviewFaces.h"

class CAppSettings;
class CDataFile;
class CStats;

class StatsFace : public IStatsFace {
public:
    // The pane is created here; the preview's scroll area owns it once the
    // face is installed.
    StatsFace(CDataFile* database, CAppSettings* settings);

    CStats* stats() const { return m_stats; }

    QWidget* widget() override;
    void clearCache(bool all) override;
    void updateStat() override;
    void runStatsDialog(QWidget* parent, const QRect& over) override;
    // Where a dialog of `size` goes to be centred over `over`, moved as
    // little as needed to lie within `screen` (its top-left corner inside
    // the screen when it is larger).
    static QPoint placeOver(const QSize& size, const QRect& over, const QRect& screen);
    void loadItemsDiagram() override;
    void setDrawingAllowed(bool allowed) override;
    void setRecordSubset(const QList<int>& rows) override;
    QRect chartArea() const override;

private:
    CDataFile* m_database = nullptr;
    CAppSettings* m_settings = nullptr;
    CStats* m_stats = nullptr;
};
