// Building the pages of the entry form from the database's structure: one
// tab and page per database page, the "Web search" tab and page, a spare
// page, and a caption and an editor per field at its stored place, scaled to
// the form's scale, in a tab order by rows.

#include "entry/CEntryDlg.h"

#include "entry/FieldGrid.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/InertText.h"

#include <QDebug>
#include <QLabel>
#include <QListWidgetItem>
#include <QPixmap>
#include <QStackedWidget>

namespace {

// The role lies above Qt::UserRole (256), so it can't collide with the roles Qt itself uses for
// icon, text or font.
constexpr int kLayoutFirstTabRole = 389;

using FieldGrid::unpackPoint;
using FieldGrid::unpackSize;

// Widget kind of each editor (CAppStyle::setWidgetStyle, entry-form dialog).
WidgetType editorKind(int type) {
    switch (type) {
    case CDataFile::etImageList:
    case CDataFile::etIcon:
    case CDataFile::etAuthors:
        return WT_MANAGER;
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
        return WT_COMBO;
    case CDataFile::etTags:
        return WT_LIST;
    case CDataFile::etRating:
        return WT_RATING;
    default:
        return WT_EDIT;
    }
}

// Fields outside this list keep their editor's own alignment; the caption is aligned from the same
// properties for every field that gets an editor.
bool takesAlignment(int type) {
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etString:
    case CDataFile::etDate:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
    case CDataFile::etFormula:
    case CDataFile::etTime:
        return true;
    default:
        return false;
    }
}

// The result decides whether buildField sets the "redesign06062017" property on the editor widget;
// a widget without it won't match a style rule that selects on it.
bool marksRedesign(int type) {
    return type != CDataFile::etRating && type != CDataFile::etTime;
}

// Editors whose focus-out stores the record and refreshes the formulas.
bool leavesStore(int type) {
    // Tags are not listed here, yet connectEditor adds them to the same connections. Formula
    // fields report through formulaUpdated instead.
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
    case CDataFile::etRating:
    case CDataFile::etLocation:
    case CDataFile::etTime:
        return true;
    default:
        return false;
    }
}

// Fields answered with false still get an editor; updateLayout just leaves them out of the
// setTabOrder chain, so they can't become the widget that gets the first focus either.
bool inTabOrder(int type) {
    switch (type) {
    case CDataFile::etImageList:
    case CDataFile::etTags:
    case CDataFile::etRating:
    case CDataFile::etIcon:
    case CDataFile::etAuthors:
        return false;
    default:
        return true;
    }
}

