// The page item model: construction, text, geometry, grips and fitting.
#include "reports/CREPageItem.h"

#include "reports/CDrawMode.h"
#include "reports/CStyle.h"
#include "settings/TextFolding.h"

#include <QPainter>

#include <cmath>

namespace {

// Divisor of a move along one axis: the transform's scale there, or 1 for a
// degenerate transform (which a creator never makes).
double scaleDivisor(double entry) {
    // The sign is dropped because only the size of the scale matters: a transform entry of -2
    // divides a move by 2, and the move keeps its own direction.
    const double a = std::fabs(entry);
    return a > 0 ? a : 1.0;
}

} // namespace

CREPageItem::CREPageItem(CDataFile* dataFile) : dataFile(dataFile) {}

CREPageItem::~CREPageItem() {
    delete content;
}

QFont CREPageItem::defaultFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(16);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    return f;
}

void CREPageItem::assignText(const QString& value) {
    text = value;
    // The property is looked up at each text change, so switching it on later leaves foldedText as
    // it was until the text is assigned again. Without a database no folding is done.
    if (dataFile && !dataFile->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty()) {
        foldedText = text;
        replaceModifiedCharacters(foldedText, QString());
    }
}

void CREPageItem::translate(double dx, double dy) {
    transform.translate(dx, dy);
}

void CREPageItem::scale(double sx, double sy) {
    transform.scale(sx, sy);
}

// A frame keeps its rotation in the shape, so its transform stays free of it, which move() relies
// on. Any other item turns about its own origin, not its centre.
void CREPageItem::rotate(double a, bool accumulate) {
    if (type == ItFrame) {
        const QPointF c = shape.boundingRect().center();
        QTransform turn;
        turn.translate(c.x(), c.y());
        turn.rotate(a);
        turn.translate(-c.x(), -c.y());
        shape = turn.map(shape);
    } else {
        transform.rotate(a);
    }
    // fitToRect stops here because it has already set the angle and wants only the outline turned.
    if (!accumulate) {
        return;
    }
    // One correction step is enough for turns of up to 360 degrees: 350 plus 20 gives 370 and
    // wraps to 10, 0 minus 30 gives 330.
    angle += a;
    if (angle < 0) {
        angle += 360;
    }
    if (angle > 360) {
        angle -= 360;
    }
    // The content receives only the number; its transform is not turned here.
    if (content) {
        content->angle = angle;
    }
}

// QTransform::translate works in the item's own coordinates, so page units are divided by the
// scale first. In a frame scaled by 2, a move of 10 is entered as 5 and comes out as 10 on the
// page.
void CREPageItem::move(double dx, double dy) {
    if (type == ItFrame) {
        transform.translate(dx / scaleDivisor(transform.m11()), dy / scaleDivisor(transform.m22()));
        return;
    }
    // The rotation is taken out first, so that m11 and m22 hold the plain scale and the shift runs
    // along the page axes, and is put back afterwards. This needs angle to agree with the rotation
    // held in the transform.
    transform.rotate(-angle);
    transform.translate(dx / scaleDivisor(transform.m11()), dy / scaleDivisor(transform.m22()));
    transform.rotate(angle);
}

void CREPageItem::resTransformation() {
    for (CREPageItem* item = this; item; item = item->content) {
        item->transform.reset();
        item->angle = 0;
    }
}

QRectF CREPageItem::getBoundRect() const {
    return transform.mapRect(QRectF(QPointF(0, 0), boundSize));
}

// The width is settled first: 0 x 50 becomes 50 x 50, 80 x 0 becomes 80 x 80, and 0 x 0 stays
// empty.
void CREPageItem::setBoundSize(QSizeF size) {
    if (size.width() == 0) {
        size.setWidth(size.height());
    }
    if (size.height() == 0) {
        size.setHeight(size.width());
    }
    boundSize = size;
}

