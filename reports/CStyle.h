#pragma once
// The look of selection grips and design marks, one per page editor and
// shared by its pages.

#include <QColor>
#include <QImage>

class CAppStyle;

struct CStyle {
    CStyle() = default;
    // The eight pictures copied from the application style; null pictures
    // when no style is given.
    explicit CStyle(const CAppStyle* appStyle);

    QColor color = QColor(180, 180, 180); // outlines of grips and design boundaries
    QImage scaleImage;        // "scale-s.png"
    QImage rotateImage;       // "rotate-s.png"
    QImage moveImage;         // "move-s.png"
    QImage contentScaleImage; // "scale-i.png"
    QImage contentResetImage; // "scale-res-i.png"
    QImage dataFieldImage;    // "datafield-i.png", the marker of data fields
    QImage fieldTitleImage;   // "datafieldtitle-i.png", the marker of labels
    QImage placeholderImage;  // "repimage.png", stands for record pictures in the editor
};
