#pragma once
// The category panel at the left of the main window: a menu button choosing
// one category field (Category, Fixed Category or Tags) of the open
// database, Expand All and Collapse All, and a tree of the field's values
// with their record counts and, under each value, its records. Choosing an
// item sets the category filter the grid's row filter reads (through
// categoryChoice()) and emits itemSelected. Above 4,000 records the counts
// are made on worker threads; the tree is always built on the main thread.
// The tree's items belong to the panel: a rebuild of the same field keeps
// them and changes only what differs (see CCategoryList_tree.cpp). While the
// panel has no width or is hidden (the layouts that give the tree no room) a
// rebuild only marks the tree out of date; it is built once, from the
// records and filter of then, when the panel gets width again.

#include "views/ICategoryChoice.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class AweasomeAction;
class AweasomePopupMenuColumnar;
class CAppSettings;
class CDataFile;
class CTreeWidget;
class QActionGroup;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;

class CCategoryList : public QWidget {
    Q_OBJECT
public:
    // Tree item data: true on the appended "Uncategorized" value item and
    // on its record items (a real value spelt the same carries no mark).
    static constexpr int UncategorizedRole = Qt::UserRole + 1;

    CCategoryList(CAppSettings* settings, QWidget* parent);
    ~CCategoryList() override;

    // The chosen category as the grid's row filter reads it; lives as long
    // as the panel.
    const ICategoryChoice* categoryChoice() const { return &choice; }

    // Tree rebuilds asked for while a batch is open are made once, when the
    // outermost batch closes: a menu rebuild followed by choosing its entry
    // builds the tree once, from the state after both.
    class RebuildBatch {
    public:
        explicit RebuildBatch(CCategoryList* list);
        ~RebuildBatch();
        RebuildBatch(const RebuildBatch&) = delete;
        RebuildBatch& operator=(const RebuildBatch&) = delete;

    private:
        CCategoryList* m_list;
    };

    // Sets the database only.
    void updateCategory(CDataFile* db);
    // Sets the database, rebuilds the menu of category fields (keeping the
    // chosen entry when the entry at its position has the same caption,
    // else the first), and rebuilds the tree.
    void updateMenu(CDataFile* db);

    // After records of the shown database changed in place (`positions`),
    // were appended (positions first .. first + count - 1) or removed
    // (`positions`, their positions before): the items of those records
    // alone move to the values they fall under now, and the counts change
    // by them. The tree is then the one updateMenu would build. False when
    // the tree cannot follow this way (none built for this database and
    // field, a rebuild pending, the filter or the field's values changed
    // since, the tree not seen): the caller calls updateMenu instead.
    bool recordsChanged(const QVector<int>& positions);
    bool recordsAdded(int first, int count);
    bool recordsRemoved(const QVector<int>& positions);

    // True while the tree waits for the panel to be seen before it is built
    // again; its items then are those of an earlier build.
    bool treeOutOfDate() const { return m_treeOutOfDate; }
    // Whether the tree can be seen: the panel has width, is shown and lies
    // inside its parent (a collapsed splitter pane keeps its minimum width
    // outside it), or is a window of its own that is not hidden.
    bool treeCanBeSeen() const;

    CAppSettings* settings = nullptr;
    CTreeWidget* tree = nullptr;
    QPushButton* m_pSortButton = nullptr;
    QToolButton* pExpand = nullptr;
    QToolButton* pCollapse = nullptr;
    AweasomePopupMenuColumnar* m_pPopupMenu = nullptr; // owned, no Qt parent
    QList<AweasomeAction*> catActions;                 // owned by the menu
    QActionGroup* catGroup = nullptr;
    CDataFile* dataFile = nullptr;
    QStringList catNames;
    QStringList catIds;
    int catIndex = -1;
    QList<QList<int>*> treeIDs; // owned: run-time keys under each value item
    QString catFieldId;
    // The filter of the chosen item: field position (-1: none) and value
    // (empty for "Uncategorized"). Only OnItemChanged changes them.
    int filterFieldIndex = -1;
    QString filterValue;
    QMap<QString, QString> expandState; // value text -> "expand" / "collapse"

signals:
    // The run-time key of the chosen record, or -1.
    void itemSelected(int id);
    void signalItemDoubleClicked();

public slots:
    void sizeUpdate();
    void OnSort();
    // Rebuilds the tree for the checked entry.
    void OnCatChange();
    void OnCatChangeParallel();
    // Sets the filter from the item (null or the root: no filter) and
    // emits itemSelected.
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemChangedTreeWrapper(QTreeWidgetItem* item, int column);
    void slotExpandAll();
    void slotCollapseAll();
    void slotSaveExpandState(QTreeWidgetItem* item);
    void slotSaveCollapseState(QTreeWidgetItem* item);
    void slotSaveExpandStateTreeWrapper(QTreeWidgetItem* item);
    void slotSaveCollapseStateTreeWrapper(QTreeWidgetItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Choice : public ICategoryChoice {
    public:
        explicit Choice(const CCategoryList* list) : list(list) {}
        int filterFieldIndex() const override { return list->filterFieldIndex; }
        QString filterValue() const override { return list->filterValue; }

    private:
        const CCategoryList* list;
    };

    struct KeptItems;

    // The rebuild; `threads` > 1 counts on that many workers.
    void rebuild(int threads);
    // Builds an out-of-date tree once the panel can be seen.
    void buildWhenSeen();
    // The tree of the root "All" alone, nothing kept.
    void showRootOnly();
    // Deletes the kept items the tree does not hold and forgets the rest,
    // which the tree deletes with itself or its next clear.
    void dropKeptItems();
    void clearTreeIDs();
    // The field the checked menu entry names (-1: none).
    int checkedField() const;
    // Whether the kept items are those of the tree shown now, for the
    // checked field and the database as its filter stands.
    bool treeFollowsRecords() const;
    // Moves the items of the records at `moved` (positions now; their old
    // items taken out already where `taken` says which value items lost
    // one) to the values they fall under now and brings the value items,
    // counts and key lists up to date.
    void placeRecords(const QVector<int>& moved, QSet<QTreeWidgetItem*> affected);
    void entryTriggered(AweasomeAction* entry);

    Choice choice{this};
    int m_batchDepth = 0;
    bool m_rebuildAsked = false;
    bool m_treeOutOfDate = false;
    std::unique_ptr<KeptItems> m_kept; // the items of the shown field, shown or not
};
