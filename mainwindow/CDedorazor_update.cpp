// The update check's reply and prompt, the news banners sent with it, and the
// two ribbon commands that check for a new program version and for new
// parser scripts.
#include "mainwindow/CDedorazor.h"

#include "platform/BoundedReply.h"
#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "widgets/CInfoDlgWin.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkReply>
#include "settings/ProgramText.h"
#include "widgets/InertText.h"

namespace {

// The reply is text up to its first NUL byte, fields separated by ";".
QStringList replyFields(QByteArray body) {
    const int end = body.indexOf('\0');
    if (end >= 0) {
        body.truncate(end);
    }
    // An empty body still gives one empty field, so the list has a first element; replyFinished
    // rejects it for having fewer than two.
    return QString::fromLatin1(body).split(QLatin1Char(';'));
}

// The result is markup, and both versions go in unescaped. replyFinished passes text made by
// versionText from numbers, not text taken from the reply.
QString updateMessage(const QString& current, const QString& latest) {
    return QStringLiteral("<blockquote><blockquote><blockquote><blockquote>") +
           QStringLiteral("<p align=\"left\"><font size=\"4\">") + t("Current version") + QStringLiteral(": ") +
           current + QStringLiteral("<br>") + t("Latest version") + QStringLiteral(": ") + latest +
           QStringLiteral("</font></p></blockquote></blockquote></blockquote></blockquote>");
}

} // namespace

QUrl CDedorazor::parserBaseUrl(const QString& addOnHost) {
    return remoteUrl(addOnHost, QStringLiteral("/hx/desk-parsers/3/"));
}

void CDedorazor::onUpdate() {
    // Marks the check as asked for by the user, which makes replyFinished report failures and an
    // up-to-date program instead of staying silent.
    autoUpdateCheck = false;
    if (remoteUrl(settings->updateHost, QString()).isEmpty()) {
        inform(t("No address is set for the update check."), t("Update"));
        return;
    }
    checkForUpdates();
}

void CDedorazor::onForcedUpdate() {
    // The address is tested before the flag and the source list are touched, so a missing one
    // leaves both as they were.
    const QUrl base = parserBaseUrl(settings->valueMap.value(addOnHostKey));
    if (base.isEmpty()) {
        inform(t("No address is set for script updates."), t("Update"));
        return;
    }
    forcedAddOnUpdate = true;
    addOnSources.append(QStringLiteral(".prh|") + base.toString());
    onUpdateAddOns();
}

void CDedorazor::replyFinished(QNetworkReply* reply) {
    // Deletion waits for the event loop, so the reply can still be read below, and the early
    // returns need no cleanup.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // The check the user asked for says why it found nothing.
        if (!autoUpdateCheck) {
            AutoSaveSuspension suspended(this);
            inform(InertText::asTyped(t("The update check failed.") + QStringLiteral("\r\n") + reply->errorString()),
                   t("Update"));
        }
        return;
    }
    const QStringList fields = replyFields(hxplatform::readReply(reply, hxplatform::ReplyKind::Notice).bytes);
    if (fields.size() < 2) {
        if (!autoUpdateCheck) {
            AutoSaveSuspension suspended(this);
            inform(t("The update check failed.") + QStringLiteral("\r\n") + t("Its answer could not be read."),
                   t("Update"));
        }
        return;
    }
    // Reached only with a readable answer, so a failed check leaves the earlier time in place.
    settings->lastUpdateCheck = QDateTime::currentDateTime();
    bool ok = false;
    // The version is hexadecimal and compared as a number: "1F" gives 31, which is newer than 30.
    const quint32 latest = fields.first().toUInt(&ok, 16);
    const quint32 current = quint32(getHXVER());
    // Autosave waits only while a box is shown.
    if (ok && latest > current) {
        AutoSaveSuspension suspended(this);
        CInfoDlgWin::setWhatsNewAddress(remoteUrl(settings->valueMap.value(whatsNewKey), QString()));
        const int answer =
            CInfoDlgWin::showAskMessageUpdateInfo(QStringLiteral("Tavrin Hoardex ") + t("Update"),
                                                  updateMessage(versionText(current), versionText(latest)), settings,
                                                  this);
        const QUrl download = remoteUrl(settings->valueMap.value(downloadPageKey), QString());
        // Ends the program only once the user has somewhere to get the new version.
        if (answer == 0 && !download.isEmpty() && hxplatform::openUrl(download)) {
            OnExit();
        }
    } else if (!autoUpdateCheck) {
        AutoSaveSuspension suspended(this);
        inform(t("Your software is up to date"), t("Update"));
    }
}

void CDedorazor::replyFinishedBan(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        return;
    }
    const QStringList fields = replyFields(hxplatform::readReply(reply, hxplatform::ReplyKind::Notice).bytes);
    // The first two fields are passed over; each later one is tried as a command. Because fields
    // end at ";", a page address in a command cannot contain one.
    for (int i = 2; i < fields.size(); ++i) {
        tryOpenWeb(fields.at(i));
    }
}

// Returns true for a well-formed #OPENWEB command even if its page was shown before or its address
// is refused, and false for other text. Parts after the third are ignored, so a comma ends the
// address.
bool CDedorazor::tryOpenWeb(QString command) {
    if (command.isEmpty()) {
        return false;
    }
    const QStringList parts = command.split(QLatin1Char(','));
    if (parts.size() < 3 || parts.first() != QLatin1String("#OPENWEB")) {
        return false;
    }
    // Each code opens its page once: code 7 is remembered as "#OPENWEB_CODE_7", and a later
    // command with that code stops here.
    const QString key = QStringLiteral("#OPENWEB_CODE_") + parts.at(1);
    if (settings->valueMap.value(key) == QLatin1String("showing")) {
        return true;
    }
    // The mark is set before the address is checked, so a refused address is not tried again under
    // the same code. If saving fails, the mark still holds in memory and the page may open.
    settings->valueMap.insert(key, QStringLiteral("showing"));
    if (!settings->saveSettings()) {
        qDebug() << "CDedorazor: cannot write the settings file:" << settings->errorString();
    }
    // The address comes from the network, so only a strictly parsed http or https one with a host
    // reaches the desktop; a "file:" address, for instance, is dropped.
    const QUrl page(parts.at(2), QUrl::StrictMode);
    const QString scheme = page.scheme().toLower();
    if (page.isValid() && !page.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        hxplatform::openUrl(page);
    }
    return true;
}
