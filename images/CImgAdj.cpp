/*
 * Runs an image editing panel whose modes share one set of full-size and preview buffers.
 * changePage picks the mode, commits the previous result and zeroes the sliders; slider and HSV
 * handlers then rebuild the result from the committed image through processImage. Flips and turns
 * go through transform, and OnBut61 cuts out the crop rectangle. The mouse handlers and paintEvent
 * all use fitScale to convert between screen positions and image pixels, and the handlers call
 * update so that paintEvent shows the new state. Ok, Cancel and fatal errors set m_nResult first
 * and then close the parent window.
 */
#include "images/CImgAdj.h"

#include "images/CIPEffects.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/FitScale.h"
#include "widgets/ScrollArea.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <new>
#include "settings/ProgramText.h"

namespace {

// Without settings or a style the widget keeps its default Qt look, so the panel can also be built
// with null settings.
void applyStyle(CAppSettings* settings, QWidget* widget, WidgetType kind) {
    if (settings && settings->style) {
        settings->style->setWidgetStyle(widget, DLG_EDITOR, kind);
    }
}

// Rows of the page list and what each shows: mode and stacked-widget index.
struct PageInfo {
    const char* icon;
    const char* text;
    int mode;
    int stackIndex;
};
// The order here is the order of the list rows, and changePage uses the row number as index into
// this table. stackIndex must match the order in which the constructor adds the pages to m_pStack:
// the first row, "Crop image", shows index 4 because cropPage is added last.
constexpr PageInfo kPages[] = {
    {"iad5.png", "Crop image", 3, 4},
    {"iad2.png", "Rotate and Flip", 4, 1},
    {"iad1.png", "Brightness and Contrast", 2, 0},
    {"iad3.png", "RGB", 0, 2},
    {"iad4.png", "HSV", 1, 3},
};

constexpr int kPreviewMax = 800;

} // namespace

