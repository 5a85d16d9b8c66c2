/*
 * Edits the application settings, and two switches kept in the open database, through a fixed-size
 * form. The constructor creates the controls, fills them from the stored values, then sizes the
 * form and lays the controls out. Nothing is written back until OnOk, which copies every control
 * into the settings, saves them, updates the database properties and closes the frame. List
 * entries and stored values are linked by position: the Index functions turn a stored value into
 * an entry and the Values arrays turn an entry into a stored value. Settings and database may each
 * be null, and the part that depends on the null one is then skipped.
 */
#include "dialogs/CSettingsDlg.h"

#include "database/CDataFile.h"
#include "dialogs/DialogFrame.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CInfoDlgWin.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"
#include "widgets/InertText.h"

namespace {

// Property names shared by askSwitchOn, which reads them, and OnOk, which writes them; both must
// use the same keys.
const char* const askItemsKey = "askDeleteItemDB";
const char* const askImageKey = "askDeleteImage";

// The painted labels: text and the top edge of its 300 x 20 rectangle.
struct sLabel {
    const char* text;
    int top;
};
// Each top edge is 20 less than the y position of its control in placeControls, so the rectangle
// ends where the control begins: 16 + 20 = 36 for the auto-save list. Move a control and its label
// together.
const sLabel paintedLabels[] = {
    {"Auto Save Timeout", 16}, {"Backup's count", 62}, {"Backup folder", 108}, {"Check for Updates", 154},
    {"Save Window Geometry", 200}, {"Language", 246}, {"Scale Text", 325}, {"Copy files inside DB", 371},
};

// The value stored for the current entry of a list, or the fallback when no
// entry is current.
template <size_t N>
int valueOf(const int (&values)[N], int index, int fallback) {
    // The size N comes from the array itself, so the upper bound follows the table; index -1, a
    // list without a current entry, gives the fallback.
    return index >= 0 && index < int(N) ? values[index] : fallback;
}

} // namespace

// These three tables run parallel to the entries the constructor passes to makeList, and the Index
// functions return positions in them. Adding or reordering an entry means changing all three
// places.
const int CSettingsDlg::autoSaveValues[8] = {1, 3, 5, 15, 30, 60, 120, 0};
const int CSettingsDlg::backupValues[7] = {10, 7, 5, 3, 2, 1, 0};
const int CSettingsDlg::updateValues[4] = {1, 2, 3, 0};
const QString CSettingsDlg::skipAsk = QStringLiteral("skip_ask");

// Picks the entry nearest to a stored time that has no entry of its own. 7 minutes passes the
// bounds 2 and 4 and stops at 9, index 2, so the list shows 5 min and Ok then stores 5. A negative
// time stops at the first bound and shows 1 min.
int CSettingsDlg::autoSaveIndex(int minutes) {
    // Zero means off and is tested first, because the loop would otherwise take it as at most 2
    // minutes and show 1 min.
    if (minutes == 0) {
        return 7;
    }
    // Upper bounds of the entries 1, 3, 5, 15, 30 and 60 minutes; longer is 120.
    const int upTo[] = {2, 4, 9, 19, 44, 89};
    for (int i = 0; i < 6; ++i) {
        if (minutes <= upTo[i]) {
            return i;
        }
    }
    return 6;
}

// Maps a count to the closest entry: 8 gives index 1, shown as "7", and 9 or more gives index 0,
// shown as "10". Pressing Ok then stores the shown number, not the earlier one.
int CSettingsDlg::backupIndex(int count) {
    if (count < 0) {
        return 2; // "5"
    }
    // Entries "10", "7", "5", "3", "2", "1", "Backup OFF" by count.
    const int byCount[] = {6, 5, 4, 3, 2, 2, 1, 1, 1};
    return count < 9 ? byCount[count] : 0;
}

// Any code other than 0, 1 and 2 shows the third entry, for which Ok stores 3; a stored 9
// therefore becomes 3.
int CSettingsDlg::updateIndex(int code) {
    switch (code) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 0:
        return 3;
    default:
        return 2; // "Once a month"
    }
}

