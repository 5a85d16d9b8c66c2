/*
 * Fills two lists from file headers, the known databases and the backups found on disk, and shows
 * the second filtered by the first. checkDir rebuilds both; after that a change of the combo runs
 * setCategories, which matches on the stored id and the file's base name. Combo entries and list
 * rows carry indexes into these lists, not paths, so they must be rebuilt whenever the lists are.
 * The restore itself is done by CDataFile; after a success the result is left in restored and
 * restoredFile and the window closes.
 */
#include "sync/CBackupManagerDlg.h"

#include "database/CDataFile.h"
#include "database/HxStreamReader.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/DialogFrame.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

CBackupManagerDlg::CBackupManagerDlg(CDataFile* database, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings), df(database) {
    combo = new AweasomeComboBox(false, QStringLiteral("CBackupManagerDlg"), settings, this);
    combo->setGeometry(10, 10, 380, 22);
    connectCombo();

    list = new AweasomeListWidget(settings, QStringLiteral("CBackupManagerDlg"), this);
    list->setGeometry(10, 40, 380, 415);
    list->setMovement(QListView::Static);
    list->setFlow(QListView::TopToBottom);
    list->setViewMode(QListView::ListMode);

    restoreDB = new QPushButton(t("Restore DB"), this);
    restoreFromPath = new QPushButton(t("Restore from custom path"), this);
    connect(restoreDB, &QPushButton::clicked, this, &CBackupManagerDlg::OnRestore);
    connect(restoreFromPath, &QPushButton::clicked, this, &CBackupManagerDlg::OnRestoreFromPath);

    initStyle();
    // initStyle has fixed the widget at 400 by 500, so height() - 30 gives 470 here. Placed before
    // that call, the buttons would follow the widget's default height.
    restoreDB->setGeometry(10, height() - 30, 185, 20);
    restoreFromPath->setGeometry(205, height() - 30, 185, 20);
}

CBackupManagerDlg::~CBackupManagerDlg() = default;

// Kept apart because checkDir cuts this connection while it refills the combo and makes it again
// afterwards. Qt adds a connection on each call, so calling this twice without a disconnect would
// run the slot twice per change.
void CBackupManagerDlg::connectCombo() {
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CBackupManagerDlg::OnCurrentIndexChanged);
}

void CBackupManagerDlg::initStyle() {
    if (settings && settings->style) {
        CAppStyle* style = settings->style.get();
        style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        style->setWidgetStyle(restoreDB, DLG_TOOL, WT_BUTTON);
        style->setWidgetStyle(restoreFromPath, DLG_TOOL, WT_BUTTON);
        style->setWidgetStyle(combo, DLG_TOOL, WT_COMBO);
        combo->updateStyle();
        style->setWidgetStyle(list, DLG_TOOL, WT_LIST);
    }
    const QSize size(400, 500);
    setFixedSize(size);
    QWidget* frame = parentWidget();
    // Without a parent there is no frame to title and place, and only the content's own size is
    // set.
    if (!frame) {
        return;
    }
    dialogframe::place(frame, t("Backup Manager"), size.width(), size.height(), dialogframe::ScreenArea::Whole);
}

// The fields are read in the order they are stored, so no read can be dropped or moved without
// shifting the rest. info is already partly written when the version check fails, so its contents
// count only after true.
bool CBackupManagerDlg::loadDBInfo(QString path, sDBFile& info) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream stream(&file);
    // The stream version fixes how Qt decodes its types, so the reads do not change with the Qt
    // version the program is built with.
    stream.setVersion(12);
    HxStreamReader in(stream);
    // The read is still needed to move the stream on to the magic itself. raw(14) then takes the
    // 13 visible characters and the closing zero; the explicit length keeps that zero in the
    // comparison.
    in.uint32(); // the magic's length, not checked
    // Only the general magic: older stamps and books files are not backups
    // this manager restores.
    if (in.raw(14) != QByteArray("HoardexFile->\0", 14) || !in.ok()) {
        return false;
    }
    const QFileInfo fileInfo(path);
    info.created = fileInfo.birthTime().isValid() ? fileInfo.birthTime() : fileInfo.lastModified();
    const qint32 version = in.int32();
    // 535 is still accepted; a file of version 536 counts as unreadable and appears in neither
    // list.
    if (!in.ok() || version > 535) {
        return false;
    }
    info.filePath = path;
    info.docName = in.string();
    info.cfuid = in.string();
    info.accessMode = in.int32();
    info.password = in.string();
    info.docType = in.int32();
    info.itemCount = in.int32();
    return true;
}

