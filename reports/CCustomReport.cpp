/*
 * Lists the report files of a folder and runs commands on the selected one. loadDBPreviews reads
 * the file headers into reportFiles, updateList turns them into rows, and currentEntry leads from
 * the current row back to its entry. Rows hold indexes into reportFiles, so commands that may
 * change the folder finish with loadDBPreviews and then updateList, in that order. OnItemChanged
 * follows the selection and sets the buttons, the preview and the row to restore later. Dialogs
 * are run through replaceable functions where one is set.
 */
#include "reports/CCustomReport.h"

#include "database/CDataFile.h"
#include "database/HxStreamReader.h"
#include "database/IImageStore.h"
#include "reports/CPaperSizeDlg.h"
#include "reports/CPaperSizeDlgWin.h"
#include "reports/CREPage.h"
#include "reports/CReportCreator.h"
#include "reports/CReportCreatorWin.h"
#include "reports/CReportPE.h"
#include "reports/PrintReportBlock.h"
#include "reports/ReportDialogs.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"
#include "widgets/InertText.h"

namespace {

constexpr QSize kManagerSize(650, 590);
// The explicit length of 20 takes in the 19 characters and the zero after them; without it
// QByteArray would stop before the zero and the comparison in loadDBPreview would fail.
const QByteArray kReportMagic("HoardexReportFile->", 20); // with its terminating zero
constexpr int kNewestVersion = 262;

} // namespace

CCustomReport::CCustomReport(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), dataFile(dataFile), settings(settings) {
    list = new AweasomeListWidget(settings, QStringLiteral("CCustomReport"), this);
    list->setGeometry(10, 10, 350, 480);
    list->setMovement(QListView::Static);
    list->setFlow(QListView::TopToBottom);
    list->setViewMode(QListView::ListMode);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->setDropIndicatorShown(true);
    connect(list, &QListWidget::itemSelectionChanged, this, &CCustomReport::OnItemChanged);

    preview = new QLabel(this);
    preview->setGeometry(380, 10, 256, 256);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background:transparent; border: none; }"));

    const QColor white(Qt::white);
    newButton = commandButton(t("New"), 0xF15B, white, 10, &CCustomReport::OnNew);
    copyButton = commandButton(t("Copy"), 0xF0C5, white, 95, &CCustomReport::OnCopy);
    addButton = commandButton(t("Add"), 0xF067, QColor(Qt::green), 180, &CCustomReport::OnAdd);
    deleteButton = commandButton(t("Delete"), 0xF00D, QColor(Qt::red), 270, &CCustomReport::OnDelete);
    editButton = commandButton(t("Edit"), 0xF044, white, 380, &CCustomReport::OnEdit);
    printButton = commandButton(t("Print"), 0xF02F, white, 470, &CCustomReport::OnPrint);
    pdfButton = commandButton(QStringLiteral("PDF"), 0xF1C1, white, 555, &CCustomReport::OnPDF);

    doneButton = new QPushButton(t("Done"), this);
    doneButton->setAutoDefault(false);
    doneButton->resize(80, 20);
    connect(doneButton, &QPushButton::clicked, this, &CCustomReport::OnOk);

    // Styling touches the list and all the buttons, so it waits until they exist. The headers must
    // be read before updateList can make rows of them.
    initStyle();
    loadDBPreviews();
    updateList();
}

// All command buttons share one row at y = 500, just below the list, which ends at 10 + 480 = 490.
// They differ only in text, glyph, colour, x and slot.
AweasomePushButton* CCustomReport::commandButton(const QString& text, int glyph, const QColor& color, int x,
                                                 void (CCustomReport::*slot)()) {
    auto* button = new AweasomePushButton(this, fa::icon(glyph), color, 0.5, false, true);
    button->setText(text);
    button->setTextColor(QColor(Qt::white));
    button->resize(80, 44);
    button->move(x, 500);
    connect(button, &QAbstractButton::clicked, this, slot);
    return button;
}

// Without settings or a style the widgets keep their plain look, but the frame is still sized and
// titled.
void CCustomReport::initStyle() {
    if (settings && settings->style) {
        const CAppStyle* style = settings->style.get();
        style->setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
        style->setWidgetStyle(doneButton, DLG_EDITOR, WT_OK_BUTTON);
        style->setWidgetStyle(list, DLG_EDITOR, WT_ITEM_LIST);
        for (AweasomePushButton* b :
             {newButton, copyButton, addButton, deleteButton, editButton, printButton, pdfButton}) {
            style->setWidgetStyle(b, DLG_EDITOR, WT_BUTTON);
            b->setBackgroundColor(style->generateStyleColor(QStringLiteral("AAAAAA"), 0),
                                  style->generateStyleColor(QStringLiteral("888888"), 0));
        }
    }
    hxreports::placeReportFrame(this, kManagerSize, t("Choose Report"));
}