CSettingsDlg::CSettingsDlg(CAppSettings* settings, CDataFile* database, QWidget* parent)
    : QWidget(parent), df(database), settings(settings) {
    okButton = new QPushButton(t("Ok"), this);
    cancelButton = new QPushButton(t("Cancel"), this);
    connect(okButton, &QPushButton::clicked, this, &CSettingsDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CSettingsDlg::OnCancel);

    const QString min = QStringLiteral(" ") + t("min");
    autoSaveList = makeList({"1" + min, "3" + min, "5" + min, "15" + min, "30" + min, "60" + min, "120" + min,
                             t("AutoSave OFF")});
    backupsList = makeList({"10", "7", "5", "3", "2", "1", t("Backup OFF")});
    backupFolder = new QLineEdit(this);
    savePositionBox = new AweasomeCheckBox(t("Save Position"), this);
    updateList = makeList({t("Everyday"), t("Once a week"), t("Once a month"), t("Don't check")});
    languageList = makeList(settings ? settings->languageNames : QStringList());
    browseButton = new QPushButton(QStringLiteral("..."), this);
    connect(browseButton, &QPushButton::clicked, this, &CSettingsDlg::OnBrowse);
    hidePathBox = new AweasomeCheckBox(t("Hide database path"), this);
    scaleList = makeList({});
    scaleList->addItem(t("Normal"), 1);
    scaleList->addItem(t("Large"), 1.5);
    scaleList->addItem(t("Big"), 2);
    copyModeList = makeList({t("Ask customer"), t("Copy"), t("Shortcut")});
    askItemsBox = new AweasomeCheckBox(t("Ask before deleting items"), this);
    askImageBox = new AweasomeCheckBox(t("Ask before deleting image"), this);

    // The order matters: fillLists needs the entries to exist, and placeControls reads width() and
    // height(), which initStyle sets through DialogFrame::place.
    fillLists();
    initStyle();
    placeControls();
}

// The list is a child of this widget, so Qt deletes it with the dialog.
AweasomeComboBox* CSettingsDlg::makeList(const QStringList& items) {
    auto* list = new AweasomeComboBox(false, QStringLiteral("CSettingsDlg"), settings, this);
    list->addItems(items);
    list->setEnablePopupFix(true);
    list->setPopupFixOption(3);
    return list;
}

void CSettingsDlg::fillLists() {
    if (settings) {
        autoSaveList->setCurrentIndex(autoSaveIndex(settings->autoSaveMinutes));
        backupsList->setCurrentIndex(backupIndex(settings->backupCount));
        updateList->setCurrentIndex(updateIndex(settings->updateCheck));
        // A language that is not in the list falls back to the first entry, which storeLanguage
        // later treats as a changed choice.
        const int language = settings->languageNames.indexOf(settings->language);
        languageList->setCurrentIndex(language >= 0 ? language : 0);
        int scale = 0;
        for (int i = 0; i < scaleList->count(); ++i) {
            // Exact comparison works for the offered factors 1, 1.5 and 2, which a double holds
            // exactly. Any other factor, such as 1.25, shows Normal and is stored as 1 on Ok.
            if (scaleList->itemData(i).toDouble() == settings->uiScale) {
                scale = i;
                break;
            }
        }
        scaleList->setCurrentIndex(scale);
        // A stored mode outside the list leaves it without a current entry.
        copyModeList->setCurrentIndex(settings->copyFilesMode < copyModeList->count() ? settings->copyFilesMode : -1);
        backupFolder->setText(settings->backupFolder);
        savePositionBox->setChecked(settings->savePosition);
        hidePathBox->setChecked(settings->hideDatabasePath);
    }
    askItemsBox->setChecked(askSwitchOn(QString::fromLatin1(askItemsKey)));
    askImageBox->setChecked(askSwitchOn(QString::fromLatin1(askImageKey)));
}

// Confirmation is on unless the property holds skipAsk, so a database that lacks the key asks
// before deleting, and so does the form when there is no database.
bool CSettingsDlg::askSwitchOn(const QString& key) const {
    if (!df) {
        return true;
    }
    // Reading through operator[] adds a missing key with the empty value.
    return df->doc.docProperties[key] != skipAsk;
}

void CSettingsDlg::initStyle() {
    DialogFrame::style(settings, this, DLG_TOOL, WT_DIALOG);
    DialogFrame::style(settings, okButton, DLG_TOOL, WT_OK_BUTTON);
    DialogFrame::style(settings, cancelButton, DLG_TOOL, WT_CANCEL_BUTTON);
    DialogFrame::style(settings, browseButton, DLG_TOOL, WT_BUTTON);
    DialogFrame::style(settings, backupFolder, DLG_TOOL, WT_EDIT);
    for (AweasomeComboBox* list : {autoSaveList, backupsList, updateList, languageList, scaleList, copyModeList}) {
        DialogFrame::style(settings, list, DLG_TOOL, WT_COMBO);
        list->updateStyle();
    }
    for (AweasomeCheckBox* box : {savePositionBox, hidePathBox, askItemsBox, askImageBox}) {
        DialogFrame::style(settings, box, DLG_TOOL, WT_CHECK_BOX);
    }
    DialogFrame::place(this, t("Preferences"), QSize(dialogWidth, dialogHeight));
}

