/*
 * Shows one row per value of a parser, with a list of the database fields that may receive it, and
 * keeps the choice in the database's properties. The constructor takes the rows and their storage
 * key from ParserMapping and builds a label and a list for each. What the lists show at the end is
 * turned into text by chosenMapping() and stored by the destructor, so merely creating and
 * dropping the object writes the mapping too. getIdField() lets other code look up a single row
 * without showing the dialog.
 */
#include "online/CParserSettings.h"

#include "database/CDataFile.h"
#include "online/ParserMapping.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/ScrollArea.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSettingsClass = QStringLiteral("CParserSettings");

// Without settings or a style the widget keeps its default look, so the dialog also works with no
// database.
void styleWidget(CAppSettings* settings, QWidget* widget, WidgetType kind) {
    if (settings && settings->style) {
        settings->style->setWidgetStyle(widget, DLG_TOOL, kind);
    }
}

} // namespace

CParserSettings::CParserSettings(CDataFile* file, const QString& declaration, QWidget* parent, bool updater)
    : QDialog(parent), dataFile(file) {
    const ParserMapping mapping(file, declaration, updater);
    rows = mapping.rows();
    settingKey = mapping.key();

    rowsFrame = new QFrame;
    rowsLayout = new QGridLayout(rowsFrame);
    int shown = 0;
    for (int i = 0; i < rows.size(); ++i) {
        addRow(i, rows.at(i));
        // Hidden rows get a list as well, so that their mapping is stored again, but they take no
        // part in the height.
        shown += rows.at(i).hidden ? 0 : 1;
    }
    CAppSettings* settings = file ? file->settings : nullptr;
    setWindowTitle(StaticTranslate::t(QStringLiteral("Parser Settings")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(3, 3, 3, 9);
    scrollArea = new ScrollArea(settings, kSettingsClass, this);
    scrollArea->setBackgroundRole(QPalette::Dark);
    scrollArea->setWidget(rowsFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mainLayout->addWidget(scrollArea);
    buttonLayout = new QHBoxLayout;
    buttonLayout->setSpacing(50);
    doneButton = new QPushButton(StaticTranslate::t(QStringLiteral("Done")), this);
    doneButton->setFixedSize(80, 20);
    styleWidget(settings, doneButton, WT_OK_BUTTON);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    buttonLayout->addWidget(doneButton);
    mainLayout->addLayout(buttonLayout);
    placeFrame(shown);
    // The timer is bound to this object, so an instance destroyed sooner, like the one onStart()
    // uses for a look-up, is not called back.
    QTimer::singleShot(400, this, &CParserSettings::enableVerticalScrollBar);
}

// Runs however the dialog was closed; there is no way to discard a choice. The lists are child
// widgets and still exist here, as Qt deletes children only after this body. The database must
// outlive the dialog.
CParserSettings::~CParserSettings() {
    if (dataFile) {
        dataFile->doc.docProperties.insert(settingKey, chosenMapping());
    }
}

void CParserSettings::addRow(int index, const sparserRow& row) {
    CAppSettings* settings = dataFile ? dataFile->settings : nullptr;
    auto* label = new QLabel(QStringLiteral("<font color=\"black\">%1</font>").arg(row.label.toHtmlEscaped()), rowsFrame);
    label->setMaximumSize(120, 20);
    styleWidget(settings, label, WT_LABEL);
    rowsLayout->addWidget(label, index, 0);
    auto* combo = new AweasomeComboBox(false, kSettingsClass, settings, rowsFrame);
    combo->setEditable(false);
    combo->setEnablePopupFix(true);
    combo->setPopupFixOption(8);
    combo->setFixedSize(120, 20);
    // Entry 0 carries an empty id, which stands for a value without a field.
    combo->addItem(StaticTranslate::t(QStringLiteral("None")), QString());
    const QList<int> offered = ParserMapping::offeredFieldTypes(row.type);
    if (dataFile) {
        for (const CDataFile::sdtype& field : qAsConst(dataFile->doc.docHeader)) {
            if (offered.contains(field.type)) {
                combo->addItem(field.caption, field.fieldId);
            }
        }
    }
    // findData() gives -1 when the mapped field is gone or its type is not offered. The row then
    // shows "None", and an empty id is what gets stored.
    const int current = row.fieldId.isEmpty() ? 0 : combo->findData(row.fieldId);
    combo->setCurrentIndex(current < 0 ? 0 : current);
    styleWidget(settings, combo, WT_COMBO);
    combo->updateStyle();
    rowsLayout->addWidget(combo, index, 1);
    label->setVisible(!row.hidden);
    combo->setVisible(!row.hidden);
    combos.append({row.label, combo, row.type});
}

void CParserSettings::placeFrame(int shownRows) {
    // For 4 shown rows on a screen with 1040 pixels available, 100 + 200 fits, so the dialog is
    // 220 high. For 40 rows, 1000 + 200 does not fit, and the height becomes 1040 - 110 = 930; the
    // rest is reached by scrolling.
    const int rowsHeight = 25 * shownRows;
    rowsFrame->setFixedSize(275, rowsHeight + 65);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 0;
    const int height = rowsHeight + 200 < available ? rowsHeight + 120 : available - 110;
    resize(285, height);
    setMaximumHeight(height);
    setFixedWidth(285);
}

// Each row gives type, label and field id, in row order and including hidden rows.
// withDefaultLinks() splits on the same separators and expects exactly three pieces, so the two
// must change together.
QString CParserSettings::chosenMapping() const {
    QStringList parts;
    parts.reserve(combos.size());
    for (const sparserCombo& c : combos) {
        parts << QString::number(c.type) + QStringLiteral("[,]") + c.label + QStringLiteral("[,]") +
                     c.combo->currentData().toString();
    }
    return parts.join(QStringLiteral("[#]"));
}

void CParserSettings::enableVerticalScrollBar() {
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Reads the rows as they were loaded, not what the lists show now. An empty result can mean that
// no row has the label or that its row has no field.
QString getIdField(CParserSettings* settings, const QString& name) {
    if (!settings) {
        return QString();
    }
    for (const CParserSettings::sparserRow& row : qAsConst(settings->rows)) {
        if (row.label == name) {
            return row.fieldId;
        }
    }
    return QString();
}
