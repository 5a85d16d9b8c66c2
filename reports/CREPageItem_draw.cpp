// Drawing one item: the same routine serves the page editor, thumbnails,
// printing and PDF output and the cards of the card view; the draw mode
// says which. Also the font-to-CSS and pixel-to-point helpers.
#include "reports/CREPageItem.h"

#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CStyle.h"
#include "widgets/FitScale.h"
#include "widgets/InertText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rich text of printed data fields is laid out this many times larger and
// drawn scaled down by the same factor, so that its metrics do not depend on
// the screen's font hinting.
constexpr double kPrintTextScale = 6.0;
const QString kSearchMarkColor = QStringLiteral("#F6CA29");
const QColor kDesignLabelColor(50, 50, 50);

// Pixel size of a text font of point size p: int(k * p), k depending on the
// screen's pixel ratio.
double textPixelFactor() {
    return qGuiApp && qGuiApp->devicePixelRatio() == 2.0 ? 1.4 : 1.3;
}

// An item squashed flatter than this (its longest stretch over its
// shortest), as drawn with the frames and blocks around it, is not drawn:
// nothing of it could be seen, and the glyph rasteriser, which caches a
// glyph by its area, would be asked for glyphs far longer than it can
// render (a damaged file's shear or stretch made it write outside its
// buffers). At this ratio a cached glyph is at most about 2,000 pixels long.
constexpr double kMaxStretchRatio = CREPageItem::kMaxStretch;

// The ratio of the largest to the smallest stretch of the transform's
// linear part; infinite for a singular one.
double stretchRatio(const QTransform& t) {
    const QPair<double, double> s = CREPageItem::stretches(t);
    return s.first > 0 ? s.second / s.first : std::numeric_limits<double>::infinity();
}

QFont withPixelSize(const QFont& font, double k) {
    QFont f(font);
    const int px = int(k * font.pointSize());
    if (px > 0) {
        f.setPixelSize(px);
    }
    return f;
}

// The font a data field's rich text is laid out in at drawing scale s.
QFont dataDocumentFont(const QFont& working, double s, double k) {
    QFont docFont(working);
    docFont.setPointSize(qMax(1, int(working.pointSize() * s)));
    return withPixelSize(docFont, k);
}

// The height the laid-out document would take with its first line alone:
// the first line's bottom below the document's margin, and what the
// document adds after its last line (block margins). 0 without lines.
double oneLineHeight(QTextDocument& doc) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const double margin = doc.documentMargin();
    const double content = layout->documentSize().height() - 2 * margin; // lays the whole document out
    const auto lineBottom = [&](const QTextBlock& block, int line) {
        return layout->blockBoundingRect(block).top() + block.layout()->lineAt(line).rect().bottom() - margin;
    };
    double first = -1;
    double last = -1;
    for (QTextBlock block = doc.firstBlock(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (lines && lines->lineCount() > 0) {
            if (first < 0) {
                first = lineBottom(block, 0);
            }
            last = lineBottom(block, lines->lineCount() - 1);
        }
    }
    return first < 0 ? 0 : first + std::max(0.0, content - last);
}

// Draws text in a copy of the item's font at its pixel size, then sets the
// painter's font back.
void drawInPixelFont(QPainter* p, const QFont& font, double k, const QRectF& box, int flags, const QString& text) {
    const QFont previous = p->font();
    p->setFont(withPixelSize(font, k));
    p->drawText(box, flags, text);
    p->setFont(previous);
}

bool foldedSearch(const CDataFile* dataFile) {
    if (!dataFile) {
        return false;
    }
    const QMap<QString, QString>& props = dataFile->doc.docProperties;
    return !props.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
           !props.value(QStringLiteral("searchedString")).isEmpty();
}

// Whether the last three lines of the laid-out document start at or below
// `bottom`. A text cut short changes at most its last two lines (a word
// shortened by the cut may move up a line; a justified line may become the
// last one), and a closing empty block may add a third, so when they all lie
// below the box the lines it shows are those of the whole text.
bool cutLiesBelow(QTextDocument& doc, double bottom) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    layout->documentSize(); // lays the whole document out
    int counted = 0;
    for (QTextBlock block = doc.lastBlock(); block.isValid(); block = block.previous()) {
        const QTextLayout* lines = block.layout();
        const double top = layout->blockBoundingRect(block).top();
        for (int i = lines ? lines->lineCount() - 1 : -1; i >= 0; --i) {
            if (top + lines->lineAt(i).y() < bottom) {
                return false;
            }
            if (++counted == 3) {
                return true;
            }
        }
    }
    return false;
}

