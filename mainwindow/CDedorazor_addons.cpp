// Keeping the add-ons up to date from the maker's add-on server: the parser
// file of the online look-ups and the item templates of the preview, and
// the Details menu from which the user picks the current layout's template.
//
// The chain is a row of reply handlers on addOnManager, one connected at a
// time: parser list -> (parser file) -> template list -> templates. The
// server publishes no signatures, so what is downloaded is checked instead:
// only the add-on host is asked, each file is bounded in size, a file is
// kept only when its reply came whole with a 2xx status and it reads (a
// parser file through the bounded parser-file reader, with every script
// compiled, never run, in a fresh sandbox), and it replaces the installed
// file in one rename. A file that fails leaves the installed one as it is.
#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "mainwindow/CTab.h"
#include "online/AddOnList.h"
#include "online/CParserTools.h"
#include "online/ParserFile.h"
#include "online/Script.h"
#include "online/ScriptSandbox.h"
#include "platform/BoundedReply.h"
#include "platform/NetworkAccess.h"
#include "preview/CItemPreview.h"
#include "settings/AddOnBounds.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CProgressDialog.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include "settings/ProgramText.h"
#include "widgets/InertText.h"

namespace {

const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/52.0.2743.116 Safari/537.36";
const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// Writes folder + name in one rename; refused when the path would not lie
// inside the folder.
bool writeWhole(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder + name;
    if (!CDedorazor::liesInside(folder, path)) {
        qDebug() << "CDedorazor: add-on file outside its folder refused:" << name;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qDebug() << "CDedorazor: add-on file not written:" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace

// ---- rules of the downloads ----

bool CDedorazor::isSafeAddOnName(const QString& name) {
    return addons::isSafeName(name);
}

bool CDedorazor::liesInside(const QString& folder, const QString& path) {
    return addons::liesInside(folder, path);
}

bool CDedorazor::parserFilePasses(const QByteArray& bytes) {
    scriptStruct set;
    if (ParserFile::read(bytes, set) != ParserFile::Result::Ok) {
        return false;
    }
    // The Function constructor compiles a body without calling it, and the
    // body cannot reach outside the function it becomes.
    QObject tools;
    ScriptSandbox sandbox(&tools);
    QJSValue compile = sandbox.engine()->globalObject().property(QStringLiteral("Function"));
    for (const scrLangLevel& parser : qAsConst(set.parsers)) {
        for (const QString& script : parser.scripts) {
            if (compile.callAsConstructor({QJSValue(script)}).isError()) {
                qDebug() << "CDedorazor: downloaded parser" << parser.name << "does not compile";
                return false;
            }
        }
    }
    return true;
}

QUrl CDedorazor::addOnUrl(const QString& address) const {
    if (!settings) {
        return QUrl();
    }
    const QUrl host = remoteUrl(settings->valueMap.value(addOnHostKey), QString());
    const QUrl url = remoteUrl(address, QString());
    if (host.isEmpty() || url.isEmpty() || url.scheme().compare(host.scheme(), Qt::CaseInsensitive) != 0 ||
        url.host().compare(host.host(), Qt::CaseInsensitive) != 0 || url.port() != host.port()) {
        return QUrl();
    }
    return url;
}

QString CDedorazor::templateBaseUrl() const {
    const QUrl base = settings ? remoteUrl(settings->valueMap.value(addOnHostKey), QStringLiteral("/hx/layouts3/"))
                               : QUrl();
    return base.isEmpty() ? QString() : base.toString();
}

QString CDedorazor::addOnFolder() const {
    return settings->getLocalDataPath() + QStringLiteral("/TavrinHX/");
}

QString CDedorazor::templateFolder() const {
    return addOnFolder() + QStringLiteral("templatePreview3") + QStringLiteral(".hx") + QLatin1Char('/');
}

bool CDedorazor::readCheckedReply(QNetworkReply* reply, QByteArray* body) const {
    if (!reply->isFinished()) {
        return false;
    }
    hxplatform::ReplyBody read = hxplatform::readReply(reply, addOnReplyBounds(settings));
    body->swap(read.bytes);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!read.ok() || status < 200 || status > 299) {
        return false;
    }
    // A reply that ends before its announced length was cut short (the
    // length counts the bytes sent, before any inflating).
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return !length.isValid() || reply->hasRawHeader("Content-Encoding") || length.toLongLong() == body->size();
}

QNetworkReply* CDedorazor::sendAddOnRequest(const QUrl& url) {
    QNetworkReply* reply = addOnManager->get(QNetworkRequest(url));
    hxplatform::boundReply(reply, addOnReplyBounds(settings));
    return reply;
}

QByteArray CDedorazor::qerRequest(QString url, bool* ok) {
    if (ok) {
        *ok = false;
    }
    const QUrl target = addOnUrl(url);
    if (target.isEmpty()) {
        return QByteArray();
    }
    QNetworkRequest request(target);
    request.setRawHeader("User-Agent", kUserAgent);
    request.setRawHeader("Accept", kAccept);
    // The manager, and with it a reply still running, goes on return.
    hxplatform::NetworkAccess manager(hxplatform::ReplyKind::AddOn, hxplatform::ConnectionGate::Reach::Endpoint);
    hxplatform::ReplyBounds bounds = addOnReplyBounds(settings);
    manager.setMaxBytes(bounds.maxBytes);
    QNetworkReply* reply = manager.get(request);
    bounds.timeLimitMs = addOnFileTimeoutMs;
    hxplatform::boundReply(reply, bounds);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    QByteArray body;
    const bool passed = readCheckedReply(reply, &body);
    if (ok) {
        *ok = passed;
    }
    return body;
}

// ---- the chain ----

void CDedorazor::loadNextAddOnSource() {
    if (addOnSources.isEmpty() || !addOnManager) {
        return;
    }
    // The handlers go first, so that the aborted request reaches none.
    disconnect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotRepFinPars);
    disconnect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotLoadParsersList);
    disconnect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotLoadItemTemplates);
    if (addOnReply) {
        addOnReply->abort();
    }
    const QString source = addOnSources.takeFirst();
    const int bar = source.indexOf(QLatin1Char('|'));
    addOnSuffix = source.left(bar);
    addOnBaseUrl = bar < 0 ? QString() : source.mid(bar + 1);
    connect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotRepFinPars);
    addOnReply = nullptr;
    const QUrl index = addOnUrl(addOnBaseUrl + QStringLiteral("index.php"));
    if (!index.isEmpty()) {
        addOnReply = sendAddOnRequest(index);
    }
}