CImgAdj::CImgAdj(QWidget* parent, CStorage*, CAppSettings* settings)
    : QWidget(parent), m_smallFont(QStringLiteral("Arial"), 7, QFont::Normal, false), m_pSettings(settings) {
    m_pPageList = new AweasomeListWidget(settings, QStringLiteral("CImgAdj"), this);
    m_pPageList->setIconSize(QSize(24, 24));
    m_pPageList->setMovement(QListView::Static);
    m_pPageList->setMaximumWidth(250);
    m_pPageList->setSpacing(1);
    for (const PageInfo& page : kPages) {
        auto* item = new QListWidgetItem(m_pPageList);
        if (settings) {
            item->setIcon(QIcon(settings->imagesPath + QString::fromLatin1(page.icon)));
        }
        item->setText(t(page.text));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    m_pPageList->setCurrentRow(0);

    m_pStack = new QStackedWidget(this);
    QWidget* brcPage = new QWidget;
    QWidget* rotatePage = new QWidget;
    QWidget* rgbPage = new QWidget;
    QWidget* hsvPage = new QWidget;
    QWidget* cropPage = new QWidget;
    // The pages are created without a parent; addWidget hands them to the stack, which deletes
    // them with itself. Reordering this list changes the indexes that kPages refers to.
    for (QWidget* page : {brcPage, rotatePage, rgbPage, hsvPage, cropPage}) {
        m_pStack->addWidget(page);
    }
    m_pStack->setCurrentIndex(0);

    m_pRed = makeSlider(rgbPage, QStringLiteral("Red"), {70, 12}, {10, 17}, {70, 0});
    m_pGreen = makeSlider(rgbPage, QStringLiteral("Green"), {70, 55}, {10, 60}, {70, 43});
    m_pBlue = makeSlider(rgbPage, QStringLiteral("Blue"), {70, 98}, {10, 103}, {70, 86});
    m_pHue = makeSlider(hsvPage, QStringLiteral("Hue"), {82, 12}, {6, 17}, {82, 0});
    m_pSaturation = makeSlider(hsvPage, QStringLiteral("Saturation"), {82, 55}, {6, 60}, {82, 43});
    m_pLightness = makeSlider(hsvPage, QStringLiteral("Lightness"), {82, 98}, {6, 103}, {82, 86});
    m_pBrightness = makeSlider(brcPage, QStringLiteral("Brightness"), {90, 12}, {10, 17}, {90, 0});
    m_pContrast = makeSlider(brcPage, QStringLiteral("Contrast"), {90, 55}, {10, 60}, {90, 43});

    m_pColorize = new AweasomeCheckBox(t("Colorize"), hsvPage);
    m_pColorize->setGeometry(360, 85, 230, 24);
    m_pFree = new QRadioButton(t("Free"), hsvPage);
    m_pFree->setGeometry(360, 10, 100, 20);
    m_pGrey = new QRadioButton(t("Greyscale"), hsvPage);
    m_pGrey->setGeometry(360, 35, 100, 20);
    m_pSepia = new QRadioButton(t("Sepia"), hsvPage);
    m_pSepia->setGeometry(360, 60, 100, 20);
    connect(m_pFree, &QRadioButton::clicked, this, &CImgAdj::OnHSVFree);
    connect(m_pGrey, &QRadioButton::clicked, this, &CImgAdj::OnHSVGrey);
    connect(m_pSepia, &QRadioButton::clicked, this, &CImgAdj::OnHSVSepia);
    // The signal is clicked, which setChecked does not emit. OnHSVGrey and OnHSVSepia can
    // therefore change the box without starting a recalculation of their own here.
    connect(m_pColorize, &QCheckBox::clicked, this, &CImgAdj::OnRepaint);

    m_pFlipH = new QPushButton(t("FlipH"), rotatePage);
    m_pFlipH->setGeometry(10, 15, 48, 20);
    m_pFlipV = new QPushButton(t("FlipV"), rotatePage);
    m_pFlipV->setGeometry(80, 15, 48, 20);
    m_pRotateCW = new QPushButton(t("Rotate CW"), rotatePage);
    m_pRotateCW->setGeometry(150, 15, 100, 20);
    m_pRotateCCW = new QPushButton(t("Rotate CCW"), rotatePage);
    m_pRotateCCW->setGeometry(270, 15, 100, 20);
    m_pCropButton = new QPushButton(t("Crop"), cropPage);
    m_pCropButton->setGeometry(10, 40, 80, 20);
    m_pSizeLabel = new QLabel(cropPage);
    m_pSizeLabel->setGeometry(10, 10, 100, 25);
    m_pSizeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pSizeLabel->setFont(m_smallFont);
    m_pageButtons = {m_pFlipH, m_pFlipV, m_pRotateCW, m_pRotateCCW, m_pCropButton};

    m_pOk = new QPushButton(t("Ok"), this);
    m_pCancel = new QPushButton(t("Cancel"), this);
    connect(m_pFlipH, &QPushButton::clicked, this, &CImgAdj::OnBut51);
    connect(m_pFlipV, &QPushButton::clicked, this, &CImgAdj::OnBut52);
    connect(m_pRotateCW, &QPushButton::clicked, this, &CImgAdj::OnBut54);
    connect(m_pRotateCCW, &QPushButton::clicked, this, &CImgAdj::OnBut55);
    connect(m_pCropButton, &QPushButton::clicked, this, &CImgAdj::OnBut61);
    connect(m_pOk, &QPushButton::clicked, this, &CImgAdj::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CImgAdj::OnCancel);
    connect(m_pPageList, &QListWidget::currentItemChanged, this, &CImgAdj::changePage);

    // Without tracking, Qt sends move events only while a button is down. mouseMoveEvent needs the
    // others too, to set the hit flags and the cursor before a press.
    setMouseTracking(true);
    applyStyle(settings, this, WT_DIALOG);
    applyStyle(settings, m_pPageList, WT_LIST_VIEW);
    applyStyle(settings, m_pStack, WT_LABEL);
    applyStyle(settings, m_pOk, WT_OK_BUTTON);
    applyStyle(settings, m_pCancel, WT_CANCEL_BUTTON);
    // These loops rely on m_pageButtons and on m_captions, which makeSlider fills, so they have to
    // run after all the controls exist.
    for (QPushButton* button : m_pageButtons) {
        applyStyle(settings, button, WT_BUTTON);
    }
    for (QLabel* caption : m_captions) {
        applyStyle(settings, caption, WT_LABEL);
    }
    // The selectors in the style sheet below match on this property; without it none of these item
    // rules would apply to the list.
    m_pPageList->setProperty("contentsWidget", true);
    QColor selected(0xbb, 0xbb, 0xbb);
    if (settings && settings->style) {
        selected = settings->style->generateStyleColor(QStringLiteral("bbbbbb"), 0);
    }
    m_pPageList->addStylesheet(
        QStringLiteral("CImgAdj AweasomeListWidget[contentsWidget=true]:item { color: black; } "
                       "CImgAdj AweasomeListWidget[contentsWidget=true]:item:selected { background: ") +
        AweasomePushButton::colorRgbStr(selected) +
        QStringLiteral("; color: black; } CImgAdj AweasomeListWidget[contentsWidget=true]:item:hover { background: ") +
        ScrollArea::getScrollBackgroundStr(settings) + QStringLiteral("}"));

    if (parent) {
        parent->setWindowTitle(t("Edit Image"));
        // Changing the window flags hides a window that is already visible, so the parent has to
        // be shown after this constructor has run.
        parent->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::CustomizeWindowHint);
        parent->setFixedSize(800, 640);
    }
    resize(800, 640);
}

