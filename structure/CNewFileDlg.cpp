/*
 * Collects the place, file name, title, kind and icon of a new collection and, on Create, checks
 * them and has the caller's CDataFile filled from a built-in template. The constructor builds,
 * styles and places the controls and fills the kind list last, because its change signal drives
 * the icon list. Create runs validateDB(), then constructBaseFile() except in mode 2, and sets
 * m_nResult to 0 before it closes the frame; Cancel closes the frame and leaves the result
 * untouched.
 */
#include "structure/CNewFileDlg.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "structure/BuiltinTemplates.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/DialogFrame.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

namespace {

bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

bool existsAt(const QString& path) {
    return QFileInfo::exists(path);
}

constexpr int kPageX = 16;
constexpr int kPageY = 15;
// Ends the search for a free number in initDBName().
constexpr int kNoMoreNumbers = 1000000;

} // namespace

CNewFileDlg::CNewFileDlg(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode, QByteArray* templateBytes)
    : QWidget(parent), m_pTemplateBytes(templateBytes), m_pSettings(settings), m_pDataFile(file), m_nMode(mode) {
    m_folderFunction = [](QWidget* owner, const QString& caption) {
        return hxchooser::existingFolder(owner, caption, QString(), QFileDialog::ShowDirsOnly);
    };
    m_imageFileFunction = [](QWidget* owner, const QString& caption, const QString& filter) {
        return hxchooser::openFile(owner, caption, QString(), filter);
    };
    m_messageFunction = [this](const QString& title, const QString& text) {
        CInfoDlgWin::showInfoMessageBox(title, text, m_pSettings, this);
    };
    // The order matters: initStyle() styles the controls that createControls() makes and sets the
    // size that placeControls() reads, and the kind list below needs the pairs from initVals().
    initVals();
    createControls();
    initStyle();
    placeControls();
    if (m_nMode != 2) {
        m_pKindCombo->show();
    }
    // Connected before it is filled: the first entry fills the icon list.
    for (const auto& kind : qAsConst(m_kinds)) {
        // The number goes in as item data, where currentKind() reads it back.
        m_pKindCombo->addItem(kind.second, kind.first);
    }
    m_pKindCombo->setCurrentIndex(0);
    m_pPage->show();
    // Hiding the list does not clear its choice: the first entry stays current, so currentKind()
    // gives 44 in mode 1 unless other code selects another entry.
    if (m_nMode == 1) {
        m_pKindCombo->hide();
        m_pShowAllButton->show();
        m_pPreviewImagesCombo->show();
    }
}

CNewFileDlg::~CNewFileDlg() = default;

// Pairs of number and title. The numbers do not follow the position in the list, 44 being first
// and 100 standing between 14 and 16, so a kind must be looked up by its item data, not by its
// index.
void CNewFileDlg::initVals() {
    // The wizard's order, not sorted; kind 15 is offered nowhere.
    m_kinds = {
        {44, "Empty Template"}, {20, "Models"},
        {0, "Custom"},          {41, "Simple Template"},
        {1, "Watch"},           {2, "Wine"},
        {3, "Cars"},            {4, "Motorcycles"},
        {5, "Insects"},         {6, "Bottles & Cans"},
        {7, "Caps"},            {8, "Cameras"},
        {9, "Antiquariate"},    {12, "Keys"},
        {10, "Cactuses and Succulents"}, {11, "Plants"},
        {13, "Herbarium"},      {14, "Canister"},
        {100, "Books"},         {16, "Comics"},
        {17, "Ducks"},          {18, "Gnomes"},
        {19, "Rocks & Minerals"}, {21, "Money"},
        {22, "Coins"},          {23, "Stamps"},
        {24, "Movies"},         {25, "Music"},
        {26, "Records"},        {27, "Glass Marbles"},
        {28, "Medals"},         {29, "Shells"},
        {30, "Autographs"},     {31, "Snow Globes"},
        {32, "Guns"},           {33, "Cold weapons"},
        {34, "Barbie"},         {35, "Bears"},
        {36, "Toys"},           {37, "Painting"},
        {38, "Clothes and Things"}, {39, "Sport Inventory"},
        {40, "Collectible Cards"}, {42, "Software"},
        {43, "Games"},
    };
}

