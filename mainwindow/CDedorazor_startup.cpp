// Tasks run once the content is built: the first-start copies of the sample
// databases, parser files and preview templates, the update and news checks
// and the add-on downloads.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CStatusWidget.h"
#include "platform/BoundedReply.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "widgets/CProgressDialog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

// Fills the user's local folders and then starts the network checks, with runStartupTasks()
// calling the steps in a fixed order. Hosts come from settings->valueMap through these keys, and
// the update host must be stored in settings before either check runs. The update and news checks
// share sendCheckRequest(), which builds its address with remoteUrl(). An empty QUrl means that
// the request or add-on source is skipped. The decisions whether to check or copy are made by
// functions that work from their arguments alone.
const QString CDedorazor::updateHostKey = QStringLiteral("updateHost");
const QString CDedorazor::addOnHostKey = QStringLiteral("addOnHost");
const QString CDedorazor::setupGuideKey = QStringLiteral("setupGuideUrl");

namespace {

// Four characters and the terminating zero fill the five bytes, so a longer suffix needs a wider
// array. copyParsers() appends each one to "parser", giving parser.prh for instance.
const char kParserNames[][5] = {".prh", ".prs", ".prb"};

// A folder that does not exist gives an empty list, which templatesNeedCopy() takes as a reason to
// copy.
QStringList htmlNames(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

} // namespace

// Zero stands for no automatic check, and any choice outside 1 to 3 ends there too.
int CDedorazor::updateCheckDays(int choice) {
    switch (choice) {
    case 1:
        return 1;
    case 2:
        return 7;
    case 3:
        return 30;
    default:
        return 0;
    }
}

bool CDedorazor::isUpdateCheckDue(int choice, const QDateTime& lastCheck, const QDateTime& now) {
    const int days = updateCheckDays(choice);
    if (days == 0) {
        return false;
    }
    // A settings file that never recorded a check asks at once.
    return !lastCheck.isValid() || lastCheck.addDays(days) < now;
}

QUrl CDedorazor::remoteUrl(const QString& host, const QString& path) {
    if (host.trimmed().isEmpty()) {
        return QUrl();
    }
    // The host setting has to carry its own scheme. A bare name would be parsed as a path, leaving
    // url.host() empty, and is rejected below.
    QUrl url(host.trimmed() + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return QUrl();
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return url;
    }
    // Plain http only to this machine (the tests' local server).
    const QHostAddress address(url.host());
    // QHostAddress parses only numeric addresses and stays null for a name, so localhost needs its
    // own comparison.
    const bool loopback = url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    return scheme == QLatin1String("http") && loopback ? url : QUrl();
}

// Only names that are also shipped count as present, so the user's own templates cannot hide a
// missing one. With three shipped and a local folder holding two of them plus one of the user's,
// present is 2, below 3, and the copy runs.
bool CDedorazor::templatesNeedCopy(const QStringList& localNames, const QStringList& resourceNames, bool refresh) {
    const QSet<QString> shipped(resourceNames.cbegin(), resourceNames.cend());
    int present = 0;
    for (const QString& name : localNames) {
        if (shipped.contains(name)) {
            ++present;
        }
    }
    return localNames.isEmpty() || present < resourceNames.size() || refresh;
}

void CDedorazor::runStartupTasks() {
    // sendCheckRequest() reads this value, so it has to be set before the two checks below.
    settings->updateHost = settings->valueMap.value(updateHostKey);
    if (settings->firstStart) {
        runFirstStartCopies();
    }
    copyParsers();
    copyPreviewTemplates();

    // The greeting of the start-up tick is not shown at a normal start.
    settings->startupState = 2;
    updateControlStatus(false, false);
    pStatusWidget->addStatus(StaticTranslate::t(QStringLiteral("Starting Tavrin Hoardex...")));
    pStartTimer = new QTimer(this);
    connect(pStartTimer, &QTimer::timeout, this, &CDedorazor::OnLUTimer);
    pStartTimer->start(1);
    // Setting this after start() is in time, because the first timeout needs the event loop to
    // run.
    startTicks = 5;

    if (isUpdateCheckDue(settings->updateCheck, settings->lastUpdateCheck, QDateTime::currentDateTime())) {
        // Set before the request goes out, so it already holds when the reply arrives.
        autoUpdateCheck = true;
        checkForUpdates();
    }
    checkForBanners();

    forcedAddOnUpdate = false;
    const QUrl parserIndex = parserBaseUrl(settings->valueMap.value(addOnHostKey));
    if (!parserIndex.isEmpty()) {
        // The source has to be in the list before onUpdateAddOns() is called below.
        addOnSources.append(QStringLiteral(".prh|") + parserIndex.toString());
    }
    onUpdateAddOns();
}

void CDedorazor::runFirstStartCopies() {
    const QString samples = settings->resourcesPath + QStringLiteral("samples");
    const QString documents = CAppSettings::getDefaultDocFolder();
    if (QFileInfo(samples).isDir()) {
        QDir().mkpath(documents);
        copyFolder(samples, documents, false);
    }
    // Runs after the copy so that the samples are already in the folder it is given.
    settings->findDatabases(documents);
    if (!settings->saveSettings()) {
        qDebug() << "CDedorazor: cannot write the settings file:" << settings->errorString();
    }
}

void CDedorazor::copyParsers() {
    const QString local = settings->getLocalDataPath() + QStringLiteral("/TavrinHX");
    bool missing = false;
    for (const char* suffix : kParserNames) {
        missing = missing || !QFileInfo::exists(local + QStringLiteral("/parser") + QLatin1String(suffix));
    }
    const QString shipped = settings->templatesPath + QStringLiteral("parsers");
    // One missing file is enough to copy the whole folder: with parser.prh and parser.prs in place
    // but no parser.prb, copyFolder() still gets the full set.
    if (missing && QFileInfo(shipped).isDir()) {
        QDir().mkpath(local);
        copyFolder(shipped, local, false);
    }
}

void CDedorazor::copyPreviewTemplates() {
    const QString local = settings->getLocalDataPath() + QStringLiteral("/TavrinHX/templatePreview3.hx/");
    const QString shipped = settings->templatesPath + QStringLiteral("templatePreview/");
    if (!QFileInfo(shipped).isDir()) {
        return;
    }
    if (templatesNeedCopy(htmlNames(local), htmlNames(shipped), settings->refreshPreviewTemplates)) {
        QDir().mkpath(local);
        copyFolder(shipped, local, true);
        // Cleared and saved after the copy, so that one refresh request does not force another
        // copy at every later start.
        settings->refreshPreviewTemplates = false;
        if (!settings->saveSettings()) {
            qDebug() << "CDedorazor: cannot write the settings file:" << settings->errorString();
        }
    }
}

// The manager is the only difference between the two checks, as URL and headers are the same.
// get() returns at once and the reply arrives later through the event loop.
void CDedorazor::sendCheckRequest(QNetworkAccessManager* manager) {
    const QUrl url = remoteUrl(settings->updateHost, QStringLiteral("/hxupd2.php"));
    if (url.isEmpty()) {
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Check for updates");
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    hxplatform::boundReply(manager->get(request), hxplatform::ReplyKind::Notice);
}

void CDedorazor::checkForUpdates() {
    sendCheckRequest(pUpdateManager);
}

void CDedorazor::checkForBanners() {
    sendCheckRequest(pBannerManager);
}
