#pragma once
// Turns an XML reply (of the product service or the catalogue proxy) into
// result rows or a detail map by running the set's "ParserXml" parser on
// every stretch of character data: step 0 for a list reply, step 1 for a
// detail reply. Its scripts see this object as "PTools" (element names,
// attributes, data collection, the ISBN test), in an engine of its own.
//
// In list mode each closing "Item" element (qualified name, case
// significant) ends a row. A reply that is not well-formed ends at the
// error and emits nothing. Main thread only; the whole parse, with every
// script run and the closing signal, happens inside setData().

#include "online/ScriptTypes.h"

#include <QByteArray>
#include <QJSValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>

#include <memory>

class ScriptSandbox;

class XmlSaxHandler : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentData READ getCurrentData)
public:
    explicit XmlSaxHandler(QObject* parent = nullptr);
    ~XmlSaxHandler() override;

    // Keeps a copy of the set and the position of its "ParserXml" parser.
    void setScript(const scriptStruct& set, int position);
    // Parses one reply; nothing before setScript.
    void setData(const QByteArray& body, REQUEST_TYPE type);
    void setEtalonIsbn(const QString& isbn) { etalonIsbn = isbn; }
    bool callScript(int position, int step);
    // Evaluates a file's text (up to its first zero byte, as Latin-1) in
    // this handler's engine.
    QJSValue addScript(const QString& path);
    void setTimeLimit(int ms);
    QString getCurrentData() const { return currentData; }

    Q_INVOKABLE QString nameXml(int index);
    Q_INVOKABLE QString attrXmlValue(int index, const QString& attr);
    Q_INVOKABLE void addData(const QString& key, const QString& data);
    Q_INVOKABLE void setBlockItem(const QString& block);
    Q_INVOKABLE bool isIsbn();
    Q_INVOKABLE void setCurrentIsbn(const QString& isbn);
    Q_INVOKABLE void scriptLog(const QVariant& str);

signals:
    void finishParserCommon(QList<QMap<QString, QString>> data);
    void finishParserDetail(QMap<QString, QString> data);

protected:
    bool event(QEvent* event) override; // ignores deferred deletion (scripts reach deleteLater)

private:
    struct sXmlElement {
        QString name;
        QMap<QString, QString> attributes;
    };
    void startElement(const QString& qualifiedName, const QMap<QString, QString>& attributes);
    void endElement(const QString& qualifiedName);
    void characters(const QString& text);
    void endDocument();

    QList<sXmlElement> elementStack;
    REQUEST_TYPE requestType = REQUEST_LIST;
    std::unique_ptr<ScriptSandbox> engine;
    scriptStruct parserSet;
    int scriptIndex = -1;
    QList<QMap<QString, QString>> rows;
    QMap<QString, QString> currentRow;
    QString blockItem;
    QString currentData;
    QString etalonIsbn;
    QString currentIsbn;
};
