#pragma once
// One page of a report or card layout, or a block: a reusable page that
// block items draw inside their box. A page owns its frames in drawing order
// (the last one on top). Before it is drawn for a record, prefillData writes
// the record's values, the variables and the image links into its items.

#include "database/CDataFile.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class CREPageItem;
class HxStreamReader;
class QDataStream;
class QPainter;
struct CDrawMode;
struct CStyle;

class CREPage {
public:
    // Largest page side a file may hold, in page units (250 m).
    static constexpr double kMaxSide = 1000000.0;

    // Loads "noimage.png" from the images folder of the database's settings
    // (a null picture when there is none).
    CREPage(CStyle* style, CDataFile* dataFile);
    // Destroys every frame (with its content), then the thumbnail.
    ~CREPage();
    CREPage(const CREPage&) = delete;
    CREPage& operator=(const CREPage&) = delete;

    // Sets the size, then pulls every frame inside.
    void setPageSize(QSizeF size);
    // Pulls a frame back inside the page.
    void moveToPage(CREPageItem* frame);
    // Clears out, then lists the selected frames (every frame with all), in
    // drawing order.
    void getSelected(QList<CREPageItem*>& out, bool all);
    // Clears out, then lists the frames whose outline contains p, topmost
    // first; whether any does.
    bool getObjectsList(QPointF p, QList<CREPageItem*>& out);
    bool getObjectsList(double x, double y, QList<CREPageItem*>& out);
    void unselectAll();
    // Copies of the record's thumbnails for its icon items.
    void setThumbImg(QList<QImage*> images);
    void clearThumbImg() { thumbImages.clear(); }

    // Fills the content items for the record at recordIndex; nothing when
    // that is no record position or the page has no items.
    void prefillData();

    // Draws the page in page units on the painter as it is set up.
    void draw(QPainter* p, CDrawMode* mode, CStyle* style, bool drawPaper, bool renderBigFont);
    // Draws the page scaled into target, keeping its proportions, centred.
    void draw(QPainter* p, QRectF target, CDrawMode* mode, CStyle* style, bool drawPaper, bool renderBigFont);
    // Renders the page into `thumbnail` (at most 256 pixels a side), with a
    // black border line when withFrame.
    void generateThumbnail(bool withFrame);
    // Selection outlines of the frames, in list order.
    void drawTrackers(QPainter* p, CDrawMode* mode, CStyle* style, QList<CREPageItem*>& frames);

    // The page record of the report file.
    void save(QDataStream& stream);
    // Reads a page record of a file of `version`. False when it is damaged;
    // the page may then be half read and is only fit to be destroyed. `why`,
    // when given, says what of an item is damaged or cannot be drawn.
    bool load(HxStreamReader& reader, int version, QString* why = nullptr);

    // ---- members ----
    CDataFile* dataFile = nullptr;         // not owned
    QVector<CREPageItem*> items;           // frames in drawing order; owned
    QImage* thumbnail = nullptr;           // owned; made by generateThumbnail
    CDataFile::sFormulaElement* filter = nullptr; // the card view's fast search, for marks; not owned
    double width = 840;                    // A4 portrait in page units
    double height = 1188;
    QString name;
    int repeatCount = 0;                   // 0 repeats the page for every record, n n times
    int spareInt = 0;
    QColor bgColor = QColor(255, 255, 255);
    QImage bgImage;
    qint8 bgMode = -1;                     // -1 none, 0 colour, 1 picture at the origin, 2 picture stretched
    double drawScale = 1.0;                // copied into each frame before it is drawn
    bool selMode = false;                  // handed to item drawing: mark search matches
    int recordIndex = -1;                  // record that prefillData uses; negative: none
    int pageNumber = 0;                    // what "#pagenumber" shows
    QList<QImage> noImages;                // "noimage.png"
    QList<QImage> thumbImages;             // the record's thumbnails
    CStyle* style = nullptr;               // not owned
    // Run time: this page is the default card the card view builds, whose
    // data fields show the title field while the default card is in use.
    bool defaultCard = false;
    // Run time: the key of a block, given by its document; -1 for pages.
    int blockKey = -1;

private:
    void drawBackground(QPainter* p);
    void drawGrid(QPainter* p, CDrawMode* mode);
    // The field position a data field shows for the record.
    int dataFieldPosition(const CREPageItem* content) const;
};
