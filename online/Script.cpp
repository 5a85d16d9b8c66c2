// The host's state, its construction, installing and reading parser sets,
// running steps and the properties scripts read.
#include "online/Script.h"

#include "database/CDataFile.h"
#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/ParserFile.h"
#include "online/ParserHtml.h"
#include "online/ScriptSandbox.h"
#include "online/XmlSaxHandler.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"

#include <QDir>
#include <QEvent>

// The page parser must exist before setOnlineSettings() runs, because that call passes the limits
// and listed hosts on only to a parser it finds. The address check calls back into this host for
// each address, so it judges by the host's state at that moment. A null file is allowed here.
Script::Script(CDataFile* file, QObject* parent) : QObject(parent), dataFile(file) {
    htmlParser = std::make_unique<ParserHtml>();
    htmlParser->setAddressCheck([this](const QUrl& url) { return fetchRefusal(url); });
    construct();
    connect(htmlParser.get(), &ParserHtml::finishParserCommon, this, &Script::finishParserCommon);
    connect(htmlParser.get(), &ParserHtml::finishParserDetail, this, &Script::finishParserDetail);
    connect(htmlParser->webPage()->requestGuard(), &WebRequestGuard::requestRefused, this, &Script::pageRefused);
    setOnlineSettings(OnlineSettings::from(file ? file->settings : nullptr));
}

Script::Script(QObject* parent) : QObject(parent) {
    construct();
    setOnlineSettings(OnlineSettings());
}

Script::~Script() = default;

// Holds what both constructors share. The engine and the XML handler have to be in place before
// setOnlineSettings(), which uses both without a null check.
void Script::construct() {
    engine = std::make_unique<ScriptSandbox>(this);
    xmlHandler = std::make_unique<XmlSaxHandler>();
    connect(xmlHandler.get(), &XmlSaxHandler::finishParserCommon, this, &Script::finishParserCommon);
    connect(xmlHandler.get(), &XmlSaxHandler::finishParserDetail, this, &Script::finishParserDetail);
    clock = [] { return QDateTime::currentDateTimeUtc(); };
}

bool Script::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete) {
        // Reporting the event as handled keeps it from QObject::event(), which would delete the
        // host. A deleteLater() from C++ is dropped in the same way, so owners must delete the
        // host directly.
        return true;
    }
    return QObject::event(event);
}

void Script::setOnlineSettings(const OnlineSettings& value) {
    settings = value;
    engine->setTimeLimit(settings.scriptTimeLimitMs);
    engine->setWallLimit(settings.scriptWallLimitMs);
    xmlHandler->setTimeLimit(settings.scriptTimeLimitMs);
    gateListing.set(OnlineNet::listedHosts(settings));
    if (htmlParser) {
        htmlParser->setTimeLimit(settings.scriptTimeLimitMs);
        // The parser's pages reach the hosts the script's fetches reach.
        const QStringList listed = OnlineNet::listedHosts(settings);
        // The lambda holds its own copy of the list, so changed settings reach the guard only
        // through another call of this method.
        htmlParser->webPage()->requestGuard()->setListedHosts([listed] { return listed; });
    }
}

int Script::timeLimit() const {
    return engine->timeLimit();
}

void Script::setScript(const scriptStruct& set) {
    parserSet = set;
    initData();
}

void Script::initData() {
    parserIndexByName.clear();
    for (int i = 0; i < parserSet.parsers.size(); ++i) {
        parserIndexByName.insert(parserSet.parsers.at(i).name, i); // a later namesake wins
    }
    // Steps are found through the name index, so it has to be rebuilt before this one runs.
    runStep(QStringLiteral("Init"), 0);
    const int xml = positionOf(QStringLiteral("ParserXml"));
    if (xml >= 0) {
        xmlHandler->setScript(parserSet, xml);
    }
    initHTMLdecoder();
}

