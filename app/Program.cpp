#include "app/Program.h"

#include "app/CrashReporting.h"
#include "app/LogHandler.h"
#include "app/LogSending.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CEulaDlg.h"
#include "mainwindow/CURIEventFilter.h"
#include "mainwindow/HX.h"
#include "platform/DesktopServices.h"
#include "platform/WebEngineGate.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "settings/ProgramText.h"
#include "widgets/ScreenScale.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// How long a second start waits for an instance that is ending, and how long
// a relaunched instance waits for the one that started it to let go.
constexpr int kEndingInstanceWaitMs = 5000;
constexpr int kRelaunchWaitMs = 10000;

// The local socket of the running instance: one per settings folder, so
// instances with different settings (other users, tests) never meet.
QString instanceKey(const QString& settingsFolder) {
    const QByteArray hash = QCryptographicHash::hash(settingsFolder.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("HX_Tavrin_Hoardex_") + QString::fromLatin1(hash.left(16));
}

// The argument list in the form the application object keeps a reference to.
struct ArgumentVector {
    explicit ArgumentVector(const QStringList& arguments) {
        for (const QString& argument : arguments) {
            bytes.push_back(argument.toLocal8Bit());
        }
        for (QByteArray& b : bytes) {
            pointers.push_back(b.data());
        }
        pointers.push_back(nullptr);
        argc = int(bytes.size());
    }
    std::vector<QByteArray> bytes;
    std::vector<char*> pointers;
    int argc = 0;
};

QString absolutePathOrEmpty(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

int runProgram(int argc, char** argv, const std::function<void(HX*)>& windowMade) {
    // The environment of the libraries, before the application object reads it.
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QStringLiteral("Hoardex"));

    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) {
        rawArguments << QString::fromLocal8Bit(argv[i]);
    }
    sStartArguments start = prepareStartArguments(rawArguments);
    if (start.help) {
        std::fputs(usageText(QFileInfo(rawArguments.value(0)).fileName()).toLocal8Bit().constData(), stdout);
        return 0;
    }
    const QString databasePath = absolutePathOrEmpty(start.databasePath);
    // The web engine reads Chromium switches from the program's arguments:
    // none may take its connections around the gate.
    const QStringList droppedSwitches = hxplatform::dropEngineRouteSwitches(start.arguments);
    ArgumentVector appArguments(start.arguments);
    QApplication app(appArguments.argc, appArguments.pointers.data());

    // One instance per user: a second start hands its database over and ends.
    const QString settingsFolder = getSettingsLocationFolder();
    SingleInstance instance(settingsFolder, instanceKey(settingsFolder));
    if (!instance.acquire(start.relaunched ? kRelaunchWaitMs : 0)) {
        if (start.relaunched || instance.sendToRunning(databasePath)) {
            return 0;
        }
        // The running instance did not answer: it is ending. Wait for it.
        if (!instance.acquire(kEndingInstanceWaitMs)) {
            return 0;
        }
    }

    setLogFolder(reportFolder());
    makeLogsFileCopy();
    qInstallMessageHandler(customMessageHandler);

    CURIEventFilter fileOpenFilter;
    app.installEventFilter(&fileOpenFilter);

    QScreen* screen = QGuiApplication::primaryScreen();
    setRetinaModeEnabled(screen && screen->physicalDotsPerInch() < 45.0);
    setScaleScreenWidth(screen ? screen->geometry().width() : 0);
    QApplication::setFont(QFont(QStringLiteral("Arial"), 12));
    qDebug().noquote() << QStringLiteral("Start HX ") + QString::number(getHXVER(), 16);

    // Every connection of the web engine goes through the gate; its switches
    // must be in place before the first web page.
    hxplatform::startWebEngineGate(droppedSwitches);

    auto* window = new HX();
    // A relaunch (another database handed over) shows the window as the
    // ending instance left it.
    if (start.relaunched) {
        window->placeAsStored();
    }
    CDedorazor* content = window->dedorazor();
    if (windowMade) {
        windowMade(window);
    }
    content->setLogSender([content](std::function<void(bool, const QString&)> finished) {
        const QString endpoint = reportEndpoint(content->settings);
        if (endpoint.isEmpty()) {
            finished(false, t("No report address is set."));
            return;
        }
        sendLogsToServer(endpoint, [finished](bool sent) {
            finished(sent, sent ? QString() : t("The report service could not be reached."));
        });
    });
    QObject::connect(&instance, &SingleInstance::pathReceived, content, [window, content](const QString& path) {
        if (!path.isEmpty()) {
            content->listenUPDParam(path);
        }
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->raise();
        window->activateWindow();
    });

    // A file or an address the desktop has no program for is not dropped
    // without a word.
    hxplatform::setOpenFailureHandler([told = QPointer<CDedorazor>(content)](const QUrl& url) {
        if (told) {
            told->tellNotOpened(url);
        }
    });

    checkAndSendLogsToServer(content);

    if (!isHxsettingsFileExist(settingsFolder)) {
        auto* agreement = new CEulaDlg(content->settings, nullptr);
        agreement->exec();
        if (agreement->eulaResult != 0) {
            qDebug() << "CEulaDlg failed";
            qDebug() << kSaveLogsMessage;
            delete agreement;
            // Ends at once: the window's geometry is not stored.
            instance.release();
            std::fflush(stdout);
            std::_Exit(0);
        }
        delete agreement;
    }

    if (window->getNeedShowFullScreen()) {
        window->showFullScreen();
    } else if (window->getNeedShowMaximized()) {
        window->showMaximized();
    } else {
        window->show();
    }
    if (screen && !window->getNeedShowFullScreen() && !start.relaunched) {
        const QRect full = screen->geometry();
        window->move((full.width() - window->width()) / 2, (full.height() - window->height()) / 2);
    }

    if (!fileOpenFilter.lastUrl.isEmpty()) {
        content->listenUPDParam(fileOpenFilter.lastUrl);
    }
    if (!databasePath.isEmpty()) {
        content->listenUPDParam(databasePath);
    }

    const QString folder = reportFolder();
    google_breakpad::Init(folder.toUtf8().constData(), reportEndpoint(content->settings).toUtf8().constData(),
                          (folder + QStringLiteral("HXLogFile.log")).toUtf8().constData());

    const int exitCode = app.exec();

    qDebug().noquote() << QStringLiteral("Exit HX with code ") + QString::number(exitCode);
    qDebug() << kSaveLogsMessage;
    google_breakpad::CleanUp();
    // The content writes the settings file as it goes; only then may a
    // relaunched instance take over.
    delete window;
    instance.release();
    return exitCode;
}