void CDedorazor::slotRepFinPars(QNetworkReply* reply) {
    if (!settings || !reply || !addOnManager) {
        return;
    }
    reply->deleteLater();
    if (reply != addOnReply) {
        return;
    }
    addOnWatchdog.stop();
    addOnCancelled = false;
    QByteArray body;
    if (!readCheckedReply(reply, &body) || body == "<html></html>\r\n") {
        // An update the user asked for says why nothing came.
        if (forcedAddOnUpdate) {
            const QString stopped = hxplatform::boundError(reply);
            const QString reason = !stopped.isEmpty()                          ? stopped
                                   : reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                              : t("Its answer could not be read.");
            inform(InertText::asTyped(t("The script list could not be fetched.") + QStringLiteral("\r\n") + reason),
                   t("Update"));
        }
        return;
    }
    // A shipped parser file newer than the installed one replaces it first.
    CParserTools::loadParsers(settings, addOnSuffix);
    const scriptStruct installed = Script::loadParsers(addOnFolder(), addOnSuffix);

    addons::ParserListHead head;
    if (!addons::readParserListHead(body, &head)) {
        return;
    }
    parserFilesToLoad.append(head.file);
    if (head.version == installed.version && head.name == installed.name && !forcedAddOnUpdate) {
        requestTemplateList(&CDedorazor::slotRepFinPars);
        return;
    }
    if (addOnCancelled) {
        return;
    }
    if (loadingBarData) {
        loadingBarData->setWindowTitle(t("Updating") + QStringLiteral("..."));
        if (!addOnCancelled) {
            loadingBarData->setValue(0);
            loadingBarData->show();
        }
    }
    slotLoadParsersList(nullptr);
}

void CDedorazor::requestTemplateList(void (CDedorazor::*current)(QNetworkReply*)) {
    disconnect(addOnManager, &QNetworkAccessManager::finished, this, current);
    connect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotLoadItemTemplates,
            Qt::UniqueConnection);
    addOnReply = nullptr;
    if (addOnCancelled) {
        return;
    }
    const QUrl list = addOnUrl(templateBaseUrl() + QStringLiteral("index.php"));
    if (list.isEmpty()) {
        closeAddOnProgress();
        return;
    }
    addOnWatchdog.start(addOnWatchdogMs);
    addOnReply = sendAddOnRequest(list);
}

