// The page and block model: selection, prefilling for a record, drawing and
// the thumbnail.
#include "reports/CREPage.h"

#include "reports/CDrawMode.h"
#include "reports/CREPageItem.h"
#include "reports/ReportGeometry.h"
#include "settings/CAppSettings.h"
#include "widgets/FitScale.h"

#include <QDate>
#include <QPainter>

CREPage::CREPage(CStyle* style, CDataFile* dataFile) : dataFile(dataFile), style(style) {
    QImage noImage;
    if (dataFile && dataFile->settings) {
        noImage.load(dataFile->settings->imagesPath + QStringLiteral("noimage.png"));
    }
    // Added even when nothing was loaded, so noImages starts with one entry, possibly a null
    // image, for prefillData() to point at.
    noImages.append(noImage);
}

CREPage::~CREPage() {
    qDeleteAll(items);
    items.clear();
    delete thumbnail;
}

void CREPage::setPageSize(QSizeF size) {
    width = size.width();
    height = size.height();
    for (CREPageItem* frame : qAsConst(items)) {
        moveToPage(frame);
    }
}

// Shifts a frame by the distance it sticks out. On a page 200 wide, a frame at x 180 with width 50
// ends at 230 and moves by 200 - 230 = -30, to x 150. A frame no larger than the page can need
// only one shift per axis, so reading the bounds once is enough for it.
void CREPage::moveToPage(CREPageItem* frame) {
    const QRectF B = frame->getBoundRect();
    if (B.x() < 0) {
        frame->move(-B.x(), 0);
    }
    if (B.x() + B.width() > width) {
        frame->move(width - (B.x() + B.width()), 0);
    }
    if (B.y() < 0) {
        frame->move(0, -B.y());
    }
    if (B.y() + B.height() > height) {
        frame->move(0, height - (B.y() + B.height()));
    }
}

void CREPage::getSelected(QList<CREPageItem*>& out, bool all) {
    out.clear();
    for (CREPageItem* item : qAsConst(items)) {
        if (item->type == CREPageItem::ItFrame && (all || item->selected)) {
            out.append(item);
        }
    }
}

bool CREPage::getObjectsList(QPointF p, QList<CREPageItem*>& out) {
    out.clear();
    for (CREPageItem* item : qAsConst(items)) {
        if (item->type == CREPageItem::ItFrame && item->transform.map(item->shape).contains(p)) {
            // draw() paints the list from first to last, so a later frame covers an earlier one;
            // prepending puts the topmost frame at the front of the result.
            out.prepend(item);
        }
    }
    return !out.isEmpty();
}

bool CREPage::getObjectsList(double x, double y, QList<CREPageItem*>& out) {
    return getObjectsList(QPointF(x, y), out);
}

void CREPage::unselectAll() {
    for (CREPageItem* item : qAsConst(items)) {
        item->selected = false;
    }
}

// Call this before prefillData(), which checks whether thumbImages is empty to choose the list for
// icon items. The images are copied, so the pointers are not needed afterwards.
void CREPage::setThumbImg(QList<QImage*> images) {
    // Thumbnails that could not be read are left out: a record with none
    // left shows the no-picture image.
    thumbImages.clear();
    for (const QImage* image : qAsConst(images)) {
        if (image && !image->isNull()) {
            thumbImages.append(*image);
        }
    }
}

// ---------------------------------------------------------------------------
// Prefilling

int CREPage::dataFieldPosition(const CREPageItem* content) const {
    // The default card shows the title field in its data fields while the
    // database uses the default card; a designed page always shows its own
    // fields (the flag keeps printed reports from showing the title).
    const QStringList& cards = dataFile->doc.viewSettings;
    // Only a list with the single entry "-1" counts; any other list leads to the lookup by field
    // id.
    if (defaultCard && cards.size() == 1 && cards.first() == QLatin1String("-1")) {
        return dataFile->doc.titleField;
    }
    return dataFile->indexByFieldID(content->fieldId);
}

