#pragma once
// What the report output's dialogs and commands share: the frame placement
// of a fixed-size dialog and the report progress box.

#include <QSize>
#include <QString>

class CAppSettings;
class CProgressDialog;
class QObject;
class QWidget;

namespace hxreports {

// Gives the dialog's content and frame one fixed size, the translated title
// and the flags of a dialog with a title bar and a close button only, and
// centres the frame over the window of its parent (or the desktop);
// negative coordinates become 0. Without a frame only the content is sized.
void placeReportFrame(QWidget* content, const QSize& size, const QString& title);

// Moves `frame` so that a box of `size` is centred over the widget that
// called the dialog (the frame's parent's parent) at that widget's own
// position and size, or over a desktop of the primary screen's size from
// (0, 0) without one; negative coordinates become 0.
void centreOverCaller(QWidget* frame, const QSize& size);

// How the Cancel button of a report progress box looks and what it reaches.
enum class ProgressVariant {
    Stoppable, // the PDF list report, the HTML export: themed cancel button, modal
    PageFlow,  // the full report: themed cancel button, window-modal
    Print,     // the item print and designed reports: push-button sheet, window-modal
};

// The report progress box: "Generating report..." as title and label, range
// 0 to maximum, the theme's progress-bar sheet, fixed 250 x 110, and a
// Cancel push button 80 x 23 at (160, 82) wired to the box's cancel slot.
// The caller owns the box and wires its canceled signal where it wants it.
CProgressDialog* makeReportProgress(CAppSettings* settings, QWidget* parent, int maximum, ProgressVariant variant);

} // namespace hxreports
