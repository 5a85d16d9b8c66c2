/*
 * Turns the user's choice of fields, sizes and background into a card page. The tile lists and
 * boxes are the input; slotLoadPreview() copies lists and sizes into viewParam, and
 * buildCardPage() reads viewParam together with the boxes. Preview and Ok share buildCardPage(),
 * each on a designer of its own, so what is previewed is built the same way as what is opened for
 * saving. Every drop or changed box must therefore pass through slotLoadPreview() before Ok, or
 * the page would use outdated field lists.
 */
#include "views/CThumbnailSetting.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "views/CManagerThumbnailDlg.h"
#include "views/CTSContainer.h"
#include "views/CTSContainerWidget.h"
#include "views/CTSItem.h"
#include "views/ICardDesigner.h"
#include "views/QLabelPainter.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/ScrollArea.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include "settings/ProgramText.h"

namespace {

const QString kOwner = QStringLiteral("CThumbnailSetting");

void styleWidget(CAppSettings* settings, QWidget* widget, WidgetType kind) {
    if (settings && settings->style) {
        settings->style->setWidgetStyle(widget, DLG_TOOL, kind);
    }
}

} // namespace

CThumbnailSetting::CThumbnailSetting(CDataFile* file, CAppSettings* appSettings, QWidget* parent)
    : QWidget(parent), data(file), settings(appSettings) {
    backgrounds = QDir(cardsFolder()).entryList({QStringLiteral("*.png")}, QDir::Files);

    okButton = new QPushButton(t("Ok"), this);
    cancelButton = new QPushButton(t("Cancel"), this);
    for (QPushButton* button : {okButton, cancelButton}) {
        button->resize(80, 20);
        button->setProperty("theUpperCase", true);
    }
    connect(okButton, &QPushButton::clicked, this, &CThumbnailSetting::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        // The surrounding frame is closed, not this widget, which is merely its content; result
        // stays 0.
        if (QWidget* frame = parentWidget()) {
            frame->close();
        }
    });

    preview = new QLabelPainter(this);
    preview->setGeometry(15, 245, 555, 266);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background-color : white;}"));

    viewParam = loadSettings(data);
    cardSizeBox = new AweasomeSpinBox(kOwner, settings, this);
    // The range comes before the value: a spin box starts with 0 to 99 and would cut a card size
    // of 200 down to 99.
    cardSizeBox->setRange(20, 400);
    cardSizeBox->setGeometry(585, 24, 170, 25);
    cardSizeBox->setValue(viewParam.cardSize);
    iconSizeBox = new AweasomeSpinBox(kOwner, settings, this);
    iconSizeBox->setRange(20, 200);
    iconSizeBox->setGeometry(585, 70, 170, 25);
    iconSizeBox->setValue(viewParam.iconSize);
    backgroundBox = new AweasomeComboBox(false, kOwner, settings, this);
    backgroundBox->setEditable(false);
    backgroundBox->setGeometry(585, 116, 170, 25);
    backgroundBox->addItem(t("None"));
    // "None" holds index 0, so entry n of the box belongs to backgrounds[n - 1]; buildCardPage()
    // relies on this order. Four characters are cut for ".png": "blue.png" is listed as "blue".
    for (const QString& name : qAsConst(backgrounds)) {
        backgroundBox->addItem(name.left(name.size() - 4));
    }

    fieldsBottom = makeList(true, QRect(15, 25, 180, 190));
    fieldsRight = makeList(true, QRect(205, 25, 180, 190));
    fieldsAvailable = makeList(false, QRect(395, 25, 180, 190));
    // Clicks are followed in the two lists that make up the card; the available fields are left
    // out.
    for (CTSContainer* list : {fieldsBottom, fieldsRight}) {
        connect(list->getWidget(), &CTSContainerWidget::itemSel, this, &CThumbnailSetting::OnItemSelected);
    }

    // This order matters: loadField() fills the lists from viewParam, while slotLoadPreview()
    // rewrites viewParam from the lists. Swapped, the first preview would replace the loaded
    // fields with empty lists.
    loadField();
    slotLoadPreview();
    initStyle();
    // Connected after the boxes are filled, since slotLoadPreview() reads all of the lists and an
    // earlier signal would find them still null.
    connect(backgroundBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CThumbnailSetting::slotLoadPreview);
    connect(cardSizeBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CThumbnailSetting::slotLoadPreview);
    connect(iconSizeBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CThumbnailSetting::slotLoadPreview);
    // Placed after initStyle() because that fixes the size. At 765 by 560 Ok lands at x 392 and
    // Cancel at 292, both at y 530, which leaves 20 pixels between the 80 pixel wide buttons.
    okButton->move(width() / 2 + 10, height() - 30);
    cancelButton->move(width() / 2 - 90, height() - 30);
}

