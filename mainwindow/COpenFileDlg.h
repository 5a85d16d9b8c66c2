#pragma once
// The database manager's content: one tile per known database, the details
// of the selected one painted on a dark band below the tiles, and the
// commands that open, create, remove, add, back up and restore databases.
//
// The sources are split by topic:
//   COpenFileDlg.cpp           construction, style, result and commands
//   COpenFileDlg_previews.cpp  reading the database headers and building the tiles
//   COpenFileDlg_details.cpp   the details area, its pointer areas and clicks
//   COpenFileDlg_tiles.cpp     tile painting, layout, selection, scrolling, reordering

#include "database/CDataFile.h"

#include <QCursor>
#include <QFont>
#include <QFuture>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class AweasomeLabel;
class CAppSettings;
class CEListWidget;
class EmptySpace;
class QFontMetrics;
class QLabel;
class QListWidgetItem;
class QMutex;
class QTimer;
class ScrollArea;

// Serialises the header loads of every manager: held while one reads.
extern QMutex mutexloadDBPreviews;

// Item-data roles of a tile.
constexpr int g_nDBNameRole = 280; // the name shortened to 150 pixels
constexpr int g_nDBIconRole = 282; // the database icon (QImage)
constexpr int g_nDBFontRole = 283; // the font of the name

// The header preview of one database plus the counts of its image folder,
// which the details area fills on first paint.
struct sDBFileExt : CDataFile::sDBFile {
    int numOfImages = -1; // -1: not counted yet
    QString sizeOfImages;
    int numOfUserFiles = -1; // -1: not counted yet
    QString sizeOfUserFiles;
    QString sizeText; // the database's size as the tile shows it
    bool broken = false; // the file exists but its header cannot be read

    int* get_pNumOfImages() { return &numOfImages; }
    QString* get_pSizeOfImages() { return &sizeOfImages; }
    int* get_pNumOfUserFiles() { return &numOfUserFiles; }
    QString* get_pSizeOfUserFIles() { return &sizeOfUserFiles; }
};

// Draws a tile: a soft shadow, the list's own background and text, the
// database name and its icon.
class MaterializeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The blurred shadow picture for a tile of w x h with a font height fh.
    static QImage shadowImage(int w, int h, int fh);
};

