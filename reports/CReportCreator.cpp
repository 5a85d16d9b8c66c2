// The designer window's content: construction, pane layout, the palette
// and inserting from it, saving and closing, and the report or card
// properties.
#include "reports/CReportCreator.h"

#include "database/CDataFile.h"
#include "reports/CDrawMode.h"
#include "reports/CIconList.h"
#include "reports/CPaperSizeDlg.h"
#include "reports/CPaperSizeDlgWin.h"
#include "reports/CPropertiesWidget.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportPE.h"
#include "reports/CReportPEPages.h"
#include "reports/ReportDialogs.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeTableWidget.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CColorDialog.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/ScrollArea.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

namespace {

constexpr int kPaletteRole = Qt::UserRole;
// Palette ids share one number space: 1 to 999 are a field's place in the header plus one, so the
// fixed entries start at 1000. OnAddField tells the two apart by these ranges, and a new id must
// stay out of the field range.
constexpr int kPageNumberId = 1000;
constexpr int kDateId = 1001;
constexpr int kDbNameId = 1002;
constexpr int kTextId = 2000;
constexpr int kImageId = 2001;
constexpr int kBarcodeId = 2002;
// Card sizes are shown in millimetres with this factor to page units.
constexpr double kCardFactor = 1.18;
// Card sides the properties accept, in page units (0.1 to 50 inches).
constexpr double kMinCardSide = 10.16;
// An inch is 101.6 page units (4 to the millimetre times 25.4), so 0.1 inch gives 10.16 and 50
// inches give 5080.
constexpr double kMaxCardSide = 5080;

} // namespace

// The build order matters. buildPanes makes the panes and the page editor that the toolbar and the
// palette attach to, connectPanel needs pagesPanel, and applyStyle touches widgets from all the
// earlier steps. The labels come last, and until they exist OnUpdateWidgetGeometry does nothing,
// so the layout is done once by hand at the end.
CReportCreator::CReportCreator(CDataFile* dataFile, CAppSettings* settings, QWidget* frame, int mode)
    : QWidget(frame), mode(mode), dataFile(dataFile), settings(settings) {
    if (frame) {
        // This replaces the frame's whole set of flags. Qt hides a visible window when its flags
        // change, so it belongs here, before the frame is shown.
        frame->setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    }
    buildPanes(frame);
    buildToolbar();
    buildPalette();
    pagesPanel = new CReportPEPages(dataFile, settings, leftPane);
    connectPanel();
    applyStyle();
    if (frame) {
        frame->setWindowTitle(t(mode == 1 ? "Cards Creator" : "Report Creator"));
        frame->setMinimumSize(800, 500);
        frame->resize(1000, 640);
    }
    // The size has to be set before placeFrame, which centres the frame by this widget's own
    // size().
    resize(1000, 640);
    placeFrame(frame);
    fieldsLabel = new QLabel(t("Fields:"), rightPane);
    propertiesLabel = new QLabel(t("Properties"), rightPane);
    for (QLabel* label : {fieldsLabel, propertiesLabel}) {
        label->resize(150, 20);
        label->setProperty("labelsList_", true);
        if (settings && settings->style) {
            settings->style->setWidgetStyle(label, DLG_EDITOR, WT_LABEL);
        }
        // The rule is added to the sheet the label has by now, so it has to follow setWidgetStyle.
        // It finds the labels by the labelsList_ property set above.
        label->setStyleSheet(label->styleSheet() + QStringLiteral(" QLabel[labelsList_=true] { color: black; }"));
    }
    OnUpdateWidgetGeometry();
    updateStates();
}

CReportCreator::~CReportCreator() = default;