CTSContainer* CThumbnailSetting::makeList(bool accepting, QRect geometry) {
    auto* frame = new QLabel(this);
    frame->setGeometry(geometry);
    frame->setStyleSheet(QStringLiteral(
        "QWidget, QLabel { background: transparent; border: 1px solid #AAAAAA; border-radius: 2px;}   "));
    // The border is drawn by a label of its own behind the list. The list is one pixel smaller on
    // each side, 178 by 188 inside 180 by 190, so that it does not cover the border.
    frame->lower();
    auto* list = new CTSContainer(settings, kOwner, this, accepting);
    list->setGeometry(geometry.adjusted(1, 1, -1, -1));
    list->verticalScrollBar()->setProperty("scroll_idProperty", true);
    list->verticalScrollBar()->setStyleSheet(ScrollArea::getScrollBarStylesheet(settings, QString()));
    styleWidget(settings, list, WT_TILE);
    // Connected for the available list too: a tile dropped there is discarded, yet the preview is
    // still brought up to date.
    connect(list, &CTSContainer::signalPress, this, &CThumbnailSetting::slotLoadPreview);
    return list;
}

QString CThumbnailSetting::cardsFolder() const {
    return settings ? settings->resourcesPath + QStringLiteral("cards/") : QString();
}

void CThumbnailSetting::initStyle() {
    styleWidget(settings, this, WT_DIALOG);
    styleWidget(settings, okButton, WT_OK_BUTTON);
    styleWidget(settings, cancelButton, WT_CANCEL_BUTTON);
    styleWidget(settings, backgroundBox, WT_COMBO);
    backgroundBox->updateStyle();
    if (QWidget* frame = parentWidget()) {
        frame->setWindowTitle(t("Quick cards creator"));
        frame->setFixedSize(765, 560);
        // Changing the flags hides a window that is already visible, so this has to run before the
        // frame is shown.
        frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                              Qt::WindowCloseButtonHint);
    }
    setFixedSize(765, 560);
}

void CThumbnailSetting::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    CAppStyle::setTextStyle(painter, DLG_TOOL);
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const struct {
        QRect box;
        const char* text;
        Qt::Alignment alignment;
    } labels[] = {
        {QRect(20, 5, 160, 20), "Field Bottom", Qt::AlignCenter},
        {QRect(205, 5, 160, 20), "Field Right", Qt::AlignCenter},
        {QRect(395, 5, 160, 20), "Available fields", Qt::AlignCenter},
        {QRect(585, 5, 150, 20), "Card Size", left},
        {QRect(585, 51, 150, 20), "Icon Size", left},
        {QRect(585, 97, 150, 20), "Background", left},
        {QRect(20, 225, 150, 20), "Preview", left},
    };
    for (const auto& label : labels) {
        painter.drawText(label.box, int(label.alignment), t(label.text));
    }
}

