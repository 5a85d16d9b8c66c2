#pragma once
// What the item preview panel needs of the program's higher parts: the
// statistics view it shows as its second face, and the autosave timer it
// stops around the statistics dialog. The main window supplies both; until
// it does, the panel shows a placeholder and has no timer to stop.

#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

class IStatsFace {
public:
    virtual ~IStatsFace() = default;
    // The statistics view. The panel puts it into its statistics scroll
    // area, which owns it from then on.
    virtual QWidget* widget() = 0;
    // true drops every cached diagram value.
    virtual void clearCache(bool all) = 0;
    // Recomputes the figures and diagrams and repaints them.
    virtual void updateStat() = 0;
    // Runs the statistics manager modally, centred over `over` (the main
    // window's frame, in screen coordinates).
    virtual void runStatsDialog(QWidget* parent, const QRect& over) = 0;
    // Reads the open database's stored diagram settings again.
    virtual void loadItemsDiagram() {}
    // false keeps the view from drawing until it is allowed again, while a
    // database is being opened.
    virtual void setDrawingAllowed(bool allowed) { (void)allowed; }
    // Restricts the next computation to these record positions (empty: all
    // records); the computation after that covers all records again.
    virtual void setRecordSubset(const QList<int>& rows) { (void)rows; }
    // The part of widget(), in its own pixels, that holds the figures and
    // diagrams; empty when the view draws none. The panel scrolls it into
    // sight when it shows the statistics.
    virtual QRect chartArea() const { return QRect(); }
};

struct AutosaveHooks {
    std::function<void()> stop;  // stops the autosave timer
    std::function<void()> start; // re-arms it (a save that fell due runs)
};