void CReportCreator::buildPanes(QWidget*) {
    splitter = new QSplitter(this);
    splitter->move(5, 10);
    // Panes made with the splitter as parent join it in the order they are made: left, centre,
    // right. Outside mode 0 the left pane is a hidden child of this widget instead. It still has
    // to exist, because pagesPanel lives in it and the layout code reads its size. The splitter
    // then holds two panes, which is why setSizes below gets two numbers.
    if (mode == 0) {
        leftPane = new CReportCreatorW1(splitter);
        connect(leftPane, &CReportCreatorW1::updateWidgetGeometry, this, &CReportCreator::OnUpdateWidgetGeometry);
    } else {
        leftPane = new CReportCreatorW1(this);
        leftPane->hide();
    }
    centerPane = new CReportCreatorW2(splitter);
    rightPane = new CReportCreatorW3(splitter);
    connect(centerPane, &CReportCreatorW2::updateWidgetGeometry, this, &CReportCreator::OnUpdateWidgetGeometry);
    connect(rightPane, &CReportCreatorW3::updateWidgetGeometry, this, &CReportCreator::OnUpdateWidgetGeometry);
    leftPane->setMinimumWidth(100);
    leftPane->setMaximumWidth(100);
    centerPane->setMinimumWidth(300);
    rightPane->setMinimumWidth(100);
    rightPane->setMaximumWidth(300);
    splitter->setSizes(mode == 0 ? QList<int>{100, 700, 200} : QList<int>{700, 200});

    saveButton = new QPushButton(t("Save"), centerPane);
    closeButton = new QPushButton(t("Close"), centerPane);
    saveButton->resize(80, 20);
    closeButton->resize(80, 20);
    connect(saveButton, &QPushButton::clicked, this, &CReportCreator::OnOk);
    connect(closeButton, &QPushButton::clicked, this, &CReportCreator::OnCancel);

    pageEditor = new CReportPE(dataFile, settings, centerPane);
    pageEditor->resize(550, 500);
    connect(pageEditor, &CReportPE::itemDropped, this, &CReportCreator::OnAddField);
    connect(pageEditor, &CReportPE::selectionChanged, this, &CReportCreator::OnPageSelectionChanged);
    propertiesWidget = new CPropertiesWidget(dataFile, settings, rightPane);
    connect(propertiesWidget, &CPropertiesWidget::dataChanged, this, &CReportCreator::OnPropertyChanged);
}

void CReportCreator::buildToolbar() {
    // One row per button, with its icon, tip, x position and target. A row fills in either
    // editorSlot or ownSlot and leaves the other null. The first member points to the class's own
    // button pointer, which the loop sets so that applyStyle can reach the button later.
    const struct {
        QPushButton** button;
        const char* icon;
        QString tip;
        int x;
        void (CReportPE::*editorSlot)();
        void (CReportCreator::*ownSlot)();
    } tools[] = {
        {&zoomNormalButton, "bzoomn.png", QStringLiteral("100%"), 0, &CReportPE::OnZoomNormal, nullptr},
        {&zoomInButton, "bzoomi.png", t("Zoom In"), 45, &CReportPE::OnZoomIn, nullptr},
        {&zoomOutButton, "bzoomo.png", t("Zoom Out"), 85, &CReportPE::OnZoomOut, nullptr},
        {&propertiesButton, "bprops.png", t(mode == 1 ? "Card Properties" : "Report Properties"), 325, nullptr,
         &CReportCreator::OnProperties},
        {&deleteButton, "bdelete.png", t("Delete"), 365, nullptr, &CReportCreator::OnDelete},
        {&gridButton, "bgrid.png", t("Show Grid"), 165, &CReportPE::OnGrid, nullptr},
        {&snapButton, "bsnap.png", t("Snap to Grid"), 205, &CReportPE::OnSnap, nullptr},
        {&boundariesButton, "bbound.png", t("Boundaries"), 245, &CReportPE::OnBoundaries, nullptr},
        {&frontButton, "bbringfront.png", t("Bring to Front"), 445, &CReportPE::moveToFrontSelItems, nullptr},
        {&backButton, "bbringback.png", t("Send to Back"), 485, &CReportPE::moveToBackSelItems, nullptr},
    };
    // Path and file name are joined as they are, so imagesPath must end with a separator.
    const QString images = settings ? settings->imagesPath : QString();
    for (const auto& tool : tools) {
        auto* button = new QPushButton(centerPane);
        button->resize(35, 26);
        button->setIcon(QIcon(images + QLatin1String(tool.icon)));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(tool.tip);
        button->move(tool.x, 0);
        // A row's editor slot is connected to pageEditor, which buildPanes must have made already.
        // A row without one goes to this widget, so its ownSlot must not be null.
        if (tool.editorSlot) {
            connect(button, &QPushButton::clicked, pageEditor, tool.editorSlot);
        } else {
            connect(button, &QPushButton::clicked, this, tool.ownSlot);
        }
        *tool.button = button;
    }
}

