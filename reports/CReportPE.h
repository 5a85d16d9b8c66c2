#pragma once
// A report or card layout document and its page editor in one widget. The
// document holds page groups (each an ordered list of pages) and one list of
// blocks; it owns all of them. The editor shows one current page or block,
// scaled by a zoom factor and framed, lets the user select, move, resize and
// rotate its items with the mouse, and takes palette drops.
//
// The document is kept as a ".hxr" report file or, for cards, as a byte
// array inside the database, both written by save and read by load.

#include <QAbstractScrollArea>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QVector>

#include <cmath>
#include <memory>
#include <vector>

class CAppSettings;
class CDataFile;
class CREPage;
class CREPageItem;
class HxStreamReader;
class QDataStream;
class QImage;
struct CDrawMode;
struct CStyle;

// A grip fade of one frame: the grips appear (fadeIn) or disappear over
// `steps` repaints.
struct STrackerFade {
    int step = 0;
    int steps = 0;
    bool fadeIn = false;
    CREPageItem* item = nullptr; // a frame of the current page; not owned
};

class CReportPE : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The format version written; files up to it are read.
    static constexpr int kVersion = 262;
    // The finest snapping step: a file's smaller step (0 included) snaps at
    // this one, since the editor divides by the step.
    static constexpr double kMinGridStep = 0.1;
    // The step the editor snaps with for a grid step of the document.
    static double snapStep(double step) { return step >= kMinGridStep ? step : kMinGridStep; }
    // What a move is divided by along an axis of a frame's transform: the
    // scale entry, or 1 where it is 0 (a frame turned a quarter).
    static double axisDivisor(double entry) { return std::fabs(entry) >= 1e-9 ? entry : 1.0; }
    // Pointer operations (editMode).
    enum EditMode { EmNone = 0, EmPan = 1, EmMove = 2, EmRotate = 3, EmResize = 4, EmResizeFree = 12 };

    // Starts with a new report (newReport). Neither argument is owned; both
    // may be null (no pictures of the style, no database).
    CReportPE(CDataFile* dataFile, CAppSettings* settings, QWidget* parent = nullptr);
    ~CReportPE() override;

    // ---- document (CReportPE.cpp, CReportPE_io.cpp) ----
    // Replaces the document by one page "Untitled" named "New report", with
    // grid, snap and boundaries on and grid steps of 10.
    void newReport();
    // Destroys every page, group and block; the settings stay.
    void clear();
    // A new block (or page of the first group) of that size and name, owned
    // by the document.
    CREPage* addBlock(QSizeF size, const QString& name);
    CREPage* addPage(QSizeF size, const QString& name);
    // Writes the document. 0 on success; -1 when there is no first page
    // (nothing written) or the stream failed (errorString() says why).
    int save(QDataStream& stream);
    // Replaces the document by the one read. 0 on success. -1 with a reason
    // in errorString() for a wrong magic or a damaged or cut-short file (the
    // document is then as it was) and for a newer version (the document is
    // then a new report).
    int load(QDataStream& stream);
    QString errorString() const { return m_error; }
    // The run-time key of a block that its block items carry in fieldId;
    // empty for a page that is no block of this document.
    QString blockKey(const CREPage* block) const;
    // Makes a page or block of the document current, first dropping the
    // editing state of the page shown before.
    void setCurrentPage(CREPage* page);

    // ---- view (CReportPE_view.cpp) ----
    // The page's origin in viewport pixels, and the page-to-viewport transform.
    QPointF calcDocViewTranslate() const;
    QTransform calcDocViewTransform() const;
    // Re-lays out the view after the document or the zoom changed, and repaints.
    void updateView();
    // p rounded to the grid when snap is 1, else p.
    QPointF snapPoint(QPointF p, int snap) const;

    // ---- item creation (CReportPE_create.cpp) ----
    // Each places a new frame with its content on the current page at the
    // viewport position pos (kept inside the page), appends it on top and
    // returns the content. Nothing is selected and no signal is emitted.
    CREPageItem* addDataItem(QString text, QPoint pos, QSize objSz);
    CREPageItem* addTextItem(QString text, QPoint pos);
    // Null (nothing added) for a null image; the image is replaced by its
    // copy limited to 1024 pixels a side when it is larger.
    CREPageItem* addImageItem(QImage& image, QPoint pos);
    // Null (nothing added) for a null block.
    CREPageItem* addBlockItem(CREPage* block, QPoint pos);

    // ---- editing (CReportPE_edit.cpp) ----
    // Asks, then deletes the selected frames of the current page.
    void deleteSelectedItems();
    // Numbers the block items of the current page 0, 1, ... in the order of
    // their present numbers, closing the gaps a deletion leaves.
    void renumberBlockItems();
    // Forgets what the editing state holds of these frames (fades, the
    // current item, a running operation) before they are destroyed.
    void forgetFrames(const QList<CREPageItem*>& frames);

    // ---- document ----
    CDataFile* dataFile = nullptr;     // not owned
    CAppSettings* settings = nullptr;  // not owned
    QString name;
    QString fileName;                  // inside the database's documents folder; not stored
    std::unique_ptr<CStyle> style;
    std::unique_ptr<CDrawMode> drawMode; // the editor's drawing mode
    int gridOn = 1;
    int snapOn = 1;
    double gridStepX = 10;
    double gridStepY = 10;
    // ---- view ----
    double margin = 10;
    double zoom = 0.6;
    QPointF insertPoint;               // page position of the last item placed
    std::vector<STrackerFade> fades;
    QTimer fadeTimer;
    // ---- editing ----
    CREPageItem* currentItem = nullptr; // frame the pointer acts on; not owned
    int editMode = EmNone;
    int grip = 0;
    QTransform startTransform;
    double startAngle = 0;
    QPainterPath startShape;
    QRectF startRect;
    QPointF pressPoint;
    QPointF lastPoint;
    // ---- document ----
    CREPage* currentPage = nullptr;    // one of the group pages or blocks; not owned here
    QVector<QVector<CREPage*>*> groups;
    QVector<CREPage*> blocks;

public slots:
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomNormal();
    void OnGrid();
    void OnSnap();
    void OnBoundaries();
    void moveToFrontSelItems();
    void moveToBackSelItems();

signals:
    // A palette drag was dropped at pos (viewport pixels).
    void itemDropped(QPoint pos);
    // The selection of the current page may have changed.
    void selectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Document;
    // Reads everything after the version into `doc`; false when damaged.
    bool readDocument(HxStreamReader& r, int version, Document& doc);
    // Links every block item of the group pages to its block.
    void linkBlocks();
    CREPage* newPage(QSizeF size, const QString& name);

    // view
    void layoutView();
    void drawPageFrame(QPainter& p, const QRectF& page);
    void drawGrips(QPainter& p);
    QPointF toPage(const QPoint& viewportPos) const;
    // creation
    CREPageItem* placeItem(int type, QSizeF size, QPoint pos);
    // editing
    // Runs the current operation for a move, or ends it; event may be null.
    void mouseProcessEvent(QMouseEvent* event, bool release);
    void pressWithoutEvent();
    void takeSnapshot(const QPointF& p);
    void addFade(CREPageItem* frame, bool fadeIn);
    // The grip under p of the current item (0 to 10), or -1.
    int gripAt(const QPointF& p);
    void hover(const QPointF& p);
    void panContent(const QPointF& p);
    void moveFrame(const QPointF& p);
    void rotateFrame(const QPointF& p, bool release);
    void resizeFrame(QPointF p);

    QString m_error;
    int m_nextBlockKey = 1;
};