CImgAdj::~CImgAdj() = default;

// Builds one slider with its caption and scale, and records it in m_sliders so that changePage can
// reset it. The range of -100 to 100 has 0 as its neutral middle, and processImage shifts the
// value to what each effect takes. The value is set before the signals are connected, so building
// a slider triggers no image processing.
QSlider* CImgAdj::makeSlider(QWidget* page, const QString& caption, QPoint sliderAt, QPoint captionAt,
                             QPoint indicatorsAt) {
    auto* slider = new QSlider(Qt::Horizontal, page);
    slider->setRange(-100, 100);
    slider->setPageStep(10);
    slider->setTickInterval(10);
    slider->setValue(0);
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setGeometry(sliderAt.x(), sliderAt.y(), 230, 24);
    slider->setObjectName(StaticTranslate::t(caption));
    auto* label = new QLabel(StaticTranslate::t(caption) + QLatin1Char(':'), page);
    label->move(captionAt);
    m_captions << label;
    CreateIndicators(m_indicators, page, indicatorsAt.x(), indicatorsAt.y());
    connect(slider, &QSlider::valueChanged, this, &CImgAdj::OnSliderValChanged);
    connect(slider, &QSlider::sliderPressed, this, &CImgAdj::OnSliderPressed);
    connect(slider, &QSlider::sliderReleased, this, &CImgAdj::OnSliderReleased);
    m_sliders << slider;
    return slider;
}

// Places 21 marks, one for each step of 10 from -100 to 100. With a width of 230 the middle "0" (i
// = 10) lands at x + 2300 / 21 = x + 109.
void CImgAdj::CreateIndicators(QList<QLabel*>& labels, QWidget* page, int x, int y, int width) {
    static const char* const kMarks[] = {"-", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0",
                                         "1", "2", "3", "4", "5", "6", "7", "8", "9", "+"};
    for (int i = 0; i < 21; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kMarks[i]), page);
        // Multiplying before dividing spreads the rounding over the whole row: the last mark sits
        // at 20 * 230 / 21 = 219, whereas 20 * (230 / 21) would put it at 200.
        label->setGeometry(x + (i * width) / 21, y, width / 21 + 2, 12);
        label->setAlignment(Qt::AlignHCenter);
        label->setFont(m_smallFont);
        labels << label;
    }
}