// Which fields the palette lists, and which lists take their ids.
void CReportCreator::buildPalette() {
    fieldsTree = new AweasomeTreeWidget(settings, QStringLiteral("CReportCreator"), rightPane);
    fieldsTree->setHeaderHidden(true);
    fieldsTree->resize(150, 500);
    fieldsTree->setSelectionMode(QAbstractItemView::SingleSelection);
    fieldsTree->clear();
    fieldsTree->setColumnCount(1);
    fieldsTree->setDragEnabled(true);
    fieldsTree->setDropIndicatorShown(true);
    const QString images = settings ? settings->imagesPath : QString();
    const auto group = [&](const char* caption, const char* icon) {
        auto* item = new QTreeWidgetItem(QStringList{t(caption)});
        item->setIcon(0, QIcon(images + QLatin1String(icon)));
        return item;
    };
    // Only leaves enter paletteItems, not the group headings. OnAddField looks the selected entry
    // up in that list, so a heading dragged onto the page inserts nothing.
    const auto leaf = [this](QTreeWidgetItem* parent, const QString& caption, int id) {
        auto* item = new QTreeWidgetItem(parent, QStringList{caption});
        item->setData(0, kPaletteRole, id);
        paletteItems.append(item);
    };

    QTreeWidgetItem* data = group("Data", "datafield-i.png");
    barcodeFieldIds.clear();
    textFieldIds.clear();
    const bool books = dataFile && dataFile->doc.docType == 100;
    const int count = dataFile ? dataFile->doc.docHeader.size() : 0;
    // The bound keeps the ids n + 1 below kPageNumberId: the last field taken has n = 998 and id
    // 999. Fields after it are neither listed nor added to the two id lists.
    for (int n = 0; n < count && n < 999; ++n) {
        const CDataFile::sdtype& d = dataFile->doc.docHeader.at(n);
        bool listed = false;
        switch (d.type) {
        case CDataFile::etNumber:
        case CDataFile::etInteger:
        case CDataFile::etDate:
        case CDataFile::etString:
        case CDataFile::etText:
        case CDataFile::etCategory:
        case CDataFile::etFixedCategory:
        case CDataFile::etTags:
        case CDataFile::etFormula:
        case CDataFile::etLocation:
        case CDataFile::etTime:
            barcodeFieldIds << d.fieldId;
            textFieldIds << d.fieldId;
            listed = true;
            break;
        // Authors count as text in databases of docType 100; in others they are left out of the
        // palette and of both id lists.
        case CDataFile::etAuthors:
            if (books) {
                barcodeFieldIds << d.fieldId;
                textFieldIds << d.fieldId;
                listed = true;
            }
            break;
        // A rating can be shown as text but is not offered for bar codes, so its id goes into one
        // list only.
        case CDataFile::etRating:
            textFieldIds << d.fieldId;
            listed = true;
            break;
        // Image lists are offered in mode 0 and icons in mode 1. Neither enters the id lists,
        // since they have no text to print or encode.
        case CDataFile::etImageList:
            listed = mode == 0;
            break;
        case CDataFile::etIcon:
            listed = mode == 1;
            break;
        default:
            break;
        }
        if (listed) {
            leaf(data, d.caption, n + 1);
        }
    }
    // The group was made without a parent; from here on the tree owns it and its leaves.
    fieldsTree->addTopLevelItem(data);

    QTreeWidgetItem* variables = group("Variables", "datafieldtitle-i.png");
    if (mode != 1) {
        leaf(variables, t("Page number"), kPageNumberId);
    }
    leaf(variables, t("Date"), kDateId);
    leaf(variables, t("DB Name"), kDbNameId);
    fieldsTree->addTopLevelItem(variables);

    QTreeWidgetItem* objects = group("Objects", "thumb.png");
    leaf(objects, t("Text"), kTextId);
    leaf(objects, t("Image"), kImageId);
    if (mode == 0) {
        leaf(objects, t("Bar Code"), kBarcodeId);
    }
    fieldsTree->addTopLevelItem(objects);
}

