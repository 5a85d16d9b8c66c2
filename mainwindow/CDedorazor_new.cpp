// New databases: the "Create New" chooser, the new-collection wizard and the
// writing of the new database, built from a kind or from a template.
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "images/CStorageSettings.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "structure/CDBCreatorManagerWin.h"
#include "structure/CNewFileDlg.h"
#include "structure/CNewFileDlgWin.h"
#include "views/CCategoryList.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/FileChoosers.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

QString tn(const char* text) {
    return StaticTranslate::t(QString::fromLatin1(text));
}

// Accepts both kinds of slash, so a path that already ends in a backslash does not get a second
// separator.
bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

// A picture name from a template: a bare file name, never a path.
bool isBareName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
// leaves no half-written target. The conditions stop at the first failing step, and the error text
// then describes that step. An existing file of the same name is replaced.
bool writeNewFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Gives out the live buffers, not a copy: whatever is stored here is what newDedorazor(true) shows
// in the wizard and createFromTemplate writes and then empties.
TemplateBuffers& CDedorazor::templateTarget() {
    return templateBuffers;
}

void CDedorazor::slotCreatDBDialog() {
    CDBCreatorManagerWin chooser(datafile, settings, this, this);
    // A set runner takes the place of the modal exec. The dialog lives on the stack, so the runner
    // must not keep the pointer after it returns.
    if (m_creatorRunner) {
        m_creatorRunner(&chooser);
    } else {
        chooser.exec();
    }
}

// Asks about unsaved changes only for a database built from a kind; answer 0 saves first, any
// other goes on without saving. The timer is stopped while the database is replaced and must be
// started again on both ways out after that point.
void CDedorazor::OnNewDoc(bool isTemplate) {
    if (!datafile) {
        return;
    }
    if (!isTemplate && !datafile->isDocEmpty() && datafile->localData.modified && !saveDeclined &&
        ask(tn("Would you like to save changes?"), tn("Warning")) == 0) {
        OnSaveDoc();
        // A failed save stops the command: the open database keeps its changes.
        if (datafile->localData.modified) {
            return;
        }
    }
    stopTmr();
    if (!newDedorazor(isTemplate)) {
        startTmr();
        return;
    }
    if (!datafile->isDocEmpty()) {
        pStatusWidget->addStatus(QStringLiteral("New document created"));
    }
    lastShownItemIndex = -1;
    update();
    startTmr();
    if (pSaveButton && !pSaveButton->isEnabled()) {
        pSaveButton->setEnabled(true);
        if (pAddButton) {
            pAddButton->show();
        }
        if (pAddWebButton) {
            pAddWebButton->show();
        }
    }
}

// Returns false for a cancelled dialog as well as for a failed creation, so the caller cannot tell
// them apart.
bool CDedorazor::newDedorazor(bool isTemplate) {
    if (!datafile) {
        return false;
    }
    const QString start = CAppSettings::getDefaultDocFolder(QString());
    QString folder = m_folderChooser ? m_folderChooser(tn("Add DataBase"), start)
                                     : hxchooser::existingFolder(this, tn("Add DataBase"), start,
                                                                         QFileDialog::ShowDirsOnly);
    // Covers the cancelled chooser, which gives an empty text, and a one-character path such as
    // "/".
    if (folder.size() < 2) {
        return false;
    }
    if (!endsWithSeparator(folder)) {
        folder += QLatin1Char('/');
    }
    CNewFileDlgWin wizard(datafile, settings, this, isTemplate ? 1 : 0, &templateBuffers.bytes);
    CNewFileDlg* dlg = wizard.m_pNewFileDlg;
    // The folder is set and the name cleared before initDBName, so that it starts from the chosen
    // folder and no name left over.
    dlg->m_pFolderEdit->setText(folder);
    dlg->m_pFileNameEdit->clear();
    dlg->initDBName();
    if (m_wizardRunner) {
        m_wizardRunner(&wizard);
    } else {
        wizard.exec();
    }
    if (dlg->m_nResult != 0) {
        return false;
    }
    QString path = dlg->newDBPath;
    // The test is case-sensitive: "coins" becomes "coins.hx", and "coins.HX" becomes
    // "coins.HX.hx".
    if (!path.endsWith(QLatin1String(".hx"))) {
        path += QStringLiteral(".hx");
    }
    // The settings count from 1 while the combo boxes count from 0, so the first entry gives 1.
    const int previewImages = dlg->m_pPreviewImagesCombo->currentIndex() + 1;
    const int quality = dlg->m_pPreviewQualityCombo->currentIndex() + 1;
    return isTemplate ? createFromTemplate(dlg, path, previewImages, quality)
                      : createFromKind(path, previewImages, quality);
}

// The wizard has built the kind's structure into the database: save it at
// the new path and open it.
bool CDedorazor::createFromKind(const QString& path, int previewImages, int quality) {
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    settings->addDatabase(path, true);
    datafile->setCFileName(info.fileName());
    datafile->setCFilePath(info.absolutePath());
    datafile->doc.thumbCount = uchar(previewImages);
    datafile->doc.previewQuality = uchar(quality);
    gridRowHeight = 64;
    takeStoredSort();
    if (!saveDocument(false)) {
        return false;
    }
    OnOpenDoc(true);
    datafile->localData.modified = false;
    // The built-in kinds carry English texts; translated ones must reach the
    // file, so a localized database counts as changed.
    if (OnLocalize()) {
        datafile->localData.modified = true;
        refreshAfterLocalize();
    }
    return true;
}

