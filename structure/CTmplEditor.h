#pragma once
// The template editor: the user lays out the entry form of the open database
// on a canvas ruled into 8-pixel cells, one form page at a time, and adds,
// copies, edits, moves and deletes fields and pages. Everything works on
// copies of the database's field definitions and pages; Ok applies them to
// the database in memory (result 0), Cancel drops them (result -1).
//
//   CTmplEditor.cpp           window, controls, building and packing a page
//   CTmplEditor_mouse.cpp     selection, dragging and dropping on the canvas
//   CTmplEditor_commands.cpp  field and page commands, list and box following
//   CTmplEditor_apply.cpp     Ok and Cancel (the conversion is TemplateApply)
//
// The opener fills the protected field ids and the standard page icons and
// calls init() before running the frame.

#include "database/CDataFile.h"

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class AweasomeComboBox;
class AweasomeListWidget;
class CAppSettings;
class CTEPage;
class CTEPageItem;
class QActionGroup;
class QDialog;
class QLabel;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QAction;
class ScrollArea;

class CTmplEditor : public QWidget {
    Q_OBJECT
public:
    CTmplEditor(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);
    ~CTmplEditor() override;

    static constexpr int kWidth = 850;
    static constexpr int kHeight = 595;

    void init();
    void updatePagesList();
    void updateFields();
    // Builds the canvas for a page index (-1: the page box's current one);
    // nothing when that page is the one on show.
    void setPageData(int index);
    // Packs the places and sizes of the items on show into the working list.
    void applyItems();
    // Indexes of the selected canvas items, in item order.
    QList<int> getSelected() const;
    // Whether the canvas point lies on item i (its first column and row excluded).
    bool isOnItem(int x, int y, int i) const;
    // The topmost item under the point, or -1.
    int isOnItem(int x, int y) const;
    // The last element of list whose item lies under the point, or -1.
    int isOnItems(int x, int y, const QList<int>& list) const;
    // Deselects all, then selects item i when it exists; notify moves the
    // field list's row to it.
    void selItem(int i, bool notify);
    void updateFieldsSel();
    void startDrag();

    // The first free place for a field of 16 x 5 cells among the occupied
    // rectangles (pixels), sought in rows 0 to 61 and columns 0 to 64: the
    // caption's packed position, the editor two rows below. When none is
    // free there, column 0 below the lowest rectangle; when that passes the
    // canvas's last row, the first free place anywhere on the canvas; 0 and
    // 2 * 256 only on a canvas with no free place at all.
    static QPair<int, int> freeCell(const QVector<QRect>& occupied);
    QVector<QRect> itemRects() const;

    CDataFile* m_pDataFile = nullptr;
    CAppSettings* m_pSettings = nullptr;
    QVector<CDataFile::sdtype> m_fields;
    QVector<CDataFile::sForm> m_pages;
    QList<int> m_offeredTypes;
    QStringList m_protectedIds;
    QList<QPair<QString, QIcon>> m_pageIcons;
    QVector<CTEPageItem*> m_items;
    QList<int> m_dragged;
    int m_nBuiltPage = -1;
    QPoint m_pressPoint;
    int m_nResult = -1;

    // Seams for what would wait for the user: the question box (title,
    // text; 0 is Yes) and the run of the field and page dialogs (exec()).
    std::function<int(const QString&, const QString&)> m_askFunction;
    std::function<void(QDialog*)> m_runDialog;

    CTEPage* m_pPage = nullptr;
    ScrollArea* m_pCanvasArea = nullptr;
    ScrollArea* m_pPanelArea = nullptr;
    QWidget* m_pPanel = nullptr;
    QLabel* m_pPagesLabel = nullptr;
    QLabel* m_pFieldsLabel = nullptr;
    AweasomeComboBox* m_pPageBox = nullptr;
    AweasomeListWidget* m_pFieldList = nullptr;
    QPushButton* m_pEditPageButton = nullptr;
    QPushButton* m_pAddPageButton = nullptr;
    QPushButton* m_pDelPageButton = nullptr;
    QPushButton* m_pEditFieldButton = nullptr;
    QPushButton* m_pAddFieldButton = nullptr;
    QPushButton* m_pDelFieldButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QMenu* m_pContextMenu = nullptr;
    QMenu* m_pPagesMenu = nullptr;
    QActionGroup* m_pPagesGroup = nullptr;
    QList<QAction*> m_pageActions;

public slots:
    void OnOk();
    void OnCancel();
    void OnAddField();
    void OnCopyField();
    void OnEditField();
    void OnDelField();
    void OnApplyField();
    void OnAddPage();
    void OnEditPage();
    void OnDelPage();
    void OnMoveSelectedTopage();
    void OnLoadPagesMenuList();
    void OnFieldChanged();
    void OnPageChanged(int index);
    void OnFieldDoubleClicked(QListWidgetItem* item);
    void updateStates();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createPanelButtons();
    void createContextMenu();
    void initStyle();
    void placeControls();
    void addPageItems(int fieldIndex);
    // The point of a widget-relative position on the canvas page.
    QPoint toPage(const QPoint& editorPos) const;
    bool onPage(const QPoint& p) const;
    // Moves the field list's row to the field of item i without following it.
    void showFieldRow(int item);
    void refresh(bool resetBuilt = true);
    // Runs the field dialog on def; true (def updated) on Ok.
    bool runFieldDialog(CDataFile::sdtype& def, const QList<int>& types, bool adding);
    int currentFieldIndex() const;
    QStringList selectedIds() const;
    void selectLastTwo();
    int ask(const QString& question);
    QString pageTitle(const QString& typed) const;
};

// The canvas page: a 2,048 x 2,048 widget ruled with a grey line every 8 pixels.
class CTEPage : public QWidget {
    Q_OBJECT
public:
    explicit CTEPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Free function: true when the rectangles overlap (all four sizes above 0;
// rectangles that only touch do not).
bool rectIntersects(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