// Not const, because a zero side is filled in and stored in the item before the size is returned.
QSizeF CREPageItem::getBoundSize() {
    setBoundSize(boundSize);
    return boundSize;
}

QRectF CREPageItem::getShapeBoundRect() const {
    return transform.mapRect(shape.boundingRect());
}

// Lengths in screen pixels are divided by the view's scale, so the grips cover the same screen
// area at any zoom: at scale 2 the 8-pixel half side is 4 page units. Both scale entries must be
// nonzero. The margins of 2 and 3 pixels match the outline that drawTracker draws, so a change to
// one has to be made in the other.
void CREPageItem::genTrackers(STracker* out, QRectF r, QTransform view, CStyle* style) {
    const double sx = view.m11();
    const double sy = view.m22();
    const double X = r.x() - 2 / sx;
    const double Y = r.y() - 2 / sy;
    const double W = r.width() + 3 / sx;
    const double H = r.height() + 3 / sy;
    const double dx = 8 / sx;
    const double dy = 8 / sy;
    const auto grip = [dx, dy](double cx, double cy) { return QRectF(cx - dx, cy - dy, 2 * dx, 2 * dy); };
    out->topLeft = grip(X, Y);
    out->topRight = grip(X + W, Y);
    out->bottomLeft = grip(X, Y + H);
    out->bottomRight = grip(X + W, Y + H);
    out->leftMiddle = grip(X, Y + H / 2);
    out->rightMiddle = grip(X + W, Y + H / 2);
    out->bottomMiddle = grip(X + W / 2, Y + H);
    out->moveBar = QRectF(X + 8 / sx, Y, W - 16 / sx, 24 / sy);
    out->rotateGrip = QRectF(X + W + 3 / sx, Y + H - 15 / sx, 15 / sx, 15 / sy);

    const QSize reset = style ? style->contentResetImage.size() : QSize(0, 0);
    const QSize scaleSize = style ? style->contentScaleImage.size() : QSize(0, 0);
    // The same size and lock test decides in drawTracker whether the two content pictures appear.
    // Otherwise the rectangles are null and contain no point, so a button that is not shown cannot
    // be hit.
    if (W * sx > 3 * reset.width() && H * sy > 2 * reset.height() && !contentLocked) {
        out->contentScaleButton = QRectF(X + 3 * W / 4 - reset.width() / (2 * sx),
                                         Y + H / 2 - scaleSize.height() / (2 * sy), scaleSize.width() / sx,
                                         scaleSize.height() / sy);
        out->contentResetButton = QRectF(X + W / 4 - reset.width() / (2 * sx), Y + H / 2 - reset.height() / (2 * sy),
                                         reset.width() / sx, reset.height() / sy);
    } else {
        out->contentScaleButton = QRectF();
        out->contentResetButton = QRectF();
    }
}

