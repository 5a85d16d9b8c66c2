/*
 * Rounds numbers to decimal places and measures the whole-degree angle between two points seen
 * from a centre, from its arguments alone.
 */
#include "reports/ReportGeometry.h"

#include <QPointF>

#include <cmath>

double cround(double x, int count) {
    double factor = 1.0;
    for (int i = 0; i < count; ++i) {
        factor *= 10.0;
    }
    for (int i = 0; i < -count; ++i) {
        factor /= 10.0;
    }
    return std::floor(x * factor + 0.5) / factor;
}

double findAngleBetweenVectors(QPointF* centre, QPointF* from, QPointF* to) {
    if ((from->x() == centre->x() && from->y() == centre->y()) || (to->x() == centre->x() && to->y() == centre->y())) {
        return 0.0;
    }
    const double a1 = std::atan2(from->x() - centre->x(), from->y() - centre->y());
    const double a2 = std::atan2(to->x() - centre->x(), to->y() - centre->y());
    int d = int(std::floor((a2 - a1) * 180.0 / 3.141592653589793 + 0.5));
    // A turn the other way comes out negative: from (1,0) to (0,1) about (0,0) gives -90, returned
    // as 270.
    if (d < 0) {
        d += 360;
    }
    return double(d);
}