void CNewFileDlg::createControls() {
    m_pPage = new QWidget(this);
    m_pPage->hide();
    m_pPage->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
    // Return must not press a button: the wizard ends only through a click.
    const auto plain = [](QPushButton* button) {
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    };

    m_pOkButton = plain(new QPushButton(t("Create"), this));
    connect(m_pOkButton, &QPushButton::clicked, this, &CNewFileDlg::OnOk);
    m_pCancelButton = plain(new QPushButton(t("Cancel"), this));
    connect(m_pCancelButton, &QPushButton::clicked, this, &CNewFileDlg::OnCancel);

    m_pBrowseButton = plain(new QPushButton(QStringLiteral("..."), m_pPage));
    connect(m_pBrowseButton, &QPushButton::clicked, this, &CNewFileDlg::OnBrowse);
    // The folder is created at once, since validateDB() later tries to write a file in it.
    const QString folder = CAppSettings::getDefaultDocFolder(QString());
    QDir().mkpath(folder);
    m_pFolderEdit = new QLineEdit(folder, m_pPage);
    m_pFolderEdit->setReadOnly(true);

    m_pFileNameEdit = new QLineEdit(m_pPage);
    // Needs m_pFolderEdit, because the proposed name must be free in that folder.
    initDBName();
    m_pCollectionNameEdit = new QLineEdit(m_pPage);

    const QString owner = QStringLiteral("CNewFileDlg");
    m_pKindCombo = new AweasomeComboBox(false, owner, m_pSettings, m_pPage);
    connect(m_pKindCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CNewFileDlg::OnColTypeChanged);
    m_pKindCombo->hide();

    m_pIconList = new AweasomeListWidget(m_pSettings, owner, m_pPage);
    m_pIconList->setViewMode(QListView::IconMode);
    m_pIconList->setFlow(QListView::LeftToRight);
    m_pIconList->setWrapping(true);
    m_pIconList->setMovement(QListView::Static);
    m_pIconList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pIconList->setSpacing(2);
    m_pIconList->setIconSize(QSize(96, 96));
    m_pIconList->setVisible(m_nMode != 2);
    m_pCustomIconButton = plain(new QPushButton(t("Custom Icon"), m_pPage));
    connect(m_pCustomIconButton, &QPushButton::clicked, this, &CNewFileDlg::OnCustomIcon);
    m_pCustomIconButton->setVisible(m_nMode != 2);
    m_pShowAllButton = plain(new QPushButton(t("Show All"), m_pPage));
    connect(m_pShowAllButton, &QPushButton::clicked, this, &CNewFileDlg::slotShowAllIcon);
    m_pShowAllButton->hide();

    m_pPreviewImagesCombo = new AweasomeComboBox(false, owner, m_pSettings, m_pPage);
    m_pPreviewImagesCombo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    m_pPreviewImagesCombo->setCurrentIndex(0);
    m_pPreviewImagesCombo->setVisible(m_nMode != 2);
    m_pPreviewQualityCombo = new AweasomeComboBox(false, owner, m_pSettings, m_pPage);
    m_pPreviewQualityCombo->addItems({t("Low"), t("Medium"), t("High")});
    m_pPreviewQualityCombo->setCurrentIndex(1);
}

void CNewFileDlg::placeControls() {
    m_pPage->setGeometry(kPageX, kPageY, 768, kHeight);
    m_pFileNameEdit->setGeometry(0, 20, 200, 22);
    m_pFolderEdit->setGeometry(210, 20, 500, 22);
    m_pBrowseButton->setGeometry(720, 20, 40, 20);
    m_pCollectionNameEdit->setGeometry(0, 70, 760, 22);
    m_pKindCombo->setGeometry(0, 115, 200, 22);
    m_pIconList->setGeometry(0, 163, 760, 300);
    m_pCustomIconButton->setGeometry(0, 490, 180, 20);
    m_pShowAllButton->setGeometry(190, 490, 180, 20);
    m_pPreviewImagesCombo->setGeometry(710, 470, 50, 22);
    m_pPreviewQualityCombo->setGeometry(685, 500, 75, 22);
    // Measured from the bottom edge, so the buttons follow whichever height initStyle() has chosen
    // for the mode.
    const int h = height();
    m_pCancelButton->setGeometry(width() / 2 - 190, h - 30, 80, 20);
    m_pOkButton->setGeometry(width() / 2 + 10, h - 30, 80, 20);
}

