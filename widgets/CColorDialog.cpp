/*
 * Keeps the picked colour as hue, sat and val and derives the display from them: draw() paints the
 * spectrum marker, the strip and the preview, and writeFields() fills the six number fields.
 * Clicks on the pictures, the basic colours and typed numbers run slots that change these values
 * and then refresh what depends on them. The public color, image and fit are the exchange with the
 * caller: slotSetGround() loads them, an accepted slotOk() stores color and fit, and slotCancel()
 * marks fit. Images and widgets must exist before draw() runs, so the constructor builds them
 * first.
 */
#include "widgets/CColorDialog.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/BusyGuard.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CModLabel.h"
#include "widgets/FileChoosers.h"

#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <memory>
#include <vector>

namespace {
// These sizes belong with hueScale and svScale in the class, 360 / 190 and 256 / 187. Changing one
// without the other shifts clicks against the picture, and a smaller size would make
// buildSpectrum() write outside its image.
const QSize spectrumSize(190, 187);
const QSize stripSize(22, 187);
const char* const frameStyle = "border-width: 1px; border-style: solid; border-color: #000000;";

// Blocks the signals of every object given while it lives, so that writing
// fields or labels never starts another update.
class SignalsBlocked {
public:
    // Null entries are skipped. QSignalBlocker puts back the state it found, so an object that was
    // already blocked stays blocked afterwards. The instance needs a name: a temporary would
    // release the signals at the end of its own statement.
    explicit SignalsBlocked(std::initializer_list<QObject*> objects) {
        for (QObject* object : objects) {
            if (object) {
                m_blockers.push_back(std::make_unique<QSignalBlocker>(object));
            }
        }
    }

private:
    std::vector<std::unique_ptr<QSignalBlocker>> m_blockers;
};
} // namespace

CColorDialog::CColorDialog(CAppSettings* settings, bool colorMode, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_colorMode(colorMode) {
    setWindowTitle(tr_(colorMode ? "Select Color" : "Background"));
    setWindowFlags(Qt::Tool);
    setFixedSize(465, 325);
    // Set before the style sheet below, whose selector asks for this property. The selector also
    // keeps the white background from spreading to the child widgets.
    setProperty("CColorDialog_", true);

    m_spectrumImage = buildSpectrum();
    m_arrowImage = buildArrow();
    m_crossImage = buildCrossHair();

    buildSwatches();
    buildControls();
    buildImageControls();
    styleControls();
    setStyleSheet(styleSheet() + QStringLiteral("CColorDialog[CColorDialog_=true] { background: white; }"));
    // Shows the starting colour in the pictures; the number fields wait for slotUpdate() or
    // another slot that calls writeFields().
    draw();
}

CColorDialog::~CColorDialog() = default;

QString CColorDialog::tr_(const char* text) const { return StaticTranslate::t(QString::fromLatin1(text)); }

// The order decides the position: buildSwatches() fills columns of six from it, so an inserted
// entry moves the swatches after it.
QVector<QRgb> CColorDialog::basicColors() {
    return {
        qRgb(255, 128, 128), qRgb(255, 0, 0),     qRgb(128, 64, 64),   qRgb(128, 0, 0),   qRgb(64, 0, 0),
        qRgb(0, 0, 0),       qRgb(255, 255, 128), qRgb(255, 255, 0),   qRgb(255, 128, 64), qRgb(255, 128, 0),
        qRgb(128, 64, 0),    qRgb(128, 128, 0),   qRgb(128, 255, 128), qRgb(128, 255, 0), qRgb(0, 255, 0),
        qRgb(0, 128, 0),     qRgb(0, 64, 0),      qRgb(128, 128, 64),  qRgb(0, 255, 128), qRgb(0, 255, 64),
        qRgb(0, 128, 128),   qRgb(0, 128, 64),    qRgb(0, 64, 64),     qRgb(128, 128, 128), qRgb(128, 255, 255),
        qRgb(0, 255, 255),   qRgb(0, 64, 128),    qRgb(0, 0, 255),     qRgb(0, 0, 128),   qRgb(64, 128, 128),
        qRgb(0, 128, 255),   qRgb(0, 128, 192),   qRgb(128, 128, 255), qRgb(0, 0, 160),   qRgb(0, 0, 64),
        qRgb(192, 192, 192), qRgb(255, 128, 192), qRgb(128, 128, 192), qRgb(128, 0, 64),  qRgb(128, 0, 128),
        qRgb(64, 0, 64),     qRgb(64, 0, 64),     qRgb(255, 128, 255), qRgb(255, 0, 255), qRgb(255, 0, 128),
        qRgb(128, 0, 255),   qRgb(64, 0, 128),    qRgb(255, 255, 255),
    };
}

QImage CColorDialog::buildSpectrum() {
    QImage image(spectrumSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int h = 0; h < 360; ++h) {
        // There are more hues than pixel columns, so neighbours share one and the last written
        // stays: hues 0 and 1 both give x = 0. The largest inputs still fit, hue 359 giving x =
        // 189 and k = 255 giving y = 186.
        const int x = int(h / hueScale);
        for (int k = 0; k < 256; ++k) {
            const int y = int(k / svScale);
            // Brightness drops at half the speed of saturation and ends at int(127.5) = 127. It
            // serves the picture alone: slotClickSpector() leaves val as it is.
            image.setPixel(x, y, QColor::fromHsv(h, 255 - k, int(255 - k / 2.0)).rgb());
        }
    }
    return image;
}

QImage CColorDialog::buildArrow() {
    QImage image(10, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 20; ++y) {
            // The span grows by one pixel up and down with each column: x = 1 colours y = 10
            // alone, x = 9 colours y = 2 to 18. draw() lines up the tip in row 10 with the current
            // value.
            if (10 - x < y && y < 20 - (10 - x)) {
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            }
        }
    }
    return image;
}

