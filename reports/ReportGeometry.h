#pragma once
// Plain arithmetic shared by the report pages, the item drawing and the page
// editor. No state; safe from any thread. The box-fitting scale is
// calcFitScale in "widgets/FitScale.h".

class QPointF;

// x rounded half up (towards positive infinity) to `count` decimal places; a
// negative count rounds to tens, hundreds and so on. The factor 10^count is
// built by repeated ten-fold steps, so it carries their rounding.
double cround(double x, int count);

// Whole degrees, 0 to 360 inclusive, from the direction centre->from to the
// direction centre->to, measured from +y towards +x (clockwise on screen).
// 0 when either point coincides with the centre.
double findAngleBetweenVectors(QPointF* centre, QPointF* from, QPointF* to);
