#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

// The program's file and folder choosers. Each one is a window of its own
// over `parent`'s window, not a child of `parent`: a child would take the
// style sheets of the dialog or form it is opened from, and some themes'
// sheets draw its file list dark on dark. The chooser keeps the toolkit's
// own readable look in every theme. `start` is a folder, or a file whose
// folder opens with the file selected; an empty or missing one, or a bare
// file name, opens the user's documents folder. An empty result means the
// user cancelled.
namespace hxchooser {

QString existingFolder(QWidget* parent, const QString& caption, const QString& start,
                       QFileDialog::Options options = QFileDialog::ShowDirsOnly);
QString openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
QStringList openFiles(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter);

// Runs one of the toolkit's own dialogs (the print dialog) as the choosers
// run: made without a parent, it is shown as a window of its own centred
// over `parent`'s window, kept above it and modal for the program, in the
// toolkit's look. Returns the dialog's exec() result.
int runOver(QWidget* parent, QDialog& dialog);

} // namespace hxchooser
