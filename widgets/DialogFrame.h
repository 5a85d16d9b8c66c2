#pragma once
// The frame window around a dialog's content: title, fixed size, dialog
// flags and its place on the screen.

class QString;
class QWidget;

namespace dialogframe {

// Gives `frame` the title, a fixed width x height, the flags of a dialog
// with a close button, and centres it over the window that opened it (its
// parent's window), or over the primary screen without one.
void place(QWidget* frame, const QString& title, int width, int height);

} // namespace dialogframe
