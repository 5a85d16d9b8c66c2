#pragma once
// The frame window around a dialog's content: title, fixed size, dialog
// flags, its place on the screen and the keys it drops.

#include <QDialog>
#include <QSize>

class QKeyEvent;
class QString;
class QWidget;

namespace dialogframe {

// The part of the primary screen a frame without an opener is centred on:
// the area free of panels and docks, or the whole screen.
enum class ScreenArea { Available, Whole };

// Moves `frame` so that a box of `size` is centred over the window that
// opened it (its parent's window), or over the primary screen's `fallback`
// area without one; neither coordinate becomes negative.
void centre(QWidget* frame, QSize size, ScreenArea fallback = ScreenArea::Available);

// Gives `frame` the title, a fixed width x height, the flags of a dialog
// with a close button, and centres it as `centre` does.
void place(QWidget* frame, const QString& title, int width, int height,
           ScreenArea fallback = ScreenArea::Available);

// True, with the event accepted, for Escape, Return and Enter: the frames
// drop these keys, so a dialog closes only through its own buttons or the
// window's close button. Any other key is left as it is.
bool swallowsKey(QKeyEvent* event);

} // namespace dialogframe

// The base of the dialogs' frame windows: Escape, Return and Enter do
// nothing (dialogframe::swallowsKey), so a dialog closes only through its
// own buttons or the window's close button; every other key goes to QDialog.
class DialogFrameWindow : public QDialog {
    Q_OBJECT
public:
    explicit DialogFrameWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