void CReportCreator::connectPanel() {
    connect(pagesPanel->addBlockButton, &QPushButton::clicked, this, &CReportCreator::OnAddBlock);
    connect(pagesPanel->deleteBlockButton, &QPushButton::clicked, this, &CReportCreator::OnDelBlock);
    connect(pagesPanel->blockPropertiesButton, &QPushButton::clicked, this, &CReportCreator::OnBlockProp);
    connect(pagesPanel->addPagesButton, &QPushButton::clicked, this, &CReportCreator::OnAddPage);
    connect(pagesPanel->deletePagesButton, &QPushButton::clicked, this, &CReportCreator::OnDelPage);
    connect(pagesPanel->pagesPropertiesButton, &QPushButton::clicked, this, &CReportCreator::OnPageProp);
    connect(pagesPanel->pagesList, &CIconList::itemSelected, this, &CReportCreator::OnPageSelected);
    connect(pagesPanel->pagesList, &CIconList::signalItemDrop, this, &CReportCreator::OnListDrop);
    connect(pagesPanel->blocksList, &CIconList::itemSelected, this, &CReportCreator::OnPageSelected);
    connect(pagesPanel->blocksList, &CIconList::itemDropped, this, &CReportCreator::OnBlockItemDropped);
    connect(pagesPanel->blocksList, &CIconList::signalItemDrop, this, &CReportCreator::OnBlockDrop);
}

void CReportCreator::applyStyle() {
    // Without a style the widgets keep Qt's own look, and the scroll bar sheets and the
    // theUpperCase marks below are skipped too. Past this point the widget pointers are used
    // unchecked, so each must have been built before the call.
    if (!settings || !settings->style) {
        return;
    }
    const CAppStyle& style = *settings->style;
    style.setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
    style.setWidgetStyle(saveButton, DLG_EDITOR, WT_OK_BUTTON);
    style.setWidgetStyle(closeButton, DLG_EDITOR, WT_CANCEL_BUTTON);
    style.setWidgetStyle(splitter, DLG_EDITOR, WT_SPLITTER);
    style.setWidgetStyle(fieldsTree, DLG_EDITOR, WT_TREE);
    style.setWidgetStyle(pageEditor, DLG_EDITOR, WT_LIST_VIEW);
    style.setWidgetStyle(propertiesWidget, DLG_EDITOR, WT_PANEL);
    style.setWidgetStyle(propertiesWidget->table, DLG_EDITOR, WT_NONE);
    for (QPushButton* b : {zoomInButton, zoomOutButton, zoomNormalButton, propertiesButton, deleteButton, gridButton,
                           snapButton, boundariesButton, frontButton, backButton}) {
        style.setWidgetStyle(b, DLG_EDITOR, WT_BUTTON);
    }
    ScrollArea::setScrollBarStylesheet(pageEditor->horizontalScrollBar(), settings, QStringLiteral("CReportCreator"));
    ScrollArea::setScrollBarStylesheet(pageEditor->verticalScrollBar(), settings, QStringLiteral("CReportCreator"));
    saveButton->setProperty("theUpperCase", true);
    closeButton->setProperty("theUpperCase", true);
}

