#pragma once
// A statistics view for the window tests: it records what the window asks
// of it, in order.

#include "preview/PreviewFaces.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

class RecordingStatsFace : public IStatsFace {
public:
    explicit RecordingStatsFace(QStringList* log) : m_log(log) {}
    QWidget* widget() override { return &m_widget; }
    void clearCache(bool all) override { *m_log << (all ? "clear all" : "clear"); }
    void updateStat() override { *m_log << "update"; }
    void runStatsDialog(QWidget*, const QPoint&) override { *m_log << "dialog"; }
    void loadItemsDiagram() override { *m_log << "load"; }
    void setDrawingAllowed(bool allowed) override { *m_log << (allowed ? "draw on" : "draw off"); }

private:
    QWidget m_widget;
    QStringList* m_log;
};