void CDedorazor::slotLoadParsersList(QNetworkReply* reply) {
    if (reply) {
        reply->deleteLater();
        if (reply != addOnReply) {
            return;
        }
    }
    addOnWatchdog.stop();
    if (addOnCancelled) {
        return;
    }
    if (!reply) {
        if (parserFilesToLoad.isEmpty()) {
            return;
        }
        disconnect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotRepFinPars);
        connect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotLoadParsersList,
                Qt::UniqueConnection);
    } else {
        loadedParserFiles.clear();
        QByteArray body;
        if (readCheckedReply(reply, &body) && parserFilePasses(body)) {
            loadedParserFiles.append(body);
        }
    }
    if (addOnCancelled) {
        return;
    }
    if (!parserFilesToLoad.isEmpty()) {
        addOnReply = nullptr;
        const QUrl file = addOnUrl(addOnBaseUrl + parserFilesToLoad.first());
        parserFilesToLoad.clear();
        loadedParserFiles.clear();
        if (!file.isEmpty()) {
            addOnWatchdog.start(addOnWatchdogMs);
            addOnReply = sendAddOnRequest(file);
            return;
        }
        // An address elsewhere is not asked: as if the file had failed.
    }
    if (loadingBarData) {
        loadingBarData->setValue(50);
    }
    QCoreApplication::processEvents();
    if (addOnCancelled || !QDir().mkpath(addOnFolder())) {
        return;
    }
    if (!loadedParserFiles.isEmpty()) {
        const QString name = QStringLiteral("parser") + addOnSuffix;
        // Written over the installed file in one rename; copies whose names
        // differ only in case would be read in its place, so they go after.
        if (writeWhole(addOnFolder(), name, loadedParserFiles.first())) {
            const QStringList entries = QDir(addOnFolder()).entryList(QDir::Files | QDir::Hidden);
            for (const QString& entry : entries) {
                if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0) {
                    QFile::remove(addOnFolder() + entry);
                }
            }
        }
    }
    requestTemplateList(&CDedorazor::slotLoadParsersList);
}

void CDedorazor::slotLoadItemTemplates(QNetworkReply* reply) {
    if (reply) {
        reply->deleteLater();
    }
    // A reply other than the chain's request is an old one: it changes nothing.
    if (!reply || reply != addOnReply) {
        return;
    }
    addOnWatchdog.stop();
    if (addOnCancelled) {
        return;
    }
    addOnReply = nullptr;
    QByteArray body;
    if (!readCheckedReply(reply, &body)) {
        closeAddOnProgress();
        return;
    }
    // Names become paths: entries whose file name or asset folder is not one
    // safe component are already left out.
    QList<addons::TemplateEntry> records = addons::readTemplateList(body);
    bool anyNew = forcedAddOnUpdate;
    for (const addons::TemplateEntry& record : qAsConst(records)) {
        anyNew = anyNew || !knownItemTemplates.contains(record.fileName);
    }
    // One new template brings all of them again; none, nothing.
    if (!anyNew) {
        records.clear();
    }
    if (addOnCancelled) {
        return;
    }
    if (!records.isEmpty()) {
        QDir().mkpath(templateFolder());
        double value = loadingBarData->value();
        double step = 0;
        if (loadingBarData->isVisible()) {
            loadingBarData->setValue(50);
            QCoreApplication::processEvents();
            step = 50.0 / records.size();
        } else {
            loadingBarData->setWindowTitle(t("Updating") + QStringLiteral("..."));
            loadingBarData->setStyleSheet(settings->style->dialogSheet);
            loadingBarData->show();
            loadingBarData->setValue(10);
            QCoreApplication::processEvents();
            step = 100.0 / records.size();
        }
        const QString base = templateBaseUrl();
        for (const addons::TemplateEntry& record : qAsConst(records)) {
            if (addOnCancelled) {
                return;
            }
            const QString name = record.folderName();
            const QString assetFolder = templateFolder() + name + QLatin1Char('/');
            if (!liesInside(templateFolder(), assetFolder)) {
                continue;
            }
            QDir(templateFolder()).mkdir(name);
            bool ok = false;
            const QByteArray page = qerRequest(base + QString::fromLatin1(QUrl::toPercentEncoding(record.fileName)), &ok);
            if (ok && !page.isEmpty() && writeWhole(templateFolder(), record.fileName, page)) {
                for (const QString& asset : record.assets) {
                    if (addOnCancelled) {
                        break;
                    }
                    if (!isSafeAddOnName(asset)) {
                        continue;
                    }
                    const QByteArray bytes = qerRequest(base + QString::fromLatin1(QUrl::toPercentEncoding(name)) +
                                                            QLatin1Char('/') +
                                                            QString::fromLatin1(QUrl::toPercentEncoding(asset)),
                                                        &ok);
                    if (ok && !bytes.isEmpty()) {
                        writeWhole(assetFolder, asset, bytes);
                    }
                }
            }
            value += step;
            loadingBarData->setValue(value - 1);
            QCoreApplication::processEvents();
        }
        if (addOnCancelled) {
            return;
        }
    }
    closeAddOnProgress();
    OnUpdateTemplatesSet();
    emit itemTemplatesLoaded();
}