// Rebuilds what shows field texts: the item list, the tree's menu, the state of the controls and
// the edit dialog.
void CDedorazor::refreshAfterLocalize() {
    UpdateList(true, false, QString());
    if (catList) {
        catList->updateMenu(datafile);
    }
    updateControlStatus(false, false);
    createEdlg();
}

// Returns false with *error set at the first failure and leaves the buffers and any files already
// made to the caller. Missing bytes and an existing target are checked before anything is written.
// The image folder must end in a separator, because names are appended to it directly.
bool CDedorazor::writeTemplateFiles(const QString& path, const QString& imageFolder, QString* error) const {
    const QByteArray& bytes = templateBuffers.bytes;
    if (bytes.isEmpty()) {
        *error = path + QStringLiteral(": ") + tn("no template database");
        return false;
    }
    if (QFileInfo::exists(path)) {
        *error = path + QStringLiteral(": ") + tn("already exists");
        return false;
    }
    for (const QString& folder : {QFileInfo(path).absolutePath(), imageFolder}) {
        if (!QDir().mkpath(folder)) {
            *error = folder + QStringLiteral(": ") + tn("cannot be made");
            return false;
        }
    }
    if (!writeNewFile(path, bytes, error)) {
        return false;
    }
    for (const auto& image : templateBuffers.images) {
        // A picture whose name is not a bare file name is skipped without failing the whole
        // database.
        if (isBareName(image.first) && !writeNewFile(imageFolder + image.first, image.second, error)) {
            return false;
        }
    }
    // Local pictures are copied file by file, so they never need to fit in
    // memory.
    for (const QString& source : templateBuffers.imagePaths) {
        const QString target = imageFolder + QFileInfo(source).fileName();
        QFile in(source);
        // QFile::copy does not overwrite, so two source pictures with the same file name make the
        // second copy fail, and with it the creation.
        if (!in.copy(target)) {
            *error = target + QStringLiteral(": ") + in.errorString();
            return false;
        }
    }
    return true;
}

// Writes the template database and its pictures as the new database, then
// opens it with the wizard's name, icon, preview settings and a new id. A
// failed write removes what was made and opens nothing.
bool CDedorazor::createFromTemplate(CNewFileDlg* dlg, const QString& path, int previewImages, int quality) {
    const QFileInfo info(path);
    const QString collectionFolder = info.absolutePath();
    const QString imageFolder = dlg->m_pFolderEdit->text() + dlg->m_pFileNameEdit->text() + QLatin1Char('/');
    // Recorded before the buffers are emptied below, because the thumbnails at the end depend on
    // it.
    const bool hadPictures = !templateBuffers.images.isEmpty() || !templateBuffers.imagePaths.isEmpty();
    // A folder that was there before is never removed on failure.
    const bool folderIsNew = !QFileInfo::exists(collectionFolder);
    QString error;
    const bool written = writeTemplateFiles(path, imageFolder, &error);
    // Emptied on success and failure alike, so a later creation cannot pick up this template's
    // data.
    templateBuffers.bytes.clear();
    templateBuffers.images.clear();
    templateBuffers.imagePaths.clear();
    if (!written) {
        if (folderIsNew) {
            QDir(collectionFolder).removeRecursively();
        }
        datafile->clearDoc();
        const QString text = tn("Can't create DB!") + QStringLiteral("\r\n") + error;
        if (m_info) {
            m_info(text, tn("Error"));
        } else {
            CInfoDlgWin::showInfoMessageBox(tn("Error"), text, settings, this);
        }
        return false;
    }
    settings->addDatabase(path, true);
    datafile->setCFileName(info.fileName());
    datafile->setCFilePath(collectionFolder);
    // Taken before OnOpenDoc replaces the document, so that the new id can be checked against this
    // one too.
    const QString templateId = datafile->doc.cfuid;
    OnOpenDoc(true);
    // Without a chosen icon the one from the template stays. These assignments must follow
    // OnOpenDoc, since loading would overwrite them.
    if (QListWidgetItem* current = dlg->m_pIconList->currentItem()) {
        datafile->doc.icon = current->icon().pixmap(QSize(96, 96), QIcon::Normal, QIcon::Off).toImage();
    }
    datafile->doc.docName = dlg->m_pCollectionNameEdit->text();
    datafile->doc.thumbCount = uchar(previewImages);
    datafile->doc.previewQuality = uchar(quality);
    const QString loadedId = datafile->doc.cfuid;
    QString id;
    do {
        // The mask keeps 31 bits and the number is written in hexadecimal: 0x80000010 becomes 0x10
        // and gives "10". It is drawn again if it equals either known id, so the new database does
        // not share its id with the template.
        id = QString::number(QRandomGenerator::global()->generate() & 0x7FFFFFFF, 16);
    } while (id == loadedId || id == templateId);
    datafile->doc.cfuid = id;
    // The storage settings and the open storage each hold these values, so both are set to keep
    // them in step with the document.
    pStorageSettings->thumbsPerRecord = previewImages;
    pStorageSettings->previewQuality = quality;
    m_pStorage->setThumbsPerRecord(previewImages);
    m_pStorage->setPreviewQuality(quality);
    datafile->localData.modified = true;
    OnLocalize();
    refreshAfterLocalize();
    if (listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
        OnThumb();
    }
    // The copied pictures need thumbnails made with the wizard's settings.
    if (hadPictures) {
        OnChangeStructure(true);
    }
    // Writes the new name, icon, id and preview settings to the file, which until now held the
    // template's bytes. The result of this save is the result of the whole creation.
    return saveDocument(false);
}
