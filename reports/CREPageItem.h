#pragma once
// An item placed on a report page, a card or a block. Every placed object is
// a pair: a frame (type 1) that carries the placement (transform, rotation,
// size, outline) and is what a page lists, selects and hit-tests, and one
// content item owned by the frame that says what is shown.
//
// Page units are quarter millimetres (4 per mm, 101.6 per inch); angles are
// degrees, clockwise on screen.

#include "database/CDataFile.h"
#include "reports/BarcodeSymbols.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

class CREPage;
class HxStreamReader;
class QDataStream;
class QPainter;
struct CDrawMode;
struct CStyle;

// Selection grips of a frame, in page units. The first seven are the resize
// grips 0 to 6 (the grip argument of CREPageItem::fitToPageR).
struct STracker {
    QRectF topLeft;
    QRectF topRight;
    QRectF bottomLeft;
    QRectF bottomRight;
    QRectF leftMiddle;
    QRectF rightMiddle;
    QRectF bottomMiddle;
    QRectF moveBar;
    QRectF rotateGrip;
    QRectF contentScaleButton;
    QRectF contentResetButton;
};

class CREPageItem {
public:
    // Content type codes.
    enum ItemType {
        ItFrame = 1,
        ItImage = 2,       // picture from a file
        ItText = 3,        // plain text (only read from files)
        ItShape = 4,       // filled outline (only read from files); its frame does not clip it
        ItDataField = 5,   // the record's value of field fieldId
        ItLabel = 6,       // a variable, a field caption or free text
        ItListImage = 7,   // one image of an Image List field
        ItBlock = 8,       // a block drawn inside the box
        ItIcon = 9,        // the icon images of an Icon field
        ItBarcode = 10,    // barcode of the text or of field fieldId's value
    };

    explicit CREPageItem(CDataFile* dataFile);
    // Destroys the content (and its content, and so on).
    ~CREPageItem();
    CREPageItem(const CREPageItem&) = delete;
    CREPageItem& operator=(const CREPageItem&) = delete;

    // ---- text ----
    void setText(const QString& text) { assignText(text); }
    // Stores the text; while the database's "Ignore diaeresis" property is
    // set, foldedText becomes its accent-folded copy (otherwise it keeps its
    // previous value). Every text change goes through here.
    void assignText(const QString& text);

    // ---- geometry ----
    // Applied in the item's own coordinates (before the existing transform).
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    // A frame turns its shape about the shape's centre (transform unchanged);
    // any other item rotates its transform. With accumulate, angle grows by
    // a and is kept in 0..360 (exactly 360 stays); the content follows.
    void rotate(double a, bool accumulate);
    // Moves by dx, dy page units.
    void move(double dx, double dy);
    // Identity transform and angle 0 along the content chain.
    void resTransformation();
    // (0, 0, boundSize) mapped through the transform.
    QRectF getBoundRect() const;
    // A zero width takes the height, then a zero height takes the width.
    void setBoundSize(QSizeF size);
    QSizeF getBoundSize();
    void setShape(const QPainterPath& path) { shape = path; }
    // The shape's bounding rectangle mapped through the transform.
    QRectF getShapeBoundRect() const;
    // The grips of a frame whose page-unit bounding rectangle is r, for a
    // view with the scale entries of `view`.
    void genTrackers(STracker* out, QRectF r, QTransform view, CStyle* style);
    // The selection outline with its grips, or with outlineOnly the plain
    // boundary outline (nothing while the mode hides boundaries).
    void drawTracker(QPainter* p, CDrawMode* mode, CStyle* style, bool outlineOnly);
    // Frames only: makes the frame fill r; with rebuild the angle snaps to a
    // right angle and the outline is rebuilt as a rectangle.
    void fitToRect(QRectF r, bool rebuild);
    // r resized by grip `grip`, kept inside the page and at least 15 x 15,
    // shrinking by the width-to-height ratio (0: r's own). The item is not
    // changed.
    static QRectF fitToPageR(QRectF r, QSizeF page, int grip, double ratio);
    // r moved into the page without changing its size.
    static QRectF fitToPageP(QRectF r, QSizeF page);

    // ---- file record ----
    void save(QDataStream& stream);
    // Reads the record of a file of `version`. False when the record is
    // damaged (the reader then stays failed); the item may be half read.
    // `why`, when given, says what of the item is damaged or cannot be drawn.
    bool load(HxStreamReader& reader, int version, QString* why = nullptr);

    // The most a file's item may ask of its drawing, so that whatever it
    // says is drawn within what a page can show: a letter as high as the
    // largest page the paper-size dialog makes (50 inches), an item drawn at
    // most 100 times larger or smaller than its box, and stretched along one
    // axis at most 1,000 times more than along the other (a turned or
    // resized frame is far within that).
    static constexpr double kMaxFontPoints = 3600;
    static constexpr int kMaxFontPixels = 5000;
    static constexpr double kMaxScale = 100;
    static constexpr double kMaxStretch = 1000;
    // The smallest and the largest stretch of the transform's linear part
    // (its singular values): how much shorter and longer a line of the item
    // becomes, whatever its direction.
    static QPair<double, double> stretches(const QTransform& transform);

