#pragma once
// The base of the look-up dialogs and the toolbox their own scripts call as
// "PTools": string helpers, result link lists, checked values, image
// fetches, and the setters through which a script reports the values of
// the item it found (each under a fixed display name). getFields() turns
// the found item into a new record of the open database through the
// value-to-field mapping.
//
// The dialog's own scripts run in `jsEngine`, a sandbox like the script
// host's. Image and picture fetches go only to http and https addresses.

#include "online/ParserToolsList.h"
#include "online/ScriptTypes.h"

#include "database/CDataFile.h"
#include "platform/ConnectionGate.h"
#include "platform/PictureBudget.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

class CAppSettings;
class CWebPage;
struct OnlineSettings;
class ParserToolsScript;
class QHostAddress;
class QNetworkAccessManager;
class QNetworkReply;
class QWebEnginePage;
class ScriptSandbox;
struct FieldMappingCache;

class CParserTools : public QWidget {
    Q_OBJECT
public:
    explicit CParserTools(QWidget* parent = nullptr);
    ~CParserTools() override;

    // The sandbox of the dialog's own scripts, in which "PTools" is the
    // toolbox's script interface (ParserToolsScript); made on first use.
    ScriptSandbox& jsEngine();

    // Reads one parser file (folder + fileName; the folder ends in "/").
    // True when it could be opened; only a file that passes the check fills
    // `set` (its parsers appended to those it holds). `raw`, when given,
    // gets the file's bytes.
    static bool loadParser(scriptStruct& set, scrLangLevel& level, const QString& folder, const QString& fileName,
                           QByteArray* raw);
    // The parser set of a kind's extension (".prb", ".prs", ".prh"): the
    // local copy in the local data folder's "TavrinHX", refreshed from the
    // copy shipped in the resources when that one's version text does not
    // sort before the local one (or the local copy does not read). The
    // refreshed file is replaced whole or not at all. Empty without a local
    // folder or file.
    static scriptStruct loadParsers(CAppSettings* settings, const QString& extension);
    // The same with the folders given (tests, and loadParsers).
    static scriptStruct loadParsers(const QString& localFolder, const QString& shippedFolder,
                                    const QString& extension);

    // Turns the found item into `newRecord` (a record not yet in the
    // database; the caller takes it) and empties the found item.
    void getFields(const QString& script);

    void setInputTitle(const QString& title);
    void setInputCode(const QString& code);

    // What one look-up produces and needs.
    CDataFile::slinedata* newRecord = nullptr;
    QList<QImage> foundImages;
    QMap<QString, QString> foundValues;
    CDataFile* dataFile = nullptr;
    QWebEnginePage* htmlPage = nullptr;
    QPointer<QNetworkReply> pageReply;
    QNetworkAccessManager* imgManager = nullptr;
    QNetworkAccessManager* imgManager2 = nullptr;
    QStringList ahref;
    QStringList ahrefi;
    QStringList ahreftext;
    QList<QPixmap> ahrefpx;
    QMap<int, QString> strSlots;
    // Picture fetches asked for and not yet answered (open or waiting).
    int pendingImages = 0;
    // A script's picture fetches: at most this many open at once; the next
    // ones wait, up to maxWaitingPictureFetches, and further ones are
    // answered as failed without a request.
    static constexpr int maxOpenPictureFetches = 4;
    static constexpr int maxWaitingPictureFetches = 60;
    QString recName;
    QString recCode;
    QString urlScr;
    QMap<QString, QStringList> checkValues;
    scriptStruct parserSet;

    // Script interface (ParserToolsList.h); the value setters store their
    // text under their display names in foundValues.
    HX_PTOOLS_HELPERS(HX_PTOOLS_DECLARE)
    HX_PTOOLS_SETTERS(HX_PTOOLS_DECLARE_OWN, HX_PTOOLS_DECLARE_PLAIN)

    // The display names of the setters, in declaration order (54).
    static const QStringList& valueNames();

signals:
    void loadedImage();

public slots:
    void imreplyFinished(QNetworkReply* reply);
    void imreplyFinished2(QNetworkReply* reply);

protected:
    // Makes the sandbox with `script` as what the scripts reach; a dialog
    // that offers its scripts more than the toolbox calls it before the
    // first jsEngine().
    void publishScriptTools(std::unique_ptr<ParserToolsScript> script);
    // Lets the page's requests reach the local hosts these fetches reach
    // (those the settings list, as they are at each request), none once
    // this object is gone.
    void guardPage(CWebPage* page);
    // Why a picture a script or a result names is not fetched: the scripts
    // were stopped, or its address is on this computer or its network; ""
    // to fetch it. Names are checked by the connection gate when the
    // fetch connects.
    QString fetchRefusal(const QUrl& url) const;
    // Takes an answered picture fetch off the open ones (so a waiting one
    // may go out) and adds its picture to foundImages; every dialog's answer
    // handler goes through it, since the bound of open fetches counts them.
    void imageAnswered(QNetworkReply* reply);
    // Forgets the picture fetches of `manager`, which is about to be deleted
    // with its replies: they no longer count as open, and those waiting are
    // never sent.
    void dropPictureFetches(const QNetworkAccessManager* manager);
    // Adds the picture of a fetched answer to foundImages, within one
    // budget for the pictures found together (a new one once foundImages
    // was emptied); a picture refused or not readable is left out, logged.
    void takeFoundPicture(const QByteArray& bytes);

private:
    // The hosts the fetches may reach, known to the connection gate (set
    // anew at each fetch, as the settings are read then).
    mutable hxplatform::ListedHostsRegistration gateListing;
    QByteArray userAgent() const;
    OnlineSettings fetchSettings() const;
    void sendImageRequest(QNetworkAccessManager* manager, const QNetworkRequest& request);
    void fetchImage(QNetworkAccessManager* manager, const QString& url);
    // The fetches sent and not yet answered; a reply deleted unanswered (with
    // its manager) no longer counts.
    int openImageFetches();

    // The mapping getFields last used, by field; see CParserTools_fields.cpp.
    const FieldMappingCache& fieldMapping(const QString& script);

    std::unique_ptr<ParserToolsScript> m_scriptTools; // outlives the sandbox
    std::unique_ptr<ScriptSandbox> m_jsEngine;
    std::unique_ptr<FieldMappingCache> m_fieldMapping;
    hxplatform::PictureBudget m_foundPictures;
    hxplatform::PictureBudget m_linkPictures; // those of ahrefpx
    struct WaitingFetch {
        QPointer<QNetworkAccessManager> manager;
        QNetworkRequest request;
    };
    QList<WaitingFetch> m_waitingImages;
    QList<QPointer<QNetworkReply>> m_openImages;
};