void CREPageItem::drawTracker(QPainter* p, CDrawMode* mode, CStyle* style, bool outlineOnly) {
    if (outlineOnly && !mode->showBoundaries) {
        return;
    }
    const CStyle fallback;
    const CStyle& look = style ? *style : fallback;
    p->save();
    // The view has to be read before the transform is reset below. The outline is mapped to device
    // pixels with it and drawn under the identity transform, which keeps pictures, squares and
    // margins at a fixed pixel size.
    const QTransform view = p->transform();
    QPen pen(look.color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->setRenderHint(QPainter::Antialiasing, false);

    const QRectF mapped = view.mapRect(getShapeBoundRect());
    const QRectF R(mapped.x() - 2, mapped.y() - 2, mapped.width() + 3, mapped.height() + 3);
    p->setTransform(QTransform());
    if (outlineOnly) {
        p->drawRect(R);
        p->restore();
        return;
    }
    // Whether R is large enough for a picture: wider than three times it
    // and higher than twice it.
    const auto fits = [&R](const QImage& image) {
        return R.width() > 3 * image.width() && R.height() > 2 * image.height();
    };
    // Pictures sit on whole pixels; their sizes are halved or quartered in
    // whole pixels.
    const auto at = [p](double x, double y, const QImage& image) { p->drawImage(QPoint(qRound(x), qRound(y)), image); };
    const QImage& moveImage = look.moveImage;
    if (fits(moveImage)) {
        at(R.x() + R.width() / 2 - moveImage.width() / 2, R.y() - moveImage.height() / 2 - 1, moveImage);
    }
    const QImage& scaleImage = look.scaleImage;
    const bool scaleDrawn = fits(scaleImage);
    if (scaleDrawn) {
        at(R.x() + R.width() - scaleImage.width() + 2, R.y() + R.height() - scaleImage.height() + 1, scaleImage);
    }
    const QImage& rotateImage = look.rotateImage;
    // Drawn without a size test, since it sits to the right of the outline and covers nothing
    // inside it.
    at(R.x() + R.width() + rotateImage.width() / 4, R.y() + R.height() - rotateImage.height() + 1, rotateImage);
    const QImage& reset = look.contentResetImage;
    if (content && fits(reset) && !contentLocked) {
        at(R.x() + R.width() / 4 - reset.width() / 2, R.y() + R.height() / 2 - reset.height() / 2, reset);
        at(R.x() + 3 * R.width() / 4 - reset.width() / 2, R.y() + R.height() / 2 - look.contentScaleImage.height() / 2,
           look.contentScaleImage);
    }
    p->drawRect(R);

    p->drawRect(QRectF(R.x(), R.y() + R.height() - 8, 8, 8));
    p->drawRect(QRectF(R.x(), R.y(), 8, 8));
    p->drawRect(QRectF(R.x() + R.width() - 8, R.y(), 8, 8));
    // The scale picture takes the place of this corner's square when there is room for it.
    if (!scaleDrawn) {
        p->drawRect(QRectF(R.x() + R.width() - 8, R.y() + R.height() - 8, 8, 8));
    }
    // Two corner squares and a middle grip already take 24 pixels of a side, so short sides go
    // without the middle one.
    if (R.height() > 27) {
        p->drawEllipse(QRectF(R.x() - 3, R.y() + R.height() / 2 - 4, 6, 8));
        p->drawEllipse(QRectF(R.x() + R.width() - 3, R.y() + R.height() / 2 - 4, 6, 8));
    }
    if (R.width() > 27) {
        p->drawEllipse(QRectF(R.x() + R.width() / 2 - 4, R.y() + R.height() - 3, 8, 6));
    }
    p->drawLine(QPointF(R.x(), R.y() - 2), QPointF(R.x() + R.width(), R.y() - 2));
    p->restore();
}

void CREPageItem::fitToRect(QRectF r, bool rebuild) {
    if (type != ItFrame) {
        return;
    }
    const QRectF B = shape.boundingRect();
    // Without rebuild only the transform changes; shape, angle and content stay. An outline with a
    // zero side is left alone, as the scale would divide by zero.
    if (!rebuild) {
        if (B.width() == 0 || B.height() == 0) {
            return;
        }
        // The calls apply to a point in reverse order: the outline's corner goes to the origin, is
        // scaled, then moved to r. For an outline at 10, 10 of 100 x 50 and r at 0, 0 of 200 x
        // 100, the corner 110, 60 becomes 100, 50 and then 200, 100.
        QTransform t;
        t.translate(r.x(), r.y());
        t.scale(r.width() / B.width(), r.height() / B.height());
        t.translate(-B.x(), -B.y());
        transform = t;
        return;
    }
    // Limits belong to the lower step: 45 snaps to 0, 46 to 90 and 315 to 270. Anything above 315,
    // including 360, becomes 0.
    if (angle > 315) {
        angle = 0;
    } else if (angle > 225) {
        angle = 270;
    } else if (angle > 135) {
        angle = 180;
    } else if (angle > 45) {
        angle = 90;
    } else {
        angle = 0;
    }
    transform = QTransform::fromTranslate(r.x(), r.y());
    // The outline is stored at its size before turning, so a quarter turn swaps the sides: 100 x
    // 40 is built as 40 x 100.
    const bool quarter = angle == 90 || angle == 270;
    const QSizeF outline = quarter ? QSizeF(r.height(), r.width()) : r.size();
    QPainterPath rect;
    rect.addRect(QRectF(QPointF(0, 0), outline));
    shape = rect;
    boundSize = outline;
    // accumulate is false because angle already holds the snapped value; adding it again would
    // turn 90 into 180.
    rotate(angle, false);
    // The content is turned about the same centre as the outline, so its box coincides with it.
    // This replaces any move or scale the content had of its own.
    if (content) {
        const QPointF c = shape.boundingRect().center();
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(angle);
        t.translate(-c.x(), -c.y());
        content->transform = t;
        content->boundSize = boundSize;
        content->angle = angle;
    }
}

QRectF CREPageItem::fitToPageR(QRectF r, QSizeF page, int grip, double ratio) {
    // With a ratio of 0 the height of r must not be zero, as it is the divisor here.
    if (ratio == 0) {
        ratio = r.width() / r.height();
    }
    double x = r.x();
    double y = r.y();
    double w = r.width();
    double h = r.height();
    const bool rightGrip = grip == 1 || grip == 3 || grip == 5;
    const bool topGrip = grip == 0 || grip == 1;
    // True when the width is below 15. The edge opposite the dragged one stays put: with the
    // top-left grip, x 100 and width 10 become x 95 and width 15, and the right edge remains at
    // 110.
    if (x + 15 > x + w) {
        if (!rightGrip) {
            x = x + w - 15;
        }
        w = 15;
    }
    if (y + 15 > y + h) {
        if (topGrip) {
            y = y + h - 15;
        }
        h = 15;
    }
    w = qMax(w, 15.0);
    h = qMax(h, 15.0);
    // From here each step cuts one overhang from the result of the step before and shrinks the
    // other side by the ratio. With the top-left grip and ratio 2, x -20, y 50, 200 x 100 becomes
    // x 0, y 60, 180 x 90, so the bottom edge stays at 150.
    if (x < 0) {
        const double d = -x;
        x = 0;
        w -= d;
        h -= d / ratio;
        if (grip == 0) {
            y += d / ratio;
        }
    }
    if (x + w > page.width()) {
        const double e = x + w - page.width();
        w -= e;
        h -= e / ratio;
        if (grip == 1) {
            y += e / ratio;
        }
    }
    if (y < 0) {
        const double d = -y;
        y = 0;
        h -= d;
        w -= d * ratio;
        if (grip == 0) {
            x += d * ratio;
        }
    }
    if (y + h > page.height()) {
        const double e = y + h - page.height();
        h -= e;
        w -= e * ratio;
        // Only the bottom-right grip keeps the left edge here; with the others x moves by the lost
        // width and the right edge stays.
        if (grip != 3) {
            x += e * ratio;
        }
    }
    return QRectF(x, y, w, h);
}

// Overhangs are measured on r itself: x -10 moves to 0, and a right edge at 850 on a page 840 wide
// moves back by 10. Both edges can only end up inside when r is no larger than the page.
QRectF CREPageItem::fitToPageP(QRectF r, QSizeF page) {
    QRectF out = r;
    if (r.x() < 0) {
        out.moveLeft(out.x() - r.x());
    }
    if (r.x() + r.width() > page.width()) {
        out.moveLeft(out.x() - (r.x() + r.width() - page.width()));
    }
    if (r.y() < 0) {
        out.moveTop(out.y() - r.y());
    }
    if (r.y() + r.height() > page.height()) {
        out.moveTop(out.y() - (r.y() + r.height() - page.height()));
    }
    return out;
}