void CBackupManagerDlg::checkDir(QString folder) {
    // Clearing and filling the combo changes its current index. With the slot still connected,
    // setCategories would run in the middle of the rebuild and show rows for half-filled or
    // outdated lists.
    disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CBackupManagerDlg::OnCurrentIndexChanged);
    databases.clear();
    combo->clear();
    const QStringList known = settings ? settings->databases : QStringList();
    for (const QString& path : known) {
        sDBFile info;
        // A path whose header cannot be read gets no entry. With three known paths and the second
        // unreadable, databases holds two and the combo's data are 0 and 1, so they are not
        // positions in the settings' list.
        if (loadDBInfo(path, info)) {
            databases.append(info);
        }
    }
    for (int i = 0; i < databases.size(); ++i) {
        combo->addItem(databases.at(i).docName, i);
    }
    combo->addItem(QStringLiteral("All"), allEntry);

    // Without a folder of its own choosing the manager lists the backup
    // folder and the folder of the last backup made elsewhere.
    QStringList scanned = folder.isEmpty() && settings ? settings->backupFolders() : QStringList{folder};
    backups.clear();
    for (QString place : qAsConst(scanned)) {
        // The candidate path below is built by plain joining, so the folder has to end in a
        // separator; either kind is accepted.
        if (!place.endsWith(QLatin1Char('/')) && !place.endsWith(QLatin1Char('\\'))) {
            place += QLatin1Char('/');
        }
        // A rotation a stop left is finished before its backups are listed.
        CDataFile::repairBackupRotations(place);
        // The question mark stands for exactly one character: a folder notes.hx1 is found,
        // notes.hx is not.
        const QStringList folders = QDir(place).entryList(
            {QStringLiteral("*.hx?"), QStringLiteral("*.shx?"), QStringLiteral("*.bhx?")},
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QString& name : folders) {
            // The file inside is named after the folder up to its first dot, whichever of the
            // three endings the folder has: notes.shx2 leads to notes.shx2/notes.hx.
            const QString candidate =
                place + name + QLatin1Char('/') + name.left(name.indexOf(QLatin1Char('.'))) + QStringLiteral(".hx");
            sDBFile info;
            if (loadDBInfo(candidate, info)) {
                backups.append(info);
            }
        }
    }
    connectCombo();
    // "All" was added last, hence count() - 1. When it is the only entry it is already current and
    // setCurrentIndex emits nothing, so the direct call is what fills the list. In the other case
    // the list is filled twice, without doubled rows because setCategories clears it first.
    combo->setCurrentIndex(combo->count() - 1);
    setCategories(allEntry);
}

// A value that is neither allEntry nor a valid index leaves the list empty.
void CBackupManagerDlg::setCategories(int value) {
    list->clear();
    if (value != allEntry && (value < 0 || value >= databases.size())) {
        return;
    }
    const QString id = value == allEntry ? QString() : databases.at(value).cfuid;
    const QString name = value == allEntry ? QString() : QFileInfo(databases.at(value).filePath).baseName();
    for (int i = 0; i < backups.size(); ++i) {
        const sDBFile& backup = backups.at(i);
        // The id alone does not decide, because several copies of one database can carry the same
        // one; the base name has to agree too. A database notes.hx matches the backup
        // notes.hx1/notes.hx, as both give "notes".
        if (value != allEntry && (backup.cfuid != id || QFileInfo(backup.filePath).baseName() != name)) {
            continue;
        }
        auto* item = new QListWidgetItem(backup.docName + QLatin1Char('(') + backup.created.toString(Qt::TextDate) +
                                         QLatin1Char(')'));
        // Once the filter has skipped a backup, row numbers and indexes differ: if only backups 1
        // and 3 match, rows 0 and 1 carry 1 and 3. OnRestore relies on this value.
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        list->addItem(item);
    }
}

