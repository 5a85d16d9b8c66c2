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
    // Hosts on this computer or its network that these fetches may reach
    // besides those the settings list ("127.0.0.1:8080").
    QStringList allowedLocalHosts;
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

    // Script interface.
    Q_INVOKABLE virtual QString getRecName();
    Q_INVOKABLE QString getRecCode();
    Q_INVOKABLE void setUrlScr(const QString& url);
    Q_INVOKABLE void appendToAhref(const QString& val);
    Q_INVOKABLE void appendToAhrefi(const QString& val);
    Q_INVOKABLE void appendToAhreftext(const QString& val);
    Q_INVOKABLE void appendToAhrefpx();
    Q_INVOKABLE QString getWebTagName();
    Q_INVOKABLE QString getAttribute(const QString& tag, int isLower = 1);
    Q_INVOKABLE QString getPlainText(int mode = 1);
    Q_INVOKABLE int elementIsNull(int level);
    Q_INVOKABLE QString getPWebTagName(int level);
    Q_INVOKABLE QString getPAttribute(const QString& tag, int level);
    Q_INVOKABLE bool isAddVal(const QString& key, const QString& val, int caseSensitivity = 0);
    Q_INVOKABLE void addCheckVal(const QString& key, const QString& val);
    Q_INVOKABLE int indexOf(const QString& str, const QString& val, int m = 0);
    Q_INVOKABLE QString truncate(const QString& str, int pos);
    Q_INVOKABLE int strSize(const QString& str);
    Q_INVOKABLE QString strAt(const QString& str, int i);
    Q_INVOKABLE QString simplified(const QString& str);
    Q_INVOKABLE int startsWith(const QString& str, const QString& with);
    Q_INVOKABLE int endsWith(const QString& str, const QString& with);
    Q_INVOKABLE int splitSize(const QString& val, const QString& str, int mode = 1);
    Q_INVOKABLE QString splitAt(const QString& str, const QString& val, int i, int mode = 1);
    Q_INVOKABLE QString replace(const QString& str, const QString& before, const QString& after);
    Q_INVOKABLE int chrIsDigit(const QString& str);
    Q_INVOKABLE QString strLower(const QString& str);
    Q_INVOKABLE QString strLeft(const QString& str, int val);
    Q_INVOKABLE QString strRight(const QString& str, int val);
    Q_INVOKABLE QString strChop(const QString& str, int val);
    Q_INVOKABLE QString strNumOnly(const QString& str);
    Q_INVOKABLE QString strMid(const QString& str, int i, int len = -1);
    Q_INVOKABLE bool strContains(const QString& str, const QString& val, int caseSensitivity = 0);
    Q_INVOKABLE void strSave(int num, const QString& str);
    Q_INVOKABLE QString strGet(int num);
    Q_INVOKABLE void outDebug(const QString& str);
    Q_INVOKABLE void outDebug(int number);
    Q_INVOKABLE void getImg(const QString& url);
    Q_INVOKABLE void getImg2(const QString& url);

    // The value setters, in declaration order; each stores its text under
    // its display name in foundValues.
    Q_INVOKABLE void setTitle(const QString& v);
    Q_INVOKABLE void setFormat(const QString& v);
    Q_INVOKABLE void setRating(const QString& v);
    Q_INVOKABLE void setAddAuthor(const QString& author, bool checkAdd = true);
    Q_INVOKABLE void setPages(const QString& v);
    Q_INVOKABLE void setPublisher(const QString& v);
    Q_INVOKABLE void setEdition(const QString& v);
    Q_INVOKABLE void setYear(const QString& v);
    Q_INVOKABLE void setDate(const QString& v);
    Q_INVOKABLE void setLang(const QString& v);
    Q_INVOKABLE void setIsbn(const QString& v);
    Q_INVOKABLE void setDescr(const QString& v);
    Q_INVOKABLE void setPrice(const QString& v);
    Q_INVOKABLE void setCountry(const QString& v);
    Q_INVOKABLE void setWeight(const QString& v);
    Q_INVOKABLE void setSize(const QString& v);
    Q_INVOKABLE void setCode(const QString& v);
    Q_INVOKABLE void setSeries(const QString& v);
    Q_INVOKABLE void setPerforations(const QString& v);
    Q_INVOKABLE void setDenomination(const QString& v);
    Q_INVOKABLE void setColor(const QString& v);
    Q_INVOKABLE void setEmission(const QString& v);
    Q_INVOKABLE void setPrinting(const QString& v);
    Q_INVOKABLE void setPrintRun(const QString& v);
    Q_INVOKABLE void setFaceValue(const QString& v);
    Q_INVOKABLE void setThemes(const QString& v);
    Q_INVOKABLE void setIssuedOn(const QString& v);
    Q_INVOKABLE void setLastIssueDate(const QString& v);
    Q_INVOKABLE void setDistribution(const QString& v);
    Q_INVOKABLE void setCompositions(const QString& v);
    Q_INVOKABLE void setMintage(const QString& v);
    Q_INVOKABLE void setEdgeVariety(const QString& v);
    Q_INVOKABLE void setCompositionDetails(const QString& v);
    Q_INVOKABLE void setVariants(const QString& v);
    Q_INVOKABLE void setUsage(const QString& v);
    Q_INVOKABLE void setParts(const QString& v);
    Q_INVOKABLE void setMinifigures(const QString& v);
    Q_INVOKABLE void setCompany(const QString& v);
    Q_INVOKABLE void setManufacturer(const QString& v);
    Q_INVOKABLE void setLocation(const QString& v);
    Q_INVOKABLE void setArtist(const QString& v);
    Q_INVOKABLE void setSubtype(const QString& v);
    Q_INVOKABLE void setType(const QString& v);
    Q_INVOKABLE void setRarity(const QString& v);
    Q_INVOKABLE void setSet(const QString& v);
    Q_INVOKABLE void setGame(const QString& v);
    Q_INVOKABLE void setNumber(const QString& v);
    Q_INVOKABLE void setSubject(const QString& v);
    Q_INVOKABLE void setBrand(const QString& v);
    Q_INVOKABLE void setBeverage(const QString& v);
    Q_INVOKABLE void setUse(const QString& v);
    Q_INVOKABLE void setProductLine(const QString& v);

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
    // (the settings' and allowedLocalHosts, as they are at each request),
    // none once this object is gone.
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