class COpenFileDlg : public QWidget {
    Q_OBJECT
public:
    // dataFile and settings are the main window's; neither is owned.
    // parent is the frame (COpenFileDlgWin), whose flags initStyle sets.
    COpenFileDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);
    ~COpenFileDlg() override;

    // What the run ended with: -1 nothing chosen, 1 create a new database,
    // 2 open openPath.
    int resultCode = -1;
    QString openPath;

    // The settings key of the online manual's address (empty: none).
    static const QString manualUrlKey;

    // Shortens text to fit maxWidth pixels in font, ending in "...".
    static QString cutToLength(QString text, int maxWidth, QFont font);

    // Whether the password of the current row's database is given (true for
    // a database without one). Asks with the password prompt.
    bool checkForPassword();
    // Calls the old-format conversion hook for every database file of a folder.
    void createFilesHX7Copy(const QString& folder);

    // One complete load of the headers on the calling (main) thread; the
    // second flag has no effect. A load asked for while another synchronous
    // one is still finishing runs again when that one ends.
    void loadDBPreviews(bool focusList, bool unused);

    // A poll of the pointer at a position in the content's coordinates;
    // mouseMove() polls the cursor's current position.
    void mouseMoveAt(const QPoint& position);

    bool getPreviewsPreloaded() const { return previewsPreloaded; }
    void setPreviewsPreloaded(bool on) { previewsPreloaded = on; }
    bool getShowColIconAfterLoadPreview() const { return showColIconAfterLoadPreview; }
    void setShowColIconAfterLoadPreview(bool on) { showColIconAfterLoadPreview = on; }
    bool getIsMousePressed() const { return isMousePressed; }
    void setIsMousePressed(bool on) { isMousePressed = on; }
    // Whether a pool task is reading headers.
    bool isLoading() const { return !previewFuture.isFinished(); }

    // ---- state, read by the frame, the main window and the tests ----
    CDataFile* dataFile = nullptr;
    CAppSettings* settings = nullptr;
    QVector<sDBFileExt*> dbFiles; // owned; one per known database, in list order
    QVector<QPair<QListWidgetItem*, QString>> rowItems; // tile and database name, in tile order
    int selectedIndex = -1;
    QString selectedPath;
    int pressedRow = -1;
    int lastOpenedRow = -1;
    QString lastModifiedText;
    QString pathLinkText;
    QFontMetrics* pPathMetrics = nullptr; // owned
    QCursor savedCursor;
    bool pathHovered = false;
    bool openHovered = false;
    bool restoreHovered = false;
    QString sizeCachePath;
    QString sizeCacheText;
    bool rowsBuilt = false;
    bool previewsPreloaded = false;
    bool showColIconAfterLoadPreview = true;
    bool isMousePressed = false;
    QFont rowFont = QFont(QStringLiteral("Tahoma"), 13, 63);
    QString backgroundColor = QStringLiteral("#e1e1ea");
    int scrollBarWidth = 15;
    int rowWidth = 242;
    QFuture<void> previewFuture;

    ScrollArea* pScrollArea = nullptr;
    QWidget* pListHost = nullptr;
    EmptySpace* pTopSpacer = nullptr;
    CEListWidget* pList = nullptr;
    QWidget* pLeftMargin = nullptr;
    QWidget* pRightPanel = nullptr;
    QWidget* pBottomPanel = nullptr;
    AweasomeLabel* pWaitIcon = nullptr;
    QLabel* pLoadingLabel = nullptr;
    QTimer* pPointerTimer = nullptr;

signals:
    void needRepaintColicon();
    void needShowColicon();

public slots:
    void OnOpen();
    void OnThumbItemDoubleClicked(QListWidgetItem* item);
    void openSelectedDB();
    void OnNew();
    void OnDelete();
    void OnBrowse();
    void OnBckManager();
    void manualBackupNow();
    void onHelp();
    // The restore command of the lower half of the selected picture.
    void onRestore();
    // Opens the folder that holds the selected database in the file manager.
    void revealSelected();

    void preloadDBPreviews();
    void preloadDBPreviews(QEvent* event);
    void loadDBPreviews();
    void showColIcon();
    void showColIcon(bool show);
    void repaintColicon();

    void mouseMove();
    void placeWaitLoadIcon();
    void OnSelected();
    void setIsMousePressedTrue();
    void setIsMousePressedFalse();
    void setIsMousePressedFalse(bool needRepaint);
    void onSelectItem();
    void selectedRowChangedDown(int row);
    void selectedRowChangedUp(int row);
    void OnMoved();

    void resize(const QSize& size);
    void resize(int w, int h);
    void resize();
    void scrollYValueChamhed(int value);
    void initStyle();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a header read produces, handed from the reading thread to the
    // main thread.
    struct LoadResult {
        QVector<sDBFileExt> records;
        QStringList missing; // known paths whose files have gone
        int generation = 0;
        bool cancelled = false;
    };
    static LoadResult readRecords(const QStringList& paths, const QString& noImagePath, int generation,
                                  const std::atomic<bool>* cancel);
    // Applies a read on the main thread; false when a later load already
    // applied its own.
    bool applyResult(LoadResult& result);
    void buildTiles();
    void finishLoad(bool focusList);
    // The tile text: "\n" Items: n "\n" Size: s.
    static QString tileText(int items, const QString& size);
    void clearTiles();
    // Index of the record shown by the current row, or -1.
    int currentRecord() const;
    // Ends the frame's run.
    void closeFrame();

    QWidget* frame = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>>(false);
    int startedGeneration = 0;
    int appliedGeneration = 0;
    bool syncLoadRunning = false;
    bool syncLoadPending = false;
};