void CNewFileDlg::initStyle() {
    if (m_pSettings && m_pSettings->style) {
        const CAppStyle& style = *m_pSettings->style;
        style.setWidgetStyle(this, DLG_NEW_DATABASE, WT_DIALOG);
        style.setWidgetStyle(m_pOkButton, DLG_NEW_DATABASE, WT_BUTTON);
        style.setWidgetStyle(m_pCancelButton, DLG_NEW_DATABASE, WT_BUTTON);
        for (QWidget* w : {static_cast<QWidget*>(m_pBrowseButton), static_cast<QWidget*>(m_pCustomIconButton),
                           static_cast<QWidget*>(m_pShowAllButton)}) {
            style.setWidgetStyle(w, DLG_NEW_DATABASE, WT_BUTTON);
        }
        for (QWidget* w : {m_pFileNameEdit, m_pFolderEdit, m_pCollectionNameEdit}) {
            style.setWidgetStyle(w, DLG_NEW_DATABASE, WT_EDIT);
        }
        for (AweasomeComboBox* c : {m_pKindCombo, m_pPreviewImagesCombo, m_pPreviewQualityCombo}) {
            style.setWidgetStyle(c, DLG_NEW_DATABASE, WT_COMBO);
            c->updateStyle();
        }
        style.setWidgetStyle(m_pIconList, DLG_NEW_DATABASE, WT_LIST);
    }
    QWidget* frame = parentWidget();
    const int h = m_nMode == 2 ? kNameOnlyHeight : kHeight;
    resize(kWidth, h);
    if (!frame) {
        return;
    }
    dialogframe::place(frame, t("New Collection"), kWidth, h);
}

// Gives 0 without a list, without a current entry or when its data is no number. As 0 is also the
// number of "Custom", a caller cannot tell the fallback from that choice.
int CNewFileDlg::currentKind() const {
    bool ok = false;
    const int kind = m_pKindCombo ? m_pKindCombo->currentData(Qt::UserRole).toInt(&ok) : 0;
    return ok ? kind : 0;
}

// The captions are painted, not widgets, at offsets from the page's corner that must match
// placeControls(): the one at 50 is 20 high and ends where the collection name edit begins, at 70.
void CNewFileDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    if (!m_pPage || !m_pPage->isVisible()) {
        return;
    }
    CAppStyle::setTextStyle(painter, DLG_NEW_DATABASE);
    const QPoint at = m_pPage->pos();
    const int kind = currentKind();
    // Stamps (23) and books (100) get no captions for the type list and the preview settings.
    const bool general = kind != 23 && kind != 100;
    const auto label = [&](int x, int y, int w, Qt::Alignment align, const char* text) {
        painter.drawText(QRect(at.x() + x, at.y() + y, w, 20), int(align | Qt::AlignVCenter), t(text));
    };
    label(0, 0, width(), Qt::AlignLeft, "Choose database location");
    label(0, 50, width(), Qt::AlignLeft, "Enter Collection Name");
    if (m_nMode == 0 && general) {
        label(0, 95, width(), Qt::AlignLeft, "Select Collection Type");
    }
    if (m_nMode != 2 && general) {
        label(465, 470, 240, Qt::AlignRight, "Images for preview:");
        label(440, 500, 240, Qt::AlignRight, "Preview quality:");
    }
    if (m_nMode != 2) {
        label(0, 140, width(), Qt::AlignLeft, "Choose Icon");
    }
}

void CNewFileDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pOkButton) {
        placeControls();
    }
}

// Proposes a file name that is free in the chosen folder. Outside mode 2 a name already in the
// edit is kept and an empty one starts from "mycollection"; in mode 2 the edit's own text is the
// base. With mycollection.hx and mycollection1.hx present the result is "mycollection2".
void CNewFileDlg::initDBName() {
    QString base;
    if (m_nMode == 2) {
        base = m_pFileNameEdit->text();
    } else if (!m_pFileNameEdit->text().isEmpty()) {
        return;
    } else {
        base = QStringLiteral("mycollection");
    }
    QString folder = m_pFolderEdit->text();
    if (!endsWithSeparator(folder)) {
        folder += QLatin1Char('/');
    }
    if (!existsAt(folder + base + QStringLiteral(".hx"))) {
        m_pFileNameEdit->setText(base);
        return;
    }
    int n = 1;
    // A number is also skipped when a file or folder has the name without the extension. Should
    // the limit be reached, that number goes in untested, and validateDB() still turns it down if
    // its folder exists.
    while (n < kNoMoreNumbers &&
           (existsAt(folder + base + QString::number(n) + QStringLiteral(".hx")) ||
            existsAt(folder + base + QString::number(n)))) {
        ++n;
    }
    m_pFileNameEdit->setText(base + QString::number(n));
}