QImage CColorDialog::buildCrossHair() {
    QImage image(19, 19, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    auto inside = [](int v, int from, int to) { return v >= from && v <= to; };
    for (int x = 0; x < 19; ++x) {
        for (int y = 0; y < 19; ++y) {
            const bool bar = inside(x, 8, 10) || inside(y, 8, 10);
            const bool centre = inside(x, 5, 13) && inside(y, 5, 13);
            // The three-pixel bars would cross at pixel 9, 9, the point draw() places on the
            // colour. The 9 x 9 centre stays clear so that the colour under it can be seen.
            if (bar && !centre) {
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            }
        }
    }
    return image;
}

QImage CColorDialog::fitLoadedImage(const QImage& loaded) {
    // An unreadable file arrives as a null image and must leave as one, because slotSetImage() and
    // slotOk() test for that.
    if (loaded.isNull()) {
        return loaded;
    }
    if (loaded.width() > 1024 || loaded.height() > 1024) {
        // The longer side decides: 2048 x 512 becomes 1024 x 256.
        return loaded.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (loaded.width() < 8 || loaded.height() < 8) {
        return loaded.scaled(8, 8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return loaded;
}

void CColorDialog::buildSwatches() {
    m_basicLabel = new QLabel(tr_("Basic colors"), this);
    m_basicLabel->setGeometry(10, 2, 160, 20);
    const QVector<QRgb> colours = basicColors();
    for (int i = 0; i < colours.size(); ++i) {
        // Fills downwards first: i = 7 is column 1, row 1, at x = 35, y = 47. The last one, i =
        // 47, ends at y = 151, just above the image controls that start at 160.
        const int column = i / 6;
        const int row = i % 6;
        auto* swatch = new CModLabel(this);
        swatch->rgb = colours[i];
        swatch->setGeometry(9 + 26 * column, 25 + 22 * row, 19, 16);
        const QColor c(colours[i]);
        swatch->setStyleSheet(QStringLiteral("background-color : rgb(%1, %2, %3); %4")
                                  .arg(c.red())
                                  .arg(c.green())
                                  .arg(c.blue())
                                  .arg(QLatin1String(frameStyle)));
        // signalClick is overloaded for a colour and for a point, so the wanted one has to be
        // named.
        connect(swatch, qOverload<QColor&>(&CModLabel::signalClick), this, &CColorDialog::slotSelBasicColor);
        m_swatches.append(swatch);
    }
}

void CColorDialog::buildControls() {
    m_spectrum = new CModLabel(this);
    m_spectrum->setGeometry(229, 8, spectrumSize.width(), spectrumSize.height());
    connect(m_spectrum, qOverload<QPoint>(&CModLabel::signalClick), this, &CColorDialog::slotClickSpector);
    m_strip = new CModLabel(this);
    m_strip->setGeometry(435, 8, stripSize.width(), stripSize.height());
    connect(m_strip, qOverload<QPoint>(&CModLabel::signalClick), this, &CColorDialog::slotClickSpectorLine);
    m_preview = new QLabel(this);
    m_preview->setGeometry(229, 202, 28, 83);
    m_preview->setStyleSheet(QLatin1String(frameStyle));

    static const char* const names[6] = {"Hue", "Sat", "Val", "Red:", "Green:", "Blue:"};
    for (int i = 0; i < 6; ++i) {
        // Fields 0 to 2 are hue, sat and val in the left column, 3 to 5 red, green and blue in the
        // right. writeFields(), the slots and the header's accessors rely on this order.
        const bool hsv = i < 3;
        const int row = i % 3;
        const int labelY[3] = {207, 237, 269};
        const int fieldY[3] = {202, 232, 262};
        // The first three names are translated without a colon and get it afterwards; the other
        // three carry it in the text that is looked up.
        const QString text = hsv ? tr_(names[i]) + QLatin1Char(':') : tr_(names[i]);
        auto* label = new QLabel(text, this);
        label->setGeometry(hsv ? 240 : 347, labelY[row], 50, 25);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_fieldLabels.append(label);
        auto* field = new AweasomeSpinBox(QStringLiteral("CColorDialog"), m_settings, this);
        field->setGeometry(hsv ? 295 : 402, fieldY[row], 57, 25);
        // Hue stops at 359 because QColor::fromHsv() does not accept 360. The range is set before
        // connecting, so a value change it causes cannot start a slot that reads fields not
        // created yet.
        field->setRange(0, i == 0 ? 359 : 255);
        connect(field, qOverload<int>(&QSpinBox::valueChanged), this,
                hsv ? &CColorDialog::slotStHSV : &CColorDialog::slotStRGB);
        m_fields[i] = field;
    }

    m_ok = new QPushButton(tr_("OK"), this);
    m_ok->setGeometry(290, 295, 74, 21);
    connect(m_ok, &QPushButton::clicked, this, &CColorDialog::slotOk);
    m_cancel = new QPushButton(tr_("Cancel"), this);
    m_cancel->setGeometry(374, 295, 74, 21);
    connect(m_cancel, &QPushButton::clicked, this, &CColorDialog::slotCancel);
}

void CColorDialog::buildImageControls() {
    m_previewText = new QLabel(tr_("Preview"), this);
    m_previewText->setGeometry(10, 160, 100, 110);
    m_previewText->setAlignment(Qt::AlignCenter);
    // Shares its rectangle with the caption and, being created later, lies above it, so a picture
    // set here covers the word.
    m_imageBox = new QLabel(this);
    m_imageBox->setGeometry(10, 160, 100, 110);
    m_imageBox->setStyleSheet(QLatin1String(frameStyle));
    m_addImage = new AweasomeCheckBox(tr_("Add Image"), this);
    m_addImage->setGeometry(120, 170, 110, 20);
    connect(m_addImage, &QCheckBox::clicked, this, &CColorDialog::slotAddImage);
    m_openImage = new QPushButton(tr_("Open Image"), this);
    m_openImage->setGeometry(120, 195, 100, 21);
    connect(m_openImage, &QPushButton::clicked, this, &CColorDialog::slotLoadImage);
    m_oneToOne = new QRadioButton(QStringLiteral("1:1"), this);
    m_oneToOne->setGeometry(120, 223, 110, 20);
    m_fitSize = new QRadioButton(tr_("Fit Size"), this);
    m_fitSize->setGeometry(120, 248, 110, 20);
    m_fitSize->setChecked(true);
    // The two exclude each other because they have the same parent. They are wired to clicked,
    // which setChecked() does not emit, so code that selects one has to call slotSetImage()
    // itself.
    for (QRadioButton* radio : {m_oneToOne, m_fitSize}) {
        QFont font = radio->font();
        font.setPixelSize(12);
        radio->setFont(font);
        connect(radio, &QRadioButton::clicked, this, &CColorDialog::slotSetImage);
    }
    // In colour mode the controls are built but hidden, which lets slotOk() read them in both
    // modes.
    if (m_colorMode) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_previewText, m_imageBox, m_addImage, m_openImage,
                                                          m_oneToOne, m_fitSize}) {
            w->hide();
        }
    } else {
        setImageControlsEnabled(false);
    }
}

// Must run after the three build methods, since it hands their widgets to the style. Without
// settings or a style the widgets keep the look they were built with.
void CColorDialog::styleControls() {
    if (!m_settings || !m_settings->style) {
        return;
    }
    CAppStyle* style = m_settings->style.get();
    style->setWidgetStyle(m_ok, DLG_TOOL, WT_OK_BUTTON);
    style->setWidgetStyle(m_cancel, DLG_TOOL, WT_CANCEL_BUTTON);
    style->setWidgetStyle(m_openImage, DLG_TOOL, WT_CANCEL_BUTTON);
    style->setWidgetStyle(m_basicLabel, DLG_TOOL, WT_LABEL);
    for (QLabel* label : qAsConst(m_fieldLabels)) {
        style->setWidgetStyle(label, DLG_TOOL, WT_LABEL);
    }
    style->setWidgetStyle(m_addImage, DLG_TOOL, WT_CHECK_BOX);
}

// Leaves out the "Add Image" box itself; once disabled, it could not be ticked to bring the others
// back.
void CColorDialog::setImageControlsEnabled(bool enabled) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_previewText, m_imageBox, m_openImage, m_oneToOne, m_fitSize}) {
        w->setEnabled(enabled);
    }
}

