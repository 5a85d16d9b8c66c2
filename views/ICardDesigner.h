#pragma once
// The card designer as the card views use it: a designer window in cards
// mode holding one card layout, drawn page by page for a record, or run
// modally for editing. The report designer lies above the views and
// supplies the implementation through a factory that the main window
// installs once; tests install a recording double.
//
// Pages are addressed by their position in drawing order: the page groups
// in order, within each group its pages in order.

#include "database/CDataFile.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class CAppSettings;
class QPainter;
class QWidget;

// One data-field item for the current card page.
struct CardFieldItem {
    QPoint viewPoint;   // in the page editor's view; mapped to the page by the designer
    QSize size;         // in page units
    int contentType = 5; // 5 data field, 7 Image-List image, 9 icon
    QString caption;
    QString fieldId;
    int alignment = 1;  // Qt alignment flags of the content
    int imageSlot = 0;  // Image-List items: the picture slot
    int pointSize = 12;
};

class ICardDesigner {
public:
    // Makes a designer for the database: mode 1 cards, mode 0 reports.
    // parent may be null (a designer that only holds a layout to draw).
    using Factory = std::function<std::unique_ptr<ICardDesigner>(CDataFile* file, CAppSettings* settings,
                                                                 QWidget* parent, int mode)>;
    static void setFactory(Factory factory);
    // Null when no factory is installed.
    static std::unique_ptr<ICardDesigner> create(CDataFile* file, CAppSettings* settings, QWidget* parent,
                                                 int mode);

    virtual ~ICardDesigner();

    // ---- the designer window ----
    // Runs the designer modally; its save stores the layout in the
    // database's card layouts at the card index (-1: appended).
    virtual int exec() = 0;
    virtual void setCardIndex(int position) = 0;
    // -1 for a designer never saved, 0 once it saved.
    virtual int unsavedMarker() const = 0;
    // Refreshes the page strips after a layout was loaded.
    virtual void init() = 0;

    // ---- the page editor ----
    // Reads a card layout file from the bytes; false when it does not read.
    virtual bool load(const QByteArray& bytes) = 0;
    virtual void setFileName(const QString& name) = 0;
    virtual void setReportName(const QString& name) = 0;
    virtual QString reportName() const = 0;
    // The document origin in the editor's view.
    virtual QPointF docViewTranslate() const = 0;

    // ---- the current page (the card page) ----
    virtual bool hasCurrentPage() const = 0;
    virtual QSizeF pageSize() const = 0;
    // Sets the size and moves every item back inside the page.
    virtual void setPageSize(QSizeF size) = 0;
    // The background picture, shown stretched (picture mode).
    virtual void setPageBackground(const QImage& picture) = 0;
    // Marks the page as the built-in default card.
    virtual void setDefaultCard(bool on) = 0;
    // Places a field item at its view point mapped to the page, pulled back
    // inside the page.
    virtual void addField(const CardFieldItem& item) = 0;

    // ---- the pages, for drawing a card ----
    virtual int pageCount() const = 0;
    virtual void setPageSearch(int page, CDataFile::sFormulaElement* search) = 0;
    virtual void setPageThumbs(int page, const QList<QImage>& thumbs) = 0;
    // 0 stands for no limit; a negative count skips the page.
    virtual int repeatCount(int page) const = 0;
    // Gives the page its record position and page number and fills its texts.
    virtual void prefillPage(int page, int record, int pageNumber) = 0;
    // Whether the page shows record data (data fields, Image-List images,
    // barcodes).
    virtual bool pageIsRecordBound(int page) const = 0;
    // Block items whose block shows no record data get the record and page
    // number and are made drawable.
    virtual void bindFreeBlocks(int page, int record, int pageNumber) = 0;
    // Draws the page with its paper, scaled to fit rect and centred, in the
    // card drawing mode; scale is the item scale, highlight marks the search
    // matches.
    virtual void drawPage(int page, QPainter* painter, QRectF rect, double scale, bool highlight,
                          bool renderBigFont) = 0;
};
