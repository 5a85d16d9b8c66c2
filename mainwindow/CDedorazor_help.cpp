// The help commands (manual, support and feature-request mails, the About
// box), the image click of the preview and the password change.
#include "mainwindow/CDedorazor.h"

#include "images/CStorage.h"
#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/CTab.h"
#include "platform/DesktopServices.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrlQuery>
#include "settings/ProgramText.h"

// Opens web pages, mail drafts and pictures in the desktop's programs, shows the About box and
// changes the database password. Page and mail addresses are read from the settings map; the pages
// pass through openSettingPage, the mails through sendMail, and both end in openOrTell, which
// reports a missing address or a failed start. A clicked picture takes another path: it opens only
// when its real location is inside a folder of the image store. Failures are told through inform,
// so one hook can replace the message box for them.
const QString CDedorazor::webSiteKey = QStringLiteral("webSiteUrl");
const QString CDedorazor::supportMailKey = QStringLiteral("supportMail");
const QString CDedorazor::whatsNewKey = QStringLiteral("whatsNewUrl");
const QString CDedorazor::downloadPageKey = QStringLiteral("downloadPageUrl");
const QString CDedorazor::platformSuffix = QStringLiteral(" for Linux");

namespace {

// Whether `path` lies inside `folder` (both canonical; an empty folder holds nothing).
bool liesIn(const QString& path, const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps sibling folders out: /data/db must not match /data/db2/a.png. A folder
    // that does not exist has an empty canonical path and holds nothing.
    return !canonical.isEmpty() && path.startsWith(canonical + QLatin1Char('/'));
}

} // namespace

QString CDedorazor::versionText(quint32 packed) {
    // Each part takes one byte and higher bits are dropped: 0x010203 gives 1.2.3.
    return QStringLiteral("%1.%2.%3").arg((packed >> 16) & 0xFF).arg((packed >> 8) & 0xFF).arg(packed & 0xFF);
}

void CDedorazor::inform(const QString& text, const QString& title) {
    // A set m_info takes the message in place of the message box; note that the box expects the
    // title first.
    if (m_info) {
        m_info(text, title);
    } else {
        CInfoDlgWin::showInfoMessageBox(title, text, settings, this);
    }
}

QString CDedorazor::notOpenedText(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        return QFileInfo(url.toLocalFile()).isDir()
                   ? t("No file manager could be started to show the folder %1.").arg(path)
                   : t("No program could be started to open %1.").arg(path);
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return t("No web browser could be started to open %1.").arg(url.toDisplayString());
    }
    if (scheme == QLatin1String("mailto")) {
        // The path of a mailto address is the mail address alone, so subject and body stay out of
        // the message.
        return t("No mail program could be started to write to %1.").arg(url.path());
    }
    return t("No program could be started to open %1.").arg(url.toDisplayString());
}

void CDedorazor::tellNotOpened(const QUrl& url) {
    // The address may come from a web page's or a dialog's handler: the box
    // waits until that has returned.
    QTimer::singleShot(0, this, [this, url] { inform(notOpenedText(url), t("Message")); });
}

// Returns true only when openUrlQuietly reported success; both failures have been passed to inform
// by the time it returns false.
bool CDedorazor::openOrTell(const QUrl& url, const QString& noAddress) {
    if (url.isEmpty()) {
        inform(noAddress, t("Message"));
        return false;
    }
    if (!hxplatform::openUrlQuietly(url)) {
        inform(notOpenedText(url), t("Message"));
        return false;
    }
    return true;
}

void CDedorazor::openSettingPage(const QString& key, const QString& noAddress) {
    openOrTell(remoteUrl(settings->valueMap.value(key), QString()), noAddress);
}

void CDedorazor::OnManual() {
    openSettingPage(COpenFileDlg::manualUrlKey, t("No address is set for the user guide."));
    if (pTab && pTab->m_pUserGuideButton) {
        pTab->m_pUserGuideButton->leaveEventWrapper();
    }
}

