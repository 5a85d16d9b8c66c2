/*
 * Offers three ways to start a new database and hands the chosen one to an IDatabaseCreator. Each
 * button slot clears m_bReopen, closes the parent frame, calls the creator and sets the flag
 * again, because the frame's close handler reads the flag to decide whether to reopen the database
 * manager. The path that uses an existing database first fills the creator's template buffers
 * through readTemplate, and the frame stays open if that fails.
 */
#include "structure/CDBCreatorManager.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "structure/CLoadTemplateDlg.h"
#include "structure/IDatabaseCreator.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/DialogFrame.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QToolButton>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

CDBCreatorManager::CDBCreatorManager(CDataFile* file, CAppSettings* settings, IDatabaseCreator* creator,
                                     QWidget* parent)
    : QWidget(parent), m_pSettings(settings), m_pDataFile(file), m_pCreator(creator) {
    // Both dialogs go through replaceable functions; these defaults show the real file chooser and
    // message box until a setter swaps them.
    m_openFunction = [](QWidget* owner, const QString& caption, const QString& folder, const QString& filter) {
        return hxchooser::openFile(owner, caption, folder, filter);
    };
    m_messageFunction = [this](const QString& title, const QString& text) {
        CInfoDlgWin::showInfoMessageBox(title, text, m_pSettings, this);
    };
    m_pOnlineButton = makeButton("Browse On-line Templates", "new-web.png", 16);
    connect(m_pOnlineButton, &QToolButton::clicked, this, &CDBCreatorManager::OnLoadTemplate);
    m_pStandardButton = makeButton("Generate standard Template", "new-gen.png", 212);
    connect(m_pStandardButton, &QToolButton::clicked, this, &CDBCreatorManager::OnNewDoc);
    m_pExistingButton = makeButton("Use existing DB as Template", "new-db.png", 408);
    connect(m_pExistingButton, &QToolButton::clicked, this, &CDBCreatorManager::slotOpenTemplate);
    initStyle();
}

// x is the left edge inside the fixed 604 pixel width: 16, 212 and 408 with a width of 180 leave
// 16 pixel gaps, and the last button ends at 588, 16 short of the edge.
QToolButton* CDBCreatorManager::makeButton(const char* caption, const char* icon, int x) {
    auto* button = new QToolButton(this);
    button->setText(t(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(64, 64));
    const QString folder = m_pSettings ? m_pSettings->imagesPath : QString();
    button->setIcon(QIcon(QPixmap(folder + QLatin1String(icon))));
    button->setGeometry(x, 35, 180, 128);
    return button;
}

// Needs the three buttons to exist, so the constructor calls it last. Without settings or a style
// only the sizes and the frame are set.
void CDBCreatorManager::initStyle() {
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
        for (QToolButton* b : {m_pOnlineButton, m_pStandardButton, m_pExistingButton}) {
            m_pSettings->style->setWidgetStyle(b, DLG_EDITOR, WT_BUTTON);
        }
    }
    resize(kWidth, kHeight);
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    dialogframe::place(frame, t("Create New"), kWidth, kHeight);
}

void CDBCreatorManager::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    CAppStyle::setTextStyle(painter, DLG_TOOL);
    painter.drawText(QRect(16, 5, 300, 25), Qt::AlignLeft | Qt::AlignVCenter, t("Choose Template for New Database:"));
}

void CDBCreatorManager::closeFrame() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CDBCreatorManager::OnLoadTemplate() {
    // Must be false before closeFrame, since close() runs the frame's closeEvent at once and that
    // would otherwise bring up the database manager as well.
    m_bReopen = false;
    closeFrame();
    if (m_pCreator) {
        m_pCreator->OnLoadTemplate();
    }
    m_bReopen = true;
}

void CDBCreatorManager::OnNewDoc() {
    m_bReopen = false;
    closeFrame();
    if (m_pCreator) {
        m_pCreator->OnNewDoc(false);
    }
    m_bReopen = true;
}

// Leaves its reason for failure in m_readError for the caller to show. Image paths are appended,
// so the caller empties the buffers first.
bool CDBCreatorManager::readTemplate(const QString& databaseFolder) {
    TemplateBuffers& buffers = m_pCreator->templateTarget();
    // The chooser may hand back the database folder or the file inside it.
    QString file = databaseFolder;
    if (!QFileInfo(file).isFile()) {
        // A folder holds a file of its own name: "D:/db/Coins.hx" becomes
        // "D:/db/Coins.hx/Coins.hx".
        file = databaseFolder + QLatin1Char('/') + databaseFolder.section(QLatin1Char('/'), -1);
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        m_readError = file + QStringLiteral(": ") + in.errorString();
        return false;
    }
    buffers.bytes = in.readAll();
    CDataFile::sDBFile header;
    // The preview load serves as the check that the bytes are a database; on refusal they are
    // dropped so that no half-valid template remains.
    if (!CDataFile::loadDBPreview(file, header, QString(), &buffers.bytes)) {
        buffers.bytes.clear();
        m_readError = file + QStringLiteral(": ") + t("not a database");
        return false;
    }
    const QString images = CDataFile::imageFolderOf(QFileInfo(file).absolutePath() + QLatin1Char('/'),
                                                    QFileInfo(file).fileName());
    const QDir folder(images);
    for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        buffers.imagePaths << folder.filePath(name);
    }
    return true;
}

void CDBCreatorManager::slotOpenTemplate() {
    m_bReopen = false;
    TemplateBuffers& buffers = m_pCreator->templateTarget();
    // Emptied before the chooser opens, so a cancelled or failed choice leaves nothing of an
    // earlier template behind.
    buffers.bytes.clear();
    buffers.images.clear();
    buffers.imagePaths.clear();
    const QString path = m_openFunction(this, t("Add DataBase"), CAppSettings::getDefaultDocFolder(QString()),
                                        QStringLiteral("(*.hx)"));
    // A cancelled dialog gives an empty text; anything under five characters is treated the same
    // way, so even "a.hx" counts as no choice.
    if (path.size() < 5) {
        m_bReopen = true;
        return;
    }
    if (!readTemplate(path)) {
        // Nothing is made of a file that is no database: the chooser stays.
        m_messageFunction(t("Error"), m_readError);
        m_bReopen = true;
        return;
    }
    closeFrame();
    m_pCreator->OnNewDoc(true);
    m_bReopen = true;
}