// Returns the factor from result-image pixels to screen pixels, or 0 when there is no picture;
// callers test for that before dividing by it. The space reserved is the frame drawn in paintEvent
// less one pixel on each side: in an 800 x 640 panel that is 778 x 408, starting at (11, 31).
// These margins and the area in paintEvent must change together.
double CImgAdj::fitScale(QPoint* topLeft) const {
    int offX = 0;
    int offY = 0;
    const double scale =
        m_resultImage.width > 0 && m_resultImage.height > 0
            ? calcFitScale(m_resultImage.width, m_resultImage.height, width() - 22, height() - 232, offX, offY)
            : 0.0;
    if (topLeft) {
        *topLeft = QPoint(offX + 11, offY + 31);
    }
    return scale;
}

// It is the parent that gets closed, as this widget is only its content. Without a parent nothing
// happens.
void CImgAdj::closeWindow() {
    if (QWidget* window = parentWidget()) {
        window->close();
    }
}

// The message comes first, while the window is still there to be its parent; the result is -1
// before the close, so code that reacts to closing already sees the failure.
void CImgAdj::failAndClose(int code) {
    MemErrorMessage(code);
    m_nResult = -1;
    closeWindow();
}

void CImgAdj::MemErrorMessage(int code) {
    CInfoDlgWin::showInfoMessageBox(t("Error"),
                                    t("Error") + QStringLiteral(" ") + QString::number(code) + QStringLiteral(": ") +
                                        t("Not enough memory"),
                                    m_pSettings, this);
}

// Fills the buffers in order: working image, result as its copy, then the preview pair made from
// the result. A null image leaves everything unchanged, and the caller's image is not deleted
// here. Code 23 reports an allocation that threw, code 24 buffers that have no pixels afterwards.
void CImgAdj::setImage(QImage* image) {
    if (!image) {
        return;
    }
    try {
        m_workImage.fromQImage(image, false);
        m_resultImage.CopyFrom(&m_workImage);
        createPreview();
    } catch (const std::bad_alloc&) {
        failAndClose(23);
        return;
    }
    update();
    if (!m_workImage.data || !m_resultImage.data) {
        failAndClose(24);
    }
}

// Rebuilds both preview buffers from the result image, so it is needed whenever that image gets a
// new size by other means than transform. Pictures that already fit are copied at their own size
// and never enlarged.
void CImgAdj::createPreview() {
    if (!m_resultImage.data) {
        return;
    }
    const int w = m_resultImage.width;
    const int h = m_resultImage.height;
    int offX = 0;
    int offY = 0;
    const double scale = calcFitScale(w, h, kPreviewMax, kPreviewMax, offX, offY);
    // At a scale of 0.5, 1600 x 1200 becomes 800 x 600. The lower limit of 1 matters for very thin
    // pictures: 4000 x 3 at 0.2 would otherwise give a height of int(0.6) = 0 and an image without
    // pixels.
    const QSize size = scale < 1 ? QSize(qMax(1, int(w * scale)), qMax(1, int(h * scale))) : QSize(w, h);
    QImage* full = m_resultImage.toQImage();
    QImage preview(size, QImage::Format_ARGB32);
    {
        // The inner block ends the painter before the preview is read and before the image it drew
        // from is deleted.
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(QPoint(0, 0), size), *full);
    }
    delete full;
    m_previewSource.fromQImage(&preview, false);
    m_previewResult.CopyFrom(&m_previewSource);
}

// Runs when the current list row changes; no current item, or a row beyond the table, leaves mode
// and images as they are.
void CImgAdj::changePage(QListWidgetItem* current, QListWidgetItem*) {
    const int row = current ? m_pPageList->row(current) : -1;
    if (row < 0 || row >= int(std::size(kPages))) {
        return;
    }
    m_nMode = kPages[row].mode;
    m_pStack->setCurrentIndex(kPages[row].stackIndex);
    if (m_nMode == 3) {
        // A negative x1 means that there is no crop rectangle, so the crop page is entered without
        // one.
        m_x1 = -1;
        m_bDragging = false;
    }
    // Leaving a page keeps its adjustment: the next page starts from it.
    try {
        // This commit has to precede the slider reset. setValue emits valueChanged, which in modes
        // 0 to 2 rebuilds the result from the working image; an adjustment not yet copied there
        // would be lost.
        m_workImage.CopyFrom(&m_resultImage);
        m_previewSource.CopyFrom(&m_previewResult);
    } catch (const std::bad_alloc&) {
        MemErrorMessage(100);
    }
    for (QSlider* slider : m_sliders) {
        slider->setValue(0);
    }
    update();
}