// An empty result means that no folder is known; the "/" is added only to a real path, so callers
// can test for empty and otherwise append a file name directly.
QString CCustomReport::reportFolder() const {
    QString folder = dataFile && dataFile->storage ? dataFile->storage->getDocFolder() : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

// Gaps are filled first: with report1.hxr and report3.hxr present, the result is report2.hxr.
// Nothing is created, so the name stays free only until some file takes it. If all names up to
// last are taken, the last one is returned although it exists.
QString CCustomReport::freeFileName(int last) const {
    const QString folder = reportFolder();
    QString name;
    for (int n = 1; n <= last; ++n) {
        name = folder + QStringLiteral("report") + QString::number(n) + QStringLiteral(".hxr");
        if (!QFileInfo::exists(name)) {
            break;
        }
    }
    return name;
}

// Reads just the start of the file, in its stored order: magic, version, name, a number that is
// dropped, thumbnail. The entry is filled only after all reads have succeeded, so a truncated
// header leaves it alone.
bool CCustomReport::loadDBPreview(const QString& path, sDBFile& entry) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream stream(&file);
    stream.setVersion(12);
    HxStreamReader reader(stream);
    reader.uint32(); // the magic's length, not looked at
    const QByteArray magic = reader.raw(kReportMagic.size());
    if (!reader.ok() || magic != kReportMagic) {
        return false;
    }
    const qint32 version = reader.int32();
    // Only newer files are refused: version 262 is read, 263 is not.
    if (!reader.ok() || version > kNewestVersion) {
        return false;
    }
    const QString name = reader.string();
    reader.int32();
    QImage thumbnail = reader.image();
    if (!reader.ok()) {
        return false;
    }
    entry.path = path;
    entry.name = name;
    if (thumbnail.isNull() && settings) {
        thumbnail.load(settings->imagesPath + QStringLiteral("noimage.png"));
    }
    entry.thumbnail = thumbnail;
    return true;
}

// Replaces the entries that existing rows point to, so updateList has to follow before a row is
// used again. Files whose header cannot be read are left out of the list. The order is whatever
// the directory yields, as no sorting is asked for.
void CCustomReport::loadDBPreviews() {
    reportFiles.clear();
    const QString folder = reportFolder();
    if (folder.isEmpty()) {
        return;
    }
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.hxr")},
                                                     QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : names) {
        sDBFile entry;
        if (loadDBPreview(folder + name, entry)) {
            reportFiles.append(entry);
        }
    }
}

void CCustomReport::updateList() {
    // With signals blocked, clearing and refilling do not reach OnItemChanged; the call at the end
    // runs it once, on the finished list.
    const QSignalBlocker blocker(list);
    list->clear();
    for (int i = 0; i < reportFiles.size(); ++i) {
        auto* item = new QListWidgetItem(reportFiles.at(i).name, list);
        // The index is stored plus one, so that 0, which toInt gives for missing data, can mean no
        // entry. The third report carries 3 and currentEntry returns 2.
        item->setData(Qt::UserRole, i + 1);
    }
    // After the last of three reports is deleted, currentRow is still 2 but only rows 0 and 1
    // remain, so the first row is taken.
    if (currentRow < 0 || currentRow >= list->count()) {
        currentRow = 0;
    }
    if (list->count() > 0) {
        list->setCurrentRow(currentRow);
    }
    OnItemChanged();
}

int CCustomReport::currentEntry() const {
    const QListWidgetItem* item = list->currentItem();
    const int k = item ? item->data(Qt::UserRole).toInt() : 0;
    return k >= 1 && k <= reportFiles.size() ? k - 1 : -1;
}

// New and Add need no selected report and therefore stay enabled.
void CCustomReport::updateStatus() {
    const bool valid = currentEntry() >= 0;
    for (AweasomePushButton* b : {deleteButton, copyButton, editButton, printButton, pdfButton}) {
        b->setEnabled(valid);
    }
}

// Signals are not blocked here, so a change of row also updates the preview and currentRow. Paths
// must match exactly, in the form reportFolder() plus file name.
void CCustomReport::setCurentToPath(const QString& path) {
    for (int i = 0; i < list->count(); ++i) {
        const int k = list->item(i)->data(Qt::UserRole).toInt();
        if (k >= 1 && k <= reportFiles.size() && reportFiles.at(k - 1).path == path) {
            list->setCurrentRow(i);
            return;
        }
    }
}