// Whether the laid-out document shows whole in a box of w x h: the box
// starts at the document's margin and is drawn with one margin to spare
// below and at the right (see drawDataField).
bool fitsBox(QTextDocument& doc, double w, double h) {
    const double margin = doc.documentMargin();
    const QSizeF size = doc.documentLayout()->documentSize();
    return size.height() - margin <= h + margin + 0.5 && doc.idealWidth() <= w + margin + 0.5;
}

// The cut n moved past the text codes ("[b]...[/b]", nested or not) and the
// code tag it would split: a code is only styled when it is whole, so a
// split one would show its brackets.
int pastOpenCode(const QString& text, int n) {
    int depth = 0;
    int tagStart = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (i >= n && depth == 0 && tagStart < 0) {
            return i;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            tagStart = i;
        } else if (c == QLatin1Char(']') && tagStart >= 0) {
            const int length = i - tagStart + 1;
            const bool closer = text.at(tagStart + 1) == QLatin1Char('/');
            if (length == 3 && !closer) {
                ++depth;
            } else if (length == 4 && closer) {
                depth = std::max(0, depth - 1);
            }
            tagStart = -1;
        }
    }
    return text.size();
}

} // namespace

QPair<double, double> CREPageItem::stretches(const QTransform& t) {
    const double a = t.m11();
    const double b = t.m12();
    const double c = t.m21();
    const double d = t.m22();
    const double sum = a * a + b * b + c * c + d * d;
    const double det = std::abs(a * d - b * c);
    const double largestSquared = (sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2;
    const double largest = std::sqrt(largestSquared);
    // smallest * largest == det
    return {largest > 0 ? det / largest : 0.0, largest};
}

void CREPageItem::draw(QPainter* p, CDrawMode* mode, CStyle* style, CDataFile::sFormulaElement* search,
                       bool selMode, bool renderBigFont) {
    const double k = textPixelFactor();
    p->save();
    p->setTransform(transform * p->transform());
    if (!(stretchRatio(p->combinedTransform()) <= kMaxStretchRatio)) {
        p->restore();
        return;
    }
    QFont working(font);
    working.setStyleStrategy(QFont::PreferAntialias);
    if (renderBigFont) {
        p->setRenderHint(QPainter::TextAntialiasing, true);
    }
    switch (type) {
    case ItFrame:
        drawFrame(p, mode, style, search, selMode);
        break;
    case ItImage:
        if (!image.isNull()) {
            p->drawImage(QRectF(0, 0, boundSize.width(), boundSize.height()), image);
        }
        break;
    case ItText:
        drawText(p, working);
        break;
    case ItShape:
        drawShape(p);
        break;
    case ItDataField:
        drawDataField(p, mode, style, search, selMode, working, k);
        break;
    case ItLabel:
        drawLabel(p, mode, style, working, k);
        break;
    case ItListImage:
        drawListImage(p, mode, style);
        break;
    case ItBlock:
        drawBlock(p, mode, style);
        break;
    case ItIcon:
        drawIcon(p, mode, style);
        break;
    case ItBarcode:
        drawBarcodeItem(p, mode);
        break;
    default:
        break;
    }
    p->restore();
}

void CREPageItem::drawFrame(QPainter* p, CDrawMode* mode, CStyle* style, CDataFile::sFormulaElement* search,
                            bool selMode) {
    if (!content) {
        return;
    }
    if (content->type != ItShape) {
        p->setClipPath(shape, Qt::IntersectClip);
    }
    content->drawScale = drawScale;
    content->draw(p, mode, style, search, selMode, false);
    const bool userLine = content->frameStyle != 0;
    if (!userLine && (mode->outputMode || !mode->showBoundaries)) {
        return;
    }
    p->setClipping(false);
    const QColor lineColor = userLine ? content->frameColor : (style ? style->color : CStyle().color);
    p->setPen(QPen(lineColor, 1, Qt::SolidLine));
    p->setBrush(Qt::NoBrush);
    p->drawPath(shape);
}

void CREPageItem::drawText(QPainter* p, const QFont& working) {
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setFont(working);
    p->setPen(QPen(color, 1, Qt::SolidLine));
    const QRectF b = p->boundingRect(QRectF(0, 0, 0, 0), alignment, text);
    const double w = boundSize.width();
    const double h = boundSize.height();
    p->drawText(QRectF(w / 2 - b.width() / 2 - 1, h / 2 - b.height() / 2 - 1, b.width() + 2, b.height() + 2),
                alignment, text);
}

void CREPageItem::drawShape(QPainter* p) {
    p->fillPath(shape, QBrush(color));
    if (penWidth <= 0) {
        return;
    }
    // Only the plain pen styles: a custom dash needs a pattern, which the
    // file does not hold.
    const Qt::PenStyle style = penStyle >= Qt::NoPen && penStyle <= Qt::DashDotDotLine ? Qt::PenStyle(penStyle)
                                                                                       : Qt::SolidLine;
    QPen pen(penColor);
    pen.setStyle(style);
    pen.setWidth(int(penWidth));
    p->strokePath(shape, pen);
}

bool CREPageItem::marksSearch(CDataFile::sFormulaElement* search, bool selMode) const {
    if (!selMode) {
        return false;
    }
    if (!search) {
        return true;
    }
    if (!fieldId.isEmpty() && search->fieldIds.contains(fieldId)) {
        return true;
    }
    return dataFile && search->fieldIndex >= 0 && search->fieldIndex < dataFile->doc.docHeader.size() &&
           dataFile->doc.docHeader.at(search->fieldIndex).fieldId == fieldId;
}

void CREPageItem::drawDataField(QPainter* p, CDrawMode* mode, CStyle* style, CDataFile::sFormulaElement* search,
                                bool selMode, const QFont& working, double k) {
    const double w = boundSize.width();
    const double h = boundSize.height();
    const int flags = alignment | Qt::TextWordWrap;
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setFont(working);
    p->setPen(QPen(color, 1, Qt::SolidLine));
    if (!mode->clipText) {
        drawScale = kPrintTextScale;
        if (!mode->outputMode) {
            if (style) {
                p->drawImage(QPointF(0, 0), style->dataFieldImage);
            }
            drawInPixelFont(p, font, k, QRectF(18, 0, w - 18, h), flags, text);
            return;
        }
    }
    if (mode->plainText) {
        p->drawText(QRectF(0, 0, w - 18, h), flags, text);
        return;
    }

    const double s = drawScale;
    InertTextDocument doc; // record text: nothing it names is loaded
    doc.setTextWidth(w * s);
    doc.setPageSize(QSizeF(int(w * s + 8), int(h * s * 10)));
    QFont docFont = dataDocumentFont(working, s, k);

    const QString searchSource = foldedSearch(dataFile) ? foldedText : text;
    const bool marked = marksSearch(search, selMode);
    auto layOut = [&](int n, bool elided = false) {
        // Record text becomes HTML here, once; the marks and the styling work
        // on HTML and never escape again.
        QString display = CDataFile::recordTextToHtml(text.left(n));
        if (marked) {
            const QString searchText = CDataFile::recordTextToHtml(searchSource.left(n));
            display = CDataFile::addFilterSelectBackground(searchText, dataFile, display, kSearchMarkColor);
        }
        if (elided) {
            display += QChar(0x2026);
        }
        doc.setDefaultFont(docFont);
        doc.setHtml(CDataFile::styleToHtml(display, docFont, color, alignment, true));
    };
    const int whole = std::max(text.size(), searchSource.size());
    if (!mode->clipText) {
        layOut(whole);
        // A box holds at least its first line, even one drawn a little
        // shorter than the line: a short value there prints whole.
        const double room = std::max(h * s, oneLineHeight(doc));
        if (mode->outputMode && !fitsBox(doc, w * s, room)) {
            // A printed value never shows as a shorter one: what does not fit
            // the box ends in an ellipsis, as much of it as fits before it.
            int fitting = 0;
            int lo = 0;
            int hi = whole;
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                const int n = pastOpenCode(text, mid);
                layOut(n, true);
                if (n < whole && fitsBox(doc, w * s, room)) {
                    lo = mid;
                    fitting = n;
                } else {
                    hi = mid;
                }
            }
            layOut(fitting, true);
        }
    } else {
        // No more text is laid out than can fill the box: at most the lines
        // that fit times the widths of '.' that fit in a line, with 200 to
        // spare. A first cut of average-width characters is kept when its
        // last lines lie below the box; otherwise twice as much is tried.
        const QFontMetricsF fm(docFont);
        const double lines = h * s / qMax(1.0, fm.lineSpacing()) + 1;
        const double perLine = w * s / qMax(1.0, fm.horizontalAdvance(QLatin1Char('.')));
        const int limit = int(std::max(0.0, std::min(lines * perLine + 200, double(whole))));
        const double averagePerLine = w * s / qMax(1.0, fm.averageCharWidth());
        int n = int(std::max(0.0, std::min((lines + 2) * averagePerLine * 1.25, double(limit))));
        for (;;) {
            if (n < limit) {
                n = std::min(pastOpenCode(text, n), limit);
            }
            layOut(n);
            if (n >= limit || cutLiesBelow(doc, int(h * s) + 4)) {
                break;
            }
            n = std::min(std::max(2 * n, 64), limit);
        }
    }
    p->scale(1 / s, 1 / s);
    p->translate(-4, -4);
    doc.drawContents(p, QRectF(0, 0, int(w * s) + 4, int(h * s) + 4));
    p->translate(4, 4);
}