// A value that no entry carries leaves the selection alone. Choosing the entry that is already
// current emits no change, so the list is not refilled then.
void CBackupManagerDlg::setCurrentCat(int value) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void CBackupManagerDlg::OnCurrentIndexChanged(int index) {
    setCategories(combo->itemData(index).toInt());
}

void CBackupManagerDlg::OnRestore() {
    QListWidgetItem* item = list->currentItem();
    if (!item || !df) {
        return;
    }
    if (CInfoDlgWin::showAskMessageBox(t("Warning"),
                                       t("Your current database will be overwritten!") + QStringLiteral("\r\n") +
                                           t("Would you like to proceed with previous DB restoration?"),
                                       settings, this) != 0) {
        return;
    }
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= backups.size()) {
        return;
    }
    const QString backupFile = backups.at(index).filePath;
    // Copied before the restore, because restoreTarget recognises a newly added database by
    // comparing the known paths before and after.
    const QStringList knownBefore = settings ? settings->databases : QStringList();
    // 0 and 1 both close the window, but only 0 reports a restore. After -2 or another value the
    // dialog stays open, so the user can pick a different backup.
    switch (df->restoreBackup(backupFile)) {
    case 0:
        restored = 1;
        restoredFile = restoreTarget(backupFile, knownBefore);
        closeFrame();
        break;
    case 1:
        CInfoDlgWin::showInfoMessageBox(t("Information"),
                                        t("Multiple Copies of same database detected!") + QStringLiteral("\n") +
                                            t("Select/Open your database before restoring DB!"),
                                        settings, this);
        restored = 0;
        closeFrame();
        break;
    case -2:
        // A copy failed; the database is as it was.
        CInfoDlgWin::showInfoMessageBox(t("Warning"), t("DB wasn't restored"), settings, this);
        break;
    default:
        break;
    }
}

// Tries three answers in order: a path that the restore added to the known list, the single known
// database with the backup's id, then the open database.
QString CBackupManagerDlg::restoreTarget(const QString& backupFile, const QStringList& knownBefore) const {
    // A restore into a new folder adds that database to the known ones.
    const QStringList known = settings ? settings->databases : QStringList();
    // Searched from the end, so the last path wins if more than one is new.
    for (int i = known.size() - 1; i >= 0; --i) {
        if (!knownBefore.contains(known.at(i))) {
            return known.at(i);
        }
    }
    // Otherwise it went over the one known database of the backup's id, or
    // over the open one when several carry that id.
    CDataFile::sDBFile backup;
    // This fills CDataFile's own sDBFile, a different type from the dialog's struct of the same
    // name. Without the backup's id nothing can be matched, so the answer is empty.
    if (!CDataFile::loadDBPreview(backupFile, backup, QString(), nullptr)) {
        return QString();
    }
    QStringList matches;
    for (const QString& path : known) {
        CDataFile::sDBFile other;
        if (CDataFile::loadDBPreview(path, other, QString(), nullptr) && other.cfuid == backup.cfuid) {
            matches << path;
        }
    }
    if (matches.size() == 1) {
        return matches.first();
    }
    // Reached with no match or with two or more, where the id cannot name one file.
    if (df && !df->isDocEmpty()) {
        return df->getCFilePath() + QLatin1Char('/') + df->getCFileName();
    }
    return QString();
}

// Only changes which folder is listed; the restore still goes through OnRestore. An empty folder
// would make checkDir list the settings' folders, hence the check.
void CBackupManagerDlg::OnRestoreFromPath() {
    const QString folder = duCheckDir(hxchooser::existingFolder(
        this, t("Restore from custom path"), settings ? settings->backupStartFolder() : QString(),
        QFileDialog::ShowDirsOnly));
    if (!folder.isEmpty()) {
        checkDir(folder);
    }
}

// window() is the dialog around the content, so closing it ends the exec() that runBackupManager
// waits in.
void CBackupManagerDlg::closeFrame() {
    window()->close();
}

void CBackupManagerDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_PROMPT, false);
    }
}

void CBackupManagerDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