void CCustomReport::OnItemChanged() {
    updateStatus();
    const int entry = currentEntry();
    if (entry < 0) {
        preview->clear();
        return;
    }
    const QImage& image = reportFiles.at(entry).thumbnail;
    preview->setPixmap(QPixmap::fromImage(image.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Remembered only for a valid entry, so that updateList can return to this row after a reload.
    currentRow = list->currentRow();
}

// The frame is not deleted here: callers still read results from it afterwards and then delete it
// themselves.
void CCustomReport::runDialog(QDialog* frame) {
    if (m_runner) {
        m_runner(frame);
    } else {
        frame->exec();
    }
}

void CCustomReport::OnNew() {
    auto* paper = new CPaperSizeDlgWin(settings, this, false, -5);
    paper->content->selPaperCombo();
    runDialog(paper);
    // The result, title and size are copied out before the dialog is deleted, since its content
    // goes with it.
    const bool confirmed = paper->content->m_nResult == 0;
    const QString name = paper->content->m_pTitle->text();
    // Converts the dialog's measures to page units: a width of 8 becomes 8 * 4 * 25.4 = 812.8.
    const QSizeF size(paper->content->m_dWidth * 4 * 25.4, paper->content->m_dHeight * 4 * 25.4);
    delete paper;
    if (!confirmed) {
        return;
    }
    const QString file = freeFileName(999999);
    auto* designer = new CReportCreatorWin(dataFile, settings, this, 0);
    CReportPE* editor = designer->creator->pageEditor;
    editor->name = name;
    if (editor->currentPage) {
        editor->currentPage->setPageSize(size);
    }
    // The editor gets the bare file name, without the folder that freeFileName puts in front.
    editor->fileName = QFileInfo(file).fileName();
    designer->creator->init();
    editor->OnZoomNormal();
    runDialog(designer);
    delete designer;
    // The folder is read again however the designer was closed, so a report saved in it shows up
    // at once.
    loadDBPreviews();
    updateList();
}

void CCustomReport::OnEdit() {
    const int entry = currentEntry();
    if (entry < 0) {
        return;
    }
    auto* designer = new CReportCreatorWin(dataFile, settings, this, 0);
    CReportPE* editor = designer->creator->pageEditor;
    // A report that cannot be read opens nothing: an empty designer under
    // its name would write over it on Save.
    if (!loadReport(entry, editor)) {
        delete designer;
        return;
    }
    // Keeps the name of the file that was read, so the design stays tied to that file and not to a
    // new one.
    editor->fileName = QFileInfo(reportFiles.at(entry).path).fileName();
    designer->creator->init();
    // The layout is the file it was read from: closed untouched, nothing asks to save it.
    designer->creator->unsaved = 0;
    runDialog(designer);
    delete designer;
    loadDBPreviews();
    updateList();
}

void CCustomReport::OnAdd() {
    const QString caption = t("Add Report");
    const QString start = CAppSettings::getDefaultDocFolder(QString());
    const QString filter = t("Report files") + QStringLiteral("(*.hxr)");
    const QString path = m_openName ? m_openName(caption, start, filter)
                                    : hxchooser::openFile(this, caption, start, filter);
    // An empty path, or one as short as "C:/", names no file to import.
    if (path.size() <= 3) {
        return;
    }
    // The import gets the next free report number instead of its own file name, so it cannot clash
    // with a listed file of the same name.
    QFile::copy(path, freeFileName(1000000));
    loadDBPreviews();
    updateList();
}

void CCustomReport::OnCopy() {
    const int entry = currentEntry();
    if (entry < 0) {
        return;
    }
    // The bytes are copied unchanged, including the name in the header, so both rows show the same
    // name until one is edited.
    QFile::copy(reportFiles.at(entry).path, freeFileName(1000000));
    loadDBPreviews();
    updateList();
}

void CCustomReport::OnDelete() {
    const int entry = currentEntry();
    if (entry < 0) {
        return;
    }
    const QString title = t("Question");
    const QString text = InertText::asTyped(t("Are You sure?") + QStringLiteral("\r\n") +
                                            t("Do You want to delete selected item?") + QStringLiteral("\r\n") +
                                            reportFiles.at(entry).name);
    const int answer = m_ask ? m_ask(title, text) : CInfoDlgWin::showAskMessageBox(title, text, settings, this);
    // Only the answer 0 deletes; any other value leaves the file in place.
    if (answer != 0) {
        return;
    }
    QFile::remove(reportFiles.at(entry).path);
    loadDBPreviews();
    updateList();
}

void CCustomReport::OnPrint() {
    printReport(0);
}

void CCustomReport::OnPDF() {
    printReport(1);
}

// This widget is only the content, so the window around it is what has to be closed.
void CCustomReport::OnOk() {
    if (QWidget* frame = window()) {
        frame->close();
    }
}

// Only raises a flag. printReport clears it at its start and looks at it after drawing each page,
// so the page in progress is still completed.
void CCustomReport::onStopReport() {
    stopped = true;
}

bool CCustomReport::preparePrintReportBlock(CREPage* page) {
    return hxreports::preparePrintReportBlock(page);
}

void CCustomReport::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    if (settings && settings->style) {
        QPainter painter(this);
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

// Only the Done button follows the size; the other widgets keep the places given in the
// constructor. The button is 80 wide, so half of that, 40, centres it: at 650 by 590 it sits at x
// = 285, y = 560.
void CCustomReport::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    doneButton->move(width() / 2 - 40, height() - 30);
    QWidget::resizeEvent(event);
}
