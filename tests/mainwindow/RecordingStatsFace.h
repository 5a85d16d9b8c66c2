/*
 * Turns every call except widget() into one entry appended to the caller's list, so a test can
 * compare the exact sequence of calls.
 */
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
    void runStatsDialog(QWidget*, const QRect&) override { *m_log << "dialog"; }
    void loadItemsDiagram() override { *m_log << "load"; }
    void setDrawingAllowed(bool allowed) override { *m_log << (allowed ? "draw on" : "draw off"); }
    // Rows 0 and 2 give "subset 0,2"; no rows give "subset " with its trailing blank.
    void setRecordSubset(const QList<int>& rows) override {
        QStringList numbers;
        for (int row : rows) {
            numbers << QString::number(row);
        }
        *m_log << "subset " + numbers.join(",");
    }

private:
    QWidget m_widget;
    // Not owned; must outlive the face.
    QStringList* m_log;
};
