/*
 * Lays out the category panel and turns its events into tree rebuilds and filter choices.
 * updateMenu takes the category fields from the database, makes one menu entry for each and
 * triggers one; the trigger runs through entryTriggered to OnCatChange, which calls rebuild with
 * one thread or several. An open RebuildBatch turns such calls into a single request, served when
 * the outermost batch closes. A rebuild asked for while the panel can't be seen leaves
 * m_treeOutOfDate set, and the resize, show and move events retry it. A click in the tree sets
 * filterFieldIndex and filterValue before itemSelected is emitted, so that receivers read the new
 * filter.
 */
#include "views/CCategoryList.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "views/CategoryCounts.h"
#include "views/CellColors.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomeTreeWidget.h"

#include <QActionGroup>
#include <QDebug>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

// Must accept the same types as isTreeField, which the tree is built with: the position of a menu
// entry is used there as a count through the fields of these types.
bool isCategoryType(int type) {
    return type == CDataFile::etCategory || type == CDataFile::etFixedCategory || type == CDataFile::etTags;
}

} // namespace

CCategoryList::CCategoryList(CAppSettings* appSettings, QWidget* parent) : QWidget(parent), settings(appSettings) {
    tree = new CTreeWidget(settings, QStringLiteral("CCategoryList"), this);
    tree->setHeaderHidden(true);
    tree->setTextElideMode(Qt::ElideMiddle);
    // While another window has the focus the tree's sheet draws a chosen
    // value on its light grey value background, not on the selection's
    // blue: its text is then drawn in the text colour, not in white.
    QPalette colours = tree->palette();
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::Text));
    tree->setPalette(colours);
    m_pSortButton = new QPushButton(QString(), this);
    m_pSortButton->move(0, 7);
    m_pSortButton->setToolTip(StaticTranslate::t(QStringLiteral("Category")));
    pExpand = new QToolButton(this);
    pExpand->setToolTip(StaticTranslate::t(QStringLiteral("Expand All")));
    pCollapse = new QToolButton(this);
    pCollapse->setToolTip(StaticTranslate::t(QStringLiteral("Collapse All")));
    for (QWidget* button : {static_cast<QWidget*>(m_pSortButton), static_cast<QWidget*>(pExpand),
                            static_cast<QWidget*>(pCollapse)}) {
        button->setProperty("disableGradientBackground", true);
    }
    m_pSortButton->setProperty("m_pSortButton", true);

    // Has no Qt parent to delete it, so the destructor does.
    m_pPopupMenu = new AweasomePopupMenuColumnar(nullptr);
    m_pPopupMenu->setVariableName(QStringLiteral("m_pPopupMenu"));
    m_pPopupMenu->setEnableIconScaleFix(true);
    m_pPopupMenu->setIconScale(0.5);
    m_pPopupMenu->setMinimumWidth(108);
    m_pPopupMenu->setEnableLastColumnMinimumWidthFix(true);
    catGroup = new QActionGroup(this);

    connect(tree, &QTreeWidget::itemClicked, this, &CCategoryList::OnItemChangedTreeWrapper);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { emit signalItemDoubleClicked(); });
    connect(m_pSortButton, &QPushButton::clicked, this, &CCategoryList::OnSort);
    connect(pExpand, &QToolButton::clicked, this, &CCategoryList::slotExpandAll);
    connect(pCollapse, &QToolButton::clicked, this, &CCategoryList::slotCollapseAll);
    // rebuild blocks the tree's signals, so these two record expansions by the user and not those
    // a rebuild restores.
    connect(tree, &QTreeWidget::itemCollapsed, this, &CCategoryList::slotSaveCollapseStateTreeWrapper);
    connect(tree, &QTreeWidget::itemExpanded, this, &CCategoryList::slotSaveExpandStateTreeWrapper);
    // A clear of the tree from elsewhere deletes the kept items it holds.
    connect(tree->model(), &QAbstractItemModel::modelAboutToBeReset, this, &CCategoryList::dropKeptItems);
}

void CCategoryList::clearTreeIDs() {
    qDeleteAll(treeIDs);
    treeIDs.clear();
}

void CCategoryList::sizeUpdate() {
    // At scale 1, with a panel of 200 by 300, u is 22: the tree starts at y 35 and is 264 high,
    // the sort button is 150 wide, and the two tool buttons stand at x 153 and 178, the last
    // ending at the right edge.
    const double u = 22 * CellColors::textScale(settings);
    const int w = width();
    const int h = height();
    tree->setGeometry(0, int(u + 13), w, int(h - u - 14));
    m_pSortButton->resize(int(w - 2 * u - 6), int(u));
    pExpand->setGeometry(m_pSortButton->width() + 3, 7, int(u), int(u));
    pCollapse->setGeometry(int(u + m_pSortButton->width() + 6), 7, int(u), int(u));
}

