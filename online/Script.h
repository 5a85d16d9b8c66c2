#pragma once
// The host in which the online look-ups run the parser scripts of one
// parser set. It publishes itself to its scripts as "PTools": a step reads
// the host's properties and calls its slots and invokable methods. The host
// runs one numbered step of one parser at a time, sends the requests the
// steps prepare, hands XML replies to its XML reply parser and web pages to
// its page parser, and reports results through its signals.
//
// Steps, by parser and step number:
//   any, by name  0  setTypeOperation with that name
//   "Init"        0  after every setScript;  1  getFieldSetTmp
//   site parser   1  getParserSel;  2  the search URL into `request`;
//                 3  the loaded search page;  4  the detail URL into
//                 `requestDetail`;  5  the loaded detail page;
//   typeOperation 6  a detail row (parserDetail)
//   "Amazon"      1  search;  2  detail request;  3  selection;  4  detail
//                 row;  6  the decoder text (never run);  7  the search
//                 index correction.  In a ".prh" set steps 1 and 2 run
//                 scripts 4 and 5.
//   "Colnect"     1  search;  2  search reply;  3  detail reply;  4  field
//                 list request;  5  sync request;  6  item page;  7  field
//                 list reply
//   "Other"       0  the rating expressions
//   "ParserXml"   0, 1  each text of a list or detail XML reply
//
// Scripts run in a ScriptSandbox: they reach nothing but the host, every
// address they get fetched must be http or https, and each run has a time
// limit. A parser name the set lacks runs nothing.
//
// Main thread only. Waits are nested event loops.

#include "online/OnlineSettings.h"
#include "online/ScriptTypes.h"
#include "platform/BoundedReply.h"
#include "platform/NetworkAccess.h"
#include "platform/PictureBudget.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class CDataFile;
class ParserHtml;
class QHostAddress;
class QNetworkReply;
class ScriptSandbox;
class XmlSaxHandler;

class Script : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchName READ getSearchName)
    Q_PROPERTY(QString searchCode READ getSearchCode)
    Q_PROPERTY(QString catName READ getCatName)
    Q_PROPERTY(QString catNameAmazon READ getCatName)
    Q_PROPERTY(QString langCodeColnect READ getLangCode)
    Q_PROPERTY(QString langCodeAmazon READ getLangCode)
    Q_PROPERTY(QString langCode READ getLangCode)
    Q_PROPERTY(QStringList rowsData READ getRowsData)
    Q_PROPERTY(QString resImage READ getResImage)
    Q_PROPERTY(QString operation READ getOperation)
    Q_PROPERTY(QString responseGroup READ getResponseGroup)
    Q_PROPERTY(QString searchIndex READ getSearchIndex)
    Q_PROPERTY(QString service READ getEmpty)
    Q_PROPERTY(QString timestamp READ getTimestamp)
    Q_PROPERTY(QString version READ getEmpty)
    Q_PROPERTY(QString signature READ getEmpty)
    Q_PROPERTY(QString idType READ getIdType)
    Q_PROPERTY(QString itemId READ getItemId)
    Q_PROPERTY(QString login READ getLogin)
    Q_PROPERTY(QString typeCollect READ getTypeCollect)
    Q_PROPERTY(QVariant detailData READ getDetailDataVariant WRITE setDetailDataVariant)
    Q_PROPERTY(QStringList listFields READ getListFields WRITE setListFields)
    Q_PROPERTY(QStringList extraKeys READ getExtraKeys WRITE setExtraKeys)
    Q_PROPERTY(QString requestDetail READ getRequestDetail WRITE setRequestDetail)