void CReportCreator::placeFrame(QWidget* frame) {
    if (!frame) {
        return;
    }
    // The boundary check comes second, so that it sees the position the centring has chosen.
    hxreports::centreOverCaller(frame, size());
    ASCheckScreenBoundary(frame);
}

void CReportCreator::OnUpdateWidgetGeometry() {
    // The panes' signals are connected in buildPanes, before pagesPanel and the labels exist. A
    // signal that arrives in between must not reach the code below, which relies on these pointers
    // starting out null.
    if (!pagesPanel || !fieldsLabel) {
        return;
    }
    pagesPanel->setGeometry(0, 0, leftPane->width(), leftPane->height());
    const int W = centerPane->width();
    const int H = centerPane->height();
    pageEditor->setGeometry(0, 30, W, H - 75);
    // The two 80 wide buttons stand either side of the pane's middle with 20 between them. With W
    // = 700, m is 345: Close covers 255 to 335 and Save 355 to 435. The editor leaves 30 above it
    // for the toolbar and 45 below it for these buttons.
    const int m = (W - 10) / 2;
    saveButton->move(m + 10, H - 30);
    closeButton->move(m - 90, H - 30);
    const int RW = rightPane->width();
    const int RH = rightPane->height();
    // G is the height of the properties, an eighth of the pane plus a fixed 85, and the tree gets
    // the rest. With RH = 600, G is 160: the tree runs from 20 to 405, the label starts at 405,
    // and the properties run from 425 to 585.
    const int G = RH / 8 + 85;
    fieldsLabel->move(0, 0);
    fieldsTree->setGeometry(0, 20, RW, RH - G - 55);
    propertiesLabel->move(0, RH - G - 35);
    propertiesWidget->setGeometry(0, RH - G - 15, RW, G);
}

void CReportCreator::keyPressEvent(QKeyEvent* event) {
    // Shift stops drags out of the palette while it is held. Alt makes OnAddField put a caption
    // item above a dropped field. keyReleaseEvent undoes both, so the two handlers must be changed
    // together.
    if (event->key() == Qt::Key_Shift) {
        fieldsTree->setDragEnabled(false);
    } else if (event->key() == Qt::Key_Alt) {
        withCaption = true;
    }
}

void CReportCreator::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) {
        fieldsTree->setDragEnabled(true);
    } else if (event->key() == Qt::Key_Alt) {
        withCaption = false;
    }
}

void CReportCreator::paintEvent(QPaintEvent*) {
    if (settings && settings->style) {
        QPainter painter(this);
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, true);
    }
}

void CReportCreator::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    // The splitter sits at (5, 10), so this leaves 5 free on the left and right and 10 at the top,
    // and it reaches the bottom edge. A widget of 1000 x 640 gives it 990 x 630.
    splitter->resize(width() - 10, height() - 10);
}

// ---------------------------------------------------------------------------
// Inserting from the palette