void CCategoryList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sizeUpdate();
    buildWhenSeen();
}

void CCategoryList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Children are shown before their splitter lays them out: look once the
    // splitter has placed the panel.
    QTimer::singleShot(0, this, &CCategoryList::buildWhenSeen);
}

void CCategoryList::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A splitter can bring a collapsed pane back inside its parent by a move alone, with no resize
    // event.
    buildWhenSeen();
}

bool CCategoryList::treeCanBeSeen() const {
    // hide() sets the hidden state explicitly; a panel of its own never shown
    // counts as seen.
    const bool hidden = testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden);
    if (width() <= 0 || hidden) {
        return false;
    }
    if (isWindow()) {
        return true;
    }
    // geometry() is in the parent's coordinates, as is the parent's rect(), so they compare
    // directly. The isWindow() test above ensures that there is a parent here.
    return isVisible() && parentWidget()->rect().intersects(geometry());
}

void CCategoryList::buildWhenSeen() {
    // Inside a batch OnCatChange would just note a request. Once the panel is seen and a database
    // is set, rebuild clears the flag, so later events don't build the tree again.
    if (m_treeOutOfDate && m_batchDepth == 0 && treeCanBeSeen()) {
        OnCatChange();
    }
}

void CCategoryList::paintEvent(QPaintEvent*) {
    // Lets style sheets paint the panel's background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CCategoryList::updateCategory(CDataFile* db) {
    // The tree keeps its items until the next rebuild; until then treeFollowsRecords sees a
    // different database and refuses updates in place.
    dataFile = db;
}

CCategoryList::RebuildBatch::RebuildBatch(CCategoryList* list) : m_list(list) {
    ++m_list->m_batchDepth;
}

CCategoryList::RebuildBatch::~RebuildBatch() {
    // With two nested batches the inner one takes the depth from 2 to 1 and builds nothing; the
    // outer one reaches 0 and builds once. The depth must be 0 before OnCatChange, or the call
    // would be put off again.
    if (--m_list->m_batchDepth == 0 && m_list->m_rebuildAsked) {
        m_list->m_rebuildAsked = false;
        m_list->OnCatChange();
    }
}

void CCategoryList::updateMenu(CDataFile* db) {
    // Choosing the entry below and the recount after it build the tree once,
    // when the batch closes (or an enclosing one).
    std::optional<RebuildBatch> batch;
    batch.emplace(this);
    dataFile = db;
    QString checkedText;
    int checkedPosition = -1;
    // Read before the menu is cleared below, which takes the old entries with it.
    for (int i = 0; i < catActions.size(); ++i) {
        if (catActions.at(i)->isChecked()) {
            checkedText = catActions.at(i)->text();
            checkedPosition = i;
        }
    }
    QStringList names;
    QStringList ids;
    if (dataFile) {
        for (const CDataFile::sdtype& def : qAsConst(dataFile->doc.docHeader)) {
            if (isCategoryType(def.type)) {
                names << def.caption;
                ids << def.fieldId;
            }
        }
    }
    // The entries are made again only when the category fields changed; a
    // search or a filter leaves them as they are.
    if (!catGroup || names != catNames || ids != catIds || catActions.size() != names.size()) {
        for (AweasomeAction* entry : qAsConst(catActions)) {
            disconnect(entry, nullptr, this, nullptr);
        }
        m_pPopupMenu->clear();
        catActions.clear();
        delete catGroup;
        catNames = names;
        catIds = ids;
        catGroup = new QActionGroup(this);
        catGroup->setExclusive(true);
        for (const QString& caption : qAsConst(catNames)) {
            AweasomeAction* entry = m_pPopupMenu->addAction(fa::check, caption);
            catGroup->addAction(entry);
            entry->setCheckable(true);
            entry->setChecked(false);
            catActions << entry;
            connect(entry, &QAction::triggered, this, [this, entry] { entryTriggered(entry); });
        }
    }
    // Position and caption must both match. If "Tags" was checked at position 2 and the fields are
    // now "Category" and "Tags", position 2 is out of range and the first entry is chosen. The
    // test for an empty text also keeps the initial -1 from being used as an index.
    if (!checkedText.isEmpty() && checkedPosition < catActions.size() &&
        catActions.at(checkedPosition)->text() == checkedText) {
        catActions.at(checkedPosition)->trigger();
    } else if (!catActions.isEmpty()) {
        catActions.first()->trigger();
    }
    QElapsedTimer timer;
    timer.start();
    // Needed when there is no entry to trigger: a database without category fields still gets its
    // tree of the root alone.
    OnCatChange();
    // Closes the batch here and not at the end of the scope, so that the time logged below
    // includes a rebuild made on closing.
    batch.reset();
    qDebug() << "THE TIME  " << timer.elapsed();
}