// Needs a database and a valid field index; neither is checked here. The tile is appended without
// a position, so the caller has to run updateContainer() afterwards. Source tiles take the field's
// type, placed ones get 0.
CTSItem* CThumbnailSetting::makeTile(CTSContainer* list, int fieldIndex, bool source) {
    CTSContainerWidget* surface = list->getWidget();
    auto* tile = new CTSItem(settings, surface);
    const CDataFile::sdtype& def = data->doc.docHeader.at(fieldIndex);
    tile->fieldIndex = fieldIndex;
    tile->caption = def.caption;
    tile->isSource = source;
    tile->fieldType = source ? def.type : 0;
    tile->show();
    surface->items.append(tile);
    return tile;
}

// Appends without clearing, so a second call would double the tiles. A field placed on the card
// remains among the available ones as well.
void CThumbnailSetting::loadField() {
    if (!data) {
        return;
    }
    const int count = data->doc.docHeader.size();
    for (int i = 0; i < count; ++i) {
        makeTile(fieldsAvailable, i, true);
    }
    const auto placed = [&](CTSContainer* list, const QList<int>& fields) {
        for (int f : fields) {
            // Skips positions outside the current definitions: with three fields, -1 and 3 are
            // dropped. The default field 0 is dropped too when the database has no fields.
            if (f >= 0 && f < count) {
                CTSItem* tile = makeTile(list, f, false);
                // A click travels from the tile to its surface, whose itemSel signal ends in
                // OnItemSelected().
                connect(tile, &CTSItem::itemSel, list->getWidget(), &CTSContainerWidget::OnItemSel);
            }
        }
    };
    placed(fieldsBottom, viewParam.fieldsBottom);
    placed(fieldsRight, viewParam.fieldsRight);
    for (CTSContainer* list : {fieldsBottom, fieldsRight, fieldsAvailable}) {
        list->getWidget()->updateContainer();
    }
}

int CThumbnailSetting::iconField() const {
    if (!data) {
        return -1;
    }
    for (int i = 0; i < data->doc.docHeader.size(); ++i) {
        if (data->doc.docHeader.at(i).type == CDataFile::etIcon) {
            return i;
        }
    }
    return -1;
}

// Lays the card out on a grid of gridStep. Field lists come from viewParam, sizes directly from
// the boxes, so viewParam must already match the tile lists.
void CThumbnailSetting::addFields(ICardDesigner* editor, int iconFieldIndex) {
    const double g = gridStep;
    // Cut to whole steps: an icon size of 70 gives int(70 / 7.5) = 9.
    const int iconSteps = int(iconSizeBox->value() / g);
    const int cardSize = cardSizeBox->value();
    const QPointF origin = editor->docViewTranslate();
    const double ox = origin.x();
    const double oy = origin.y();
    const reourtParamSet params{-1, 1};
    if (iconFieldIndex >= 0) {
        // With 9 steps the side is int(91.44) = 91.
        const int side = int(8 * iconSteps * 1.27);
        addField(QPoint(0, 0), iconFieldIndex, editor, data, QSize(side, side), params);
    }
    // A card size of 200 holds 26 whole steps, which gives a width of 208.
    const QSize below(8 * int(cardSize / g), 24);
    for (int i = 0; i < viewParam.fieldsBottom.size(); ++i) {
        // The first row starts one step below the picture and the rest follow two steps apart:
        // with 9 icon steps the offsets are 75, 90 and 105.
        const QPoint at(int(ox), int(oy + int((iconSteps + 1 + 2 * i) * g)));
        addField(at, viewParam.fieldsBottom.at(i), editor, data, below, params);
    }
    // The width left beside the picture: 200 - 70 = 130 holds 17 whole steps, so 136.
    const QSize right(8 * int((cardSize - iconSizeBox->value()) / g), 24);
    for (int i = 0; i < viewParam.fieldsRight.size(); ++i) {
        // The column begins one step right of the picture, at offset 75 for 9 steps, and its rows
        // start at the top: 0, 15, 30.
        const QPoint at(int(ox + int((iconSteps + 1) * g)), int(oy + int(2 * i * g)));
        addField(at, viewParam.fieldsRight.at(i), editor, data, right, params);
    }
}