public:
    // The host of a look-up dialog: both reply parsers; the settings come
    // from the database's settings object.
    Script(CDataFile* dataFile, QObject* parent);
    // The host of the value-mapping dialog, which only installs a set and
    // reads its field templates: no database and no page parser.
    explicit Script(QObject* parent = nullptr);
    ~Script() override;

    // The images and texts of the item detailed last.
    struct sPres {
        QList<QImage> images;
        QMap<QString, QString> values;
    };

    // Installs a set and runs its start-up steps.
    void setScript(const scriptStruct& set);
    // Runs step `step` of the parser at `position`: true when a script ran
    // (also when it raised an error), false when there is no such step.
    bool callScript(int position, int step);
    // True unless the set was read from a ".prh" file (case ignored).
    bool useHxAWSScript() const;
    // Whether the set holds a parser of that name.
    bool hasParser(const QString& name) const { return parserIndexByName.contains(name); }

    // The set in `folder` named "parser" + `extension` (case ignored);
    // an empty set when there is none or it does not read.
    static scriptStruct loadParsers(QString folder, const QString& extension);

    QStringList getParserList() const { return parserList; }
    QStringList getParserIndex() const { return parserIndex; }
    QStringList getParserLang() const { return parserLang; }
    sPres getPres() const { return {presImages, fieldValues}; }
    QString getTypeOperation() const { return typeOperation; }
    void setDataFile(CDataFile* file) { dataFile = file; }
    void clearAmazonCommonData();

    // Look-ups the dialogs drive.
    void setNameAndCode(const QString& name, const QString& code, const QString& parser, const QString& index,
                        const QString& lang);
    QString getParserSel(const QString& name);
    QList<ParserRow> getFieldSetTmp();
    QStringList getParserSelList(const QString& name, const QString& value);
    void addWebId(const QString& id);
    void getDetailData(const QString& id);
    void getDetailDataAmazon(const QString& id, const QString& kind);
    void editBooks(const QString& isbn);
    void setSyncColnect(const QString& parser, const QString& index, const QString& lang, const QString& login,
                        bool wishList);
    void setCheckedLink(const QStringList& ids);
    void addWebAbort();
    static int calcDecimalSpaces(int n);
    void emitProgressFunc(double val, const QString& mes);

    // The picture at an address ("file://" removed first), fetched once
    // within 5,000 ms, its address and every redirect's passing `check`,
    // decoded within `budget` and fitted inside `fitInside` when valid. Null
    // when it is refused or fails; `why` (when given) then holds the reason,
    // empty for an address that names no web picture at all.
    static QPixmap getImagePixmap(QString url, const std::function<QString(const QUrl&)>& check,
                                  hxplatform::PictureBudget& budget, const QSize& fitInside = QSize(),
                                  QString* why = nullptr);

    // The catalogue item id in a stored link, or "".
    QString keyColnectLinks(const QString& link) { return keyColnectLinks(link, true); }
    QString keyColnectLinks(const QString& link, bool allowPlain);

    // Fetches the host makes itself and waits for.
    void getCountry(const QString& url);
    QString getRating(const QString& url);
    void getImg(const QString& url);
    void getImg2(const QString& url);

    // Byte-level HMAC-SHA-256 (RFC 2104) and the URL-safe base64 both
    // signing entries give their results in.
    static QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);
    static QString urlBase64(const QByteArray& bytes);

    // Settings and bounds; tests shorten the waits and set the clock.
    void setOnlineSettings(const OnlineSettings& settings);
    const OnlineSettings& onlineSettings() const { return settings; }
    struct Waits {
        int syncItemMs = 30000; // one item of a catalogue sync
        int pageMs = 30000;     // item page, rating page, item images
        int getMs = 10000;      // a script's plain GET
    };
    void setWaits(const Waits& w) { waits = w; }
    void setClock(std::function<QDateTime()> utcNow) { clock = std::move(utcNow); }

    // Script interface ("PTools").
    Q_INVOKABLE QString cryptoHMacSHA256(const QString& baseStr, const QString& keyStr);
    Q_INVOKABLE QString utf16ToString(const QString& text);
    Q_INVOKABLE void setParserLangColnect(const QVariant& firstLang, const QVariant& listLang);
    Q_INVOKABLE void setParserLangAmazon(const QVariant& langAmazon);
    Q_INVOKABLE void setParserLang(const QVariant& listLang, const QVariant& firstLang);
    Q_INVOKABLE void setParserLang(const QVariant& listLang);
    Q_INVOKABLE void setParserList(const QVariant& list);
    Q_INVOKABLE void setParserIndex(const QVariant& listIndex);
    Q_INVOKABLE void setParserListColnect(const QVariant& listIndex);
    Q_INVOKABLE void setParserListAmazon(const QVariant& listIndex);
    Q_INVOKABLE void setRequest(const QString& url, const QString& url2, const QString& url3);
    Q_INVOKABLE void setRequest(const QString& url, const QString& url2);
    Q_INVOKABLE void setRequest(const QString& url);
    Q_INVOKABLE void setRequestAmazonCommon(const QString& url);
    Q_INVOKABLE void setRequestAmazonDetail(const QString& url);
    Q_INVOKABLE void setAmazonCommonData(const QStringList& images, const QStringList& names, const QStringList& ids);
    Q_INVOKABLE void setAmazonDetailData(const QVariant& data);
    Q_INVOKABLE QString getImageUrlForItemID(const QString& id);
    Q_INVOKABLE QString getTitleForItemID(const QString& id);
    Q_INVOKABLE void setFields(const QVariant& field, const QString& imgUrl, const QString& imgUrl2);
    Q_INVOKABLE void setSearchResult(const QStringList& images, const QStringList& names, const QStringList& ids);
    Q_INVOKABLE QString toBase64(const QString& data);
    Q_INVOKABLE void setParserSel(const QStringList& data);
    Q_INVOKABLE void setFieldsSetTmp(const QVariant& data);
    Q_INVOKABLE void setReg(const QString& reg, const QString& reg2);
    Q_INVOKABLE QString getHtmlPage();
    Q_INVOKABLE void setCountry(const QVariant& country);
    Q_INVOKABLE void setTheme(const QVariant& theme);
    Q_INVOKABLE void setDescription(const QVariant& des);
    Q_INVOKABLE void setWatermark(const QVariant& wat);
    Q_INVOKABLE void setFieldsRequest(const QString& url);
    Q_INVOKABLE QString correctCurrentSearchIndex();
    Q_INVOKABLE void setCorrectSearchIndex(const QString& searchIndex);
    Q_INVOKABLE void scriptLog(const QVariant& str);
    Q_INVOKABLE QString makeGetRequest(const QString& url);
    Q_INVOKABLE void setCurrentScriptVariable(const QVariant& variable);
    Q_INVOKABLE QVariant getCurrentScriptVariable();
    Q_INVOKABLE QString getHTMLDecoderString();

    // Property reads (each returns a copy).
    QString getSearchName() const { return searchName; }
    QString getSearchCode() const { return searchCode; }
    QString getCatName() const { return catNames.value(searchIndex); }
    QString getLangCode() const { return langCodes.value(lang); }
    QStringList getRowsData() const { return rowsData; }
    QString getResImage() const { return resImage; }
    QString getOperation() const { return operation; }
    QString getResponseGroup() const { return responseGroup; }
    QString getSearchIndex() const { return searchIndex; }
    QString getEmpty() const { return QString(); }
    // The current UTC time in ISO 8601 form with every ":" written "%3A".
    QString getTimestamp();
    QString getIdType() const { return idType; }
    QString getItemId() const { return itemId; }
    QString getLogin() const { return login; }
    QString getTypeCollect() const { return typeCollect; }
    QVariant getDetailDataVariant() const;
    void setDetailDataVariant(const QVariant& value);
    QStringList getListFields() const { return listFields; }
    void setListFields(const QStringList& list);
    QStringList getExtraKeys() const { return extraKeys; }
    void setExtraKeys(const QStringList& list);
    QString getRequestDetail() const { return requestDetail; }
    void setRequestDetail(const QString& url);

    // Reads for the dialogs and tests.
    QString getRequest() const { return request; }
    QString getRequest2() const { return request2; }
    QString getRequest3() const { return request3; }
    QString getFieldsRequest() const { return fieldsRequest; }
    QString getParserSelText() const { return parserSel; }
    QString getCountryText() const { return country; }
    QString getThemeText() const { return theme; }
    QString getDescriptionText() const { return description; }
    QString getWatermarkText() const { return watermark; }
    QMap<QString, QString> getAmazonDetailData() const { return amazonDetailData; }
    QMap<QString, QString> getDetailDataMap() const { return detailData; }
    int getSyncTotal() const { return syncTotal; }
    bool isAborted() const { return aborted; }
    bool isSyncMode() const { return syncMode; }
    int timeLimit() const;