double CREPageItem::printedLineHeight(const QFont& font) {
    // Laid out as a printed data field lays out its value (drawDataField).
    QFont working(font);
    working.setStyleStrategy(QFont::PreferAntialias);
    QFont docFont = dataDocumentFont(working, kPrintTextScale, textPixelFactor());
    InertTextDocument doc;
    doc.setDefaultFont(docFont);
    doc.setHtml(CDataFile::styleToHtml(QStringLiteral("Xg"), docFont, Qt::black, Qt::AlignLeft, true));
    const double textHeight = doc.documentLayout()->documentSize().height() - 2 * doc.documentMargin();
    return std::ceil(textHeight / kPrintTextScale);
}

void CREPageItem::drawLabel(QPainter* p, CDrawMode* mode, CStyle* style, const QFont& working, double k) {
    const double w = boundSize.width();
    const double h = boundSize.height();
    const int flags = alignment | Qt::TextWordWrap;
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setFont(working);
    p->setPen(QPen(color, 1, Qt::SolidLine));
    if (isFreeText) {
        drawInPixelFont(p, font, k, QRectF(2, 2, w - 3, h - 3), flags, text);
    } else if (!mode->clipText && !mode->outputMode) {
        if (style) {
            p->drawImage(QPointF(0, 0), style->fieldTitleImage);
        }
        p->drawText(QRectF(18, 0, w - 18, h), flags, text);
    } else {
        drawInPixelFont(p, font, k, QRectF(1, 0, w - 2, h), flags, text);
    }
}

