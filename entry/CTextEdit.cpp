/*
 * Turns files dropped on a text box into link lines and keeps the box's mass-edit mark in step
 * with the user's actions. A drop walks its URLs one by one: qIsCopy settles copy or link from the
 * settings' mode or a question, copyIntoFolder does the copying, and the link goes in at the
 * caret. An answer can be written back to the settings and then governs later drops too. The marks
 * follow caret moves, erase keys and clicks, read together with the shared key flag.
 */
#include "entry/CTextEdit.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/MassEdit.h"
#include "widgets/ScrollArea.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>

namespace {

CAppSettings* settingsOf(CDataFile* dataFile) {
    return dataFile ? dataFile->settings : nullptr;
}

} // namespace

CTextEdit::CTextEdit(bool* keyFlag, QString styleName, QWidget* parent, CDataFile* dataFile)
    : AweasomePlainTextEdit(settingsOf(dataFile), styleName, parent), m_pKeyFlag(keyFlag), m_pDataFile(dataFile) {
    setAcceptDrops(true);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CTextEdit::slotEditText);
    QScrollBar* bar = verticalScrollBar();
    bar->setProperty("scroll_idProperty", true);
    bar->setStyleSheet(ScrollArea::getScrollBarStylesheet(settingsOf(dataFile), QStringLiteral("CTextEdit")) +
                       QStringLiteral(" CTextEdit QScrollBar[scroll_idProperty=true]:vertical { }"));
}

QString CTextEdit::customFilesFolder(const CDataFile* dataFile) {
    if (!dataFile) {
        return QString();
    }
    return CDataFile::imageFolderOf(dataFile->getCFilePath() + QLatin1Char('/'), dataFile->getCFileName()) +
           QStringLiteral("custom-files/");
}

// Mode 1 copies, mode 0 asks, other values link without asking. cancelled is only ever raised
// here, so the caller must start it at false.
bool CTextEdit::qIsCopy(bool& cancelled) {
    CAppSettings* settings = settingsOf(m_pDataFile);
    const int mode = settings ? settings->copyFilesMode : 0;
    if (mode == 1) {
        return true;
    }
    if (mode != 0) {
        return false;
    }
    int answer = -1;
    if (m_copyQuestion) {
        answer = m_copyQuestion();
    } else {
        answer = CInfoDlgWin::showAskAddUserFiles(
            StaticTranslate::t(QStringLiteral("Question")),
            StaticTranslate::t(QStringLiteral("Copy file inside database")) + QLatin1Char('\n') +
                StaticTranslate::t(QStringLiteral("or add shortcut?")),
            settings, nullptr);
    }
    switch (answer) {
    case 1:
        return true;
    // 101 and 100 are the lasting answers: they store mode 1 or 2, so later files bring no
    // question. Without settings there is nowhere to store them and the next file asks again.
    case 101:
        if (settings) {
            settings->copyFilesMode = 1;
        }
        return true;
    case 100:
        if (settings) {
            settings->copyFilesMode = 2;
        }
        return false;
    case -1:
        cancelled = true;
        return false;
    default:
        return false;
    }
}

bool CTextEdit::copyIntoFolder(const QString& source, const QString& folder) {
    CAppSettings* settings = settingsOf(m_pDataFile);
    const QString name = QFileInfo(source).fileName();
    const QString target = folder + name;
    // An existing file of that name is kept, and the dropped one gets neither a copy nor a link.
    if (QFileInfo::exists(target)) {
        CInfoDlgWin::showInfoMessageBox(StaticTranslate::t(QStringLiteral("Error")),
                                        StaticTranslate::t(QStringLiteral("File already exist")) +
                                            QStringLiteral("<br>\"") + name.toHtmlEscaped() + QLatin1Char('"'),
                                        settings, this);
        return false;
    }
    if (!QFile::copy(source, target)) {
        // Only a file that is really there gets a link.
        CInfoDlgWin::showInfoMessageBox(StaticTranslate::t(QStringLiteral("Error")),
                                        StaticTranslate::t(QStringLiteral("Can't copy file")) +
                                            QStringLiteral("<br>\"") + name.toHtmlEscaped() + QLatin1Char('"'),
                                        settings, this);
        return false;
    }
    return true;
}

// Drags without URLs stay unaccepted and do not reach the base class, so dragged text is not
// inserted.
void CTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CTextEdit::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void CTextEdit::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
}

void CTextEdit::dropEvent(QDropEvent* event) {
    const QString folder = customFilesFolder(m_pDataFile);
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
    }
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    QTextCursor cursor = textCursor();
    // Each link starts with a newline, so the caret first leaves the middle of its line.
    // textCursor() gives a copy, which takes effect through setTextCursor.
    cursor.movePosition(QTextCursor::EndOfLine);
    setTextCursor(cursor);

    CAppSettings* settings = settingsOf(m_pDataFile);
    bool cancelled = false;
    for (const QUrl& dropped : urls) {
        // Desktop file references ("/.file/id=") do not exist on this
        // platform: the local path is used as it comes.
        const QString path = dropped.toLocalFile();
        // A URL that is not a local file, such as a web address, has an empty local path.
        if (path.isEmpty()) {
            continue;
        }
        // Read again for each file: an answer of 100 to the first one sets mode 2, and the rest
        // are linked at once.
        const bool askFirst = !settings || settings->copyFilesMode != 2;
        if (askFirst && qIsCopy(cancelled)) {
            if (!folder.isEmpty() && copyIntoFolder(path, folder)) {
                insertPlainText(QStringLiteral("\ncustom-files:///") +
                                QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).fileName())));
            }
            continue;
        }
        // Closing the question ends the drop; files handled before it keep their copies and links.
        if (cancelled) {
            break;
        }
        insertPlainText(QLatin1Char('\n') + QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()));
    }
}

// Runs on caret moves, whether typed, clicked or set by code. With the key held, the mark is
// written without its edited part.
void CTextEdit::slotEditText() {
    if (MassEdit::inMassEdit(this)) {
        MassEdit::mark(this, keyHeld() ? QStringLiteral("true") : QStringLiteral("true|edited"));
    }
}

void CTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // These keys can change the text without moving the cursor.
    if (!isReadOnly() && erase && !keyHeld() && MassEdit::inMassEdit(this)) {
        MassEdit::markEdited(this);
    }
    AweasomePlainTextEdit::keyPressEvent(event);
}

void CTextEdit::keyReleaseEvent(QKeyEvent* event) {
    if (m_pKeyFlag) {
        *m_pKeyFlag = false;
    }
    AweasomePlainTextEdit::keyReleaseEvent(event);
}

// Marked before the base class moves the caret: slotEditText then runs with the key still held and
// does not put the edited mark back.
void CTextEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && keyHeld() && MassEdit::inMassEdit(this)) {
        MassEdit::markUntouched(this);
    }
    AweasomePlainTextEdit::mousePressEvent(event);
}

void CTextEdit::ready() {
    if (MassEdit::inMassEdit(this)) {
        MassEdit::markUntouched(this);
    }
}

void CTextEdit::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    AweasomePlainTextEdit::focusOutEvent(event);
}