// Fits the picture into a box of 96 x 48 times the scale without distorting it. At scale 1.5 the
// box is 144 x 72, so a square 48 x 48 icon becomes 72 x 72. A null pixmap has nothing to scale
// and is handed back as it is.
QPixmap tabIcon(const QPixmap& source, double s) {
    if (source.isNull()) {
        return source;
    }
    return source.scaled(qRound(96 * s), qRound(48 * s), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Takes down the previous build so that updateLayout can run again on the same dialog. The web
// parts are released and the editor list is emptied before the pages are deleted, because both
// refer to things living on those pages.
void CEntryDlg::clearPages() {
    // Deleting a QListWidgetItem also takes it out of its list widget. The "Web search" item is
    // not in m_tabItems, so it is the clear() of the list widget below that deletes it.
    qDeleteAll(m_tabItems);
    m_tabItems.clear();
    m_pTabList->clear();
    m_pTabList->setStyleSheet(m_pTabList->styleSheet() +
                              "QListWidget { border-left: 2px solid #B6B6B6; padding-left: 5px; padding-top: 5px;}");
    // The web view goes with the scene; its page is kept for the new build.
    releaseWebParts();
    // The editors go with their pages.
    m_fieldEditors.clear();
    // These would point to deleted widgets once the pages are gone; the record load tests
    // m_webEdits.size() before it uses the edits.
    m_pMainImageManager = nullptr;
    m_pWebHintLabel = nullptr;
    m_webEdits.clear();
    for (QWidget* page : qAsConst(m_pages)) {
        // removeWidget() only takes the page out of the stack and does not delete it, hence the
        // explicit delete, which also destroys the child widgets.
        m_pPageStack->removeWidget(page);
        delete page;
    }
    m_pages.clear();
}

// Adds one tab and one page together, so that row p of the tab list and m_pages[p] belong to the
// same database page. The page joins the stack later, in updateLayout.
void CEntryDlg::addPageTab(const CDataFile::sForm& form, const QFont& font, bool first) {
    auto* item = new QListWidgetItem(m_pTabList);
    item->setIcon(QIcon(tabIcon(form.icon.pixmap(96, 48, QIcon::Normal, QIcon::Off), m_dScale)));
    item->setText(StaticTranslate::t(form.name));
    item->setFont(font);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    if (first) {
        item->setData(kLayoutFirstTabRole, kLayoutFirstTabRole);
    }
    m_tabItems.append(item);
    m_pages.append(new QWidget(this));
}

// Has to run after all database pages were added: the new tab and its page then get the same
// index, namely the number of forms. Two pages are appended but only one item is created here.
void CEntryDlg::buildWebSearchPage(const QFont& font) {
    auto* item = new QListWidgetItem(m_pTabList);
    const QString images = m_pSettings ? m_pSettings->imagesPath : QString();
    item->setIcon(QIcon(tabIcon(QPixmap(images + QStringLiteral("grp5.png")), m_dScale)));
    item->setText(StaticTranslate::t(QStringLiteral("Web search")));
    item->setFont(font);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    auto* page = new QWidget(this);
    m_pages.append(page);
    buildWebSearchControls(page);
    m_pages.append(new QWidget(this)); // the spare page no tab selects
}

// Builds the form for a structure; the longer overload fills it with a record and returns early
// until this one has set m_bLayoutBuilt. A null database or one without forms ends the call before
// the existing pages are touched.
void CEntryDlg::updateLayout(CDataFile* cdata, bool conectFormulaAutoupdate) {
    qDebug() << "updateLayout1";
    // OnOk sets 0 after storing, so -1 stands until a store has gone through.
    m_nResult = -1;
    m_pDataFile = cdata;
    if (!cdata || cdata->doc.forms.isEmpty()) {
        return;
    }
    QFont font;
    // The pixel size is cut, not rounded: at scale 1.3 the 15.6 becomes 15.
    font.setPixelSize(int(12 * m_dScale));

    clearPages();
    const QVector<CDataFile::sForm>& forms = cdata->doc.forms;
    for (int p = 0; p < forms.size(); ++p) {
        addPageTab(forms.at(p), font, p == 0);
    }
    buildWebSearchPage(font);

    m_pTabList->setCurrentRow(0);
    for (QWidget* page : qAsConst(m_pages)) {
        page->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
        m_pPageStack->addWidget(page);
    }
    m_pPageStack->setCurrentIndex(0);

    // One list for each entry of m_pages, the web and spare pages included, so tabLists[p - 1]
    // exists for every p that passes the check below.
    QVector<QList<QWidget*>> tabLists(m_pages.size());
    int maxRight = 0;
    int maxBottom = 0;
    const QVector<CDataFile::sdtype>& defs = cdata->doc.docHeader;
    for (int i = 0; i < defs.size(); ++i) {
        // Page numbers in the database count from 1, so page 1 is m_pages[0]. A field on page 0 or
        // beyond the last page gets no editor; bearsEditor applies the same test.
        const int p = defs.at(i).page;
        if (p < 1 || p > m_pages.size() || !m_pages.at(p - 1)) {
            continue;
        }
        // The pointer leads into m_fieldEditors. Use it before the next buildField call, because
        // appending may move the elements.
        sFieldEditor* entry = buildField(i, m_pages.at(p - 1), conectFormulaAutoupdate);
        if (!entry) {
            continue;
        }
        if (inTabOrder(defs.at(i).type)) {
            tabLists[p - 1].append(entry->widgets.at(1));
        }
        // The extent is measured while the widgets still stand at their stored, unscaled places;
        // the scale is applied once, in m_contentSize.
        for (QWidget* w : qAsConst(entry->widgets)) {
            maxRight = qMax(maxRight, w->geometry().right());
            maxBottom = qMax(maxBottom, w->geometry().bottom());
        }
    }

    const double s = m_dScale;
    m_bLayoutBuilt = true;
    // Leaves a margin of 20 unscaled units. With maxRight 779 and scale 1.5 the width is 799 * 1.5
    // = 1198.5, cut to 1198.
    m_contentSize = QSize(int((maxRight + 20) * s), int((maxBottom + 20) * s));
    if (m_bFirstPageShown) {
        m_pPageStack->resize(m_contentSize);
    }

    // Second pass: the stored geometry is replaced by the scaled one, widgets[0] being the caption
    // and widgets[1] the editor. It must run once per build, since a second run would scale the
    // scaled values again. At scale 1.5 an x of 15 becomes 22.5, rounded to 23.
    for (sFieldEditor& entry : m_fieldEditors) {
        for (int k = 0; k < 2; ++k) {
            QWidget* w = entry.widgets.at(k);
            const QRect g = w->geometry();
            const QRect scaled(qRound(g.x() * s), qRound(g.y() * s), qRound(g.width() * s), qRound(g.height() * s));
            if (k == 1 && entry.editor) {
                entry.editor->setEditorGeometry(scaled);
            } else {
                w->move(scaled.topLeft());
                w->resize(scaled.size());
            }
        }
        // Field 2 sets this rectangle whatever its type, while buildField sets m_pMainImageManager
        // only if that field is an image list.
        if (entry.fieldIndex == 2) {
            m_mainImageRect = entry.widgets.at(1)->geometry();
        }
    }

    for (QList<QWidget*>& list : tabLists) {
        // Sorting comes after the scaling, so the rows are formed from the final positions on the
        // screen.
        sortTabOrder(list);
        for (int k = 0; k + 1 < list.size(); ++k) {
            QWidget::setTabOrder(list.at(k), list.at(k + 1));
        }
    }
    if (!tabLists.isEmpty() && !tabLists.first().isEmpty()) {
        tabLists.first().first()->setFocus(Qt::OtherFocusReason);
    }
}

// Creates the caption and the editor of field i at their unscaled places and appends them to
// m_fieldEditors. Returns null, with no caption created, if the field bears no editor or the
// factory makes none.
CEntryDlg::sFieldEditor* CEntryDlg::buildField(int i, QWidget* page, bool conectFormulaAutoupdate) {
    const CDataFile::sdtype& def = m_pDataFile->doc.docHeader.at(i);
    if (!bearsEditor(def)) {
        return nullptr;
    }
    FieldEditorContext ctx;
    ctx.page = page;
    // The editors get the address of the form's own flag, not a copy, so a change made through it
    // is seen by the form.
    ctx.keyFlag = &m_bKeyFlag;
    ctx.dataFile = m_pDataFile;
    ctx.settings = m_pSettings;
    ctx.storage = m_pStorage;
    ctx.form = this;
    ctx.scale = m_dScale;
    ctx.fieldIndex = i;
    CFieldEditor* editor = FieldEditorFactory::create(CDataFile::EntryTypes(def.type), ctx);
    if (!editor) {
        return nullptr;
    }
    const CAppStyle* style = m_pSettings ? m_pSettings->style.get() : nullptr;

    auto* caption = new QLabel(page);
    InertText::makePlain(caption); // shown as stored in the database
    caption->setAlignment(Qt::Alignment(CAppStyle::getAlignment(def.properties, true)));
    caption->move(unpackPoint(def.captionPos));
    caption->resize(unpackSize(def.captionSize));
    caption->setText(def.caption);
    if (style) {
        style->setWidgetStyle(caption, DLG_EDITOR, WT_LABEL);
    }

    QWidget* w = editor->widget();
    if (takesAlignment(def.type)) {
        editor->setEditAlignment(Qt::Alignment(CAppStyle::getAlignment(def.properties, false)));
    }
    editor->setEditorGeometry(QRect(unpackPoint(def.editPos), unpackSize(def.editSize)));
    if (style) {
        style->setWidgetStyle(w, DLG_EDITOR, editorKind(def.type));
    }
    if (marksRedesign(def.type)) {
        w->setProperty("redesign06062017", true);
    }
    if (def.type == CDataFile::etImageList && i == 2) {
        m_pMainImageManager = w;
    }

    sFieldEditor entry;
    entry.widgets = {caption, w};
    entry.fieldIndex = i;
    entry.editor = editor;
    m_fieldEditors.append(entry);

    CAppStyle::genStyleToItem(caption, w, def.properties, m_dScale);
    editor->finishStyle(def.properties, m_dScale);
    // A formula editor is connected in every case; other editors only when the caller asks for it
    // here or in a later load.
    if (conectFormulaAutoupdate || def.type == CDataFile::etFormula) {
        connectEditor(m_fieldEditors.last());
    }
    return &m_fieldEditors.last();
}

void CEntryDlg::connectEditor(const sFieldEditor& entry) {
    const int type = m_pDataFile->doc.docHeader.at(entry.fieldIndex).type;
    // Unique connections: the build and every load connect, and one leave
    // must store and refresh once, the store first.
    if (leavesStore(type) || type == CDataFile::etTags) {
        // Qt calls the slots of a signal in the order they were connected, so swapping these two
        // lines would refresh the formulas from values not stored yet.
        connect(entry.editor, &CFieldEditor::left, this, &CEntryDlg::OnOkNotExit, Qt::UniqueConnection);
        connect(entry.editor, &CFieldEditor::left, this, &CEntryDlg::OnFormulaUpdated, Qt::UniqueConnection);
    }
    if (type == CDataFile::etFormula) {
        connect(entry.editor, &CFieldEditor::formulaUpdated, this, &CEntryDlg::OnFormulaUpdated,
                Qt::UniqueConnection);
    }
}

// Orders widgets by rows of 16 pixels, then from left to right. A widget at (300, 20) gets 1 *
// 1000 + 300 = 1300 and one at (10, 30) gets 1010, so they share a row and the second comes first.
// One at (10, 40) gets 2010 and follows both.
void CEntryDlg::sortTabOrder(QList<QWidget*>& widgets) const {
    const auto key = [](const QWidget* w) { return w->x() + (w->y() / 16) * 1000; };
    // Pairwise exchange: equal keys keep their order.
    for (int n = widgets.size(); n > 1; --n) {
        // After each pass the largest key stands at n - 1, so the next pass can stop one place
        // earlier.
        for (int k = 0; k + 1 < n; ++k) {
            if (key(widgets.at(k)) > key(widgets.at(k + 1))) {
                widgets.swapItemsAt(k, k + 1);
            }
        }
    }
}