// Nothing is painted here because draw() puts finished pixmaps on the labels. A changed colour
// therefore needs a call of draw(); update() alone would not show it.
void CColorDialog::paintEvent(QPaintEvent*) {}

// fromHsv() accepts a hue of -1 for greys but gives an invalid colour for other values out of
// range, hence the clamping in the slots.
QColor CColorDialog::currentColour() const { return QColor::fromHsv(hue, sat, val); }

void CColorDialog::draw() {
    // The marker goes on a copy, otherwise old markers would pile up in m_spectrumImage.
    // Subtracting 9 centres the cross: hue 179 and sat 127 put its corner at 85, 84 and its centre
    // at 94, 93.
    QImage spectrum = m_spectrumImage;
    {
        QPainter painter(&spectrum);
        painter.drawImage(int(hue / hueScale - 9), int((255 - sat) / svScale - 9), m_crossImage);
    }
    m_spectrum->setPixmap(QPixmap::fromImage(spectrum));

    QImage strip(stripSize, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    {
        QPainter painter(&strip);
        for (int i = 0; i < 256; ++i) {
            // 256 brightness steps share 187 rows, so some rows are drawn twice and the darker
            // line stays.
            const int y = int(i / svScale);
            painter.setPen(QColor::fromHsv(hue, sat, 255 - i));
            painter.drawLine(0, y, 10, y);
        }
        // Subtracting 10 brings the arrow's tip to the value's row: val 127 gives int(93.5 - 10) =
        // 83, so the tip is in row 93. The arrow starts at x = 12, clear of the lines that end at
        // 10.
        painter.drawImage(12, int((255 - val) / svScale - 10), m_arrowImage);
    }
    m_strip->setPixmap(QPixmap::fromImage(strip));

    QPixmap swatch(m_preview->size());
    swatch.fill(currentColour());
    m_preview->setPixmap(swatch);
}

void CColorDialog::writeFields(bool hsv, bool rgb) {
    // Without this, the first setValue() would start slotStHSV() or slotStRGB() while the other
    // fields still hold old numbers, and the slot would overwrite hue, sat and val with the
    // mixture.
    const SignalsBlocked blocked{m_fields[0], m_fields[1], m_fields[2], m_fields[3],
                                 m_fields[4], m_fields[5], m_spectrum,  m_strip};
    if (hsv) {
        m_fields[0]->setValue(hue);
        m_fields[1]->setValue(sat);
        m_fields[2]->setValue(val);
    }
    if (rgb) {
        const QColor c = currentColour();
        m_fields[3]->setValue(c.red());
        m_fields[4]->setValue(c.green());
        m_fields[5]->setValue(c.blue());
    }
}

void CColorDialog::slotClickSpector(QPoint pos) {
    // Turns pixels back into values with the scales buildSpectrum() uses: x = 100 gives hue 189, y
    // = 50 gives sat int(186.55) = 186. qBound holds positions past an edge within the range.
    hue = qBound(0, int(pos.x() * hueScale), 359);
    writeFields(true, true);
    draw();
    sat = qBound(0, int(255 - pos.y() * svScale), 255);
    writeFields(true, true);
    draw();
}

void CColorDialog::slotClickSpectorLine(QPoint pos) {
    // The top of the strip is brightest, so y is subtracted: y = 0 gives 255 and y = 50 gives 186.
    val = qBound(0, int(255 - pos.y() * svScale), 255);
    writeFields(true, true);
    draw();
}

void CColorDialog::slotSelBasicColor(QColor& colour) {
    hue = colour.hsvHue();
    sat = colour.hsvSaturation();
    val = colour.value();
    writeFields(true, true);
    draw();
}

// Reads all three fields whichever one changed, and leaves them unwritten, as they are the source
// here; red, green and blue follow.
void CColorDialog::slotStHSV() {
    hue = m_fields[0]->value();
    sat = m_fields[1]->value();
    val = m_fields[2]->value();
    writeFields(false, true);
    draw();
}

// Leaves the RGB fields alone because whole-number HSV cannot hold every RGB colour: 255, 1, 0
// becomes hue 0, sat 255, val 255, which reads back as 255, 0, 0 and would replace what is being
// typed.
void CColorDialog::slotStRGB() {
    const QColor c(m_fields[3]->value(), m_fields[4]->value(), m_fields[5]->value());
    // A grey has hue -1; the hue field, whose minimum is 0, shows 0.
    hue = c.hsvHue();
    sat = c.hsvSaturation();
    val = c.value();
    writeFields(true, false);
    draw();
}

void CColorDialog::alotSetHue(int value) {
    hue = qBound(0, value, 359);
    writeFields(true, true);
    draw();
}

void CColorDialog::slotSetSat(int value) {
    sat = qBound(0, value, 255);
    writeFields(true, true);
    draw();
}

void CColorDialog::slotSetVal(int value) {
    val = qBound(0, value, 255);
    writeFields(true, true);
    draw();
}

// Refreshes the pictures but not the number fields, so a caller follows it with slotUpdate().
void CColorDialog::slotSetColor(QColor colour) {
    hue = colour.hsvHue();
    sat = colour.hsvSaturation();
    val = colour.value();
    draw();
}

void CColorDialog::slotUpdate() {
    writeFields(true, true);
    draw();
}

void CColorDialog::slotAddImage(bool checked) { setImageControlsEnabled(checked); }

void CColorDialog::slotLoadImage() {
    BusyGuard busy(m_openImage);
    const QString path =
        hxchooser::openFile(this, tr_("Open File"), imageDir,
                                     tr("Image Files (*.png *.jpg *.jpeg *.tiff *.tif *.bmp)"));
    if (path.isEmpty()) {
        raise();
        return;
    }
    openImageFile(path);
}

void CColorDialog::openImageFile(const QString& path) {
    // Stored before it is shown, since slotSetImage() works from the member.
    image = fitLoadedImage(QImage(path));
    slotSetImage();
}

void CColorDialog::slotSetImage() {
    if (image.isNull()) {
        return;
    }
    // Just the preview is scaled; image keeps its size, so switching buttons starts again from the
    // full picture. "Fit Size" stretches to the 100 x 110 box without keeping proportions.
    if (m_oneToOne->isChecked()) {
        m_imageBox->setPixmap(QPixmap::fromImage(image));
    } else {
        m_imageBox->setPixmap(QPixmap::fromImage(
            image.scaled(m_imageBox->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
}

// setChecked() does not emit clicked, so the slots behind the controls do not run and their work
// is called directly. The closing slotUpdate() brings the number fields in line, which
// slotSetColor() leaves out.
void CColorDialog::slotSetGround(background& record) {
    color = record.color;
    image = record.image;
    fit = record.fit;
    slotSetColor(color);
    if (!image.isNull()) {
        // 1 and 2 tick the box, while 3 and 4 restore just the radio choice. With 0 both stay as
        // they are, though the image is still shown.
        if (fit == 1 || fit == 2) {
            m_addImage->setChecked(true);
            setImageControlsEnabled(true);
        }
        if (fit == 2 || fit == 4) {
            m_fitSize->setChecked(true);
        } else if (fit == 1 || fit == 3) {
            m_oneToOne->setChecked(true);
        }
        slotSetImage();
    }
    slotUpdate();
}

void CColorDialog::slotOk() {
    const bool withImage = m_addImage->isChecked();
    if (withImage && image.isNull()) {
        // The result stays as it was, so closing the dialog after the
        // warning still reads as not confirmed.
        BusyGuard busy(m_ok);
        CInfoDlgWin::showInfoMessageBox(tr_("Warning"), tr_("Image not selected"), m_settings, this);
        return;
    }
    // Built from the HSV values, so it equals the colour in the preview, with full opacity.
    color = QColor::fromHsv(hue, sat, val, 255);
    // In colour mode, with the hidden box unticked and "Fit Size" still chosen, OK yields 4;
    // callers should test for 255 rather than expect one particular value.
    if (withImage) {
        fit = m_oneToOne->isChecked() ? 1 : 2;
    } else {
        fit = m_oneToOne->isChecked() ? 3 : 4;
    }
    close();
}

// color is not touched, but image may already hold a newly loaded picture, so callers check fit
// first. close() ends exec() as rejected after OK too, which is why fit carries the answer.
void CColorDialog::slotCancel() {
    fit = 255;
    close();
}
