/*
 * Plays a user on a real window and logs what happens, so that a test in another process can
 * follow by reading the log. A 50 ms timer calls poll, which first deals with a modal box, then
 * reports changes of the manager and the window, and last lets act start at most one step. Steps
 * that may open a box run from the event loop under m_busy: the timer keeps ticking while such a
 * step is blocked inside its box, and answer can reply to it.
 */
#include "tests/app/helper/WindowAgent.h"

#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/COpenFileDlgWin.h"
#include "mainwindow/HX.h"
#include "platform/DesktopServices.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QUrl>

WindowAgent::WindowAgent(HX* window, const QString& folder)
    : QObject(window), m_window(window), m_folder(folder) {
    // The relaunched process leaves the variables unread, so its requests stay off and m_answers
    // stays empty. It still logs, and still obeys its close file.
    const bool relaunched = QCoreApplication::arguments().contains(QStringLiteral("HXRelaunched"));
    if (!relaunched) {
        // Empty parts are dropped, so an unset variable gives an empty list, and "ok,,close" gives
        // two answers, not three.
        m_answers = qEnvironmentVariable("HX_AGENT_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        m_change = qEnvironmentVariable("HX_AGENT_CHANGE") == QLatin1String("1");
        m_openManager = qEnvironmentVariable("HX_AGENT_MANAGER") == QLatin1String("1");
        m_handToDesktop = qEnvironmentVariable("HX_AGENT_OPEN");
        m_pick = qEnvironmentVariable("HX_AGENT_PICK");
        m_autosaveMs = qEnvironmentVariableIntValue("HX_AGENT_AUTOSAVE_MS");
        const QString geometry = qEnvironmentVariable("HX_AGENT_GEOMETRY");
        m_maximize = geometry == QLatin1String("max");
        const QStringList g = geometry.split(QLatin1Char(','));
        // "60,40,1100,720" gives four parts and a rectangle at 60,40 of 1100 by 720. "max" or an
        // unset variable gives one part, and m_geometry stays null, which act takes as nothing to
        // place.
        if (g.size() == 4) {
            m_geometry = QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
        }
    }
    log(m_folder, relaunched ? QStringLiteral("start relaunched") : QStringLiteral("start"));
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &WindowAgent::poll);
    timer->start(50);
}

// Static, so that main can log the exit code after the program's loop has ended. The file is
// opened and closed for each line, so a reader sees the line as soon as this returns. Several
// processes append to one log, told apart by the process id.
void WindowAgent::log(const QString& folder, const QString& line) {
    if (folder.isEmpty()) {
        return;
    }
    QFile file(folder + QStringLiteral("/log"));
    if (file.open(QIODevice::Append)) {
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' + line.toUtf8() + '\n');
    }
}

void WindowAgent::poll() {
    QWidget* box = QApplication::activeModalWidget();
    // Progress boxes go by themselves; they are no question.
    if (qobject_cast<CProgressDialog*>(box)) {
        return;
    }
    if (box && box != m_answered && box->isVisible()) {
        // Remembered at once, so that the ticks during the 150 ms delay do not schedule a second
        // answer to the same box. The guard turns null if the box is deleted before the delay is
        // over.
        m_answered = box;
        // Answered from the event loop, as a user would after a moment.
        QPointer<QWidget> guard(box);
        QTimer::singleShot(150, this, [this, guard] {
            if (guard) {
                m_waitingForBox = true;
                answer(guard);
            }
        });
        return;
    }
    if (box) {
        return;
    }
    // m_answered turns null by itself when the box is destroyed, so m_waitingForBox keeps the fact
    // that an answer was given. This comes before the m_busy check, as the step that opened the
    // box may still be running.
    if (m_answered || m_waitingForBox) {
        // The box is gone and the window still runs its loop.
        m_answered = nullptr;
        m_waitingForBox = false;
        log(m_folder, QStringLiteral("ready"));
    }
    if (m_busy) {
        return;
    }
    if (m_window->dedorazor()->managerRunning != m_managerShown) {
        m_managerShown = !m_managerShown;
        log(m_folder, m_managerShown ? QStringLiteral("manager shown") : QStringLiteral("manager gone"));
        CDataFile* data = m_window->dedorazor()->datafile;
        if (!m_managerShown && !data->isDocEmpty()) {
            log(m_folder, QStringLiteral("holds %1 %2").arg(data->doc.records.size()).arg(data->localData.modified));
        }
        if (m_managerShown && m_autosaveMs > 0) {
            // Queued: logged once the window's own handlers of the tick ran.
            QTimer* timer = m_window->dedorazor()->pAutoSaveTimer;
            connect(timer, &QTimer::timeout, this, [this] { log(m_folder, QStringLiteral("autosave tick")); },
                    Qt::QueuedConnection);
            timer->start(m_autosaveMs);
            // Cleared so that the tick is connected once. A manager shown again would otherwise
            // add a second connection and log each tick twice.
            m_autosaveMs = 0;
        }
    }
    // The title goes in last, since an earlier one holding a marker such as %1 would have it
    // replaced by a later arg.
    const QString place = QStringLiteral("%1,%2 %3x%4%5 | %6")
                              .arg(m_window->x())
                              .arg(m_window->y())
                              .arg(m_window->width())
                              .arg(m_window->height())
                              .arg(m_window->isMaximized() ? QStringLiteral(" maximized") : QString())
                              .arg(m_window->windowTitle());
    if (m_window->isVisible() && place != m_lastWindow) {
        m_lastWindow = place;
        log(m_folder, QStringLiteral("window ") + place);
    }
    act();
}