// Applies the current page's sliders to one buffer pair, the reduced one or the full-size one. The
// effect reads the source and writes the destination, so moving a slider back and forth starts
// from the committed image each time instead of adding up. Modes 3 and 4 have no sliders and
// return at once.
void CImgAdj::processImage(bool preview) {
    if (m_nMode < 0 || m_nMode > 2) {
        return;
    }
    CRAWImage& src = preview ? m_previewSource : m_workImage;
    CRAWImage& dst = preview ? m_previewResult : m_resultImage;
    switch (m_nMode) {
    case 0:
        // The gains run from 0 to 200 with 100 for a slider in the middle, and are passed in the
        // order blue, green, red.
        CIPEffects::ColorAdj(m_pBlue->value() + 100, m_pGreen->value() + 100, m_pRed->value() + 100, src, dst);
        break;
    case 1:
        // The hue slider is stretched to -180 to 180, in whole numbers: 5 gives 5 * 180 / 100 = 9.
        // Saturation and lightness run from 0 to 200.
        CIPEffects::HSVColorAdj(m_pHue->value() * 180 / 100, m_pSaturation->value() + 100,
                                m_pLightness->value() + 100, m_pColorize->isChecked(), src, dst);
        break;
    case 2:
        // Brightness is passed unshifted, while contrast runs from 100 to 300 with 200 for the
        // middle of the slider.
        CIPEffects::BRCColorAdj(m_pBrightness->value(), m_pContrast->value() + 200, src, dst);
        break;
    default:
        break;
    }
}

// During a drag only the small preview is recalculated, which keeps the slider responsive; the
// full-size result follows in OnSliderReleased. Changes made without holding the handle, such as
// by keyboard or setValue, update both at once.
void CImgAdj::OnSliderValChanged(int) {
    if (m_nMode >= 0 && m_nMode <= 2) {
        processImage(true);
        if (!m_bSliderHeld) {
            processImage(false);
        }
    }
    update();
}

void CImgAdj::OnSliderPressed() {
    m_bSliderHeld = true;
}

// The flag is cleared and the full-size image calculated here because the value changes during the
// drag left the result image behind the preview.
void CImgAdj::OnSliderReleased() {
    m_bSliderHeld = false;
    processImage(true);
    processImage(false);
    update();
}

void CImgAdj::OnRepaint() {
    if (m_nMode >= 0 && m_nMode <= 2) {
        processImage(true);
        if (!m_bSliderHeld) {
            processImage(false);
        }
    }
    update();
}

// Unlocks all HSV controls but keeps their values, so adjusting continues from what greyscale or
// sepia had set.
void CImgAdj::OnHSVFree() {
    for (QWidget* control : {static_cast<QWidget*>(m_pHue), static_cast<QWidget*>(m_pSaturation),
                             static_cast<QWidget*>(m_pLightness), static_cast<QWidget*>(m_pColorize)}) {
        control->setEnabled(true);
    }
    OnRepaint();
}

// A saturation of -100 reaches the effect as 0. The recalculation comes from the valueChanged
// signal of the slider, so the box is cleared before the slider moves.
void CImgAdj::OnHSVGrey() {
    m_pHue->setEnabled(false);
    m_pSaturation->setEnabled(false);
    m_pLightness->setEnabled(true);
    m_pColorize->setChecked(false);
    m_pColorize->setEnabled(false);
    m_pSaturation->setValue(-100);
}

// Sepia is colorizing with a hue of 5 (passed on as 9) and a saturation of -10 (passed on as 90).
// The box is checked first, so that the recalculations started by the two setValue calls already
// use it. Saturation and lightness stay adjustable.
void CImgAdj::OnHSVSepia() {
    m_pHue->setEnabled(false);
    m_pSaturation->setEnabled(true);
    m_pLightness->setEnabled(true);
    m_pColorize->setChecked(true);
    m_pColorize->setEnabled(false);
    m_pHue->setValue(5);
    m_pSaturation->setValue(-10);
}

