#pragma once
// The report and card designer: the pages and blocks panel (reports only),
// the page editor with its toolbar, the palette of fields, variables and
// objects that are dragged onto the page, and the property grid of the
// selected item. Mode 0 designs a report file in the database's documents
// folder, mode 1 a card kept in the database's list of card layouts.

#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

class AweasomeTreeWidget;
class CAppSettings;
class CDataFile;
class CILItem;
class CPropertiesWidget;
class CREPage;
class CREPageItem;
class CReportPE;
class CReportPEPages;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidgetItem;

// A pane of the designer that reports its resizes.
class CReportCreatorPane : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void updateWidgetGeometry();

protected:
    void resizeEvent(QResizeEvent*) override { emit updateWidgetGeometry(); }
};

// The three panes of the designer: the page list (reports only), the page
// editor, and the fields and properties.
class CReportCreatorW1 : public CReportCreatorPane {
    Q_OBJECT
public:
    using CReportCreatorPane::CReportCreatorPane;
};

class CReportCreatorW2 : public CReportCreatorPane {
    Q_OBJECT
public:
    using CReportCreatorPane::CReportCreatorPane;
};

class CReportCreatorW3 : public CReportCreatorPane {
    Q_OBJECT
public:
    using CReportCreatorPane::CReportCreatorPane;
};

class CReportCreator : public QWidget {
    Q_OBJECT
public:
    // frame is the designer's dialog frame; mode 0 report, 1 card.
    CReportCreator(CDataFile* dataFile, CAppSettings* settings, QWidget* frame, int mode);
    ~CReportCreator() override;

    // Fills the pages and blocks strips and selects the current page.
    void init();
    void updatePagesList();
    void updateStates();
    // Applies the "Field" row (position `row` of the grid) of a data field or
    // label; sets *changed when the item's field id changed.
    void itemConverter(CREPageItem* item, CPropertiesWidget* grid, int row, bool* changed);
    void setBlockOrderFromBlocksList();
    void setPageOrderFromPagesList();
    void applyItems() {}
    void updateFields() {}
    void updateFieldsSel() {}
    // Saves the layout; false (with the error box shown) when it failed.
    bool save();
    // Whether the layout was never saved here or changed since its last save.
    bool hasUnsavedEdits();
    // Asks "Save changes?" when there is something to save; false when the
    // window must stay open (a failed save).
    bool confirmClose();

    int mode = 0;
    QColor chosenBgColor = QColor(255, 255, 255);
    QImage chosenBgImage;
    signed char chosenBgMode = -1;
    int cardIndex = -1;
    int unsaved = -1;                   // 0 after the first successful save
    CDataFile* dataFile = nullptr;
    CAppSettings* settings = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* zoomInButton = nullptr;
    QPushButton* zoomOutButton = nullptr;
    QPushButton* zoomNormalButton = nullptr;
    QPushButton* propertiesButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* gridButton = nullptr;
    QPushButton* snapButton = nullptr;
    QPushButton* boundariesButton = nullptr;
    QPushButton* frontButton = nullptr;
    QPushButton* backButton = nullptr;
    QSplitter* splitter = nullptr;
    CReportCreatorW1* leftPane = nullptr;
    CReportCreatorW2* centerPane = nullptr;
    CReportCreatorW3* rightPane = nullptr;
    AweasomeTreeWidget* fieldsTree = nullptr;
    QLabel* fieldsLabel = nullptr;
    QLabel* propertiesLabel = nullptr;
    CReportPE* pageEditor = nullptr;
    CPropertiesWidget* propertiesWidget = nullptr;
    CReportPEPages* pagesPanel = nullptr;
    QList<QTreeWidgetItem*> paletteItems;
    QStringList barcodeFieldIds;
    QStringList textFieldIds;
    bool withCaption = false;

public slots:
    void OnCancel();
    void OnOk();
    void OnProperties();
    void slotOnBackground();
    void OnDelete();
    void OnAddField(QPoint pos);
    void OnBlockItemDropped(CILItem* tile, QPoint globalPos);
    void OnPageSelectionChanged();
    void OnPropertyChanged();
    void OnUpdateWidgetGeometry();
    void OnAddBlock();
    void OnDelBlock();
    void OnBlockProp();
    void OnAddPage();
    void OnDelPage();
    void OnPageProp();
    void OnListDrop();
    void OnBlockDrop();
    void OnPageSelected(CILItem* tile);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPanes(QWidget* frame);
    void buildToolbar();
    void buildPalette();
    void connectPanel();
    void applyStyle();
    void placeFrame(QWidget* frame);
    bool saveReport();
    void saveCard();
    QByteArray documentBytes();
    // The pages of the first group.
    QVector<CREPage*>& firstGroup();
    // Asks the delete question; true for Yes.
    bool confirmDelete();
    void applyPaperDialog(CREPage* page, bool withPages);
    void moveBlock(CREPageItem* selected, int position);

    QByteArray m_savedBytes; // the document as last saved here
};