void CReportCreator::OnAddField(QPoint pos) {
    const int fontSize = mode == 1 ? 12 : 16;
    const QList<QTreeWidgetItem*> chosen = fieldsTree->selectedItems();
    if (chosen.isEmpty() || paletteItems.isEmpty() || !paletteItems.contains(chosen.first())) {
        return;
    }
    bool ok = false;
    const int id = chosen.first()->data(0, kPaletteRole).toInt(&ok);
    if (!ok) {
        return;
    }
    // Shared by the entries that are not database fields. addDataItem returns the content item, so
    // font, key and flags are set on that and not on the frame around it. The editor is repainted
    // once, at the end of the method.
    const auto label = [&](const QString& text, const QString& key, bool variable, bool freeText, int type) {
        CREPageItem* c = pageEditor->addDataItem(text, pos, QSize(120, 25));
        c->font.setPointSize(fontSize);
        c->fieldId = key;
        c->isVariable = variable;
        c->isFreeText = freeText;
        c->type = type;
        return c;
    };
    // The id is checked against the header again, because the palette holds positions taken when
    // it was built.
    if (id >= 1 && id <= 999 && dataFile && id - 1 < dataFile->doc.docHeader.size()) {
        const CDataFile::sdtype& d = dataFile->doc.docHeader.at(id - 1);
        const bool picture = d.type == CDataFile::etImageList || d.type == CDataFile::etIcon;
        // A value's box is high enough to print a line of its font.
        QFont valueFont = CREPageItem::defaultFont();
        valueFont.setPointSize(fontSize);
        // Height is at least 25 and grows with the printed line of the font, whose size depends on
        // the mode. Pictures get a square box instead.
        const QSize valueBox(150, std::max(25, int(CREPageItem::printedLineHeight(valueFont))));
        CREPageItem* c = pageEditor->addDataItem(d.caption, pos, picture ? QSize(120, 120) : valueBox);
        c->font.setPointSize(fontSize);
        c->fieldId = d.fieldId;
        c->isVariable = false;
        if (d.type == CDataFile::etImageList) {
            c->type = CREPageItem::ItListImage;
        } else if (d.type == CDataFile::etIcon) {
            c->type = CREPageItem::ItIcon;
        }
        // Value and caption carry the same fieldId, and isVariable tells them apart: false for the
        // value, true for the caption. Both are added at the drop point. Then the caption's frame
        // is moved up by one box height, so that it ends where the value begins. It is the frame,
        // the caption's parent, that has to move.
        if (withCaption) {
            CREPageItem* caption = pageEditor->addDataItem(d.caption, pos, valueBox);
            caption->font.setPointSize(fontSize);
            caption->fieldId = d.fieldId;
            caption->isVariable = true;
            caption->type = CREPageItem::ItLabel;
            caption->parent->move(0, -valueBox.height());
            pageEditor->currentPage->moveToPage(caption->parent);
        }
    } else if (id == kPageNumberId) {
        label(t("PAGE ") + QStringLiteral("#"), QStringLiteral("#pagenumber"), true, false, CREPageItem::ItLabel);
    } else if (id == kDateId) {
        label(t("DATE"), QStringLiteral("#date"), true, false, CREPageItem::ItLabel);
    } else if (id == kDbNameId) {
        label(t("DB NAME"), QStringLiteral("#dbname"), true, false, CREPageItem::ItLabel);
    } else if (id == kTextId) {
        label(QStringLiteral("Text"), QStringLiteral("#text"), false, true, CREPageItem::ItLabel);
    } else if (id == kImageId) {
        const QString path = hxchooser::openFile(
            this, t("Open Image"), QString(), t("Image Files") + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)"));
        // A cancelled dialog gives an empty path. The shortest name the filter can match with a
        // letter before its ending has five characters, as in "a.png".
        if (path.size() < 5) {
            return;
        }
        // A phone's photo is placed upright, as its tag says.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage image = reader.read();
        // A file that cannot be decoded gives a null image, and nothing is inserted.
        if (image.isNull()) {
            return;
        }
        CREPageItem* c = pageEditor->addImageItem(image, pos);
        c->font.setPointSize(fontSize);
        c->fieldId = QStringLiteral("#image");
    } else if (id == kBarcodeId) {
        // The key is empty because the bar code is bound to no field. CREPageItem::load looks up a
        // caption only for a non-empty key, so this item's own text survives saving and loading.
        label(t("Bar Code"), QString(), false, true, CREPageItem::ItBarcode);
    } else {
        return;
    }
    pageEditor->viewport()->update();
}

// ---------------------------------------------------------------------------
// Saving and closing

QByteArray CReportCreator::documentBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(12);
    // The editor's save returns 0 on success; after anything else the partly written bytes are
    // dropped and an empty array is returned. The result serves both as a card's stored record and
    // as the snapshot hasUnsavedEdits compares with.
    return pageEditor->save(out) == 0 ? bytes : QByteArray();
}