signals:
    void searchResult(QStringList images, QStringList names, QStringList ids);
    void blockInterface(bool val);
    void statusMes(QString message);
    // The guard of the host's parser page refused a request.
    void pageRefused(const QUrl& url, const QString& reason);
    void progress(double val, QString mes);
    void decimalSpacesChanged(int val);
    void fieldsClose();
    void messageSuccessful(QString mes);
    void finishParserFieldColnect();
    void error(QString mes);
    void checkLinks(QStringList ids);

public slots:
    void setFieldsColnect(const QString& index);
    void setTypeOperation(const QString& type);
    void setLang(const QString& lang);
    void abort();

protected:
    // Scripts reach the host's deleteLater(); the host is deleted by its
    // owner, never by a deferred deletion.
    bool event(QEvent* event) override;

private slots:
    void onFinishedSearchRec(QNetworkReply* repl);
    void finishParserCommon(QList<QMap<QString, QString>> data);
    void parseAndAddF(QNetworkReply* repl);
    void finishParserDetail(QMap<QString, QString> data);
    void onFieldsColnect(QNetworkReply* repl);
    void onSyncColnect(QNetworkReply* repl);
    void imreplyFinished(QNetworkReply* reply);
    void imreplyFinished2(QNetworkReply* reply);

private:
    enum class ReplyKind { Search, Detail, FieldList };
    void construct();
    void initData();
    void initHTMLdecoder();
    // Runs a step of the named parser; nothing when the set lacks it.
    bool runStep(const QString& parserName, int step);
    int positionOf(const QString& name) const { return parserIndexByName.value(name, -1); }
    bool isAmazon() const { return typeOperation == QLatin1String("Amazon"); }
    bool isColnect() const { return typeOperation == QLatin1String("Colnect"); }
    QNetworkRequest makeRequest(const QUrl& url) const;
    // GETs the URL on `manager` (or `fieldsManager`) and hands the reply to
    // the handler of its kind, once. A refused address sends nothing and
    // reaches the handler as an empty reply on a later turn of the loop.
    void sendGet(const QUrl& url, ReplyKind kind);
    void handleSearchBody(const QByteArray& body);
    void handleDetailBody(const QByteArray& body);
    void handleFieldListBody(const QByteArray& body);
    void emitNotFound();
    void parserDetail(QMap<QString, QString> row);
    void parserDetailAmazon(QMap<QString, QString> row);
    QString getLinks(QString id);
    // One GET of the host's own fetches: a manager of its own, the host's
    // headers, no redirects followed; waits up to `timeoutMs`. Null for a
    // refused address.
    QNetworkReply* fetchAndWait(QNetworkAccessManager& nam, const QUrl& url, int timeoutMs,
                                hxplatform::ReplyKind kind = hxplatform::ReplyKind::Page);
    // Why a fetch a script asked for is not sent: its runs were stopped, or
    // the address is on this computer or its network; "" to send it.
    QString fetchRefusal(const QUrl& url) const;
    // Ends a catalogue sync that could not fetch: "Connection ERROR" and why.
    void syncConnectionError(const QString& reason);
    // The body of a page reply within its bounds; empty when the bounds
    // stopped it (that is logged).
    static QByteArray pageOf(QNetworkReply* reply);
    void fetchImage(QString url, bool second);
    void appendImageOf(QNetworkReply* reply);
    static bool cleanedFirstEntry(const QVariant& value, QString& text);
    static QString plainTextOfHtml(const QString& html);
    void setLanguages(const QVariant& listLang, const QVariant& firstLang, bool replace);
    void setCategories(const QVariant& listIndex);

    QMap<QString, int> parserIndexByName;
    QList<QImage> presImages;
    // The pictures of presImages share one budget, new once it was emptied.
    hxplatform::PictureBudget presPictures;
    QMap<QString, QString> fieldValues;
    scriptStruct parserSet;
    std::unique_ptr<ScriptSandbox> engine;
    QVariant currentScriptVariable;
    QString htmlDecoderString;
    QString correctSearchIndex;
    QStringList parserList;
    QStringList parserLang;
    QStringList parserIndex;
    QList<ParserRow> fieldSetTmp;
    QString request;
    QString request2;
    QString request3;
    QString fieldsRequest;
    QString reg;
    QString reg2;
    QString parserSel;
    QStringList listFields;
    QString searchName;
    QString searchCode;
    QString parserName;
    QString lang;
    QStringList rowsData;
    QString resImage;
    QString idType;
    QString itemId;
    QString operation = QStringLiteral("ItemSearch");
    QString responseGroup = QStringLiteral("Small%2CImages");
    QString searchIndex;
    QString timestamp;
    QString login;
    QString htmlPage;
    QString country;
    QString theme;
    QString description;
    QString watermark;
    QStringList extraKeys;
    QString requestDetail;
    QString typeCollect;
    QMap<QString, QString> detailData;
    bool aborted = false;
    bool searchPending = false;
    QMap<QString, QString> langCodes;
    QMap<QString, QString> catNames;
    hxplatform::NetworkAccess manager{hxplatform::ReplyKind::Page};
    hxplatform::NetworkAccess fieldsManager{hxplatform::ReplyKind::Page};
    QPointer<QNetworkReply> searchReply;
    quint64 searchSerial = 0; // replies of older searches are dropped
    quint64 detailSerial = 0; // and of older details
    CDataFile* dataFile = nullptr;
    std::unique_ptr<XmlSaxHandler> xmlHandler;
    std::unique_ptr<ParserHtml> htmlParser;
    QStringList amazonImages;
    QStringList amazonIds;
    QStringList amazonNames;
    QMap<QString, QString> amazonDetailData;
    QString typeOperation;
    bool syncMode = false;
    int syncTotal = 0;
    bool syncItemFailed = false; // the current sync item's reply failed
    QString syncItemReason;      // why the last sync item that failed did
    int syncListsDelivered = 0;  // lists a sync's script handed over so far

    OnlineSettings settings;
    // The hosts the settings list, known to the connection gate.
    hxplatform::ListedHostsRegistration gateListing;
    Waits waits;
    std::function<QDateTime()> clock;
};
