#pragma once
// Answers the program's message boxes and folder choosers while it lives, so
// that code under test which asks the user never blocks: every box's text
// is recorded and its first or second button pressed; a folder chooser is
// answered with a folder, or cancelled when that is empty.

#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include <functional>

// The lines a message box's label shows for a text: read as a page where
// the label takes it for rich text, as it stands otherwise.
inline QStringList shownLines(const QString& text) {
    QString shown = text;
    if (Qt::mightBeRichText(text)) {
        QTextDocument page;
        page.setHtml(text);
        shown = page.toPlainText();
    }
    shown.remove(QLatin1Char('\r'));
    return shown.split(QLatin1Char('\n'));
}

class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(bool pressOk = true) : m_pressOk(pressOk) {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(20);
    }

    QStringList texts;   // title + ": " + text of each box, in order
    QStringList folders; // answers for the folder choosers, used in order
    int choosersSeen = 0;
    QStringList startFolders; // the folder each chooser opened in
    // Runs on a box before it is answered (e.g. to edit the backup-folder
    // prompt); a box it closes is not answered again.
    std::function<void(CInfoDlgWin*)> onBox;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        if (auto* box = qobject_cast<CInfoDlgWin*>(modal)) {
            CInfoDlg* content = box->getContent();
            texts << box->windowTitle() + QStringLiteral(": ") + content->textLabel->text();
            if (onBox) {
                onBox(box);
                if (!box->isVisible()) {
                    return; // answered by onBox
                }
            }
            (m_pressOk ? content->okButton : content->cancelButton)->click();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            const QString folder = choosersSeen < folders.size() ? folders.at(choosersSeen) : QString();
            ++choosersSeen;
            startFolders << QDir::cleanPath(chooser->directory().absolutePath());
            if (folder.isEmpty()) {
                chooser->reject();
            } else {
                chooser->setDirectory(folder);
                static_cast<QDialog*>(chooser)->accept(); // QFileDialog::accept, reached through its base
            }
        }
    }

    QTimer m_timer;
    bool m_pressOk = true;
};