// The report goes to path + ".000", which is checked and synced before it
// replaces the report in one rename; on any failure the old report stays.
bool CReportCreator::saveReport() {
    // An open storage decides the folder, then the local data. Without a data file the folder is
    // empty, so the path is relative to the working directory and mkpath is skipped. Folder and
    // file name are joined directly, so the folder must end with a separator.
    const QString folder = dataFile && dataFile->storage ? dataFile->storage->getDocFolder()
                           : dataFile                    ? dataFile->localData.docFolder
                                                         : QString();
    const QString path = folder + pageEditor->fileName;
    const QString temporary = path + QStringLiteral(".000");
    // A database opened without its image folder gets it here, as when its
    // first picture is stored.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
    }
    QFile file(temporary);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        QDataStream out(&file);
        out.setVersion(12);
        // The order is essential. flush hands Qt's buffer to the system, and fsync can only force
        // to disk what the system already has. The first failing step stops the chain, so the old
        // report is not replaced by a partial one.
        ok = pageEditor->save(out) == 0 && out.status() == QDataStream::Ok && file.flush() &&
             ::fsync(file.handle()) == 0;
        file.close();
        ok = ok && file.error() == QFileDevice::NoError;
        // std::rename replaces an existing target in one step, while QFile::rename refuses when
        // the target exists. Both names are in the same folder, so the move stays within one file
        // system. It comes after close, whose errors are checked first.
        ok = ok && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
        if (!ok) {
            QFile::remove(temporary);
        }
    }
    // The user is told here, so callers need only the return value. confirmClose uses it to keep
    // the window open.
    if (!ok) {
        qWarning() << "CReportCreator: the report" << path << "could not be saved";
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("Can't save report!"), settings, this);
    }
    return ok;
}

void CReportCreator::saveCard() {
    // This changes the document in memory and writes no file. A cardIndex outside the list means a
    // new card: with 3 cards and index -1, the record is appended as number 3 and cardIndex
    // becomes 3, so the next save overwrites it instead of adding another. The caller must have
    // checked dataFile.
    const QByteArray bytes = documentBytes();
    QList<QByteArray>& cards = dataFile->doc.cardSettings;
    if (cardIndex < 0 || cardIndex >= cards.size()) {
        cards.append(bytes);
        cardIndex = cards.size() - 1;
    } else {
        cards[cardIndex] = bytes;
    }
}

bool CReportCreator::save() {
    if (mode == 0) {
        if (!saveReport()) {
            return false;
        }
    } else if (dataFile) {
        saveCard();
    } else {
        return false;
    }
    // Reached only after a successful save. A failed one leaves the counter and the snapshot
    // alone, so the edits still count as unsaved.
    unsaved = 0;
    m_savedBytes = documentBytes();
    return true;
}

void CReportCreator::OnOk() {
    // The result can be dropped because the window stays open either way, and saveReport has
    // already shown its own message on failure.
    save();
}

bool CReportCreator::hasUnsavedEdits() {
    // The comparison catches changes the counter missed. It serialises the whole document,
    // pictures included, so it runs only when the counter is 0.
    return unsaved != 0 || documentBytes() != m_savedBytes;
}

bool CReportCreator::confirmClose() {
    if (!hasUnsavedEdits()) {
        return true;
    }
    // Answer 0 means save; any other answer closes and drops the edits. A true result lets the
    // window close, so a save that fails keeps it open with the edits intact.
    if (CInfoDlgWin::showAskMessageBox(t("Warning"), t("Save changes?"), settings, this, nullptr, false) != 0) {
        return true;
    }
    return save();
}

void CReportCreator::OnCancel() {
    if (!confirmClose()) {
        return;
    }
    if (QWidget* frame = parentWidget()) {
        // The mark has to be set before close(), which delivers the close event at once; code
        // handling that event can then see that the question was already asked.
        frame->setProperty("hxClosingAsked", true);
        frame->close();
    }
}

