/*
 * Builds the pane's grid view, card list and scale popup, and passes events on to them. The
 * constructor makes the grid stack first, because the card list borrows its proxy and selection
 * model. One popup box serves two sliders, and the two popup slots switch which pair of slider and
 * label it shows. Presses and keys that reach the container go on to the grid view, and dropped
 * image files leave as a signal once the user agrees. The children sit in no layout, so
 * resizeEvent sizes them by hand.
 */
#include "views/CListWidget.h"

#include "settings/CAppSettings.h"
#include "views/CDataGridView.h"
#include "views/CGridDelegate.h"
#include "views/CListView.h"
#include "views/CMenu.h"
#include "views/CellColors.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "views/ICardDesigner.h"
#include "views/PixLabel.h"
#include "views/iconDelegate.h"
#include "views/viewItemDelegate.h"
#include "widgets/AweasomePushButton.h"

#include <QDebug>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QWidgetAction>

namespace {

// Written in lower case, because dropEvent lowers a file's suffix before looking it up here.
const QStringList imageSuffixes{"bmp", "gif", "png", "jpg", "jpeg", "tif", "tiff"};

QSlider* makeSlider(QWidget* parent, int minimum, int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setGeometry(5, 5, 100, 22);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setStyleSheet(QStringLiteral("background: transparent;"));
    return slider;
}

} // namespace

CListWidget::CListWidget(CStorage* imageStore, CAppSettings* appSettings, CDataFile* file,
                         CDataFile::sFormulaElement* condition, QWidget* parent)
    : QWidget(parent), dataFile(file), settings(appSettings), storage(imageStore), searchCondition(condition) {
    backdrop = new QWidget(this);
    backdrop->move(0, 7);
    backdrop->show();
    buildGrid();

    // Hidden until the owner shows the cards.
    cardList = new CListView(this);
    cardList->hide();
    cardList->move(0, 7);
    cardList->setMovement(QListView::Static);
    cardList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cardList->setSelectionBehavior(QAbstractItemView::SelectRows);
    cardList->setViewMode(QListView::IconMode);
    cardList->setResizeMode(QListView::Adjust);
    cardList->setSpacing(2);
    // Every card has the card size, so the list sizes one card instead of
    // asking for each of the records' sizes.
    cardList->setUniformItemSizes(true);
    cardList->setContextMenuPolicy(Qt::CustomContextMenu);
    cardDelegate = new viewItemDelegate(storage);
    cardList->setItemDelegate(cardDelegate);

    // Must come before any popup slot or applyGridRowHeight runs, since those use the sliders,
    // labels and box without a null test.
    buildScalePopup();

    noImageIcon = new QIcon(settings ? settings->imagesPath + QStringLiteral("noimage.png") : QString());
    // The model goes in first: setModel gives the view a selection model of its own, which the
    // next call replaces with the grid's. Both views must stand on the same proxy for the sharing
    // to work.
    cardList->setModel(proxy);
    cardList->setSelectionModel(gridView->selectionModel());
    setAcceptDrops(true);
}

CListWidget::~CListWidget() {
    // Item views do not own their delegates, so they are deleted here. This body runs before
    // QObject deletes the child views.
    delete cardDelegate;
    delete noImageIcon;
    delete thumbDelegate;
    delete gridDelegate;
    delete scaleMark;
}

void CListWidget::buildGrid() {
    gridView = new CDataGridView(dataFile, settings, QStringLiteral("CListWidget"), this);
    provider = new DataFileGridDataProvider(dataFile);
    provider->setCardOwner(this);
    auto* model = new DataGridModel(provider, true);
    // The grid view is the one owner of the grid model; the proxy lives as
    // long as this container.
    proxy = new SortFilterDataGridModel(model, false, this);
    gridView->setMapThroughProxy(true);
    gridView->setOwnsModel(true);
    gridView->setGridModel(model);
    gridView->setModel(proxy);

    gridView->setProperty("disableGradientBackground", true);
    gridView->verticalHeader()->hide();
    gridView->move(0, 6);
    gridView->setAlternatingRowColors(true);
    gridView->setShowGrid(false);

    gridDelegate = new CGridDelegate(dataFile, gridView, searchCondition);
    thumbDelegate = new iconDelegate(dataFile, gridView, storage);
    // The two painters point at each other, so both must exist before either link is set. A change
    // to how one of them is created or deleted has to consider the other.
    thumbDelegate->textPainter = gridDelegate;
    gridDelegate->picturePainter = thumbDelegate;
    gridView->setItemDelegate(gridDelegate);
    // A column's delegate takes precedence over the view's general one, so column 1 is painted by
    // thumbDelegate and the rest by gridDelegate.
    gridView->setItemDelegateForColumn(1, thumbDelegate);
}

