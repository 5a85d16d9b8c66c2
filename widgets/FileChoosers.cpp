#include "widgets/FileChoosers.h"

#include "platform/StandardFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace hxchooser {

int runOver(QWidget* parent, QDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    QWidget* owner = parent ? parent->window() : nullptr;
    if (owner) {
        dialog.winId(); // creates the native window, so that it can be tied to its owner
        if (dialog.windowHandle() && owner->windowHandle()) {
            dialog.windowHandle()->setTransientParent(owner->windowHandle());
        }
        QRect area = dialog.frameGeometry();
        area.moveCenter(owner->frameGeometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect available = screen->availableGeometry();
            area.moveLeft(qBound(available.left(), area.left(), qMax(available.left(), available.right() - area.width())));
            area.moveTop(qBound(available.top(), area.top(), qMax(available.top(), available.bottom() - area.height())));
        }
        dialog.move(area.topLeft());
    }
    return dialog.exec();
}

namespace {

QStringList run(QWidget* parent, QFileDialog& dialog) {
    if (runOver(parent, dialog) != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

// Where a chooser opens: `start` when its folder exists; a bare name, or a
// folder that is missing, in the user's documents folder, never in the
// working folder (the program's own, when it is started from there).
QString startOf(const QString& start) {
    // A folder that does not exist would be taken as a file name to select.
    QString documents = hxplatform::documentsFolder();
    if (!QFileInfo(documents).isDir()) {
        documents = QDir::homePath();
    }
    if (start.isEmpty()) {
        return documents;
    }
    const QFileInfo info(start);
    if (info.isRelative()) {
        return documents + QLatin1Char('/') + start;
    }
    if (info.isDir() || info.absoluteDir().exists()) {
        return start;
    }
    return documents;
}

QString first(const QStringList& files) {
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

QString existingFolder(QWidget* parent, const QString& caption, const QString& start, QFileDialog::Options options) {
    QFileDialog dialog(nullptr, caption, startOf(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(options | QFileDialog::ShowDirsOnly);
    return first(run(parent, dialog));
}

QString openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    QFileDialog dialog(nullptr, caption, startOf(start), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return first(run(parent, dialog));
}

QStringList openFiles(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    QFileDialog dialog(nullptr, caption, startOf(start), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return run(parent, dialog);
}

QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    QFileDialog dialog(nullptr, caption, startOf(start), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return first(run(parent, dialog));
}

} // namespace hxchooser