void CDedorazor::closeAddOnProgress() {
    if (loadingBarData && loadingBarData->isVisible()) {
        loadingBarData->setValue(99);
        loadingBarData->close();
    }
}

void CDedorazor::slotDownloadDataClose() {
    addOnCancelled = true;
    addOnWatchdog.stop();
    if (loadingBarData) {
        loadingBarData->close();
    }
    if (addOnManager) {
        disconnect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotRepFinPars);
        disconnect(addOnManager, &QNetworkAccessManager::finished, this, &CDedorazor::slotLoadParsersList);
    }
    if (addOnReply) {
        QNetworkReply* running = addOnReply;
        addOnReply = nullptr;
        running->abort();
        running->deleteLater();
    }
    if (pTab && pTab->m_pUpdateScriptsButton) {
        pTab->m_pUpdateScriptsButton->setDown(false);
    }
    OnUpdateTemplatesSet();
}

// ---- the Details menu of item templates ----

void CDedorazor::OnUpdateTemplatesSet() {
    if (!pStyleMenu || !datafile || !layoutActionGroup || !settings || !pTab || !pTab->m_pDetailsMenu) {
        return;
    }
    AweasomePopupMenuColumnar* menu = pTab->m_pDetailsMenu;
    const double scale = pTab->getMenuItemScale();
    const int itemHeight = menu->getItemHeight();
    AweasomeAction* manager = pTab->m_pLayoutManagerAction;
    const QFont font = manager ? manager->getFontItem() : menu->getFontItem();

    menu->clearActions();
    // The menu only forgets its rows: the entries of the last build go here,
    // later, since a press on one of their rows may be what runs this.
    for (QAction* old : qAsConst(templateMenuEntries)) {
        disconnect(old, &QAction::triggered, this, &CDedorazor::OnTemplateSelected);
        layoutActionGroup->removeAction(old);
        old->deleteLater();
    }
    templateMenuEntries.clear();
    if (manager) {
        menu->addAction(manager);
    }
    templateMenuEntries.append(menu->addSeparator());
    AweasomeAction* builtIn = menu->addAction(scale, fa::check, t("Default") + QStringLiteral("  "));
    templateMenuEntries.append(builtIn);
    builtIn->setMinimumHeight(itemHeight);
    builtIn->setCheckable(true);
    builtIn->setData(QStringLiteral("default"));

    QList<CDataFile::layoutType>& layouts = datafile->layTemplList;
    int& current = datafile->doc.curLaySet;
    if (current >= layouts.size() || current < 0) {
        current = 0;
    }
    if (layouts.isEmpty()) {
        return;
    }
    const QString chosen = layouts.at(current).templ;
    builtIn->setChecked(chosen == QLatin1String("default"));
    layoutActionGroup->addAction(builtIn);
    connect(builtIn, &QAction::triggered, this, &CDedorazor::OnTemplateSelected);

    const QStringList files =
        QDir(templateFolder()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        auto* entry = new AweasomeAction(scale, fa::check, file.chopped(5) + QStringLiteral("  "), font, this);
        templateMenuEntries.append(entry);
        entry->setMinimumHeight(itemHeight);
        entry->setCheckable(true);
        entry->setData(file);
        entry->setChecked(file == chosen);
        menu->addAction(entry);
        layoutActionGroup->addAction(entry);
        connect(entry, &QAction::triggered, this, &CDedorazor::OnTemplateSelected);
    }
}

void CDedorazor::OnTemplateSelected() {
    if (!itemPreview || !datafile) {
        return;
    }
    QString chosen;
    for (QAction* action : layoutActionGroup->actions()) {
        auto* entry = qobject_cast<AweasomeAction*>(action);
        if (entry ? entry->isChecked() : action->isChecked()) {
            chosen = action->data().toString();
            break;
        }
    }
    QList<CDataFile::layoutType>& layouts = datafile->layTemplList;
    const int current = datafile->doc.curLaySet;
    if (current < 0 || current >= layouts.size()) {
        return;
    }
    layouts[current].templ = chosen;
    CDataFile::saveLayTemplList(datafile, &layouts);
    itemPreview->OnTemplateChange(nullptr);
}