void WindowAgent::answer(QWidget* box) {
    QString text = QString::fromLatin1(box->metaObject()->className());
    if (auto* message = qobject_cast<CInfoDlgWin*>(box)) {
        text = message->getContent()->textLabel->text();
    }
    // simplified turns line breaks in the message into spaces, which keeps the event on one log
    // line.
    log(m_folder, QStringLiteral("box %1 | %2").arg(box->windowTitle(), text.simplified()));
    const QString word = m_answers.isEmpty() ? QStringLiteral("close") : m_answers.takeFirst();
    log(m_folder, QStringLiteral("answer ") + word);
    if (word != QLatin1String("close")) {
        // The whole trimmed text has to match, whatever its case: "ok" finds "OK". With no such
        // button the box is closed instead, and the answer is used up all the same.
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text().trimmed().compare(word, Qt::CaseInsensitive) == 0) {
                button->click();
                return;
            }
        }
        log(m_folder, QStringLiteral("no button ") + word);
    }
    box->close();
}

// Each step returns, so the next waits for a later tick. The order below is therefore the order of
// play: place the window, hand to the desktop, delete, open the manager, pick, close.
void WindowAgent::act() {
    if (!m_window->isVisible()) {
        return;
    }
    CDedorazor* content = m_window->dedorazor();
    if (m_maximize) {
        m_maximize = false;
        m_window->showMaximized();
        return;
    }
    if (!m_geometry.isNull()) {
        m_window->resize(m_geometry.size());
        m_window->move(m_geometry.topLeft());
        m_geometry = QRect();
        return;
    }
    // What opens a box runs from the event loop, so this timer answers it.
    const auto run = [this](std::function<void()> step) {
        // Set before the step is queued and cleared once it returns, so no other step starts in
        // between, even while a box holds this one up.
        m_busy = true;
        QTimer::singleShot(0, this, [this, step] {
            step();
            m_busy = false;
        });
    };
    if (!m_handToDesktop.isEmpty() && !content->datafile->isDocEmpty()) {
        const QString address = m_handToDesktop;
        m_handToDesktop.clear();
        run([this, address] {
            const bool opened = hxplatform::openUrl(QUrl::fromUserInput(address));
            log(m_folder, QStringLiteral("handed %1: %2").arg(address, opened ? "opened" : "not opened"));
        });
        return;
    }
    CDataFile* data = content->datafile;
    if (m_change && !data->isDocEmpty() && !data->doc.records.isEmpty() && content->listWidget &&
        content->listWidget->gridView->selectedItemsCount() > 0) {
        m_change = false;
        run([this, content, data] {
            content->OnDelItem();
            log(m_folder, QStringLiteral("changed %1 %2").arg(data->doc.records.size()).arg(data->localData.modified));
        });
        return;
    }
    // Waits for the deletion to be started, and m_busy then holds this back until "changed" is
    // logged.
    if (m_openManager && !m_change && !data->isDocEmpty() && content->pOpenButton) {
        m_openManager = false;
        run([content] { content->pOpenButton->click(); });
        return;
    }
    if (!m_pick.isEmpty() && m_managerShown && content->pDbManagerWin) {
        COpenFileDlg* manager = content->pDbManagerWin->getContent();
        if (m_pick == QLatin1String("home")) {
            m_pick.clear();
            run([content] { content->pHomeTabButton->click(); });
            return;
        }
        // dbFiles and the list share their row numbers, and the loop stops at the shorter one.
        // Without a match m_pick is kept, and the next tick looks again.
        for (int row = 0; row < manager->dbFiles.size() && row < manager->pList->count(); ++row) {
            if (QFileInfo(manager->dbFiles.at(row)->filePath).fileName() == m_pick) {
                m_pick.clear();
                run([manager, row] { emit manager->pList->itemDoubleClicked(manager->pList->item(row)); });
                return;
            }
        }
    }
    const QString close = m_folder + QStringLiteral("/close-") + QString::number(QCoreApplication::applicationPid());
    if (!m_closing && QFile::exists(close)) {
        m_closing = true;
        run([this] {
            // When the window refuses to close, the request file is removed, or the next tick
            // would ask again at once. A new file asks anew.
            if (!m_window->close()) {
                m_closing = false;
                QFile::remove(m_folder + QStringLiteral("/close-") +
                              QString::number(QCoreApplication::applicationPid()));
            }
        });
    }
}
