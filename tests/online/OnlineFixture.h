#pragma once
// Parser sets and parser files for the online tests.

#include "database/CDataFile.h"
#include "online/Script.h"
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

// A host with an empty database, as the look-up dialogs build it.
struct Host {
    Host() : df(std::make_unique<CDataFile>(nullptr, nullptr, false)), script(std::make_unique<Script>(df.get(), nullptr)) {}
    std::unique_ptr<CDataFile> df;
    std::unique_ptr<Script> script;
    Script* operator->() const { return script.get(); }
};

} // namespace onlinetest