void CCategoryList::entryTriggered(AweasomeAction* entry) {
    // The entries are exclusive: the triggered one is the checked one.
    for (AweasomeAction* a : qAsConst(catActions)) {
        // setChecked emits toggled, not triggered, so this doesn't call entryTriggered again.
        a->setChecked(a == entry);
    }
    OnCatChange();
}

void CCategoryList::OnSort() {
    if (m_pPopupMenu->getActionsCount() < 1) {
        return;
    }
    m_pPopupMenu->move(m_pSortButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, 31));
    m_pPopupMenu->setGlobalPos(m_pSortButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, 31));
    m_pPopupMenu->show(true);
    // The states are keyed by value text without the field, so they would carry over to equal
    // texts of another field. A value with no state is shown collapsed.
    expandState.clear();
}

void CCategoryList::OnCatChange() {
    if (m_batchDepth > 0) {
        m_rebuildAsked = true;
        return;
    }
    // A database of exactly serialLimit records is still counted on one thread.
    if (dataFile && dataFile->doc.records.size() > CategoryCounts::serialLimit) {
        OnCatChangeParallel();
        return;
    }
    rebuild(1);
}

void CCategoryList::OnCatChangeParallel() {
    // Tested here too, because this slot can be called without going through OnCatChange.
    if (m_batchDepth > 0) {
        m_rebuildAsked = true;
        return;
    }
    rebuild(CategoryCounts::workerCount(dataFile ? dataFile->doc.records.size() : 1));
}

void CCategoryList::OnItemChanged(QTreeWidgetItem* item, int) {
    // The root has no parent; choosing it lifts the filter.
    if (!item || !item->parent()) {
        filterFieldIndex = -1;
        filterValue = QString();
        emit itemSelected(-1);
        return;
    }
    // The levels are root, value, record. A record item with key 17 under "Books" gives 17, while
    // the "Books" item itself has no grandparent and gives -1; both set the filter value "Books".
    const int id = item->parent()->parent() ? item->text(2).toInt() : -1;
    filterFieldIndex = dataFile ? dataFile->indexByFieldID(catFieldId) : -1;
    // The mark decides, not the text, so a real value spelt "Uncategorized" still filters by its
    // own text.
    filterValue = item->data(0, UncategorizedRole).toBool() ? QString() : item->text(3);
    emit itemSelected(id);
}

void CCategoryList::OnItemChangedTreeWrapper(QTreeWidgetItem* item, int column) {
    OnItemChanged(item, column);
    tree->setFocus(Qt::OtherFocusReason);
}

void CCategoryList::slotExpandAll() {
    if (!treeIDs.isEmpty() && tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* root = tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            // Recorded by hand, since the blocker below keeps itemExpanded from reaching
            // slotSaveExpandState.
            expandState.insert(root->child(i)->text(1), QStringLiteral("expand"));
        }
    }
    const QSignalBlocker blocker(tree);
    tree->expandAll();
}

void CCategoryList::slotCollapseAll() {
    if (treeIDs.isEmpty()) {
        return;
    }
    const QSignalBlocker blocker(tree);
    tree->collapseAll();
    if (tree->topLevelItemCount() > 0) {
        // collapseAll closes the root as well; opening it again keeps the values in view.
        tree->topLevelItem(0)->setExpanded(true);
    }
    expandState.clear();
}

void CCategoryList::slotSaveExpandState(QTreeWidgetItem* item) {
    if (item) {
        // Column 1 holds the value without its count, so the state survives when the caption goes
        // from "Books (3)" to "Books (4)".
        expandState.insert(item->text(1), QStringLiteral("expand"));
    }
}

void CCategoryList::slotSaveCollapseState(QTreeWidgetItem* item) {
    if (item) {
        // Replaces an earlier "expand" for the value; rebuild treats it like a missing entry and
        // leaves the value collapsed.
        expandState.insert(item->text(1), QStringLiteral("collapse"));
    }
}

void CCategoryList::slotSaveExpandStateTreeWrapper(QTreeWidgetItem* item) {
    slotSaveExpandState(item);
    tree->setFocus(Qt::OtherFocusReason);
}

void CCategoryList::slotSaveCollapseStateTreeWrapper(QTreeWidgetItem* item) {
    slotSaveCollapseState(item);
    tree->setFocus(Qt::OtherFocusReason);
}
