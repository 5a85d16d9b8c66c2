/*
 * Lays out a small fixed-size dialog by hand, fills it from the area's entry in the property map
 * and writes the settings back when Done is clicked. The widgets must exist before loadEntry fills
 * them, and OnUpdateGuiState must follow, as it derives the enabled controls and the swatch from
 * what was loaded. The chosen colour lives in the color string: loadEntry sets it, OnColorDialog
 * replaces it and OnOk stores it, while the swatch merely displays it.
 */
#include "preview/CTemplatesSubSetting.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CColorDialog.h"

#include <QLabel>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

const QString kOwner = QStringLiteral("CTemplatesSubSetting");

QString swatchSheet(const QString& color) {
    return QStringLiteral("background:  ") + color + QStringLiteral("; border: 1px solid #000000;");
}

} // namespace

CTemplatesSubSetting::CTemplatesSubSetting(CDataFile* file, QMap<QString, QString>* properties, QString areaName,
                                           QString layout, QString templ, QWidget* parent)
    : QDialog(parent), area(std::move(areaName)), layoutName(std::move(layout)), templateName(std::move(templ)),
      db(file), map(properties) {
    // CustomizeWindowHint turns off the default title bar buttons, leaving the title and the close
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(300, 160);
    setWindowTitle(t("Settings"));
    // Without a database, or with settings that hold no style, the widgets keep their plain look:
    // the helper below then does nothing.
    CAppSettings* settings = db ? db->settings : nullptr;
    const auto style = [settings](QWidget* widget, DialogsID dialog, WidgetType kind) {
        if (settings && settings->style) {
            settings->style->setWidgetStyle(widget, dialog, kind);
        }
    };

    widthLabel = new QLabel(t("Width"), this);
    widthLabel->setGeometry(10, 10, 160, 25);
    widthLabel->setAlignment(Qt::AlignVCenter);
    widthLabel->setStyleSheet(QStringLiteral("font-size: 12px;"));
    widthBox = new AweasomeSpinBox(kOwner, settings, this);
    widthBox->setGeometry(10, 35, 100, 25);
    widthBox->setMaximum(999999);
    unitBox = new AweasomeComboBox(false, kOwner, settings, this);
    unitBox->setEditable(false);
    unitBox->setGeometry(120, 35, 60, 25);
    // The visible text is translated, the item data is the unit as it is stored. loadEntry selects
    // by index, so pixels must stay at 0 and percent at 1.
    unitBox->addItem(t("Pix"), QStringLiteral("px"));
    unitBox->addItem(QStringLiteral("%"), QStringLiteral("%"));
    unitBox->setEnablePopupFix(true);
    unitBox->setPopupFixOption(7);
    style(unitBox, DLG_PROMPT, WT_COMBO);
    widthAuto = new AweasomeCheckBox(t("Auto"), this);
    widthAuto->setGeometry(190, 35, 250, 25);
    style(widthAuto, DLG_PROMPT, WT_CHECK_BOX);
    colorButton = new QPushButton(t("Color"), this);
    colorButton->setGeometry(10, 70, 100, 25);
    style(colorButton, DLG_PROMPT, WT_BUTTON);
    swatch = new QLabel(this);
    swatch->setGeometry(120, 70, 60, 25);
    colorAuto = new AweasomeCheckBox(t("Auto"), this);
    colorAuto->setGeometry(190, 70, 250, 25);
    style(colorAuto, DLG_PROMPT, WT_CHECK_BOX);
    doneButton = new QPushButton(t("Done"), this);
    // Uses the fixed size set above: with 300 x 160, Done starts at x 160 and Cancel at x 60, both
    // at y 130.
    doneButton->setGeometry(width() / 2 + 10, height() - 30, 80, 20);
    doneButton->setProperty("theUpperCase", true);
    style(doneButton, DLG_PROMPT, WT_OK_BUTTON);
    cancelButton = new QPushButton(t("Cancel"), this);
    cancelButton->setGeometry(width() / 2 - 90, height() - 30, 80, 20);
    cancelButton->setProperty("theUpperCase", true);
    style(cancelButton, DLG_PROMPT, WT_CANCEL_BUTTON);

    loadEntry();
    connect(widthAuto, &QCheckBox::clicked, this, &CTemplatesSubSetting::OnUpdateGuiState);
    connect(colorAuto, &QCheckBox::clicked, this, &CTemplatesSubSetting::OnUpdateGuiState);
    connect(colorButton, &QPushButton::clicked, this, &CTemplatesSubSetting::OnColorDialog);
    connect(doneButton, &QPushButton::clicked, this, &CTemplatesSubSetting::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CTemplatesSubSetting::OnCancel);
    // setChecked does not emit clicked, so the loaded state has to be applied once by hand.
    OnUpdateGuiState();
}

