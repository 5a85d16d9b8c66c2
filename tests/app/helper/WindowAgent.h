#pragma once
// Plays the user of a real Hoardex window in a child process of the tests.
// It writes what it sees to <folder>/log, one line per event, each line
// beginning with the process id:
//   start [relaunched]            the window was built
//   box <title> | <text>          a modal box came up (text of a message box,
//                                 else the box's class name); progress boxes
//                                 are left alone
//   answer <word>                 how it was answered
//   ready                         the answered box is gone, the window runs on
//   changed <records> <modified>  the first item was deleted
//   handed <address>: opened | not opened   what the desktop said of it
//   manager shown | manager gone  the database manager began or ended
//                                 waiting for the user in the window
//   holds <records> <modified>    the database open once the manager went
//   autosave tick                 the autosave timer fired (HX_AGENT_AUTOSAVE_MS)
//   window <x>,<y> <w>x<h>[ maximized] | <title>   the window's place,
//                                 state or title changed
//   exit <code>                   the event loop ended with this code
// What it does comes from the environment of the first process (a relaunched
// one only watches and answers nothing):
//   HX_AGENT_ANSWERS   the answers to the boxes in turn, comma-separated:
//                      yes, no, cancel, ok (a button's text), close (the
//                      window button); a box beyond them is closed
//   HX_AGENT_CHANGE    "1": once a database is open, delete its selected
//                      item with the program's own command
//   HX_AGENT_MANAGER   "1": once a database is open (and changed, with
//                      HX_AGENT_CHANGE), press the left bar's Open button
//   HX_AGENT_PICK      once the database manager shows: a file name, whose
//                      tile it double-clicks, or "home": press the left
//                      bar's Home button
//   HX_AGENT_GEOMETRY  "x,y,w,h": where to put the window once it is shown,
//                      or "max": maximise it
//   HX_AGENT_OPEN      an address or a file: once a database is open, hand
//                      it to the desktop as the window's commands do
//   HX_AGENT_AUTOSAVE_MS  once the database manager shows, the autosave
//                      timer runs at this interval instead of the setting's
//                      minutes, each tick logged after the window has had it
// The file <folder>/close-<pid> asks that process's window to close.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

class HX;
class QWidget;

class WindowAgent : public QObject {
    Q_OBJECT
public:
    WindowAgent(HX* window, const QString& folder);

    // Appends one line (prefixed with the process id) to <folder>/log.
    static void log(const QString& folder, const QString& line);

private:
    void poll();
    void answer(QWidget* box);
    void act();

    HX* m_window;
    QString m_folder;
    QStringList m_answers;
    bool m_change = false;
    bool m_openManager = false;
    QString m_handToDesktop;
    QString m_pick;
    int m_autosaveMs = 0;
    bool m_managerShown = false;
    QRect m_geometry;
    bool m_maximize = false;
    bool m_waitingForBox = false;
    QPointer<QWidget> m_answered;
    QString m_lastWindow;
    bool m_busy = false;
    bool m_closing = false;
};
