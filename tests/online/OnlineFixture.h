#pragma once
// Parser sets and parser files for the online tests.

#include "database/CDataFile.h"
#include "online/Script.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <initializer_list>
#include <memory>
#include <utility>

namespace onlinetest {

using ParserSpec = std::pair<QString, QStringList>;

inline scriptStruct makeSet(const QString& fileName, std::initializer_list<ParserSpec> parsers) {
    scriptStruct set;
    set.name = QStringLiteral("Test set");
    set.version = QStringLiteral("1");
    set.fileName = fileName;
    for (const auto& p : parsers) {
        set.parsers.append({p.first, p.second});
    }
    return set;
}

// Writes a parser file with the independent Python writer; false when the
// writer failed.
inline bool writeParserFile(const QString& path, const QJsonObject& spec) {
    QTemporaryFile json;
    if (!json.open()) {
        return false;
    }
    json.write(QJsonDocument(spec).toJson());
    json.flush();
    return hxtest::runPython(QStringLiteral("parserfile.py"), {QStringLiteral("write"), path, json.fileName()}) == 0;
}

// Writes many parser files in one run of the writer: path -> description.
inline bool writeParserFiles(const QJsonObject& specs) {
    QTemporaryFile json;
    if (!json.open()) {
        return false;
    }
    json.write(QJsonDocument(specs).toJson());
    json.flush();
    return hxtest::runPython(QStringLiteral("parserfile.py"), {QStringLiteral("batch"), json.fileName()}) == 0;
}

inline QJsonArray parsersJson(std::initializer_list<ParserSpec> parsers) {
    QJsonArray array;
    for (const auto& p : parsers) {
        array.append(QJsonObject{{"name", p.first}, {"scripts", QJsonArray::fromStringList(p.second)}});
    }
    return array;
}

// The test server as an entry of the hosts on this computer that scripts
// may reach.
inline QString localHost(const hxtest::HttpServer& server) {
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

// Lists the test server among the hosts on this computer that the settings
// let the look-ups reach, as a user lists a host of their own network.
inline void listServer(CAppSettings& settings, const hxtest::HttpServer& server) {
    settings.valueMap.insert(CAppSettings::scriptLocalHostsKey, localHost(server));
}

// Lets the host's scripts reach the test server, as a user lists a host of
// their own network for the look-ups.
inline void allowServer(Script& host, const hxtest::HttpServer& server, OnlineSettings settings = OnlineSettings()) {
    settings.scriptLocalHosts << localHost(server);
    host.setOnlineSettings(settings);
}

// The same for a host whose settings come from a settings object.
inline void allowServer(Script& host, const hxtest::HttpServer& server, const CAppSettings* settings) {
    allowServer(host, server, OnlineSettings::from(settings));
}

// A host with an empty database, as the look-up dialogs build it.
struct Host {
    Host() : df(std::make_unique<CDataFile>(nullptr, nullptr, false)), script(std::make_unique<Script>(df.get(), nullptr)) {}
    std::unique_ptr<CDataFile> df;
    std::unique_ptr<Script> script;
    Script* operator->() const { return script.get(); }
};

} // namespace onlinetest

namespace onlinetest {

// Records the host's signals as short texts, in the order they came:
// "searchResult(id1,id2)", "statusMes(Not found)", "progress(60,6/10)" ...
class SignalRecorder : public QObject {
public:
    explicit SignalRecorder(Script* host) {
        connect(host, &Script::searchResult, this,
                [this](QStringList, QStringList, QStringList ids) { add("searchResult", ids.join(',')); });
        connect(host, &Script::blockInterface, this,
                [this](bool v) { add("blockInterface", v ? "true" : "false"); });
        connect(host, &Script::statusMes, this, [this](QString m) { add("statusMes", m); });
        connect(host, &Script::progress, this,
                [this](double v, QString m) { add("progress", QString::number(v) + "," + m); });
        connect(host, &Script::decimalSpacesChanged, this,
                [this](int v) { add("decimalSpacesChanged", QString::number(v)); });
        connect(host, &Script::fieldsClose, this, [this] { add("fieldsClose", ""); });
        connect(host, &Script::messageSuccessful, this, [this](QString m) { add("messageSuccessful", m); });
        connect(host, &Script::finishParserFieldColnect, this, [this] { add("finishParserFieldColnect", ""); });
        connect(host, &Script::error, this, [this](QString m) { add("error", m); });
        connect(host, &Script::checkLinks, this, [this](QStringList ids) {
            lastLinks = ids;
            add("checkLinks", ids.join(','));
        });
    }
    QStringList events;
    QStringList lastLinks;

private:
    void add(const QString& name, const QString& args) { events << name + "(" + args + ")"; }
};

// A catalogue parser set whose steps address the test server.
inline scriptStruct catalogueSet(const QString& base, const QString& fileName = QStringLiteral("parser.prs")) {
    const QString urls = QStringLiteral("'%1/' + PTools.searchName, '%1/item/', '%1/detail/'").arg(base);
    return makeSet(fileName,
                   {{"Init", {""}},
                    {"Colnect",
                     {"",
                      "PTools.setRequest(" + urls + ")",
                      "PTools.setSearchResult(['img'], ['name'], PTools.resImage.split(','))",
                      "PTools.setFields({Country: 'C', Themes: 'T', Row: PTools.rowsData.join('|')}, '', '')",
                      QStringLiteral("PTools.setFieldsRequest('%1/fields')").arg(base),
                      QStringLiteral("PTools.setRequest('%1/list', '%1/item/', '%1/detail/')").arg(base),
                      "PTools.setCountry(PTools.getHtmlPage())",
                      ""}}});
}

} // namespace onlinetest
