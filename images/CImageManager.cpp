#include "images/CImageManager.h"

#include "database/CDataFile.h"
#include "images/CImgAdj.h"
#include "images/CImgAdjWin.h"
#include "images/CStorage.h"
#include "platform/DiskWriter.h"
#include "platform/PictureBudget.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"
#include "widgets/CircleButtons.h"
#include "widgets/MassEdit.h"
#include "widgets/ScreenScale.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyleOption>
#include <QUrl>
#include <QtConcurrent>
#include <memory>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"
#include "widgets/InertText.h"

namespace {

// Sets the wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isImageSuffix(const QString& path) {
    static const QStringList suffixes = {QStringLiteral("bmp"),  QStringLiteral("gif"), QStringLiteral("png"),
                                         QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("tif"),
                                         QStringLiteral("tiff")};
    for (const QString& suffix : suffixes) {
        if (path.endsWith(suffix, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The "Loading..." window, shown; `parent` owns it.
CProgressDialog* loadingWindow(CAppSettings* settings, int files, QWidget* parent) {
    auto* progress = new CProgressDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    if (settings && settings->style) {
        // The box is a window of its own, but it inherits the sheets of the
        // form's page, which make backgrounds transparent: it would show
        // black, its black label unreadable. Its own rules win over those.
        progress->setStyleSheet(settings->style->generalSheet + settings->style->progressBarSheet +
                                QStringLiteral(" CProgressDialog { background: white; border: 1px solid #777777; } "
                                               "CProgressDialog QLabel { background: transparent; border: none; }"));
    }
    progress->setRange(0, files);
    progress->hideCancelButton();
    progress->setLabelText(t("Loading..."));
    progress->setWindowTitle(t("Loading..."));
    progress->setModal(true);
    progress->show();
    progress->setValue(0);
    return progress;
}

} // namespace

// Named for the file: the library's sources are compiled in batches.
namespace imagemanager_add {

// A picture made ready for the store off the window's thread: plain values.
struct PreparedPicture {
    bool decoded = false; // false: the file could not be decoded, `refusal` says why
    QString refusal;
    QByteArray bytes;     // the stored file's bytes; empty when it could not be encoded
    QImage icon;          // the row's thumbnail
};

// What preparing a picture needs, copied on the window's thread.
struct PictureOrder {
    QString path;     // the file; empty for an edited picture
    QImage edited;    // the edited picture, when no file
    QSize fitInside;  // the largest size the file is decoded at
    QSize scaleTo;    // scale-on-add size; invalid when none
    CStorage::StoredFormat format;
    QSize iconSize;
};

// Runs on a worker thread: decodes the file in the picture decoder (within
// one file's budget, as a file added on its own), scales it on adding,
// makes its stored bytes by the store's rule and its thumbnail.
PreparedPicture preparePicture(const PictureOrder& order) {
    PreparedPicture prepared;
    QImage image = order.edited;
    if (!order.path.isEmpty()) {
        hxplatform::PictureBudget budget;
        image = budget.decodeFile(order.path, order.fitInside);
        if (image.isNull()) {
            prepared.refusal = budget.refusal();
            return prepared;
        }
        if (order.scaleTo.isValid()) {
            image = image.scaled(order.scaleTo, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    prepared.decoded = true;
    prepared.bytes = CStorage::storedForm(order.format, order.path, image);
    if (!prepared.bytes.isEmpty()) {
        prepared.icon = image.scaled(order.iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return prepared;
}

} // namespace imagemanager_add

using imagemanager_add::PictureOrder;
using imagemanager_add::PreparedPicture;
using imagemanager_add::preparePicture;

struct CImageManager::Pending {
    int add = 0;              // the add it belongs to
    QString path;             // the file; empty for an edited picture
    bool edited = false;      // the result of Edit Image
    int editedRow = -1;       // where the entry it replaces was
    int editedId = -1;        // and that entry's id
    QImage editedImage;       // until its preparing starts
    bool loading = false;     // counted by the "Loading..." window
    bool started = false;
    bool skipped = false;     // a path too short to name a file: nothing is added
    bool storing = false;     // its file is being written by the disk writer
    QFutureWatcher<PreparedPicture>* watcher = nullptr; // a child of the editor
    bool ready() const { return watcher && watcher->isFinished(); }
};

CImageManager::CImageManager(bool* massEditFlag, QWidget* parent, int maxCount, CStorage* storage,
                             CAppSettings* settings, QWidget* messageParent, double scale)
    : QWidget(parent), m_nMaxCount(qMin(maxCount, maxImages)), m_dScale(scale), m_pMessageParent(messageParent),
      m_pStorage(storage), m_pSettings(settings), m_pMassEditFlag(massEditFlag) {
    m_nIconWidth = int(scale * 80);
    m_nIconHeight = int(scale * 80);
    setProperty("CImageManager_", true);
    m_pAddButton = makeButton(fa::plus, QStringLiteral("Add"));
    connect(m_pAddButton, &QToolButton::clicked, this, &CImageManager::OnAddImage);
    m_pEditButton = makeButton(fa::pencil, QStringLiteral("Edit Image"));
    connect(m_pEditButton, &QToolButton::clicked, this, &CImageManager::OnChangeImage);
    m_pDelButton = makeButton(fa::minus, QStringLiteral("Del"));
    connect(m_pDelButton, &QToolButton::clicked, this, &CImageManager::OnDeleteImage);
    m_pMoveFirstButton = makeButton(fa::arrowcircleleft, QStringLiteral("Move to First"));
    connect(m_pMoveFirstButton, &QToolButton::clicked, this, &CImageManager::OnMoveFirst);
    m_pClearButton = makeButton(fa::trash, QStringLiteral("Clear"));
    connect(m_pClearButton, &QToolButton::clicked, this, &CImageManager::OnClearAll);
    m_pSaveButton = makeButton(fa::floppyo, QStringLiteral("Save"));
    connect(m_pSaveButton, &QToolButton::clicked, this, &CImageManager::OnSaveImage);

    auto container = [](AweasomePushButton* button) {
        return AweasomePushButtonContainer(button->parentWidget(), button);
    };
    m_containers = {container(m_pAddButton),       container(m_pDelButton),       container(m_pClearButton),
                    container(m_pEditButton),      container(m_pMoveFirstButton), container(m_pSaveButton)};
    if (m_nMaxCount == 1) {
        m_pClearButton->parentWidget()->hide();
        m_pMoveFirstButton->parentWidget()->hide();
    }
    processCircleButtons(m_containers, m_dScale);

    m_pImgList = new CEListWidget(settings, QStringLiteral("CImageManager"), massEditFlag, this, this);
    m_pImgList->setObjectName(QStringLiteral("imgList"));
    restyleImgList();
    m_pImgList->setIconSize(QSize(m_nIconWidth, m_nIconHeight));
    m_pImgList->setEditTriggers(QAbstractItemView::SelectedClicked);
    m_pImgList->setMovement(QListView::Snap);
    m_pImgList->setFlow(QListView::LeftToRight);
    m_pImgList->setViewMode(QListView::IconMode);
    m_pImgList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pImgList->setSpacing(2);
    m_pImgList->move(int(scale * 30 + 4), 1);
    m_pImgList->setResizeMode(QListView::Adjust);
    m_pImgList->setGridSize(QSize(m_nIconWidth + 8, m_nIconHeight + 32));
    connect(m_pImgList, &QListWidget::itemDoubleClicked, this, &CImageManager::OnItemDoubleClicked);
    connect(m_pImgList, &CEListWidget::signalEdited, this, &CImageManager::OnEditImageName);
    connect(m_pImgList, &CEListWidget::signalMoved, this, &CImageManager::OnMoved);
    connect(m_pImgList, &QListWidget::itemPressed, this, &CImageManager::OnSelected);
    m_pSeparator = new QLabel(this);
    updateStates();
    setAcceptDrops(true);

    m_openChooser = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return hxchooser::openFiles(parent, title, folder, filter);
    };
    m_saveChooser = [](QWidget* parent, const QString& title, const QString& proposed, const QString& filter) {
        return hxchooser::saveFile(parent, title, proposed, filter);
    };
}

CImageManager::~CImageManager() {
    // Pictures still being prepared are dropped: their workers run on and
    // their results go with the watchers; nothing of theirs was stored.
    for (const std::unique_ptr<Pending>& pending : m_pending) {
        delete pending->watcher;
    }
    m_pending.clear();
    setBusyCursor(false);
}

void CImageManager::setFileChoosers(OpenChooser open, SaveChooser save) {
    m_openChooser = std::move(open);
    m_saveChooser = std::move(save);
}

AweasomePushButton* CImageManager::makeButton(fa::icon glyph, const QString& tip) {
    auto* host = new QWidget(this);
    auto* button = new AweasomePushButton(host, glyph, QColor(QStringLiteral("#B6B6B6")), 0.5, false, false);
    button->setToolTip(StaticTranslate::t(tip));
    return button;
}

void CImageManager::restyleImgList() {
    if (!m_pImgList) {
        return;
    }
    m_pImgList->setProperty("CEListWidget_imgList", true);
    m_pImgList->setStyleSheet(QStringLiteral(
        " CImageManager[CImageManager_=true] CEListWidget[CEListWidget_imgList=true] { border: none; }"));
    m_pImgList->updateStylesheet();
}

void CImageManager::updateStates() {
    const int rows = m_pImgList->count();
    m_pAddButton->setEnabled(rows < m_nMaxCount);
    const bool any = rows > 0;
    for (AweasomePushButton* button : {m_pDelButton, m_pEditButton, m_pClearButton, m_pMoveFirstButton,
                                       m_pSaveButton}) {
        button->setEnabled(any);
    }
}

QIcon CImageManager::iconOf(int id) {
    QImage* stored = m_pStorage ? m_pStorage->getImage(id) : nullptr;
    if (!stored || stored->isNull()) {
        return QIcon();
    }
    return QIcon(QPixmap::fromImage(
        stored->scaled(m_nIconWidth, m_nIconHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CImageManager::addImage(idNameImg entry, bool) {
    WaitCursor wait;
    m_images << entry;
    auto* item = new QListWidgetItem(entry.name);
    if (m_pStorage) {
        const QImage thumb = m_pStorage->getScaledThumbImage(entry.id, 0, m_nIconWidth, m_nIconHeight);
        if (!thumb.isNull()) {
            item->setIcon(QIcon(QPixmap::fromImage(thumb)));
        }
    }
    item->setData(Qt::UserRole, entry.id);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    m_pImgList->addItem(item);
    item->setSelected(true);
    m_pImgList->setCurrentItem(item);
    updateStates();
    update();
}

void CImageManager::showCorrupted(const QString& path, const QString& reason) {
    // Translated first, filled afterwards: the table holds the text with %1.
    QString text = t("The file %1 corrupted or is too large!").arg(path);
    if (!reason.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(reason);
    }
    CInfoDlgWin::showInfoMessageBox(QCoreApplication::applicationName(), InertText::asTyped(text), m_pSettings,
                                    m_pMessageParent);
}

bool CImageManager::addImage(QString path) {
    return addFiles({path}, false);
}

void CImageManager::setBusyCursor(bool busy) {
    if (busy != m_busyCursor) {
        m_busyCursor = busy;
        if (busy) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    }
}

bool CImageManager::addFiles(const QStringList& paths, bool withLoadingWindow) {
    if (paths.isEmpty()) {
        return false;
    }
    if (!m_pStorage || !m_pImgList) {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("Internal error, please try again"), m_pSettings,
                                        m_pMessageParent);
        return false;
    }
    if (m_pending.empty() && m_pImgList->count() >= m_nMaxCount) {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("You have added max number of images!"), m_pSettings,
                                        m_pMessageParent);
        updateStates();
        return false;
    }
    const int add = m_nextAdd++;
    for (const QString& path : paths) {
        auto pending = std::make_unique<Pending>();
        pending->add = add;
        pending->path = path;
        pending->loading = withLoadingWindow;
        // A path too short to name a file adds nothing.
        pending->skipped = path.size() < 4;
        m_pending.push_back(std::move(pending));
    }
    if (withLoadingWindow) {
        showLoading(paths.size());
    }
    setBusyCursor(true);
    storeReady();
    return true;
}

void CImageManager::showLoading(int more) {
    if (!m_pLoading) {
        m_nLoadingDone = 0;
        m_pLoading = loadingWindow(m_pSettings, 0, this);
    }
    m_pLoading->setRange(0, m_pLoading->maximum() + more);
    m_pLoading->setValue(m_nLoadingDone);
}

void CImageManager::startPreparing() {
    // Two at a time: the next photo is decoded while one is encoded or
    // waits for its turn, and no more than two are held at once.
    constexpr int kAtOnce = 2;
    int running = 0;
    int rows = m_pImgList->count();
    const QSize stored = m_pStorage->storedSizeLimit();
    for (const std::unique_ptr<Pending>& pending : m_pending) {
        if (running >= kAtOnce) {
            break;
        }
        if (pending->skipped) {
            continue;
        }
        if (!pending->edited) {
            // A file that would find the list full is not decoded: its
            // turn shows the box that says so.
            if (rows >= m_nMaxCount) {
                break;
            }
            ++rows;
        }
        ++running;
        if (pending->started) {
            continue; // being prepared, or ready and waiting for its turn
        }
        PictureOrder order;
        order.path = pending->path;
        order.edited = pending->editedImage;
        pending->editedImage = QImage();
        const bool scale = m_bScaleOnAdd && m_scaleOnAddSize.isValid() && !pending->edited;
        // A file of the user's: decoded at most at the size it is stored at
        // (or the smaller one it is scaled to on adding), so a large scan
        // fits the budget; refused with the reason when even that does not.
        order.fitInside = scale ? m_scaleOnAddSize : stored;
        if (scale && stored.isValid()) {
            order.fitInside = order.fitInside.boundedTo(stored);
        }
        order.scaleTo = scale ? m_scaleOnAddSize : QSize();
        order.format = m_pStorage->storedFormat();
        order.iconSize = QSize(m_nIconWidth, m_nIconHeight);
        pending->watcher = new QFutureWatcher<PreparedPicture>(this);
        connect(pending->watcher, &QFutureWatcherBase::finished, this, &CImageManager::storeReady);
        pending->watcher->setFuture(QtConcurrent::run([order] { return preparePicture(order); }));
        pending->started = true;
    }
}

void CImageManager::storeReady() {
    if (m_storing) {
        return; // a box of the run is open: the run goes on when it closes
    }
    m_storing = true;
    const QPointer<CImageManager> alive(this);
    while (!m_pending.empty()) {
        startPreparing();
        Pending& first = *m_pending.front();
        // Not started: a path that names no file, or a file that finds the
        // list full (its box follows). One being written: its answer goes on.
        if ((first.started && !first.ready()) || first.storing) {
            break;
        }
        StoreStep step = StoreStep::Next;
        if (first.edited) {
            step = storeEdited(first, alive);
        } else if (!first.skipped) {
            step = storeFile(first, alive);
        }
        if (!alive) {
            return;
        }
        if (step == StoreStep::Writing) {
            first.storing = true;
            break;
        }
        endPending(step == StoreStep::Next);
    }
    m_storing = false;
    endRunIfDone();
}

void CImageManager::endPending(bool goOn) {
    std::unique_ptr<Pending> pending = std::move(m_pending.front());
    m_pending.pop_front();
    delete pending->watcher;
    if (!goOn) {
        // The rest of this add is skipped.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if ((*it)->add == pending->add && !(*it)->edited) {
                delete (*it)->watcher;
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (pending->loading && m_pLoading) {
        m_pLoading->setValue(++m_nLoadingDone);
    }
    updateStates();
    update();
}

void CImageManager::endRunIfDone() {
    if (m_pending.empty()) {
        if (m_pLoading) {
            m_pLoading->close();
            m_pLoading->deleteLater();
        }
        setBusyCursor(false);
        emit addsFinished();
    }
}

void CImageManager::stored(const idNameImg& entry) {
    // The run goes on here; a box shown meanwhile holds it as storeReady's do.
    m_storing = true;
    const QPointer<CImageManager> alive(this);
    const Pending& pending = *m_pending.front();
    bool goOn = true;
    if (entry.id < 0) {
        setBusyCursor(false);
        showCorrupted(pending.edited ? QString() : pending.path);
        if (!alive) {
            return;
        }
        setBusyCursor(true);
    } else if (pending.edited) {
        placeEdited(pending, entry);
    } else {
        goOn = placeFile(pending, entry);
    }
    endPending(goOn);
    m_storing = false;
    storeReady();
}

void CImageManager::waitForStores() {
    // Events are handled meanwhile (the window draws): a row or box may
    // come, and the editor may go with its form.
    const QPointer<CImageManager> alive(this);
    while (alive && isAdding()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
}

bool CImageManager::startStore(const Pending& pending, const QByteArray& bytes) {
    const QPointer<CImageManager> alive(this);
    return m_pStorage->startStoredForm(pending.path, bytes, this, [this, alive](const idNameImg& entry) {
        if (alive && !m_pending.empty() && m_pending.front()->storing) {
            stored(entry);
        }
    });
}

CImageManager::StoreStep CImageManager::storeFile(const Pending& pending, const QPointer<CImageManager>& alive) {
    const QString& path = pending.path;
    if (m_pImgList->count() >= m_nMaxCount) {
        setBusyCursor(false);
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("You have added max number of images!"), m_pSettings,
                                        m_pMessageParent);
        return StoreStep::SkipRest;
    }
    const PreparedPicture prepared = pending.watcher->result();
    if (!prepared.decoded) {
        qWarning().noquote() << "CImageManager: picture not added:" << path << prepared.refusal;
        setBusyCursor(false);
        showCorrupted(path, prepared.refusal);
        return StoreStep::SkipRest;
    }
    if (startStore(pending, prepared.bytes)) {
        return StoreStep::Writing;
    }
    setBusyCursor(false);
    showCorrupted(path);
    if (alive) {
        setBusyCursor(true);
    }
    return StoreStep::Next;
}

bool CImageManager::placeFile(const Pending& pending, idNameImg entry) {
    const PreparedPicture prepared = pending.watcher->result();
    entry.name = QFileInfo(pending.path).baseName();
    m_images << entry;
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(prepared.icon)), entry.name);
    item->setData(Qt::UserRole, entry.id);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    m_pImgList->addItem(item);
    item->setSelected(true);
    m_pImgList->setCurrentItem(item);
    return true;
}

int CImageManager::editedRowOf(const Pending& pending) const {
    // The entry is found by the id it had: rows may have moved meanwhile,
    // and one deleted meanwhile takes no picture (none is stored for it).
    const int row = pending.editedRow;
    if (row >= 0 && row < m_images.size() && m_images.at(row).id == pending.editedId) {
        return row;
    }
    for (int i = 0; i < m_images.size(); ++i) {
        if (m_images.at(i).id == pending.editedId) {
            return i;
        }
    }
    return -1;
}

CImageManager::StoreStep CImageManager::storeEdited(const Pending& pending, const QPointer<CImageManager>& alive) {
    if (editedRowOf(pending) < 0) {
        return StoreStep::Next;
    }
    const PreparedPicture prepared = pending.watcher->result();
    if (!prepared.bytes.isEmpty() && startStore(pending, prepared.bytes)) {
        return StoreStep::Writing;
    }
    setBusyCursor(false);
    showCorrupted(QString());
    if (alive) {
        setBusyCursor(true);
    }
    return StoreStep::Next;
}

void CImageManager::placeEdited(const Pending& pending, const idNameImg& entry) {
    // Looked for again: the entry may have moved or gone while its picture
    // was written.
    const int row = editedRowOf(pending);
    if (row < 0) {
        return;
    }
    const PreparedPicture prepared = pending.watcher->result();
    m_images[row].id = entry.id;
    if (QListWidgetItem* item = m_pImgList->item(row)) {
        item->setIcon(QIcon(QPixmap::fromImage(prepared.icon)));
        item->setData(Qt::UserRole, entry.id);
    }
    m_pImgList->setGridSize(QSize(m_nIconWidth + 8, m_nIconHeight + 32));
}

void CImageManager::OnAddImage() {
    if (m_pImgList->count() >= m_nMaxCount) {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("You have added max number of images!"), m_pSettings, this);
        updateStates();
        return;
    }
    const QString folder = m_pSettings ? m_pSettings->valueMap.value(QStringLiteral("openImage")) : QString();
    const QStringList files =
        m_openChooser ? m_openChooser(this, t("Open Image"), folder,
                                      t("Image Files") + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)"))
                      : QStringList();
    if (files.isEmpty()) {
        return;
    }
    if (m_pSettings) {
        const QString& first = files.first();
        int cut = first.lastIndexOf(QLatin1Char('\\'));
        if (cut < 0) {
            cut = first.lastIndexOf(QLatin1Char('/'));
        }
        m_pSettings->valueMap.insert(QStringLiteral("openImage"), first.left(cut + 1));
    }
    addFiles(files, true);
}

void CImageManager::OnDeleteImage() {
    bool remove = false;
    const QString question = t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to Delete selected Image?");
    if (m_pDataFile) {
        QMap<QString, QString>& properties = m_pDataFile->doc.docProperties;
        if (properties.value(QStringLiteral("askDeleteImage")) == QLatin1String("skip_ask")) {
            remove = true;
        } else {
            bool dontAsk = false;
            if (CInfoDlgWin::showAskMessageBox(t("Question"), question, m_pSettings, nullptr, &dontAsk, false) == 0) {
                properties.insert(QStringLiteral("askDeleteImage"), dontAsk ? QStringLiteral("skip_ask") : QString());
                remove = true;
            }
        }
    } else {
        remove = CInfoDlgWin::showAskMessageBox(t("Question"), question, m_pSettings, nullptr, nullptr, false) == 0;
    }
    if (remove) {
        const int row = m_pImgList->currentRow();
        if (row >= 0 && row < m_pImgList->count()) {
            // Only the reference goes; the image file stays in the store.
            if (row < m_images.size()) {
                m_images.removeAt(row);
            }
            delete m_pImgList->takeItem(row);
        }
    }
    updateStates();
    update();
}

int CImageManager::selectedRow() const {
    const int row = m_pImgList->currentRow();
    return row >= 0 && row < m_pImgList->count() && row < m_images.size() ? row : -1;
}

QImage* CImageManager::selectedStoredImage(int* row) {
    *row = selectedRow();
    if (*row < 0 || !m_pStorage) {
        return nullptr;
    }
    QImage* stored = m_pStorage->getImage(m_images.at(*row).id);
    return stored && !stored->isNull() ? stored : nullptr;
}

void CImageManager::OnChangeImage() {
    int row = -1;
    QImage* stored = selectedStoredImage(&row);
    if (!stored) {
        return;
    }
    QImage original = *stored;
    auto* window = new CImgAdjWin(parentWidget(), m_pStorage, m_pSettings);
    CImgAdj* content = window->m_pImgAdj;
    content->setImage(&original);
    content->changePage(content->m_pPageList->item(0), content->m_pPageList->item(0));
    window->exec();
    if (content->m_nResult == 0) {
        // The result shares the dialog's buffer: copied before the window goes.
        std::unique_ptr<QImage> adjusted(content->m_resultImage.toQImage());
        auto pending = std::make_unique<Pending>();
        pending->add = m_nextAdd++;
        pending->edited = true;
        pending->editedRow = row;
        pending->editedId = m_images.at(row).id;
        pending->editedImage = adjusted ? adjusted->copy() : QImage();
        // Under the "Loading..." window too, so that the form is not closed
        // with the entry's old picture before the new one is stored.
        pending->loading = true;
        if (pending->editedImage.isNull()) {
            showCorrupted(QString());
        } else {
            m_pending.push_back(std::move(pending));
            showLoading(1);
            setBusyCursor(true);
        }
    }
    delete window;
    updateStates();
    update();
    if (!m_pending.empty()) {
        storeReady();
    }
}

void CImageManager::OnItemDoubleClicked(QListWidgetItem*) {
    const int row = m_pImgList->currentRow();
    m_pImgList->setCurrentItem(nullptr);
    m_pImgList->setCurrentRow(row);
    OnChangeImage();
}

void CImageManager::OnClearAll() {
    QWidget* boxParent = m_pMessageParent ? m_pMessageParent->parentWidget() : nullptr;
    const int answer = CInfoDlgWin::showAskMessageBox(
        t("Question"), t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to Delete All Images?"),
        m_pSettings, boxParent, nullptr, false);
    if (answer == 0) {
        m_pImgList->clear();
        m_images.clear();
        updateStates();
        update();
    }
}

void CImageManager::clearAll() {
    m_pImgList->clear();
    m_images.clear();
    updateStates();
    update();
}

void CImageManager::OnMoveFirst() {
    const int row = selectedRow();
    if (row < 1) {
        return;
    }
    m_images.move(row, 0);
    QListWidgetItem* item = m_pImgList->takeItem(row);
    m_pImgList->insertItem(0, item);
}

namespace {

// The writer format a file name's suffix stands for ("jpeg" for .jpg and
// .jpeg); empty for a suffix no picture writer knows.
QByteArray formatOfSuffix(const QString& path) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "jpg" || suffix == "jpeg") {
        return "jpeg";
    }
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

// The format of a stored file by its content ("jpeg", "png"); empty when
// it is no picture.
QByteArray formatOfContent(const QString& path) {
    QByteArray format = QImageReader::imageFormat(path);
    return format == "jpg" ? QByteArray("jpeg") : format;
}

} // namespace

void CImageManager::OnSaveImage() {
    int row = -1;
    const QImage* stored = selectedStoredImage(&row);
    if (!stored) {
        return;
    }
    const QImage image = *stored;
    const int id = m_images.at(row).id;
    QString folder = m_pSettings ? m_pSettings->valueMap.value(QStringLiteral("saveImage")) : QString();
    if (folder.isEmpty()) {
        // Never the disk's root: the collector's documents folder.
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    const QString filter = t("Image Files") + QStringLiteral(" (*.jpeg)") + QStringLiteral(";;") + t("Image Files") +
                           QStringLiteral(" (*.png)");
    const QString chosen =
        m_saveChooser ? m_saveChooser(this, t("Save image"), folder + QLatin1Char('/') + m_images.at(row).name +
                                                                  QStringLiteral(".jpeg"),
                                      filter)
                      : QString();
    if (chosen.isEmpty()) {
        return;
    }
    // In the stored file's own format the photo goes out as it was stored
    // (its quality, its tags); in another it is encoded upright, as it is
    // shown, at the store's quality. Both are done by the disk writer, so
    // the window waits neither on the encoding nor on the disk. As before,
    // a failed save is not reported in a box.
    const QString storedPath = m_pStorage->getNamebyID(id, false);
    const QByteArray format = formatOfSuffix(chosen);
    const auto done = [chosen](const hxplatform::DiskOutcome& outcome) {
        if (!outcome.ok && !outcome.cancelled) {
            qWarning().noquote() << "CImageManager: picture not saved:" << chosen << outcome.errorString;
        }
    };
    hxplatform::DiskWriter* writer = hxplatform::DiskWriter::shared();
    if (format.isEmpty()) {
        qWarning().noquote() << "CImageManager: picture not saved:" << chosen << "no picture format has that suffix";
    } else if (format == formatOfContent(storedPath)) {
        writer->copyFile(storedPath, chosen, hxplatform::DiskWriter::Flush::EachFile, this, done);
    } else {
        const int quality = m_pStorage->storedFormat().quality;
        writer->run(
            [image, chosen, format, quality](hxplatform::DiskWriter::Work&, QString* error) {
                QSaveFile file(chosen);
                if (!file.open(QIODevice::WriteOnly)) {
                    *error = file.errorString();
                    return false;
                }
                QImageWriter encoder(&file, format);
                encoder.setQuality(quality);
                if (!encoder.write(image)) {
                    *error = encoder.errorString();
                    return false;
                }
                if (!file.commit()) {
                    *error = file.errorString();
                    return false;
                }
                return true;
            },
            this, done);
    }
    if (m_pSettings) {
        m_pSettings->valueMap.insert(QStringLiteral("saveImage"), QFileInfo(chosen).absolutePath());
    }
}

void CImageManager::OnEditImageName() {
    if (m_pImgList->count() != m_images.size()) {
        return;
    }
    for (int i = 0; i < m_images.size(); ++i) {
        const QString text = m_pImgList->item(i)->text();
        if (text != m_images.at(i).name) {
            m_images[i].name = text;
            m_pImgList->reset();
            break;
        }
    }
}

void CImageManager::OnSelected(QListWidgetItem* item) {
    m_nPressedRow = item ? m_pImgList->row(item) : -1;
}

void CImageManager::OnMoved() {
    while (m_pImgList->count() > m_images.size()) {
        delete m_pImgList->takeItem(m_pImgList->count() - 1);
    }
    if (m_nPressedRow >= 0 && m_nPressedRow < m_pImgList->count() && m_nPressedRow < m_images.size()) {
        const int id = m_pImgList->item(m_nPressedRow)->data(Qt::UserRole).toInt();
        int target = -1;
        for (int i = 0; i < m_pImgList->count(); ++i) {
            if (i != m_nPressedRow && m_pImgList->item(i)->data(Qt::UserRole).toInt() == id) {
                target = i;
                break;
            }
        }
        if (target >= 0) {
            m_images.move(m_nPressedRow, target);
            for (int i = 0; i < m_pImgList->count() && i < m_images.size(); ++i) {
                QListWidgetItem* item = m_pImgList->item(i);
                item->setText(m_images.at(i).name);
                item->setIcon(iconOf(m_images.at(i).id));
                item->setData(Qt::UserRole, m_images.at(i).id);
            }
        }
    }
    m_pImgList->reset();
    m_nPressedRow = -1;
}

void CImageManager::resize(int w, int h) {
    QWidget::resize(w, h);
}

void CImageManager::resizeEvent(QResizeEvent* event) {
    const double s = m_dScale;
    const int w = width();
    const int h = height();
    const int f = getScaleFactor();
    const bool narrow = primaryScreenAtMost(1366);
    m_pSeparator->setProperty("asdfwefwefwfe", true);
    m_pSeparator->setStyleSheet(QStringLiteral("QLabel[asdfwefwefwfe=true] {  border-color: #B6B6B6; }"));
    const double c = circleLayoutScale(s, f);
    const int m = f != 75 ? 4 : 1;
    const int step = m_containers.isEmpty() ? 0 : 120 / m_containers.size();

    if (w - 40 * s > h) {
        int o = -2;
        int factor = 1;
        if (c == 1.5) {
            o = narrow ? -22 : -2;
            factor = 4;
        } else if (c != 1.0) {
            o = narrow ? -14 : 6;
            factor = 6;
        }
        const int x = f == 75 || c == 1.0 ? 2 : 4;
        for (int i = 0; i < m_containers.size(); ++i) {
            QWidget* host = m_containers.at(i).widget;
            AweasomePushButton* button = m_containers.at(i).button;
            if (!host || !button) {
                continue;
            }
            const int bh = button->height();
            const int y = int((step * i + (step - bh) / 2) * s + factor * m + o);
            host->move(x, y);
            if (y + bh < h || y > h) {
                host->QWidget::resize(button->size());
            } else {
                host->QWidget::resize(host->width(), qMax(h - y, 2) - 2);
            }
        }
        m_pImgList->move(int((4 * s + 35) * s), 1);
        m_pImgList->QWidget::resize(int(w - 40 * s), h - 2);
        m_pSeparator->setGeometry(int(28 * s), m, 1, h - m - 5);
    } else {
        int b = 0;
        int top = -2;
        int factor = 1;
        if (c == 1.5) {
            b = narrow ? -20 : 0;
            top = -1;
            factor = 4;
        } else if (c != 1.0) {
            b = narrow ? -15 : 5;
            top = -1;
            factor = 6;
        }
        const int d = f != 75 ? 4 : 3;
        for (int i = 0; i < m_containers.size(); ++i) {
            QWidget* host = m_containers.at(i).widget;
            AweasomePushButton* button = m_containers.at(i).button;
            if (!host || !button) {
                continue;
            }
            const int bw = button->width();
            const int x = int((step * i + (step - bw) / 2) * s + b + factor * m);
            host->move(x, top + d);
            if (x + bw < w || x > w) {
                host->QWidget::resize(button->size());
            } else {
                host->QWidget::resize(qMax(w - x, 2) - 2, host->height());
            }
        }
        m_pImgList->move(m, int((d + 35) * s));
        m_pImgList->QWidget::resize(w - 8, int(h - 43 * s));
        m_pSeparator->setGeometry(m, int(28 * s), w - m - 5, 1);
    }
    QWidget::resizeEvent(event);
}

void CImageManager::paintEvent(QPaintEvent*) {
    const QString own = property("isMassEdit").toString();
    if (m_pImgList->property("isMassEdit").toString() != own) {
        m_pImgList->setProperty("isMassEdit", property("isMassEdit"));
        m_pImgList->setStyleSheet(m_pImgList->styleSheet());
        restyleImgList();
    }
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CImageManager::slotEditedEvent() {
    if (m_pMassEditFlag && MassEdit::inMassEdit(this)) {
        MassEdit::mark(this, *m_pMassEditFlag ? QStringLiteral("true") : QStringLiteral("true|edited"));
    }
}

void CImageManager::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        slotEditedEvent();
    }
    event->accept();
}

void CImageManager::keyReleaseEvent(QKeyEvent* event) {
    if (m_pMassEditFlag) {
        *m_pMassEditFlag = false;
    }
    event->accept();
}

void CImageManager::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CImageManager::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void CImageManager::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
}

void CImageManager::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Desktop file references ("/.file/id=") do not exist on this
        // platform: the local path is used as it comes. Other files are
        // left out without a word.
        const QString path = url.toLocalFile();
        if (isImageSuffix(path)) {
            paths << path;
        }
    }
    addFiles(paths, true);
}