    // ---- drawing ----
    // Draws the item in page units on the painter as it is set up; the
    // painter's state is restored afterwards. fastSearchParam may be null.
    void draw(QPainter* pPntr, CDrawMode* drawMode, CStyle* style, CDataFile::sFormulaElement* fastSearchParam,
              bool isSelMode, bool renderBigFont);
    // The barcode image of a text of barcode kind 0 to 10 in the colour; a
    // null image for another kind or a text that cannot be encoded. Reads no
    // member of the item.
    QImage drawBarcode(const QString& text, int kind, const QColor& color);
    // The QR Code image of the text, 10 x 10 pixels per module; null when
    // the text cannot be encoded.
    QImage getQrCode(const QString& text, const QColor& color);
    // The same symbols as drawing commands (see BarcodePainting), whose
    // images are the two above.
    BarcodePainting barcodePainting(const QString& text, int kind, const QColor& color);
    BarcodePainting qrCodePainting(const QString& text, const QColor& color);

    // ---- members, in the order of the item record where stored ----
    CDataFile* dataFile = nullptr;   // not owned
    double drawScale = 1.0;          // text scale while drawing; copied from page to frame to content
    int type = 0;
    bool isVariable = false;         // label filled by the system (variable or field caption)
    bool isFreeText = false;         // the user's own text (free labels, barcodes)
    QString spareText;
    // Field id, or a key: "#pagenumber", "#date", "#dbname", "#text..." (free
    // text), "#image" (pictures). A block item holds its block's run-time key.
    QString fieldId;
    QTransform transform;            // item -> page (frames) or item -> frame (content)
    double angle = 0;
    QSizeF boundSize = QSizeF(0, 0); // unrotated size
    bool selected = false;           // frames: selected in the editor
    QImage* blockThumbnail = nullptr; // block items: the block's thumbnail (owned by the block)
    CREPage* block = nullptr;        // block items: the shown block (owned by the document)
    QPainterPath shape;              // outline in item coordinates; frames clip their content to it
    QColor color = QColor(0, 0, 0);  // text, fill and bar colour
    int imageId = -1;                // image-list items: storage id of this record's image
    QSizeF spareSize = QSizeF(0, 0);
    QImage image;                    // picture items
    int recordIndex = -1;            // icon and block items: the record position
    int pageNumber = 0;              // block items: the page number handed to the block
    QList<QImage>* iconImages = nullptr; // icon items: images to draw from (owned by the page)
    int blockOrdinal = 0;            // block items: position among the page's block items
    bool spareFlag = true;
    bool contentLocked = false;      // frames: no content scale or reset of its own
    QString text;
    QString foldedText;              // accent-folded copy of text for search marks
    QFont font = defaultFont();
    int alignment = 1;               // Qt alignment flags (1 left)
    int penStyle = 1;                // shape items: Qt pen style of the outline
    double penWidth = 1.0;           // shape items: no outline when not above 0
    QColor penColor = QColor(0, 0, 0);
    int index = 0;                   // image-list items: image position; block items: block position
    int frameStyle = 0;              // 0 no frame line, 1 solid frame line
    QColor frameColor = QColor(0, 0, 0);
    int barcodeKind = 0;
    int fitMode = 1;                 // 1 fitted keeping proportions, placed by alignment; 0 natural size
    int iconChoice = 0;              // icon items: 0 all images in a strip, n the n-th image
    CREPageItem* content = nullptr;  // frames: the content, owned
    CREPageItem* parent = nullptr;   // content items: their frame

    // Arial 16 pt, normal weight, upright.
    static QFont defaultFont();
    // The height, in page units, a printed data field in `font` needs to
    // show one line of text whole.
    static double printedLineHeight(const QFont& font);

private:
    void drawFrame(QPainter* p, CDrawMode* mode, CStyle* style, CDataFile::sFormulaElement* search, bool selMode);
    void drawText(QPainter* p, const QFont& working);
    void drawShape(QPainter* p);
    void drawDataField(QPainter* p, CDrawMode* mode, CStyle* style, CDataFile::sFormulaElement* search,
                       bool selMode, const QFont& working, double k);
    void drawLabel(QPainter* p, CDrawMode* mode, CStyle* style, const QFont& working, double k);
    void drawListImage(QPainter* p, CDrawMode* mode, CStyle* style);
    void drawBlock(QPainter* p, CDrawMode* mode, CStyle* style);
    void drawIcon(QPainter* p, CDrawMode* mode, CStyle* style);
    void drawBarcodeItem(QPainter* p, CDrawMode* mode);
    // Places a picture by fitMode (fitted placing with force) at the top of the item.
    void placePicture(QPainter* p, const QImage& picture, bool force);
    // The rectangle a fitted picture of `size` takes in the item, by the
    // item's alignment; null for an alignment that places nothing.
    QRect fittedRect(const QSize& size) const;
    bool marksSearch(CDataFile::sFormulaElement* search, bool selMode) const;
};

// CSS declarations for a font (family, style, decoration, sizes, weight,
// capitalization), with no separators but those of the declarations.
QString fontToStylesheet(const QFont& font);
// Screen pixels to points at the primary screen's physical resolution,
// read once per process.
double pxToPt(double px);