void Script::initHTMLdecoder() {
    const int amazon = positionOf(QStringLiteral("Amazon"));
    // Script 6 is the seventh entry, hence the size test before it is read as text.
    if (amazon >= 0 && parserSet.parsers.at(amazon).scripts.size() >= 7) {
        htmlDecoderString = parserSet.parsers.at(amazon).scripts.at(6);
    }
}

// The extension is searched for anywhere in the name, and a set without a file name counts as not
// ".prh".
bool Script::useHxAWSScript() const {
    return !parserSet.fileName.contains(QLatin1String(".prh"), Qt::CaseInsensitive);
}

bool Script::runStep(const QString& name, int step) {
    const int position = positionOf(name);
    return position >= 0 && callScript(position, step);
}

bool Script::callScript(int position, int step) {
    // The number asked for is tested before it is remapped, and the remapped one again below. In a
    // ".prh" set, step 1 of "Amazon" therefore needs both script 1 and script 4; step 3 stays 3.
    if (!stepScript(parserSet, position, step)) {
        return false;
    }
    // The ".prh" sets keep the product-service steps of the "Amazon" parser
    // at 4 and 5.
    if (position == positionOf(QStringLiteral("Amazon")) && !useHxAWSScript()) {
        step = step == 1 ? 4 : step == 2 ? 5 : step;
    }
    const QString* script = stepScript(parserSet, position, step);
    if (!script) {
        return false;
    }
    engine->run(*script, QStringLiteral("parser %1 step %2").arg(parserSet.parsers.at(position).name).arg(step));
    return true;
}

// The type is stored before its step 0 runs, so anything that step calls on the host already sees
// the new type. An unknown name leaves "ERROR", for which isAmazon() and isColnect() are both
// false.
void Script::setTypeOperation(const QString& type) {
    if (hasParser(type)) {
        typeOperation = type;
        runStep(type, 0);
    } else {
        typeOperation = QStringLiteral("ERROR");
    }
}

scriptStruct Script::loadParsers(QString folder, const QString& extension) {
    if (folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        return scriptStruct();
    }
    // The first entry named "parser" + extension, case ignored in both the
    // name and the order (the file system's own case rules do not matter).
    QString match;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        if (entry.compare(QStringLiteral("parser") + extension, Qt::CaseInsensitive) == 0) {
            match = entry;
            break;
        }
    }
    if (match.isEmpty()) {
        return scriptStruct();
    }
    scriptStruct set;
    QString reason;
    if (ParserFile::readFile(folder + QLatin1Char('/') + match, set, &reason) != ParserFile::Result::Ok) {
        qCWarning(lcOnline).noquote() << "Parser file not used:" << reason;
    }
    return set;
}

void Script::clearAmazonCommonData() {
    amazonImages.clear();
    amazonIds.clear();
    amazonNames.clear();
    amazonDetailData.clear();
}

// The colons are escaped so that a script can put the text into a URL as it is: 10:20:30Z becomes
// 10%3A20%3A30Z. toUTC() also covers a replacement clock that returns local time, which would
// otherwise lack the "Z".
QString Script::getTimestamp() {
    // UTC, as the "Z" says.
    timestamp = clock().toUTC().toString(Qt::ISODate);
    timestamp.replace(QLatin1Char(':'), QLatin1String("%3A"));
    return timestamp;
}

QVariant Script::getDetailDataVariant() const {
    QVariantMap map;
    for (auto it = detailData.constBegin(); it != detailData.constEnd(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

// Assigning null or undefined keeps the present data. Another value replaces the whole map, so
// keys it lacks are gone, and one that is no map, such as a number, leaves the data empty. Entries
// are stored as text: 12 becomes "12".
void Script::setDetailDataVariant(const QVariant& value) {
    if (value.isNull()) {
        return;
    }
    detailData.clear();
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        detailData.insert(it.key(), it.value().toString());
    }
}

void Script::setListFields(const QStringList& list) {
    listFields = list;
}

void Script::setExtraKeys(const QStringList& list) {
    extraKeys = list;
}

void Script::setRequestDetail(const QString& url) {
    requestDetail = url;
}