// Puts the current record's values into the content of each frame. Without a database, or with a
// record index out of range, it returns at once and the items keep what an earlier call gave them.
void CREPage::prefillData() {
    if (!dataFile || recordIndex < 0 || recordIndex >= dataFile->doc.records.size() || items.isEmpty()) {
        return;
    }
    CDataFile::slinedata* record = dataFile->doc.records.at(recordIndex);
    const QVector<CDataFile::sdtype>& fields = dataFile->doc.docHeader;
    for (CREPageItem* frame : qAsConst(items)) {
        CREPageItem* c = frame->content;
        if (!c) {
            continue;
        }
        switch (c->type) {
        case CREPageItem::ItDataField: {
            const int f = dataFieldPosition(c);
            if (f >= 0 && f < fields.size()) {
                c->assignText(dataFile->fieldToText(record, f, true, false));
            }
            break;
        }
        case CREPageItem::ItLabel: {
            if (c->fieldId == QLatin1String("#pagenumber")) {
                c->assignText(QString::number(pageNumber));
            } else if (c->fieldId == QLatin1String("#date")) {
                c->assignText(QDate::currentDate().toString(dataFile->doc.curSettings.dateFormat));
            } else if (c->fieldId == QLatin1String("#dbname")) {
                c->assignText(dataFile->doc.docName);
            } else {
                // Other ids are looked up as fields and show the field's caption; a label whose id
                // matches no field keeps the text it has.
                const int f = dataFile->indexByFieldID(c->fieldId);
                if (f >= 0) {
                    c->assignText(fields.at(f).caption);
                }
            }
            break;
        }
        case CREPageItem::ItListImage: {
            const int f = dataFile->indexByFieldID(c->fieldId);
            // Reset first so that the picture of an earlier record cannot remain when this one has
            // fewer: with index 2 and a list of two pictures the id stays -1.
            c->imageId = -1;
            if (f >= 0 && fields.at(f).type == CDataFile::etImageList) {
                const QList<idNameImg> list = record->getListIdNameImg(f, QString());
                if (c->index >= 0 && c->index < list.size()) {
                    c->imageId = list.at(c->index).id;
                }
            }
            break;
        }
        case CREPageItem::ItIcon: {
            const int f = dataFile->indexByFieldID(c->fieldId);
            if (f >= 0 && fields.at(f).type == CDataFile::etIcon) {
                c->recordIndex = recordIndex;
                // The item gets a pointer to a list inside this page, so it is valid only as long
                // as the page lives.
                c->iconImages = thumbImages.isEmpty() ? &noImages : &thumbImages;
            } else {
                c->recordIndex = -1;
            }
            break;
        }
        case CREPageItem::ItBarcode: {
            const int f = dataFile->indexByFieldID(c->fieldId);
            if (f >= 0) {
                c->assignText(dataFile->fieldToText(record, f, true, false));
            }
            break;
        }
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

void CREPage::drawBackground(QPainter* p) {
    // Mode -1 draws nothing, 1 draws the picture unscaled from the top left corner, and 2
    // stretches it over the page without keeping its proportions. Any other mode, or a missing
    // picture, fills with the colour.
    if (bgMode == -1) {
        return;
    }
    const QRectF page(0, 0, width, height);
    if (bgImage.isNull() || (bgMode != 1 && bgMode != 2)) {
        p->fillRect(page, bgColor);
    } else if (bgMode == 1) {
        p->drawImage(QPointF(0, 0), bgImage);
    } else {
        p->drawImage(page, bgImage);
    }
}

void CREPage::drawGrid(QPainter* p, CDrawMode* mode) {
    // A step of 1 or less turns the grid off; a step of 0 would keep the loops below from ending.
    // With a step of 50 and a height of 200 the lines lie at 50, 100 and 150, none on the edge.
    if (!(mode->gridStepX > 1 && mode->gridStepY > 1)) {
        return;
    }
    p->setPen(QColor(222, 222, 222));
    for (double y = mode->gridStepY; y < height; y += mode->gridStepY) {
        p->drawLine(QPointF(0, y), QPointF(width, y));
    }
    for (double x = mode->gridStepX; x < width; x += mode->gridStepX) {
        p->drawLine(QPointF(x, 0), QPointF(x, height));
    }
}

void CREPage::draw(QPainter* p, CDrawMode* mode, CStyle* style, bool drawPaper, bool renderBigFont) {
    p->save();
    if (drawPaper) {
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::white);
        p->drawRect(QRectF(0, 0, width, height));
        p->setBrush(Qt::NoBrush);
    }
    drawBackground(p);
    drawGrid(p, mode);
    p->setRenderHint(QPainter::Antialiasing, true);
    // Replaces a clip set by the caller, so that frames are cut at the page edge; restore() brings
    // the old one back. Fractions are dropped: a width of 210.5 clips at 210.
    p->setClipRect(QRect(0, 0, int(width), int(height)), Qt::ReplaceClip);
    for (CREPageItem* frame : qAsConst(items)) {
        frame->drawScale = drawScale;
        frame->draw(p, mode, style, filter, selMode, renderBigFont);
    }
    p->restore();
}

void CREPage::draw(QPainter* p, QRectF target, CDrawMode* mode, CStyle* style, bool drawPaper, bool renderBigFont) {
    // The smaller ratio makes the whole page fit, and the rest is split evenly: a page of 200 by
    // 100 in a target of 100 by 100 gives s = 0.5, ox = 0 and oy = 25. The page's width and height
    // must be above zero.
    const double s = qMin(target.width() / width, target.height() / height);
    const double ox = cround((target.width() - width * s) * 0.5, 5);
    const double oy = cround((target.height() - height * s) * 0.5, 5);
    QTransform t;
    t.translate(target.x(), target.y());
    t.translate(ox, oy);
    t.scale(s, s);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->save();
    p->setTransform(t);
    draw(p, mode, style, drawPaper, renderBigFont);
    p->restore();
}

void CREPage::generateThumbnail(bool withFrame) {
    int ox = 0;
    int oy = 0;
    // A page narrower than one unit still gets a thumbnail of one pixel.
    const double s = calcFitScale(qMax(1, int(width)), qMax(1, int(height)), 256, 256, ox, oy);
    // A long, thin page can shrink to less than one pixel across, and an empty QImage cannot be
    // painted on.
    const QSize size(qMax(1, int(width * s)), qMax(1, int(height * s)));
    // The image object stays the same when the size changes: block items
    // keep a pointer to their block's thumbnail.
    if (!thumbnail) {
        thumbnail = new QImage(size, QImage::Format_ARGB32);
    } else if (thumbnail->size() != size) {
        *thumbnail = QImage(size, QImage::Format_ARGB32);
    }
    // A new QImage has undefined pixels, and a kept one still shows the last drawing.
    thumbnail->fill(Qt::white);
    CDrawMode mode;
    mode.clipText = true;
    mode.showBoundaries = true;
    QPainter p(thumbnail);
    draw(&p, QRectF(0, 0, size.width(), size.height()), &mode, style, true, false);
    if (withFrame) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // draw() has restored the painter, so this counts in image pixels. A pen of width 1 covers
        // one pixel more than the rectangle's size, hence the - 1 to keep the right and bottom
        // lines inside.
        p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    }
}

void CREPage::drawTrackers(QPainter* p, CDrawMode* mode, CStyle* style, QList<CREPageItem*>& frames) {
    // Unlike draw(), this sets no transform or clip, so the trackers appear in whatever transform
    // the painter already has.
    for (CREPageItem* frame : qAsConst(frames)) {
        frame->drawTracker(p, mode, style, false);
    }
}