// ---------------------------------------------------------------------------
// Report and card properties

void CReportCreator::OnProperties() {
    CREPage* page = pageEditor->currentPage;
    auto* win = new CPaperSizeDlgWin(settings, this, false, mode == 1 ? 1 : -5);
    CPaperSizeDlg* d = win->content;
    if (mode == 1) {
        // Cards show whole millimetres, with the fraction cut off: a width of 200 page units is
        // 169.49 and shows as 169.
        d->m_pWidth->setText(QString::number(int(page->width / kCardFactor)));
        d->m_pHeight->setText(QString::number(int(page->height / kCardFactor)));
    } else {
        // Reports show inches to two places: 840 page units, the 210 mm of an A4 sheet, show as
        // 8.27. selPaperCombo is called once both sides are filled in.
        d->m_pWidth->setText(QString::number(page->width / 101.6, 'f', 2));
        d->m_pHeight->setText(QString::number(page->height / 101.6, 'f', 2));
        d->selPaperCombo();
    }
    d->m_pTitle->setText(pageEditor->name);
    if (mode == 1) {
        auto* background = new QPushButton(t("Set Background"), d);
        if (settings && settings->style) {
            settings->style->setWidgetStyle(background, DLG_EDITOR, WT_BUTTON);
        }
        background->setGeometry(10, 130, 120, 20);
        connect(background, &QPushButton::clicked, this, &CReportCreator::slotOnBackground);
    }
    win->exec();
    if (d->m_nResult == 0) {
        // slotOnBackground runs while this dialog is open and leaves its choice in the chosenBg
        // members. The page takes it only when the dialog ends with result 0. A mode of -1 stands
        // for no choice and keeps the page's background.
        if (chosenBgMode != -1) {
            page->bgColor = chosenBgColor;
            page->bgImage = chosenBgImage;
            page->bgMode = chosenBgMode;
        }
        pageEditor->name = d->m_pTitle->text();
        QSizeF size;
        if (mode == 1) {
            // A side that is not a number above 0 stays; sides are kept
            // within what the report form accepts (0.1 to 50 inches).
            const auto side = [](const QString& text, double old) {
                bool ok = false;
                const double v = text.trimmed().toDouble(&ok);
                // "85" gives 100.3 page units, "1" gives 1.18 and is raised to 10.16, and "5000"
                // gives 5900 and is lowered to 5080. "0", "-3" or "abc" keep the old side.
                return ok && v > 0 ? qBound(kMinCardSide, v * kCardFactor, kMaxCardSide) : old;
            };
            size = QSizeF(side(d->m_pWidth->text(), page->width), side(d->m_pHeight->text(), page->height));
        } else {
            size = QSizeF(d->m_dWidth * 4 * 25.4, d->m_dHeight * 4 * 25.4);
        }
        page->setPageSize(size);
        pageEditor->OnZoomNormal();
    }
    // d and the background button belong to win, so the fields must be read before this.
    delete win;
}

void CReportCreator::slotOnBackground() {
    CREPage* page = pageEditor->currentPage;
    auto* dialog = new CColorDialog(settings, false, nullptr);
    // The record holds the mode unsigned, where a negative mode such as -1 would turn into 255, so
    // negative modes are passed as 0.
    background record{page->bgColor, page->bgImage, uchar(page->bgMode < 0 ? 0 : page->bgMode)};
    dialog->slotSetGround(record);
    dialog->slotUpdate();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->imageDir = (settings ? settings->resourcesPath : QString()) + QStringLiteral("/cards/");
    dialog->exec();
    // The choice is copied out before the dialog is deleted. The page itself is not touched here;
    // OnProperties applies the choice when its own dialog is accepted.
    chosenBgColor = dialog->color;
    chosenBgImage = dialog->image;
    chosenBgMode = static_cast<signed char>(dialog->fit);
    dialog->hide();
    delete dialog;
}

void CReportCreator::OnDelete() {
    pageEditor->deleteSelectedItems();
}