// Runs the operation on both pairs and commits each result straight away, so that the next flip or
// turn builds on this one and the preview keeps the orientation of the full picture. A failure can
// strike between the two pairs, leaving them different; the window then closes with result -1. The
// operation is a plain function pointer, so lambdas passed in must not capture anything.
bool CImgAdj::transform(int errorCode, void (*operation)(CRAWImage&, CRAWImage&)) {
    try {
        operation(m_workImage, m_resultImage);
        m_workImage.CopyFrom(&m_resultImage);
        operation(m_previewSource, m_previewResult);
        m_previewSource.CopyFrom(&m_previewResult);
    } catch (const std::bad_alloc&) {
        failAndClose(errorCode);
        return false;
    }
    update();
    return true;
}

void CImgAdj::OnBut51() {
    transform(6, &CIPEffects::FlipH);
}

void CImgAdj::OnBut52() {
    transform(8, &CIPEffects::FlipW);
}

void CImgAdj::OnBut54() {
    transform(12, [](CRAWImage& src, CRAWImage& dst) { CIPEffects::Rotate90(src, dst, true); });
}

void CImgAdj::OnBut55() {
    transform(14, [](CRAWImage& src, CRAWImage& dst) { CIPEffects::Rotate90(src, dst, false); });
}

// Cuts the rectangle out of the result image. The corners are stored in drag order, so x1 = 300
// and x2 = 100 give a width of 200 starting at column 100.
void CImgAdj::OnBut61() {
    if (!hasCropRect()) {
        return;
    }
    const int w = qAbs(m_x2 - m_x1);
    const int h = qAbs(m_y2 - m_y1);
    // Smaller rectangles are taken for a slip of the mouse.
    if (w < 17 || h < 17) {
        return;
    }
    try {
        // The roles are swapped here: the working image is resized to receive the cut-out from the
        // result image, and is then copied back over it.
        m_workImage.New(w, h);
        CIPEffects::Crop(qMin(m_x1, m_x2), qMin(m_y1, m_y2), m_workImage, m_resultImage);
        m_resultImage.CopyFrom(&m_workImage);
        createPreview();
    } catch (const std::bad_alloc&) {
        MemErrorMessage(100);
        return;
    }
    // The old corners refer to the picture before the crop and mean nothing in the new one.
    m_x1 = -1;
    m_x2 = -1;
    update();
}

// The edited picture stays in m_resultImage for whoever opened the window; m_nResult is set before
// closing so that it is already valid then.
void CImgAdj::OnOk() {
    m_nResult = 0;
    closeWindow();
}

void CImgAdj::OnCancel() {
    m_nResult = -1;
    closeWindow();
}

void CImgAdj::updateSizeLabel() {
    if (hasCropRect()) {
        m_pSizeLabel->setText(QStringLiteral("Size: ") + QString::number(qAbs(m_x1 - m_x2)) + QLatin1Char('x') +
                              QString::number(qAbs(m_y1 - m_y2)));
    } else {
        m_pSizeLabel->setText(t("Size") + QStringLiteral(": ") + QString::number(m_resultImage.width) +
                              QLatin1Char('x') + QString::number(m_resultImage.height));
    }
}

