/*
 * Lists a database's stored card layouts by name, previews the selected one on the first record,
 * and lets the user add, edit or delete layouts. Changes go straight into the database's document,
 * so closing the dialog has nothing left to apply. Each change rebuilds the list with
 * OnUpdateSettingList and then selects a row with makeCurrent, whose selection signal redraws the
 * preview. Rows need not match stored positions, because unreadable layouts are left out, so
 * handlers go through currentPosition. The static functions read a layout's header and render a
 * card to an image without needing a dialog.
 */
#include "views/CManagerThumbnailDlg.h"

#include "database/HxStreamReader.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "views/CThumbnailSetting.h"
#include "views/CardDrawing.h"
#include "views/ICardDesigner.h"
#include "views/QLabelPainter.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include "settings/ProgramText.h"

namespace {

// The QDataStream format number, fixed so that reading a header does not depend on the Qt version
// in use.
constexpr int kManagerStreamVersion = 12;
constexpr int kNewestVersion = 262;
const QByteArray kMagic("HoardexReportFile->", 20); // with its terminating NUL
// Must stay equal to the separator in CListWidget_cards.cpp: OnDelete splits and rejoins the same
// scale list that saveScaled writes.
const QString kManagerScaleSeparator = QStringLiteral("[,]");

void styleManagerWidget(CAppSettings* settings, QWidget* widget, WidgetType kind) {
    if (settings && settings->style) {
        settings->style->setWidgetStyle(widget, DLG_EDITOR, kind);
    }
}

// Callers append a bare file name, so the path has to end with its separator. Without settings the
// result is empty and the name alone is looked up.
QString imagesFolder(const CAppSettings* settings) {
    return settings ? settings->imagesPath : QString();
}

QToolButton* toolButton(QWidget* parent, CAppSettings* settings, const char* text, const char* icon) {
    auto* button = new QToolButton(parent);
    button->setText(t(text));
    button->setIcon(QIcon(imagesFolder(settings) + QString::fromLatin1(icon)));
    button->setIconSize(QSize(20, 20));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->resize(80, 44);
    styleManagerWidget(settings, button, WT_BUTTON);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------
// Statics

bool CManagerThumbnailDlg::loadDBPreview(QByteArray bytes, sDBFile& out, CAppSettings* settings) {
    // Reads only the front of a layout, in the fixed order magic, version, name, a number and the
    // preview image. `out` is written at the very end, so a failed read leaves the caller's value
    // untouched. QBuffer wants a non-const array, which is why the bytes come in by value.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream stream(&buffer);
    stream.setVersion(kManagerStreamVersion);
    HxStreamReader reader(stream);
    reader.uint32(); // the length word of the magic string
    if (reader.raw(kMagic.size()) != kMagic) {
        return false;
    }
    const qint32 version = reader.int32();
    // Layouts from older versions pass; one numbered 263 or higher is refused.
    if (!reader.ok() || version > kNewestVersion) {
        return false;
    }
    const QString name = reader.string();
    // Not used here, but it has to be read to bring the stream to the image.
    reader.int32();
    QImage image = reader.image();
    if (!reader.ok()) {
        return false;
    }
    // A layout stored without a preview image is still valid and gets the placeholder picture.
    if (image.isNull()) {
        image = QImage(imagesFolder(settings) + QStringLiteral("noimage.png"));
    }
    out.name = name;
    out.image = image;
    return true;
}

QList<sDBFile> CManagerThumbnailDlg::getThimbSet(CDataFile* data) {
    QList<sDBFile> out;
    if (!data) {
        return out;
    }
    // Unreadable layouts are skipped, so an index into the result is not always an index into
    // cardSettings.
    for (const QByteArray& layout : qAsConst(data->doc.cardSettings)) {
        sDBFile header;
        if (loadDBPreview(layout, header, data->settings)) {
            out << header;
        }
    }
    return out;
}

QImage CManagerThumbnailDlg::slotPrintReport(int id, CDataFile* dat, ICardDesigner* dlg, double scale,
                                             bool isSelField, bool renderBigFont) {
    QImage result(10, 10, QImage::Format_ARGB32);
    result.fill(Qt::white);
    // Unusable input gives the 10 x 10 white square, never a null image. A database without
    // records ends here even for id 0.
    if (!dat || !dlg || id < 0 || id >= dat->doc.records.size() || !dlg->hasCurrentPage()) {
        return result;
    }
    // This doubling also enlarges the image itself: at scale 1 without renderBigFont the page is
    // drawn, and returned, at scale 2.
    if (!renderBigFont) {
        scale *= 2;
    }
    const QSizeF page = dlg->pageSize();
    const int w = int(page.width() / hxcards::kUnitsPerPixel * scale);
    const int h = int(page.height() / hxcards::kUnitsPerPixel * scale);
    if (w <= 0 || h <= 0) {
        return result;
    }
    QImage drawing(w, h, QImage::Format_ARGB32);
    // Each call replaces `result`, so when several pages are drawn the last one is returned. The
    // painter is ended before the copy is taken, and the copy keeps a later fill of `drawing` from
    // touching it.
    const auto draw = [&](int p) {
        drawing.fill(Qt::white);
        QPainter painter(&drawing);
        dlg->drawPage(p, &painter, QRectF(0, 0, w, h), scale, isSelField, renderBigFont);
        painter.end();
        result = drawing.copy();
    };
    hxcards::walkCardPages(dlg, id, nullptr, draw);
    return result;
}

// ---------------------------------------------------------------------------
// The dialog

CManagerThumbnailDlg::CManagerThumbnailDlg(CDataFile* file, CAppSettings* appSettings, QWidget* parent)
    : QWidget(parent), data(file), settings(appSettings) {
    styleManagerWidget(settings, this, WT_DIALOG);
    doneButton = new QPushButton(t("Done"), this);
    doneButton->resize(80, 20);
    doneButton->setProperty("theUpperCase", true);
    styleManagerWidget(settings, doneButton, WT_OK_BUTTON);
    connect(doneButton, &QPushButton::clicked, this, &CManagerThumbnailDlg::OnOk);

    newButton = toolButton(this, settings, "New", "bnew.png");
    editButton = toolButton(this, settings, "Edit", "bedit.png");
    deleteButton = toolButton(this, settings, "Delete", "bdelete.png");
    connect(newButton, &QToolButton::clicked, this, &CManagerThumbnailDlg::OnNew);
    connect(editButton, &QToolButton::clicked, this, &CManagerThumbnailDlg::OnEdit);
    connect(deleteButton, &QToolButton::clicked, this, &CManagerThumbnailDlg::OnDelete);

    list = new AweasomeListWidget(settings, QStringLiteral("CManagerThumbnailDlg"), this);
    list->resize(150, 500);
    list->setMovement(QListView::Static);
    list->setFlow(QListView::TopToBottom);
    list->setViewMode(QListView::ListMode);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->setDropIndicatorShown(true);
    styleManagerWidget(settings, list, WT_ITEM_LIST);
    connect(list, &QListWidget::itemSelectionChanged, this, &CManagerThumbnailDlg::OnItemChanged);

    preview = new QLabelPainter(this);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background-color : white;}"));

    // The window around this widget takes its title, size and flags from here, so the parent has
    // to be the frame. setWindowFlags hides a window that is already shown, which is why this
    // belongs to construction.
    if (QWidget* frame = parentWidget()) {
        frame->setWindowTitle(t("Cards Manager"));
        frame->setFixedSize(460, 570);
        frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                              Qt::WindowCloseButtonHint);
    }
    setFixedSize(460, 570);
    // Runs after the selection signal is connected and the preview exists, so selecting row 0
    // draws the first preview. An empty list selects nothing.
    OnUpdateSettingList();
    makeCurrent(0);
}

