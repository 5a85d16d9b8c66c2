#include "widgets/FitScale.h"

double calcFitScale(int srcWidth, int srcHeight, int dstWidth, int dstHeight, int& offsetX, int& offsetY)
{
    const double sx = double(dstWidth) / double(srcWidth);
    const double sy = double(dstHeight) / double(srcHeight);
    const double scale = sx < sy ? sx : sy;
    // int() truncates toward zero, as the offsets are specified.
    offsetX = int((dstWidth - srcWidth * scale) * 0.5);
    offsetY = int((dstHeight - srcHeight * scale) * 0.5);
    return scale;
}