void CSettingsDlg::placeControls() {
    autoSaveList->setGeometry(16, 36, 300, 22);
    backupsList->setGeometry(16, 82, 300, 22);
    backupFolder->setGeometry(16, 128, 250, 22);
    browseButton->setGeometry(276, 128, 40, 20);
    updateList->setGeometry(16, 174, 300, 22);
    savePositionBox->setGeometry(16, 220, 300, 22);
    languageList->setGeometry(16, 266, 300, 22);
    hidePathBox->setGeometry(16, 297, 200, 22);
    scaleList->setGeometry(16, 345, 300, 22);
    copyModeList->setGeometry(16, 391, 300, 22);
    askItemsBox->setGeometry(16, 424, 200, 22);
    askImageBox->setGeometry(16, 450, 200, 22);
    const int w = width();
    const int h = height();
    // Both buttons sit around the middle: at width 333 the half is 166, so Cancel starts at 76 and
    // Ok at 176, leaving a gap of 20 between them.
    cancelButton->setGeometry(w / 2 - 90, h - 30, 80, 20);
    okButton->setGeometry(w / 2 + 10, h - 30, 80, 20);
}

void CSettingsDlg::OnOk() {
    // Set before the frame closes, since the caller reads getResult() afterwards. It stays 0 even
    // if saving fails below.
    result = 0;
    if (settings) {
        settings->autoSaveMinutes = valueOf(autoSaveValues, autoSaveList->currentIndex(), 5);
        settings->backupCount = valueOf(backupValues, backupsList->currentIndex(), 3);
        settings->updateCheck = valueOf(updateValues, updateList->currentIndex(), 2);
        settings->savePosition = savePositionBox->isChecked();
        settings->hideDatabasePath = hidePathBox->isChecked();
        settings->backupFolder = backupFolder->text();
        // Runs before saveSettings so the new language is saved with the rest; it may show a
        // message box while the form is still open.
        storeLanguage();
        settings->uiScale = scaleList->currentData().toDouble();
        // Without a current entry this is -1, read as 255 by an unsigned reader.
        settings->copyFilesMode = qint8(copyModeList->currentIndex());
        if (!settings->saveSettings()) {
            // The values stay in memory; the user learns they were not kept.
            CInfoDlgWin::showInfoMessageBox(t("Error"), InertText::asTyped(settings->errorString()), settings, this);
        }
    }
    if (df) {
        // A ticked box writes an empty value instead of removing the key, which askSwitchOn reads
        // as on.
        df->doc.docProperties.insert(QString::fromLatin1(askItemsKey), askItemsBox->isChecked() ? QString() : skipAsk);
        df->doc.docProperties.insert(QString::fromLatin1(askImageKey), askImageBox->isChecked() ? QString() : skipAsk);
    }
    closeFrame();
}

// Needs non-null settings; OnOk calls it inside its own null check.
void CSettingsDlg::storeLanguage() {
    // With no languages shipped there is nothing to choose: the stored one
    // stays, and no restart is asked for.
    if (languageList->count() == 0) {
        return;
    }
    // An empty stored language counts as English, so keeping English selected does not ask for a
    // restart.
    if (settings->language.isEmpty()) {
        settings->language = QStringLiteral("English");
    }
    const QString chosen = languageList->currentText();
    if (settings->language != chosen) {
        CInfoDlgWin::showInfoMessageBox(t("Information"), t("Please RESTART to change Language"), settings, this);
    }
    settings->language = chosen;
}

void CSettingsDlg::OnCancel() {
    result = 1;
    closeFrame();
}

// Leaves the result as it is, which is 1 unless Ok was pressed.
void CSettingsDlg::OnExit() {
    closeFrame();
}

void CSettingsDlg::OnBrowse() {
    const QString caption = t("Backup folder");
    QString folder;
    if (folderChooser) {
        folder = folderChooser(this, caption, backupFolder->text());
    } else {
        // DontResolveSymlinks keeps the path of a link as the user picked it, rather than the
        // folder it points to.
        folder = hxchooser::existingFolder(this, caption, backupFolder->text(),
                                                   QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    }
    folder = duCheckDir(folder);
    // An empty path, as after a cancelled chooser, leaves the present folder in the edit field.
    if (folder.isEmpty()) {
        return;
    }
    // Stores one form of path, with forward slashes and a closing slash: C:\Backups becomes
    // C:/Backups/. The field changes here, but the setting only changes in OnOk.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    backupFolder->setText(folder);
}

void CSettingsDlg::closeFrame() {
    // Closing only this widget would leave an empty frame on screen, so the parent is closed when
    // there is one.
    if (QWidget* frame = parentWidget()) {
        frame->close();
    } else {
        close();
    }
}

void CSettingsDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    // Set after the background is drawn and before the labels, which use this text style.
    CAppStyle::setTextStyle(painter, DLG_TOOL);
    for (const sLabel& label : paintedLabels) {
        painter.drawText(QRect(16, label.top, 300, 20), Qt::AlignLeft | Qt::AlignBottom, t(label.text));
    }
}

void CSettingsDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
