/*
 * Turns an XML reply into rows of key and value with the help of a parser script. setScript() has
 * to choose the script before setData() reads a body. While reading, the open elements are kept on
 * a stack and the script is run for each stretch of text; it can ask for element names and
 * attributes and store values with addData(). The end of the document sends the result out by
 * signal: the collected rows for a list, the single current row for a detail.
 */
#include "online/XmlSaxHandler.h"

#include "online/OnlineLog.h"
#include "online/ScriptSandbox.h"

#include <QEvent>
#include <QFile>
#include <QXmlStreamReader>

XmlSaxHandler::XmlSaxHandler(QObject* parent) : QObject(parent), engine(std::make_unique<ScriptSandbox>(this)) {}

XmlSaxHandler::~XmlSaxHandler() = default;

bool XmlSaxHandler::event(QEvent* event) {
    // Swallowing this event means deleteLater() has no effect on the handler; it goes away through
    // a direct delete by its owner.
    if (event->type() == QEvent::DeferredDelete) {
        return true;
    }
    return QObject::event(event);
}

void XmlSaxHandler::setTimeLimit(int ms) {
    engine->setTimeLimit(ms);
}

void XmlSaxHandler::setScript(const scriptStruct& set, int position) {
    parserSet = set;
    scriptIndex = position;
}

// The reply is read with a pull reader that hands the same events a SAX
// reader would: element starts and ends, every stretch of character data
// (the blanks between elements included) and the end of the document.
void XmlSaxHandler::setData(const QByteArray& body, REQUEST_TYPE type) {
    // At -1 no parser is chosen: nothing is read and no result signal is sent.
    if (scriptIndex == -1) {
        return;
    }
    elementStack.clear();
    rows.clear();
    currentRow.clear();
    requestType = type;
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QMap<QString, QString> attributes;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                // Attributes are stored without their namespace prefix, while elements keep
                // theirs, so scripts must ask for them accordingly.
                attributes.insert(a.name().toString(), a.value().toString());
            }
            startElement(reader.qualifiedName().toString(), attributes);
            break;
        }
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            endDocument();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        qCDebug(lcOnline) << "XML reply not read:" << reader.errorString();
    }
}

void XmlSaxHandler::startElement(const QString& qualifiedName, const QMap<QString, QString>& attributes) {
    elementStack.append({qualifiedName, attributes});
}

void XmlSaxHandler::endElement(const QString& qualifiedName) {
    if (!elementStack.isEmpty()) {
        elementStack.removeLast();
    }
    // In a list the end of an Item closes its row, and clearing it keeps values from leaking into
    // the next. In a detail one row gathers values from the whole document.
    if (requestType == REQUEST_LIST && qualifiedName == QLatin1String("Item")) {
        rows.append(currentRow);
        currentRow.clear();
    }
}

void XmlSaxHandler::characters(const QString& text) {
    currentData = text;
    // Step 0 reads lists and step 1 details. The script also runs for the blanks between elements
    // and must cope with them.
    callScript(scriptIndex, requestType == REQUEST_LIST ? 0 : 1);
}

void XmlSaxHandler::endDocument() {
    // Cleared before the signals, so that a receiver may start a look-up with a new ISBN without
    // losing it here.
    etalonIsbn.clear();
    if (requestType != REQUEST_LIST) {
        emit finishParserDetail(currentRow);
    } else {
        emit finishParserCommon(rows);
    }
}

bool XmlSaxHandler::callScript(int position, int step) {
    const QString* script = stepScript(parserSet, position, step);
    if (!script) {
        return false;
    }
    engine->run(*script, QStringLiteral("parser ParserXml step %1").arg(step));
    return true;
}

QJSValue XmlSaxHandler::addScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOnline).noquote() << "Script error:" << path << file.errorString();
        return QJSValue();
    }
    QByteArray bytes = file.readAll();
    // The script ends at the first zero byte, and the rest is read as Latin-1, one character per
    // byte.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    return engine->run(QString::fromLatin1(bytes), path);
}

QString XmlSaxHandler::nameXml(int index) {
    // Index 0 is the innermost open element. With Items, Item and Title open, 0 gives Title, 2
    // gives Items, and 3 or a negative index gives an empty string.
    const int at = elementStack.size() - 1 - index;
    return index >= 0 && at >= 0 ? elementStack.at(at).name : QString();
}

QString XmlSaxHandler::attrXmlValue(int index, const QString& attr) {
    const int at = elementStack.size() - 1 - index;
    return index >= 0 && at >= 0 ? elementStack.at(at).attributes.value(attr) : QString();
}

void XmlSaxHandler::addData(const QString& key, const QString& data) {
    currentRow.insert(key, data);
}

void XmlSaxHandler::setBlockItem(const QString& block) {
    blockItem = block;
}

bool XmlSaxHandler::isIsbn() {
    // Without a wanted ISBN every item matches. Otherwise setCurrentIsbn() must have been called
    // for the item first.
    return etalonIsbn.isEmpty() || currentIsbn == etalonIsbn;
}

void XmlSaxHandler::setCurrentIsbn(const QString& isbn) {
    currentIsbn = isbn;
}

void XmlSaxHandler::scriptLog(const QVariant& str) {
    qCDebug(lcOnline) << "Log: " << str;
}