void CREPageItem::placePicture(QPainter* p, const QImage& picture, bool force) {
    if (picture.isNull()) {
        return;
    }
    if (fitMode == 0 && !force) {
        p->drawImage(QPointF(0, 0), picture);
        return;
    }
    if (fitMode != 1 && !force) {
        return;
    }
    const QRect target = fittedRect(picture.size());
    if (!target.isNull()) {
        p->drawImage(target, picture);
    }
}

QRect CREPageItem::fittedRect(const QSize& size) const {
    const double w = boundSize.width();
    const double h = boundSize.height();
    int ox = 0;
    int oy = 0;
    const double scale = calcFitScale(size.width(), size.height(), int(w), int(h), ox, oy);
    const int dw = qMax(1, int(size.width() * scale));
    const int dh = qMax(1, int(size.height() * scale));
    int x = 0;
    switch (alignment) {
    case Qt::AlignLeft:
        x = 0;
        break;
    case Qt::AlignRight:
        x = int(w - dw);
        break;
    case Qt::AlignHCenter:
        x = ox;
        break;
    default:
        return QRect();
    }
    return QRect(x, 0, dw, dh);
}

void CREPageItem::drawListImage(QPainter* p, CDrawMode* mode, CStyle* style) {
    p->setFont(QFont(QStringLiteral("Arial"), 36));
    p->setPen(QPen(kDesignLabelColor, 1, Qt::SolidLine));
    const QImage* picture = nullptr;
    if (!mode->outputMode) {
        picture = style ? &style->placeholderImage : nullptr;
    } else if (imageId >= 0 && mode->dataFile && mode->dataFile->storage) {
        picture = mode->dataFile->storage->getImage(imageId);
        // The record names a picture whose file is missing.
        if (!picture || picture->isNull()) {
            picture = &mode->dataFile->noImage;
        }
    }
    if (picture) {
        placePicture(p, *picture, false);
    }
    if (!mode->outputMode) {
        p->drawText(QRectF(0, 0, boundSize.width(), boundSize.height()), 0, QString::number(index + 1));
    }
}