void CNewFileDlg::showError(const QString& text) {
    m_messageFunction(t("Error"), text);
}

// Checks in turn the file name, the collection name, existing files and write access, and stops at
// the first failure with a message. newDBPath and the folder edit change only after these checks
// have passed.
bool CNewFileDlg::validateDB() {
    const QString name = m_pFileNameEdit->text();
    // Word characters of any script, digits, marks and "_" only.
    static const QRegularExpression other(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = name;
    // A removed character makes the two strings differ: "my-coins" becomes "mycoins" and is
    // refused. That also keeps dots and path separators out of the paths built below.
    cleaned.remove(other);
    if (cleaned != name || name.isEmpty()) {
        showError(t("Wrong database file name!"));
        return false;
    }
    QString folder = m_pFolderEdit->text();
    if (!endsWithSeparator(folder)) {
        folder += QLatin1Char('/');
    }
    const QString withExtension = name + QStringLiteral(".hx");
    // For the folder "D:/data/" and the name "coins" this gives D:/data/coins.hx as the
    // collection's folder, with coins.hx inside it as the database and coins inside it for the
    // images.
    const QString collectionFolder = folder + withExtension;
    const QString databasePath = collectionFolder + QLatin1Char('/') + withExtension;
    const QString imageFolder = collectionFolder + QLatin1Char('/') + name;
    // text() returns a copy, so the spaces vanish for this test alone and the edit keeps them.
    if (m_pCollectionNameEdit->text().remove(QLatin1Char(' ')).isEmpty()) {
        showError(t("Wrong collection name!"));
        return false;
    }
    const QString useAnother = QStringLiteral("\r\n") + t("Use another file name!");
    if (existsAt(collectionFolder) || existsAt(databasePath) || existsAt(imageFolder)) {
        showError(t("Files or folders for new collection already exists!") + useAnother);
        return false;
    }
    // Write access is tested by creating a file under the name the collection's folder will get.
    // This must follow the check for existing files, since WriteOnly would empty a file already
    // there.
    QFile probe(collectionFolder);
    if (!probe.open(QIODevice::WriteOnly)) {
        showError(t("Bad DB name or destination folder is write-protected!") + useAnother);
        return false;
    }
    // The file has to go again, or the folder could not be created under the same name.
    probe.close();
    probe.remove();
    newDBPath = databasePath;
    // From here on the edit names the collection's own folder, so a second call would build its
    // paths inside that one. Mode 2 keeps the chosen folder.
    if (m_nMode != 2) {
        m_pFolderEdit->setText(collectionFolder + QLatin1Char('/'));
    }
    return true;
}

// Dereferences m_pDataFile, so outside mode 2 the dialog needs a database object. With no icon
// selected a null icon is passed on.
void CNewFileDlg::constructBaseFile() {
    QListWidgetItem* current = m_pIconList->currentItem();
    const QIcon chosen = current ? current->icon() : QIcon();
    BuiltinTemplates::construct(*m_pDataFile, m_pCollectionNameEdit->text(), currentKind(), chosen, imagesFolder());
}

void CNewFileDlg::OnOk() {
    if (!validateDB()) {
        return;
    }
    // Mode 2 only names the file of a package the cloud sync downloads: the
    // open database stays whole until the download succeeds.
    if (m_nMode != 2) {
        constructBaseFile();
    }
    // Set before closing, so that whatever reacts to the close already sees the success.
    m_nResult = 0;
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CNewFileDlg::OnCancel() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CNewFileDlg::OnBrowse() {
    QString folder = duCheckDir(m_folderFunction(this, t("Add DataBase")));
    // An empty result keeps the folder chosen before.
    if (folder.isEmpty()) {
        return;
    }
    if (!endsWithSeparator(folder)) {
        folder += QLatin1Char('/');
    }
    // The file name is not adapted to the new folder here; validateDB() checks the two together
    // later.
    m_pFolderEdit->setText(folder);
}

QString CNewFileDlg::imagesFolder() const {
    return m_pSettings ? m_pSettings->imagesPath : QString();
}
