#pragma once
// Fitting one box into another with its proportions kept.

// The scale that fits srcWidth x srcHeight into dstWidth x dstHeight
// (min of the two ratios, sy on equality; small sources are enlarged), and in
// offsetX / offsetY the truncated offsets that centre the scaled source.
// The source sizes must be positive; callers do not fit empty images.
double calcFitScale(int srcWidth, int srcHeight, int dstWidth, int dstHeight, int& offsetX, int& offsetY);
