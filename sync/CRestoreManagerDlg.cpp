/*
 * Lists the numbered copies found beside a database file and puts the chosen one back in its
 * place. ExecManager runs the dialog; its constructor builds the widgets, fills the table and then
 * connects the signals. Each row keeps the full path of its copy as user data in column 0, and
 * restore() reads that path back to know what to copy. The replacement itself goes through
 * replaceWithCopy, so the dialog is accepted only after the database file has really been
 * exchanged.
 */
#include "sync/CRestoreManagerDlg.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeTableWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/InertText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>

#include <cstdio>
#include "settings/ProgramText.h"

namespace {

// Copies `from` to `to` through a temporary file beside `to`, so that `to`
// is replaced in one step and only by a complete copy; its modification
// time becomes the time of the restore.
bool replaceWithCopy(const QString& from, const QString& to) {
    // Staying in the same directory keeps both names on one file system, which a rename needs to
    // work as a single step. The random base 36 suffix keeps two runs from sharing a temporary
    // name.
    const QString temp = to + QStringLiteral(".restoring-") +
                         QString::number(QRandomGenerator::global()->generate(), 36);
    // QFile::copy refuses to overwrite, so a leftover of the same name has to go first.
    QFile::remove(temp);
    // The size comparison catches a copy that was cut short; the contents are not compared.
    if (!QFile::copy(from, temp) || QFileInfo(temp).size() != QFileInfo(from).size()) {
        QFile::remove(temp);
        return false;
    }
    // QFile::rename fails when the target exists, as it does here, while the POSIX rename replaces
    // it. From this point on there is no temporary file left to remove.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    // setFileTime needs an open file, and ReadWrite opens it without truncating. The data is
    // already in place, so a failure to set the time does not turn the result into false.
    QFile restored(to);
    if (restored.open(QIODevice::ReadWrite)) {
        restored.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    return true;
}

} // namespace

// Only restore() calls accept(), so a result of 1 means the file was replaced and whatever the
// caller has loaded from it is out of date. Closing the window gives 0. The dialog is deleted here
// rather than left to live as long as its parent.
int CRestoreManagerDlg::ExecManager(CAppSettings* settings, const QString& dbFile, QWidget* parent) {
    auto* dialog = new CRestoreManagerDlg(settings, dbFile, parent);
    const int result = dialog->exec();
    dialog->setParent(nullptr);
    delete dialog;
    return result == QDialog::Accepted ? 1 : 0;
}

// The order matters: loadDBPreviews writes into widgets that createUI makes, and centring needs
// the final size. The selection signal is connected before row 0 is selected, because that signal
// is what enables the button. With no copies listed the button stays disabled.
CRestoreManagerDlg::CRestoreManagerDlg(CAppSettings* settings, const QString& dbFile, QWidget* parent)
    : QDialog(parent), settings(settings), dbFile(dbFile) {
    setWindowTitle(t("Restoration Manager"));
    setFixedSize(440, 300);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    createUI();
    centerWidgetToParent(this);
    loadDBPreviews();
    connect(restoreBtn, &QPushButton::clicked, this, &CRestoreManagerDlg::restore);
    connect(table, &QTableWidget::itemSelectionChanged, this,
            [this] { restoreBtn->setEnabled(table->currentRow() >= 0); });
    if (table->rowCount() > 0) {
        table->selectRow(0);
    }
}

CRestoreManagerDlg::~CRestoreManagerDlg() = default;

void CRestoreManagerDlg::createUI() {
    table = new AweasomeTableWidget(settings, QStringLiteral("CRestoreManagerDlg"), this);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({t("Items"), t("Date modified")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(true);

    restoreBtn = new QPushButton(t("Restore"), this);
    restoreBtn->setFixedSize(160, 20);
    restoreBtn->setEnabled(false);

    auto* caption = new QLabel(t("Choose version of DB (<i>this version will replace current version!</i>)"), this);
    caption->setWordWrap(true);
    name = new QLabel(this);
    path = new QLabel(this);
    InertText::makePlain(name); // a name and a path out of the copy's file
    InertText::makePlain(path);
    if (settings && settings->style) {
        const CAppStyle* style = settings->style.get();
        style->setWidgetStyle(caption, DLG_TOOL, WT_LABEL);
        style->setWidgetStyle(name, DLG_TOOL, WT_LABEL);
        style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        style->setWidgetStyle(restoreBtn, DLG_TOOL, WT_BUTTON);
        style->setWidgetStyle(table, DLG_TOOL, WT_LIST);
    }
    // Taken from the name label after styling, so the path follows the style's font: a 9 point
    // name gives a bold 7 point path. The lower limit of 1 keeps the size positive, as
    // setPointSizeF requires.
    QFont font = name->font();
    font.setPointSizeF(qMax(1.0, font.pointSizeF() - 2));
    font.setBold(true);
    path->setFont(font);

    auto* grid = new QGridLayout(this);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(name, 1, 0);
    grid->addWidget(path, 2, 0);
    grid->addWidget(table, 3, 0);
    grid->addWidget(restoreBtn, 4, 0, Qt::AlignHCenter);
}

void CRestoreManagerDlg::clear() {
    name->clear();
    path->clear();
    path->setToolTip(QString());
    // QTableWidget::clear() drops the header texts too but keeps the row count, hence the two
    // calls after it.
    table->clear();
    table->setRowCount(0);
    table->setHorizontalHeaderLabels({t("Items"), t("Date modified")});
}

void CRestoreManagerDlg::loadDBPreviews() {
    const QFileInfo file(dbFile);
    if (!file.exists() || !file.fileName().contains(QLatin1Char('.'))) {
        return;
    }
    clear();
    const QString placeholder = settings ? settings->imagesPath + QStringLiteral("noimage.png") : QString();
    CDataFile::sDBFile info;
    if (CDataFile::loadDBPreview(dbFile, info, placeholder, nullptr)) {
        name->setText(info.docName);
        path->setText(info.filePath);
        path->setToolTip(InertText::asTyped(info.filePath));
    }

    // Only "<file name>.NNN" is a copy of this database: "Old-Coins.hx.001"
    // belongs to another one.
    const QRegularExpression copyName(QLatin1Char('^') + QRegularExpression::escape(file.fileName()) +
                                      QStringLiteral("\\.[0-9]{3}$"));
    // Sorting by name puts ".000" before ".001", so the time check below compares neighbouring
    // copies. Symbolic links are not offered.
    const QFileInfoList entries =
        QDir(file.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    QDateTime previous;
    for (const QFileInfo& entry : entries) {
        if (!copyName.match(entry.fileName()).hasMatch()) {
            continue;
        }
        const QDateTime modified = entry.lastModified();
        // Saving leaves unchanged copies with the same time: show them once.
        const bool differs = !previous.isValid() || qAbs(previous.msecsTo(modified)) > 1000;
        // Updated for skipped copies as well, so each copy is compared with the one just before
        // it, not with the last one shown. Times of 0, 800 and 1600 ms give two gaps of 800 ms,
        // and only the first copy is listed.
        previous = modified;
        if (!differs) {
            continue;
        }
        CDataFile::sDBFile copy;
        if (!CDataFile::loadDBPreview(entry.absoluteFilePath(), copy, placeholder, nullptr)) {
            continue;
        }
        const int row = table->rowCount();
        table->insertRow(row);
        auto* count = new QTableWidgetItem(QString::number(copy.itemCount));
        // The path restore() will copy from; the visible text of this cell is only the item count.
        count->setData(Qt::UserRole, entry.absoluteFilePath());
        table->setItem(row, 0, count);
        table->setItem(row, 1, new QTableWidgetItem(modified.toString(Qt::TextDate)));
    }
}

void CRestoreManagerDlg::restore() {
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const int row = selected.first()->row();
    // An answer of 0 means yes; any other result leaves the database file untouched.
    if (CInfoDlgWin::showAskMessageBox(t("Question"),
                                       t("Are You sure?") + QStringLiteral("\r\n") +
                                           t("Do You want to restore this DB?"),
                                       settings, this, nullptr, true) != 0) {
        return;
    }
    const QString copy = table->item(row, 0) ? table->item(row, 0)->data(Qt::UserRole).toString() : QString();
    // Both files are checked again because either may have vanished since the list was filled. On
    // failure the dialog stays open after the warning, so another copy can be tried.
    if (QFileInfo(copy).isFile() && QFileInfo(dbFile).isFile() && replaceWithCopy(copy, dbFile)) {
        accept();
        return;
    }
    CInfoDlgWin::showInfoMessageBox(t("Warning"), t("DB wasn't restored"), settings, this);
}

void CRestoreManagerDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_PROMPT, false);
    }
}

void CRestoreManagerDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}

// The widget's own parent is not consulted. With a main window at left 100 and 1000 wide, a 440
// wide dialog lands at 100 + (1000 - 440) / 2 = 380.
void centerWidgetToParent(QWidget* widget) {
    if (!widget) {
        return;
    }
    QRect reference;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMainWindow*>(window)) {
            reference = window->geometry();
            break;
        }
    }
    if (reference.isNull()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            reference = screen->geometry();
        }
    }
    widget->move(reference.left() + (reference.width() - widget->width()) / 2,
                 reference.top() + (reference.height() - widget->height()) / 2);
}