void CListWidget::buildScalePopup() {
    scaleMenu = new CMenu(this);
    scaleBox = new QLabel;
    scaleBox->setObjectName(QStringLiteral("slinderContainer"));
    scaleBox->setFixedSize(150, 31);
    scaleBox->setStyleSheet(QStringLiteral("QLabel { background-color: white;  }"));
    scaleBox->setFrameShape(QFrame::NoFrame);
    auto* action = new QWidgetAction(scaleMenu);
    action->setDefaultWidget(scaleBox); // the menu owns the box from here
    scaleMenu->addAction(action);

    // Both slider and label pairs lie at the same place in the box, so only one pair may be shown
    // at a time. The card pair is the one visible at the start.
    cardScaleSlider = makeSlider(scaleBox, 25, 400, 100);
    cardScaleLabel = new QLabel(scaleBox);
    cardScaleLabel->setGeometry(110, 0, 40, 31);
    cardScaleLabel->setStyleSheet(QStringLiteral("font-size: 11pt;"));
    cardScaleLabel->setText(QString::number(cardScaleSlider->value()) + QStringLiteral("%"));

    rowHeightSlider = makeSlider(scaleBox, 22, 176, 22);
    rowHeightSlider->hide();
    rowHeightLabel = new PixLabel(settings, scaleBox);
    rowHeightLabel->setGeometry(110, 0, 45, 30);
    rowHeightLabel->setStyleSheet(QStringLiteral("font-size: 11pt;"));
    // The slider holds the unscaled height while the label shows real pixels: 22 at a text scale
    // of 1.5 reads 33.
    rowHeightLabel->setPixelSizeText(int(22 * CellColors::textScale(settings)));
    rowHeightLabel->hide();

    scaleMark = new QImage(drawScaleMark());
    scaleBox->setPixmap(QPixmap::fromImage(*scaleMark));
}

