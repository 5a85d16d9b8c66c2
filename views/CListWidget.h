#pragma once
// The pane of the main window that shows the records of the open database,
// as the grid or as the card list. It builds and owns the grid stack
// (provider, grid model, sort-filter proxy, grid view); the card list shows
// the same proxy through the same selection model, so both views hold the
// same rows in the same order with the same selection. The owner decides
// which view is visible, hands in the ribbon buttons the scale popups open
// under and the source of the grid row height, and wires the sliders.

#include "database/CDataFile.h"
#include "views/itemView.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AweasomePushButton;
class CAppSettings;
class CDataGridView;
class CGridDelegate;
class CListView;
class CMenu;
class CStorage;
class DataFileGridDataProvider;
class ICardDesigner;
class ICategoryChoice;
class PixLabel;
class QLabel;
class QSlider;
class SortFilterDataGridModel;
class iconDelegate;
class viewItemDelegate;

class CListWidget : public QWidget {
    Q_OBJECT
public:
    // Answers a yes/no question; true for yes.
    using AskFunction = std::function<bool(const QString& text)>;

    // The ribbon buttons the scale popups open under; any may be missing.
    struct ScaleAnchors {
        QPointer<QWidget> cardViewButton;
        QPointer<AweasomePushButton> cardScaleButton;
        QPointer<AweasomePushButton> rowHeightButton;
    };

    // Nothing passed in is owned; `searchCondition` is the main window's
    // search condition, shared with the text painter.
    CListWidget(CStorage* storage, CAppSettings* settings, CDataFile* file,
                CDataFile::sFormulaElement* searchCondition, QWidget* parent);
    ~CListWidget() override;

    // Binds the grid stack and the painters to another database.
    void setDataFile(CDataFile* file);
    // The category tree's choice, read by the grid's row filter (null: none).
    void setCategoryChoice(const ICategoryChoice* choice);
    void setScaleAnchors(const ScaleAnchors& anchors) { scaleAnchors = anchors; }
    // The owner's current grid row base height, shown by the row-height popup.
    void setRowHeightSource(std::function<int()> source) { rowHeightSource = std::move(source); }
    // Replaces the question box of a drop (tests answer without a dialog).
    void setAskFunction(AskFunction ask) { askFunction = std::move(ask); }

    // The view part of the owner's row-height slot, for the slider value v
    // and the interface scale s: icon size (thumbnails per item x 80 - 2) x
    // int(v x s - 2), row height int(v x s), the pixel label, and the
    // database marked changed.
    void applyGridRowHeight(int value);

    // ---- cards (CListWidget_cards.cpp) ----
    // Loads the active card layout of the database into the card state:
    // the scale slider, the card view parameters, a new card designer with
    // the stored layout or the default card, and the card size.
    void updateThumbs(CDataFile* file);
    // The active card position of the database: entry 0 of its card
    // settings when that is a whole number from -1 to layouts - 1, else -1
    // (the default card); -2 when there are no card settings.
    static int activeCardIndex(const CDataFile* file);
    // The stored scale in percent of card cardIndex (-1 the default card);
    // 100 when none is stored or it does not read.
    static int getScaled(int cardIndex, CDataFile* file);
    // Stores the scale of card cardIndex, first making room for one scale
    // per card; an index outside the list stores nothing.
    static void saveScaled(int cardIndex, int percent, CDataFile* file);
    // Lays the cards out again at the current card size and scale, keeping
    // the shared selection.
    void relayoutCards();

    CDataGridView* gridView = nullptr;
    iconDelegate* thumbDelegate = nullptr;   // model column 1
    CGridDelegate* gridDelegate = nullptr;   // every other column
    QWidget* backdrop = nullptr;
    CListView* cardList = nullptr;           // hidden until the owner shows the cards
    QIcon* noImageIcon = nullptr;
    CDataFile* dataFile = nullptr;
    CAppSettings* settings = nullptr;
    CStorage* storage = nullptr;
    CMenu* scaleMenu = nullptr;
    QLabel* scaleBox = nullptr;
    QImage* scaleMark = nullptr;
    QSlider* cardScaleSlider = nullptr;
    QLabel* cardScaleLabel = nullptr;
    QSlider* rowHeightSlider = nullptr;
    PixLabel* rowHeightLabel = nullptr;
    // Card state read by the card painter; descriptors point at these
    // members, whose addresses stay fixed for the container's life.
    int cardWidth = 0;
    int cardHeight = 0;
    double cardScale = 1.0;
    std::unique_ptr<ICardDesigner> cardDesigner; // the active card layout
    itemViewParam cardViewParam;
    viewItemDelegate* cardDelegate = nullptr;
    CDataFile::sFormulaElement* searchCondition = nullptr;
    DataFileGridDataProvider* provider = nullptr; // owned by the grid model
    SortFilterDataGridModel* proxy = nullptr;

signals:
    // Local paths of dropped image files the user agreed to turn into items.
    void pleaseCrateItemsFromImages(QStringList paths);

public slots:
    void slotPopupScaleThumbs();
    void slotPopupScaleGrid();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildGrid();
    void buildScalePopup();
    QImage drawScaleMark() const;
    // Shows the popup under `anchor`, with the anchor's hover look reset on hide.
    void popUpUnder(QWidget* anchor, AweasomePushButton* hoverButton);
    bool ask(const QString& text);

    ScaleAnchors scaleAnchors;
    std::function<int()> rowHeightSource;
    AskFunction askFunction;
    QMetaObject::Connection hoverConnection;
};