void CManagerThumbnailDlg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

void CManagerThumbnailDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    // The positions assume the fixed 460 x 570 size: the button lands at 190, 540 and the preview
    // ends at y 520, above it.
    doneButton->move(width() / 2 - 40, height() - 30);
    list->setGeometry(10, 10, 350, 220);
    newButton->move(370, 10);
    deleteButton->move(370, 60);
    editButton->move(370, 110);
    preview->setGeometry(10, 240, 440, 280);
}

// Turns the selected row into an index into cardSettings, or -1 when no row is current. If layout
// 1 of three does not read, positions is {0, 2} and row 1 gives 2.
int CManagerThumbnailDlg::currentPosition() const {
    const int row = list->currentRow();
    return row >= 0 && row < positions.size() ? positions.at(row) : -1;
}

// A row out of range, such as -1 for an empty list, is ignored, so callers need not check.
void CManagerThumbnailDlg::makeCurrent(int row) {
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    }
}

void CManagerThumbnailDlg::markChanged() {
    changed = true;
    if (data) {
        data->localData.modified = true;
    }
}

void CManagerThumbnailDlg::OnOk() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CManagerThumbnailDlg::OnUpdateSettingList() {
    // Clearing the list would otherwise fire OnItemChanged while headers and positions are out of
    // step with the rows. With the signals blocked, callers must select a row afterwards to get a
    // preview.
    const QSignalBlocker blocker(list);
    list->clear();
    headers.clear();
    positions.clear();
    // The rows map to stored positions, so a layout that does not read
    // never shifts its neighbours' Edit and Delete.
    const QList<QByteArray> layouts = data ? data->doc.cardSettings : QList<QByteArray>();
    for (int i = 0; i < layouts.size(); ++i) {
        sDBFile header;
        if (loadDBPreview(layouts.at(i), header, data->settings)) {
            headers << header;
            positions << i;
            list->addItem(header.name);
        }
    }
    preview->setPixmap(QPixmap());
    preview->update();
}

