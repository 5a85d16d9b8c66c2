#include "images/CImageManager.h"

#include "database/CDataFile.h"
#include "images/CImgAdj.h"
#include "images/CImgAdjWin.h"
#include "images/CStorage.h"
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
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStyleOption>
#include <QUrl>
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

std::unique_ptr<CProgressDialog> loadingWindow(CAppSettings* settings, int files, QWidget* parent) {
    auto progress = std::make_unique<CProgressDialog>(
        parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    if (settings && settings->style) {
        progress->setStyleSheet(settings->style->generalSheet + settings->style->progressBarSheet);
    }
    progress->setRange(0, files);
    progress->hideCancelButton();
    progress->setLabelText(t("Loading..."));
    progress->setWindowTitle(t("Loading..."));
    progress->setModal(true);
    progress->show();
    progress->setValue(0);
    QCoreApplication::processEvents();
    return progress;
}

} // namespace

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
    if (!m_pStorage || !m_pImgList) {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("Internal error, please try again"), m_pSettings,
                                        m_pMessageParent);
        return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_pImgList->count() >= m_nMaxCount) {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("You have added max number of images!"), m_pSettings,
                                        m_pMessageParent);
        updateStates();
        QGuiApplication::restoreOverrideCursor();
        return false;
    }
    if (path.size() >= 4) {
        // A file of the user's: decoded at most at the size it is stored at
        // (or the smaller one it is scaled to on adding), so a large scan
        // fits the budget; refused with the reason when even that does not.
        hxplatform::PictureBudget budget;
        const bool scale = m_bScaleOnAdd && m_scaleOnAddSize.isValid();
        const QSize stored = m_pStorage->storedSizeLimit();
        QSize fitInside = scale ? m_scaleOnAddSize : stored;
        if (scale && stored.isValid()) {
            fitInside = fitInside.boundedTo(stored);
        }
        QImage image = budget.decodeFile(path, fitInside);
        if (image.isNull()) {
            qWarning().noquote() << "CImageManager: picture not added:" << path << budget.refusal();
            QGuiApplication::restoreOverrideCursor();
            showCorrupted(path, budget.refusal());
            return false;
        }
        if (m_bScaleOnAdd && m_scaleOnAddSize.isValid()) {
            image = image.scaled(m_scaleOnAddSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // Stored by the store's rule for pictures of files: a photo within
        // the stored size keeps its own bytes.
        const QByteArray bytes = CStorage::storedForm(m_pStorage->storedFormat(), path, image);
        idNameImg entry = m_pStorage->addStoredForm(path, bytes);
        if (entry.id < 0) {
            QGuiApplication::restoreOverrideCursor();
            showCorrupted(path);
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            entry.name = QFileInfo(path).baseName();
            m_images << entry;
            auto* item = new QListWidgetItem(iconOf(entry.id), entry.name);
            item->setData(Qt::UserRole, entry.id);
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
            m_pImgList->addItem(item);
            item->setSelected(true);
            m_pImgList->setCurrentItem(item);
        }
    }
    updateStates();
    update();
    QGuiApplication::restoreOverrideCursor();
    return true;
}

void CImageManager::addFiles(const QStringList& paths) {
    std::unique_ptr<CProgressDialog> progress = loadingWindow(m_pSettings, paths.size(), this);
    for (int i = 0; i < paths.size(); ++i) {
        if (!addImage(paths.at(i))) {
            break;
        }
        progress->setValue(i);
        QCoreApplication::processEvents();
    }
    progress->close();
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
    addFiles(files);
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
        // The result shares the dialog's buffer: store it before the window goes.
        std::unique_ptr<QImage> adjusted(content->m_resultImage.toQImage());
        const idNameImg entry = adjusted ? m_pStorage->addImage(adjusted.get(), QString()) : idNameImg{-1, QString()};
        if (entry.id < 0) {
            showCorrupted(QString());
        } else {
            m_images[row].id = entry.id;
            if (QListWidgetItem* item = m_pImgList->item(row)) {
                item->setIcon(iconOf(entry.id));
                item->setData(Qt::UserRole, entry.id);
            }
            m_pImgList->setGridSize(QSize(m_nIconWidth + 8, m_nIconHeight + 32));
        }
    }
    delete window;
    updateStates();
    update();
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

void CImageManager::OnSaveImage() {
    int row = -1;
    const QImage* stored = selectedStoredImage(&row);
    if (!stored) {
        return;
    }
    const QImage image = *stored;
    const QString folder = m_pSettings ? m_pSettings->valueMap.value(QStringLiteral("saveImage")) : QString();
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
    image.save(chosen);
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
    const QList<QUrl> urls = event->mimeData()->urls();
    std::unique_ptr<CProgressDialog> progress = loadingWindow(m_pSettings, urls.size(), this);
    for (int i = 0; i < urls.size(); ++i) {
        // Desktop file references ("/.file/id=") do not exist on this
        // platform: the local path is used as it comes.
        const QString path = urls.at(i).toLocalFile();
        if (!isImageSuffix(path)) {
            continue;
        }
        if (!addImage(path)) {
            break;
        }
        progress->setValue(i);
        QCoreApplication::processEvents();
    }
    progress->close();
}