// Each setting is read twice: the answer for true fills the control, the answer for false decides
// the Auto box alone, so a box can be ticked while its control holds a value.
void CTemplatesSubSetting::loadEntry() {
    // Reading an area without an entry adds it empty, as the map's own
    // look-up does.
    const QString key = QStringLiteral("item_preview[,]") + layoutName + QStringLiteral("[,]") + templateName +
                        QStringLiteral("[,]") + area;
    if (map && !map->contains(key)) {
        map->insert(key, QString());
    }
    entry = CDataFile::getDataItemPreview(map, layoutName, templateName, area);
    const QString width = CDataFile::getDataItemPreviewWidth(entry, true);
    // The word default has no number to show, so the controls start at 100 pixels.
    if (width == QLatin1String("default")) {
        widthBox->setValue(100);
        unitBox->setCurrentIndex(0);
    } else {
        // "250px" loses two characters and gives 250 with index 0; "50%" loses one and gives 50
        // with index 1. Whatever does not end in px counts as percent.
        const bool pixels = width.endsWith(QLatin1String("px"));
        // A width that does not read opens as 0.
        widthBox->setValue(width.left(width.size() - (pixels ? 2 : 1)).toInt());
        unitBox->setCurrentIndex(pixels ? 0 : 1);
    }
    widthAuto->setChecked(CDataFile::getDataItemPreviewWidth(entry, false) == QLatin1String("default"));
    const QString raw = CDataFile::getDataItemPreviewColor(entry, true);
    // The word default is not a colour QColor can read; black stands in for it.
    color = raw == QLatin1String("default") ? QStringLiteral("#000000") : raw;
    colorAuto->setChecked(CDataFile::getDataItemPreviewColor(entry, false) == QLatin1String("default"));
}

void CTemplatesSubSetting::OnUpdateGuiState() {
    const bool colorIsAuto = colorAuto->isChecked();
    swatch->setEnabled(!colorIsAuto);
    colorButton->setEnabled(!colorIsAuto);
    widthBox->setEnabled(!widthAuto->isChecked());
    unitBox->setEnabled(!widthAuto->isChecked());
    QColor shown(color);
    if (colorIsAuto) {
        // Dims the swatch while Auto is on: the hue stays, the saturation falls to a fifth and the
        // brightness is fixed. #ff0000 (saturation 255) becomes saturation 51, value 120, shown as
        // #786060. The color string is left alone, so switching Auto off brings the chosen colour
        // back.
        shown = QColor::fromHsv(shown.hsvHue(), shown.hsvSaturation() / 5, 120, 255);
    }
    swatch->setStyleSheet(swatchSheet(shown.name()));
}

void CTemplatesSubSetting::OnColorDialog() {
    auto* dialog = new CColorDialog(db ? db->settings : nullptr, true, nullptr);
    dialog->color = QColor(color);
    dialog->slotSetColor(QColor(color));
    dialog->slotUpdate();
    dialog->exec();
    // A fit of 255 leaves the colour unchanged.
    if (dialog->fit != 255) {
        color = dialog->color.name();
        swatch->setStyleSheet(swatchSheet(color));
    }
    // The dialog was made without a parent, so nothing else would delete it.
    delete dialog;
}

void CTemplatesSubSetting::OnOk() {
    // Joins number and unit in the form loadEntry takes apart, such as 250 and px to "250px".
    // Width and colour are handed over even when their Auto flags are set.
    const QString width = QString::number(widthBox->value()) + unitBox->currentData().toString();
    CDataFile::setDataItemPreview(map, layoutName, templateName, area, widthAuto->isChecked(),
                                  colorAuto->isChecked(), color, width);
    accept();
}

// Drops the edits, but an empty entry that loadEntry added stays in the map.
void CTemplatesSubSetting::OnCancel() {
    close();
}

void CTemplatesSubSetting::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
}