void CManagerThumbnailDlg::OnItemChanged() {
    const int position = currentPosition();
    // Also covers a null database, for which positions stays empty, so data can be used below.
    if (position < 0) {
        return;
    }
    std::unique_ptr<ICardDesigner> designer = ICardDesigner::create(data, settings, this, 0);
    if (!designer || !designer->load(data->doc.cardSettings.at(position))) {
        return;
    }
    preview->setPixmap(QPixmap::fromImage(slotPrintReport(0, data, designer.get())));
    preview->update();
}

void CManagerThumbnailDlg::OnNew() {
    CThumbnailSettingWin creator(data, data ? data->settings : settings, this);
    creator.exec();
    if (creator.content->result == 1) {
        OnUpdateSettingList();
        // Counts on the new layout being the last one listed.
        makeCurrent(list->count() - 1);
        markChanged();
    }
}

void CManagerThumbnailDlg::OnEdit() {
    const int position = currentPosition();
    if (position < 0) {
        return;
    }
    // Kept now because rebuilding the list loses the current row.
    const int row = list->currentRow();
    {
        // The inner scope destroys the designer before the list is rebuilt.
        std::unique_ptr<ICardDesigner> designer = ICardDesigner::create(data, settings, this, 1);
        if (!designer) {
            return;
        }
        designer->setCardIndex(position);
        designer->setFileName(QString());
        designer->load(data->doc.cardSettings.at(position));
        designer->init();
        designer->exec();
    }
    OnUpdateSettingList();
    makeCurrent(row);
    markChanged();
}

void CManagerThumbnailDlg::OnDelete() {
    const int position = currentPosition();
    if (position < 0) {
        return;
    }
    const QString text = t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to delete selected item?");
    // An answer of 0 means go ahead; any other value leaves everything as it was.
    if (CInfoDlgWin::showAskMessageBox(t("Question"), text, settings, this) != 0) {
        return;
    }
    const int row = list->currentRow();
    data->doc.cardSettings.removeAt(position);
    QStringList& cardSettings = data->doc.viewSettings;
    if (cardSettings.size() >= 2) {
        QStringList scales = cardSettings.at(1).split(kManagerScaleSeparator);
        // Scale 0 is the default card's, so layout k has scale k + 1. Deleting layout 0 from
        // "100[,]80[,]120" leaves "100[,]120". A list too short to hold this layout's scale stays
        // as it is.
        if (position + 1 < scales.size()) {
            scales.removeAt(position + 1);
        }
        cardSettings[1] = scales.join(kManagerScaleSeparator);
    }
    // The active card stays the one it was: a later layout moves up one,
    // the deleted one gives way to the default card.
    bool ok = false;
    // With layout 2 active, deleting layout 0 stores "1". An active value of -1, or one that does
    // not read as a number, matches neither branch and is kept.
    const int active = cardSettings.isEmpty() ? -1 : cardSettings.at(0).toInt(&ok);
    if (ok && active == position) {
        cardSettings[0] = QStringLiteral("-1");
    } else if (ok && active > position) {
        cardSettings[0] = QString::number(active - 1);
    }
    OnUpdateSettingList();
    // The row that moved up is selected, or the new last one: deleting row 2 of three selects row
    // 1. Deleting the only row gives -1, and the preview stays empty.
    makeCurrent(row < list->count() ? row : list->count() - 1);
    markChanged();
}

// ---------------------------------------------------------------------------
// The frame

CCManagerThumbnailDlgWin::CCManagerThumbnailDlgWin(CDataFile* data, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    // The content styles and sizes its parent while being built, so it must get this frame as
    // parent.
    content = new CManagerThumbnailDlg(data, settings, this);
}
