#pragma once
// The main window's content and the hub of the program: it owns the
// settings, the open database and the status line, and its slots are the
// main window's commands. The views, the ribbon bar and the commands join it
// as they are built.

#include <QString>
#include <QWidget>
#include <functional>

class CAppSettings;
class CDataFile;
class CStatusWidget;
class QHBoxLayout;
class QVBoxLayout;

class CDedorazor : public QWidget {
    Q_OBJECT
public:
    // Hands the current and the previous log to the report service;
    // `finished` receives whether the uploads were sent.
    using LogSender = std::function<void(std::function<void(bool sent)> finished)>;
    // Asks a yes/no question: 0 for yes, -1 for no or a closed box.
    using AskFunction = std::function<int(const QString& text, const QString& title)>;

    // parent: the main window HX.
    explicit CDedorazor(QWidget* parent);
    // Stores the window geometry into the settings and writes the settings file.
    ~CDedorazor() override;

    // The one content widget of the program (null while none exists).
    static CDedorazor* pDedorazor;

    CAppSettings* settings = nullptr; // child; loaded at construction
    CDataFile* datafile = nullptr; // owned; the open database (none at start)
    CStatusWidget* pStatusWidget = nullptr; // child, 220 x 44

    QString appTitle;
    bool autoSaveSuspended = false; // true between stopTmr() and startTmr()
    bool fullScreen = false; // set by the main window when it was last full screen

    // Installed by start-up: how logs reach the report service.
    void setLogSender(LogSender sender) { m_logSender = std::move(sender); }
    // Replaces the question box (tests answer without a dialog).
    void setAskFunction(AskFunction ask) { m_ask = std::move(ask); }

    void updateHxTitle();
    // Called by the main window when the pointer leaves it: hover clean-up.
    void leaveEvent();

public slots:
    // Takes a database path or file URL handed over by the desktop or by a
    // second start: registers it with the known databases and, when no
    // database is open, makes it the current database file. The file is not
    // read here. Ignored while a modal dialog runs (autosave suspended).
    void listenUPDParam(QString text);
    // Writes the log and uploads the current and the previous log. Unless
    // silent, says "Log sent" once the uploads were sent.
    void OnSendLogs(bool silent = false);
    // Exit handling and saving of the open database.
    void OnExit();
    void OnSaveDoc();
    // Backup commands (CDedorazor_backup.cpp). Backs the open database up
    // into a folder the user picks, with status lines.
    void manualBackupNow();
    void startTmr();
    void stopTmr();
    void resize(const QSize& size);
    void resize(int w, int h);

protected:
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildFrame();
    void placeStatusLine();
    int ask(const QString& text, const QString& title);

    // The frame of the content: the left bar and the right column with the
    // ribbon's place above the content host.
    QHBoxLayout* pMainLayout = nullptr;
    QWidget* pLeftBar = nullptr;
    QVBoxLayout* pLeftBarLayout = nullptr;
    QWidget* pRightColumn = nullptr;
    QVBoxLayout* pRightLayout = nullptr;
    QWidget* pContentHost = nullptr;
    QHBoxLayout* pContentLayout = nullptr;
    int topBarHeight = 60;

    LogSender m_logSender;
    AskFunction m_ask;
};