// The support address is a plain mail address; anything that could add
// header fields of its own ("?", "&") or name no mail box is not used.
void CDedorazor::sendMail(const QString& subject, const QString& body) {
    const QString address = settings->valueMap.value(supportMailKey).trimmed();
    if (address.isEmpty() || !address.contains(QLatin1Char('@')) || address.contains(QLatin1Char('?')) ||
        address.contains(QLatin1Char('&')) || address.contains(QLatin1Char(' '))) {
        inform(t("No support mail address is set."), t("Message"));
        return;
    }
    QUrl url(QStringLiteral("mailto:") + address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Subject"), subject);
    // Without a text the body item is left out altogether, as for support requests.
    if (!body.isEmpty()) {
        query.addQueryItem(QStringLiteral("body"), body);
    }
    url.setQuery(query);
    // The address cannot be empty at this point, so the message for a missing address can be.
    openOrTell(url, QString());
}

void CDedorazor::OnSupport() {
    sendMail(QStringLiteral("Support request for") + QStringLiteral(" Tavrin Hoardex") + platformSuffix, QString());
}

void CDedorazor::OnRequest(bool isContact) {
    // A contact mail starts empty; a feature request brings its opening words along.
    sendMail(QStringLiteral("New feature request for") + QStringLiteral(" Tavrin Hoardex") + platformSuffix,
             isContact ? QString() : QStringLiteral("Hello,\nI would like to request new features:"));
}

void CDedorazor::OnContact() {
    OnRequest(true);
    if (pTab && pTab->m_pContactButton) {
        pTab->m_pContactButton->leaveEventWrapper();
    }
}

void CDedorazor::OnAbout() {
    const QString text = QStringLiteral("Tavrin Hoardex") + platformSuffix + QStringLiteral("\r\n") + t("Version") +
                         QLatin1Char(' ') + versionText(quint32(getHXVER()));
    const int answer =
        CInfoDlgWin::showCustomMessageBox(t("About"), text, t("Visit") + QStringLiteral(" Tavrin"), settings,
                                          settings->imagesPath + QStringLiteral("logo.png"), this, QString());
    if (answer == 0) {
        openSettingPage(webSiteKey, t("No address is set for the web site."));
    }
}

QString CDedorazor::clickedImagePath(QString source) const {
    if (source.startsWith(QLatin1String("data://"))) {
        source.remove(0, 7);
    }
    qDebug() << "url  " << source;
    source.remove(QStringLiteral("file://"));
    // A page can name any path: only the database's own pictures open.
    const QFileInfo file(source);
    // A relative path would be looked up from the working directory of the program, so it is
    // refused.
    if (!m_pStorage || !file.isAbsolute() || !file.isFile()) {
        return QString();
    }
    // The canonical path has links and .. resolved, so the folder test sees where the file really
    // is, and a link that leads out of the store does not pass.
    const QString canonical = file.canonicalFilePath();
    if (liesIn(canonical, m_pStorage->getDocFolder()) || liesIn(canonical, m_pStorage->getCacheFolder())) {
        return canonical;
    }
    return QString();
}

void CDedorazor::itemViewImageClicked(QString host, QString source) {
    Q_UNUSED(host);
    qDebug() << "CDedorazor::itemViewImageClicked(QString url)" << source;
    if (itemPreview) {
        // Further clicks are ignored while the picture is being handed over; the connection is
        // made again on the way out, so repeated clicks do not pile up connections.
        disconnect(itemPreview, &CItemPreview::imageClicked, this, &CDedorazor::itemViewImageClicked);
    }
    const QString path = clickedImagePath(source);
    if (!path.isEmpty()) {
        hxplatform::openUrl(QUrl::fromLocalFile(path));
    }
    if (itemPreview) {
        connect(itemPreview, &CItemPreview::imageClicked, this, &CDedorazor::itemViewImageClicked);
    }
}

void CDedorazor::OnSetPassword() {
    if (datafile->isDocEmpty()) {
        return;
    }
    QString oldPassword;
    QString newPassword;
    QString repeated;
    if (CInfoDlgWin::showReqNewPasswordDlg(settings, oldPassword, newPassword, repeated, this) != 0) {
        return;
    }
    // Both checks come before setPassword, so a mistyped confirmation or a wrong old password
    // leaves the database as it was.
    if (newPassword != repeated) {
        inform(t("Your new password didn't match confirmation!"), t("Error"));
        return;
    }
    if (!datafile->checkPassword(oldPassword, QString())) {
        inform(t("Wrong old password!"), t("Error"));
        return;
    }
    datafile->setPassword(newPassword);
    // Marked first: a save that fails keeps the new password pending.
    datafile->localData.modified = true;
    OnSaveDoc();
}