void CImgAdj::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    CAppStyle::setTitleStyle(painter, DLG_EDITOR);
    const int w = width();
    const int h = height();
    // QRect takes its second point as included, so at 800 x 640 this spans 780 x 410 pixels. The
    // picture from fitScale sits one pixel inside it.
    const QRect area(QPoint(10, 30), QPoint(w - 11, h - 201));
    painter.fillRect(area, QColor(230, 230, 230));
    QPoint topLeft;
    const double scale = fitScale(&topLeft);
    if (m_previewResult.data && scale > 0) {
        QImage* preview = m_previewResult.toQImage();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The target size comes from the full-size result, not from the preview, which is merely
        // stretched into it. Crop corners in full-size pixels thus line up with the picture
        // whatever the preview's own size.
        painter.drawImage(QRectF(topLeft, QSizeF(m_resultImage.width * scale, m_resultImage.height * scale)),
                          *preview);
        delete preview;
    }
    if (hasCropRect()) {
        painter.setPen(QPen(QColor(30, 250, 100), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(int(m_x1 * scale + topLeft.x()), int(m_y1 * scale + topLeft.y()),
                         int((m_x2 - m_x1) * scale), int((m_y2 - m_y1) * scale));
    }
    // Updating the label here keeps it in step with every change that asks for a repaint,
    // including each step of a crop drag.
    updateSizeLabel();
    painter.setPen(QPen(QColor(50, 50, 50), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

// The controls hang from the bottom edge: at a height of 640 the list covers rows 450 to 599, just
// below the picture area that ends at row 439. Moving them means adjusting the margins in fitScale
// and paintEvent as well.
void CImgAdj::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    const int w = width();
    const int h = height();
    m_pPageList->setGeometry(QRect(QPoint(10, h - 190), QPoint(289, h - 41)));
    m_pStack->setGeometry(QRect(QPoint(305, h - 185), QPoint(w - 16, h - 46)));
    m_pCancel->setGeometry(QRect(QPoint(320, h - 30), QPoint(389, h - 9)));
    m_pOk->setGeometry(QRect(QPoint(400, h - 30), QPoint(469, h - 9)));
}

// Starts a drag in crop mode. The hit flags set by the last mouseMoveEvent decide whether it
// changes the existing rectangle; with none set, a press inside the picture begins a new one. The
// grab applies in every mode and is undone in mouseReleaseEvent.
void CImgAdj::mousePressEvent(QMouseEvent* event) {
    if (isVisible()) {
        grabMouse();
    }
    if (m_nMode != 3 || !m_resultImage.data) {
        return;
    }
    if (m_bHitX1 || m_bHitX2 || m_bHitY1 || m_bHitY2 || m_bHitInside) {
        m_bDragging = true;
        m_nLastX = event->pos().x();
        m_nLastY = event->pos().y();
        return;
    }
    QPoint topLeft;
    const double scale = fitScale(&topLeft);
    if (scale <= 0) {
        return;
    }
    const QPointF p = event->localPos();
    const double right = topLeft.x() + m_resultImage.width * scale;
    const double bottom = topLeft.y() + m_resultImage.height * scale;
    if (p.x() > topLeft.x() && p.x() < right && p.y() > topLeft.y() && p.y() < bottom) {
        // Screen to image pixels: with the picture starting at x = 11 and a scale of 0.5, a press
        // at 111 gives column (111 - 11) / 0.5 = 200.
        m_x1 = int((qRound(p.x()) - topLeft.x()) / scale);
        m_y1 = int((qRound(p.y()) - topLeft.y()) / scale);
        // Until the first move sets the second corner, the negative x2 keeps a mere click from
        // counting as a rectangle.
        m_x2 = -1;
        m_bDragging = true;
        update();
    }
}

// With no drag going on, finds out which part of the rectangle is under the pointer; during a
// drag, moves that part. The flags stay frozen while dragging, so a side remains held even when it
// passes the opposite one.
void CImgAdj::mouseMoveEvent(QMouseEvent* event) {
    if (m_nMode != 3 || !m_resultImage.data) {
        return;
    }
    QPoint topLeft;
    const double scale = fitScale(&topLeft);
    if (scale <= 0) {
        return;
    }
    const int imageW = m_resultImage.width;
    const int imageH = m_resultImage.height;
    // The mouse is grabbed during a drag, so positions outside the picture do arrive; they are
    // pulled back to its edge.
    const int px = qBound(topLeft.x(), qRound(event->localPos().x()), topLeft.x() + int(imageW * scale));
    const int py = qBound(topLeft.y(), qRound(event->localPos().y()), topLeft.y() + int(imageH * scale));
    const int ix = int((px - topLeft.x()) / scale);
    const int iy = int((py - topLeft.y()) / scale);

    if (!m_bDragging) {
        m_bHitX1 = m_bHitX2 = m_bHitY1 = m_bHitY2 = m_bHitInside = false;
        if (hasCropRect()) {
            // The grip is about 5 screen pixels converted to image pixels, but at least 2: a scale
            // of 0.25 gives 20, while a scale of 4 would give only 1.
            const int tol = qMax(2, int(5 / scale));
            const int left = qMin(m_x1, m_x2);
            const int right = qMax(m_x1, m_x2);
            const int top = qMin(m_y1, m_y2);
            const int bottom = qMax(m_y1, m_y2);
            const bool inRows = top - tol < iy && iy < bottom + tol;
            const bool inColumns = left - tol < ix && ix < right + tol;
            m_bHitX1 = m_x1 - tol < ix && ix < m_x1 + tol && inRows;
            m_bHitX2 = m_x2 - tol < ix && ix < m_x2 + tol && inRows;
            m_bHitY1 = inColumns && m_y1 - tol < iy && iy < m_y1 + tol;
            m_bHitY2 = inColumns && m_y2 - tol < iy && iy < m_y2 + tol;
            m_bHitInside = !(m_bHitX1 || m_bHitX2 || m_bHitY1 || m_bHitY2) && left < ix && ix < right &&
                           top < iy && iy < bottom;
        }
    } else if (ix >= 0 && iy >= 0) {
        // The first match wins, so at a corner, where two flags are set, only the vertical side
        // moves.
        if (m_bHitX1) {
            m_x1 = ix;
        } else if (m_bHitX2) {
            m_x2 = ix;
        } else if (m_bHitY1) {
            m_y1 = iy;
        } else if (m_bHitY2) {
            m_y2 = iy;
        } else if (m_bHitInside) {
            int dx = int((px - m_nLastX) / scale);
            int dy = int((py - m_nLastY) / scale);
            // The rectangle stops at the picture's edge and keeps its size.
            dx = qMax(dx, -qMin(m_x1, m_x2));
            // In a picture 1000 wide, a rectangle from 700 to 950 dragged by 80 moves only 999 -
            // 950 = 49, to 749 and 999.
            dx = qMin(dx, imageW - 1 - qMax(m_x1, m_x2));
            dy = qMax(dy, -qMin(m_y1, m_y2));
            dy = qMin(dy, imageH - 1 - qMax(m_y1, m_y2));
            const int nx1 = m_x1 + dx;
            const int nx2 = m_x2 + dx;
            const int ny1 = m_y1 + dy;
            const int ny2 = m_y2 + dy;
            // Still needed after the limits above: a rectangle from 0 to 1000 in a picture 1000
            // wide gets dx = 999 - 1000 = -1, and x1 = -1 would mean no rectangle. Such a move is
            // dropped as a whole, in both directions.
            if (nx1 >= 0 && nx1 <= imageW && nx2 >= 0 && nx2 <= imageW && ny1 >= 0 && ny1 <= imageH && ny2 >= 0 &&
                ny2 <= imageH) {
                m_x1 = nx1;
                m_x2 = nx2;
                m_y1 = ny1;
                m_y2 = ny2;
            }
            // Each step is measured from the previous event, so the position is stored even when
            // the move was dropped.
            m_nLastX = px;
            m_nLastY = py;
        } else {
            // No part was held, so this is a new rectangle: the corner set by the press stays and
            // the opposite one follows the pointer.
            m_x2 = ix;
            m_y2 = iy;
        }
        update();
    }
    if (m_bHitX1 || m_bHitX2) {
        setCursor(Qt::SizeHorCursor);
    } else if (m_bHitY1 || m_bHitY2) {
        setCursor(Qt::SizeVerCursor);
    } else if (m_bHitInside) {
        setCursor(Qt::OpenHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

// The grab is released in every mode, matching mousePressEvent. The rectangle stays after the
// drag, ready to be adjusted or cropped.
void CImgAdj::mouseReleaseEvent(QMouseEvent*) {
    releaseMouse();
    if (m_nMode == 3) {
        m_bDragging = false;
    }
}