// Value 100 lies a fifth of the way along the card slider, (100 - 25) / (400 - 25) = 0.2, so the
// fixed columns below depend on that slider's range, position and width. The size comes from
// scaleBox, which must have its fixed size by now.
QImage CListWidget::drawScaleMark() const {
    // A small arrow under the 100 % position of the card slider.
    QImage mark(scaleBox->size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared before drawing.
    mark.fill(Qt::transparent);
    const int h = mark.height();
    QPainter p(&mark);
    p.drawLine(31, 0, 31, h - 1);
    p.drawLine(30, 0, 30, h - 1);
    // The foot widens by one pixel a side on each row: x 29 to 32, then 28 to 33, then 27 to 34 on
    // the last row.
    p.drawLine(29, h - 3, 29, h - 1);
    p.drawLine(32, h - 3, 32, h - 1);
    p.drawLine(28, h - 2, 28, h - 1);
    p.drawLine(33, h - 2, 33, h - 1);
    p.drawPoint(27, h - 1);
    p.drawPoint(34, h - 1);
    p.drawLine(26, h, 35, h); // one row below the image: clipped away
    return mark;
}

void CListWidget::setDataFile(CDataFile* file) {
    dataFile = file;
    // Both painters keep their own pointer to the database, so they are switched along with the
    // container, before the grid view changes over.
    gridDelegate->dataFile = file;
    thumbDelegate->dataFile = file;
    gridView->setDataFile(file);
}

void CListWidget::setCategoryChoice(const ICategoryChoice* choice) {
    provider->setCategoryChoice(choice);
}

void CListWidget::applyGridRowHeight(int value) {
    const double s = CellColors::textScale(settings);
    const int thumbs = dataFile ? std::max(1, int(dataFile->doc.thumbCount)) : 1;
    const int height = int(value * s);
    // With value 44, scale 1.5 and 2 thumbnails the icons are 158 x 64 in rows 66 high. A
    // thumbnail count of 0 is treated as 1.
    gridView->setIconSize(QSize(thumbs * 80 - 2, int(value * s - 2)));
    // Rows made after a reset take the default size, so it follows too.
    gridView->verticalHeader()->setMinimumSectionSize(1);
    gridView->verticalHeader()->setDefaultSectionSize(height);
    gridView->setRowsHeight(height);
    if (dataFile) {
        dataFile->localData.modified = true;
    }
    rowHeightLabel->setPixelSizeText(height);
}

void CListWidget::popUpUnder(QWidget* anchor, AweasomePushButton* hoverButton) {
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    scaleMenu->popup(QPoint(corner.x(), int(corner.y() + 0.7 * anchor->height()) + 19));
    // popup() sizes the menu by its own hint, so the box size is applied after it.
    scaleMenu->resize(scaleBox->size());
    // Both popups share one menu. Without this, each opening would add another connection, and
    // hiding the menu would also reach the button used before.
    disconnect(hoverConnection);
    if (hoverButton) {
        hoverConnection =
            connect(scaleMenu, &CMenu::hideEventSignal, hoverButton, &AweasomePushButton::leaveEventWrapper);
    }
}

void CListWidget::slotPopupScaleThumbs() {
    qDebug() << "CListWidget::slotPopupScaleThumbs()";
    cardScaleSlider->show();
    cardScaleLabel->show();
    rowHeightSlider->hide();
    rowHeightLabel->hide();
    scaleBox->setPixmap(QPixmap::fromImage(*scaleMark));
    // The anchors are QPointers, so a button that was never set or has been deleted reads as null
    // and no popup opens.
    if (scaleAnchors.cardViewButton) {
        popUpUnder(scaleAnchors.cardViewButton, scaleAnchors.cardScaleButton);
    }
}

void CListWidget::slotPopupScaleGrid() {
    qDebug() << "void CListWidget::slotPopupScaleGrid()";
    const int value = rowHeightSource ? rowHeightSource() : rowHeightSlider->value();
    {
        // Showing the current height is no change of it.
        const QSignalBlocker blocker(rowHeightSlider);
        rowHeightSlider->setValue(value);
    }
    // Read back from the slider, which clamps to 22 to 176: a source value of 200 is shown as 176.
    // The signals were blocked, so the label has to be set here.
    rowHeightLabel->setPixelSizeText(int(rowHeightSlider->value() * CellColors::textScale(settings)));
    rowHeightSlider->show();
    rowHeightLabel->show();
    cardScaleSlider->hide();
    cardScaleLabel->hide();
    // The mark belongs to the card slider's 100 % position and means nothing for row heights.
    scaleBox->setPixmap(QPixmap());
    if (scaleAnchors.rowHeightButton) {
        popUpUnder(scaleAnchors.rowHeightButton, scaleAnchors.rowHeightButton);
    }
}

void CListWidget::mousePressEvent(QMouseEvent* event) {
    qDebug() << "CListWidget mousepressevent";
    QWidget::mousePressEvent(event);
    if (!gridView->isHidden()) {
        gridView->mousePressEventWrapper(event);
    }
}

void CListWidget::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Works while the cards are shown too, because the selection is shared. The base handler
        // ignores the event, so accept() has to follow it to keep the key from going on to the
        // parent.
        emit gridView->itemDoubleClicked(gridView->lastSelectedItem());
        event->accept();
        return;
    }
    if (!gridView->isHidden()) {
        gridView->keyPressEventWrapper(event);
    }
}

void CListWidget::dragEnterEvent(QDragEnterEvent* event) {
    qDebug() << "dragEnterEvent !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
    event->acceptProposedAction();
}

void CListWidget::dropEvent(QDropEvent* event) {
    qDebug() << "dropEvent !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
    // Images can only become items in a database that has fields.
    if (!dataFile || dataFile->doc.docHeader.isEmpty() || !event->mimeData()->hasUrls()) {
        return;
    }
    QStringList paths;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
        // Without a dot lastIndexOf gives -1 and the suffix would be the whole path, hence the
        // separate test. A URL that is no local file gives an empty path. "photo.PNG" passes as
        // "png".
        if (!path.isEmpty() && path.contains(QLatin1Char('.')) && imageSuffixes.contains(suffix)) {
            paths << path;
        }
    }
    if (!paths.isEmpty() && ask(QStringLiteral("Create item(s) from images?"))) {
        emit pleaseCrateItemsFromImages(paths);
    }
}

bool CListWidget::ask(const QString& text) {
    if (askFunction) {
        return askFunction(text);
    }
    return QMessageBox::question(window(), QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The heights allow for the y offsets set at construction. In a pane 500 high the grid takes
    // 494 from y 6 down to the bottom edge, and the backdrop 492 from y 7, ending one pixel
    // sooner.
    backdrop->resize(width(), height() - 8);
    gridView->resize(width(), height() - 6);
    cardList->resize(width(), height() - 6);
}