void CThumbnailSetting::buildCardPage(ICardDesigner* designer) {
    const int s = cardSizeBox->value();
    // The page is 4 to 3: a card size of 200 gives 236 by about 177.
    designer->setPageSize(QSizeF(s * 1.18, s * 1.18 / 1.3333));
    const int choice = backgroundBox->currentIndex();
    // Index 0 is "None" and -1 means no choice; both leave the page's background as it is.
    if (choice > 0 && choice - 1 < backgrounds.size()) {
        designer->setPageBackground(QImage(cardsFolder() + backgrounds.at(choice - 1)));
    }
    addFields(designer, iconField());
}

void CThumbnailSetting::slotLoadPreview() {
    // This part runs before the early returns below, because Ok needs a current viewParam even
    // when there is no record to preview.
    viewParam.iconSize = iconSizeBox->value();
    viewParam.cardSize = cardSizeBox->value();
    const auto indexes = [&](CTSContainer* list) {
        QList<int> out;
        for (const CTSItem* tile : qAsConst(list->getWidget()->items)) {
            // A null entry is the gap opened by a hovering drag, not a field.
            if (tile) {
                out << tile->fieldIndex;
            }
        }
        return out;
    };
    viewParam.fieldsBottom = indexes(fieldsBottom);
    viewParam.fieldsRight = indexes(fieldsRight);
    // Without a record there is nothing to draw, and the preview keeps its last picture.
    if (!data || data->doc.records.isEmpty()) {
        return;
    }
    // A temporary designer for this one picture; it is destroyed when the slot returns.
    std::unique_ptr<ICardDesigner> designer =
        ICardDesigner::create(data, data->settings ? data->settings : settings, this, 1);
    if (!designer) {
        return;
    }
    buildCardPage(designer.get());
    // Draws record 0. The last argument keeps slotPrintReport() from doubling the scale of 2.0
    // once more.
    const QImage card = CManagerThumbnailDlg::slotPrintReport(0, data, designer.get(), 2.0, false, true);
    // Fitted into a box twice the label's size, 1110 by 532 for 555 by 266, with its proportions
    // kept.
    preview->setPixmap(QPixmap::fromImage(card).scaled(preview->size() * 2, Qt::KeepAspectRatio,
                                                       Qt::FastTransformation));
    preview->repaint();
}

void CThumbnailSetting::OnOk() {
    {
        // The block ends the designer's life before the frame is closed. If none could be created,
        // the frame closes with result still 0.
        std::unique_ptr<ICardDesigner> designer = ICardDesigner::create(data, settings, this, 1);
        if (designer) {
            buildCardPage(designer.get());
            designer->setReportName(QStringLiteral("Cards"));
            // Blocks until the designer is closed; the marker can be read after that.
            designer->exec();
            // A marker of 0 is taken to mean that the layout was saved, which callers see as
            // result 1.
            if (designer->unsavedMarker() == 0) {
                result = 1;
            }
        }
    }
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

// Leaves at most one tile marked across the three lists. The pointer is compared by address and
// not followed, so one that matches no tile just clears the marking.
void CThumbnailSetting::OnItemSelected(void* item) {
    markedItem = nullptr;
    CTSItem* chosen = nullptr;
    for (CTSContainer* list : {fieldsBottom, fieldsRight, fieldsAvailable}) {
        for (CTSItem* tile : qAsConst(list->getWidget()->items)) {
            if (!tile) {
                // Skips the gap of a hovering drag.
                continue;
            }
            if (tile->selected) {
                tile->selected = false;
                tile->update();
            }
            if (tile == item) {
                chosen = tile;
            }
        }
    }
    if (chosen) {
        chosen->selected = true;
        chosen->update();
        markedItem = chosen;
    }
}

CThumbnailSettingWin::CThumbnailSettingWin(CDataFile* data, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    // The frame passes itself as parent; the creator finds it again through parentWidget() to set
    // title, size and flags and to close it.
    content = new CThumbnailSetting(data, settings, this);
}