void CREPageItem::drawBlock(QPainter* p, CDrawMode* mode, CStyle* style) {
    const bool usable = block && index >= 0;
    if (usable) {
        block->recordIndex = recordIndex;
        block->pageNumber = pageNumber;
        block->prefillData();
    }
    if (mode->outputMode) {
        if (usable) {
            block->draw(p, mode, style, false, true);
        }
        return;
    }
    const double w = boundSize.width();
    const double h = boundSize.height();
    p->setPen(QPen(kDesignLabelColor, 0));
    if (usable) {
        CDrawMode preview;
        preview.clipText = true;
        preview.plainText = true;
        preview.showBoundaries = true;
        block->draw(p, &preview, style, false, true);
    } else if (blockThumbnail) {
        p->setOpacity(0.8);
        p->drawImage(QRectF(0, 0, w, h), *blockThumbnail);
        p->setOpacity(1);
    }
    p->setFont(QFont(QStringLiteral("Arial"), 24));
    if (frameStyle == 0) {
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(0, 0, w, h));
    }
    p->drawText(QRectF(0, 0, w, h), 0, QStringLiteral("#") + QString::number(blockOrdinal + 1));
}

void CREPageItem::drawIcon(QPainter* p, CDrawMode* mode, CStyle* style) {
    QImage picture;
    if (!mode->outputMode) {
        if (style) {
            picture = style->placeholderImage;
        }
    } else if (iconImages && recordIndex != -1 && !iconImages->isEmpty()) {
        const QList<QImage>& images = *iconImages;
        if (iconChoice == 0) {
            // All images side by side with a one-pixel border and gap, each
            // centred vertically.
            int sumW = 0;
            int maxH = 0;
            for (const QImage& image : images) {
                sumW += image.width();
                maxH = qMax(maxH, image.height());
            }
            picture = QImage(sumW + images.size() + 2, maxH + 2, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            QPainter strip(&picture);
            int x = 1;
            for (const QImage& image : images) {
                strip.drawImage(QPoint(x, int(maxH * 0.5 - image.height() * 0.5 + 1)), image);
                x += image.width() + 1;
            }
        } else if (iconChoice > 0) {
            picture = images.at(qMin(images.size(), iconChoice) - 1);
        }
    }
    placePicture(p, picture, false);
}

void CREPageItem::drawBarcodeItem(QPainter* p, CDrawMode* mode) {
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!mode->vectorOutput) {
        placePicture(p, drawBarcode(text, barcodeKind, color), true);
        return;
    }
    // The same symbol in the same place, as bars and text: the image's
    // white canvas, then its painting scaled onto it.
    const BarcodePainting painting = barcodePainting(text, barcodeKind, color);
    const QRect target = painting.isNull() ? QRect() : fittedRect(painting.size);
    if (target.isNull()) {
        return;
    }
    p->save();
    p->fillRect(target, Qt::white);
    p->translate(target.topLeft());
    p->scale(double(target.width()) / painting.size.width(), double(target.height()) / painting.size.height());
    painting.paint(*p);
    p->restore();
}

QString fontToStylesheet(const QFont& font) {
    QString css = QStringLiteral("font-family: ") + font.family() + QLatin1Char(';');
    if (font.style() != QFont::StyleNormal) {
        css += QStringLiteral("font-style: italic;");
    }
    if (font.underline()) {
        css += QStringLiteral("text-decoration: underline;");
    } else if (font.overline()) {
        css += QStringLiteral("text-decoration: overline;");
    }
    if (font.pixelSize() > 0) {
        css += QStringLiteral("font-size: %1px; ").arg(font.pixelSize());
    }
    if (font.pointSize() > 0) {
        css += QStringLiteral("font-size: %1pt; ").arg(font.pointSize());
    }
    if (font.pointSizeF() > 0) {
        css += QStringLiteral("font-size: %1pt; ").arg(QString::number(font.pointSizeF(), 'g', 6));
    }
    if (font.weight() > 57) {
        css += QStringLiteral("font-weight: bold;");
    }
    switch (font.capitalization()) {
    case QFont::AllUppercase:
        css += QStringLiteral("text-transform: uppercase;");
        break;
    case QFont::AllLowercase:
        css += QStringLiteral("text-transform: lowercase;");
        break;
    case QFont::Capitalize:
        css += QStringLiteral("text-transform: capitalize;");
        break;
    default:
        break;
    }
    return css;
}

double pxToPt(double px) {
    // Read once per process: a later change of the screen is not noticed.
    static double dpi = -1;
    if (dpi == -1) {
        const QScreen* screen = qGuiApp ? qGuiApp->primaryScreen() : nullptr;
        if (!screen) {
            return px * 72 / 96;
        }
        dpi = screen->physicalDotsPerInch();
    }
    return px * 72 / dpi;
}
