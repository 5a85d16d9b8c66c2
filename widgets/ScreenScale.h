#pragma once
// The screen-size factor: how wide the primary screen is now, in percent of
// its width when the program started.

// The width of the primary screen at start, in pixels; set by start-up.
int scaleScreenWidth();
void setScaleScreenWidth(int width);

// The current width of the primary screen times 100 divided by the width at
// start (truncating); logs both widths, the result and the desktop size.
// 100 while no width at start was set (or the screen is unknown).
int getScaleFactor();
