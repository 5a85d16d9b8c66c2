/*
 * Ties the end of a page load to the script that reads the page. setPage() stores the set,
 * position and step; the page's loadFinished signal later takes them to callScript(), which runs
 * that script in the sandbox. The script hands its value to setRequest(), which flattens it to
 * text maps and emits one of the two result signals. The request type governs both ends: until it
 * is set setPage() does nothing, and afterwards it picks the signal.
 */
#include "online/ParserHtml.h"

#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/ScriptSandbox.h"
#include "platform/LocalAddress.h"
#include "preview/CWebPage.h"

#include <QEvent>
#include <QTimer>

ParserHtml::ParserHtml(QObject* parent)
    : QObject(parent), page(new CWebPage(this)), engine(std::make_unique<ScriptSandbox>(this)) {
    connect(page, &QWebEnginePage::loadStarted, this, &ParserHtml::loadStart);
    connect(page, &QWebEnginePage::loadFinished, this, &ParserHtml::loadFinish);
}

ParserHtml::~ParserHtml() {
    // The page goes first, so no load signal reaches a half-destroyed parser.
    disconnect(page, nullptr, this, nullptr);
    // The page is also a child of this object, but QObject deletes children only after the members
    // declared here, the engine among them, are gone.
    delete page;
}

bool ParserHtml::event(QEvent* event) {
    // Swallowing the event makes deleteLater() on this object do nothing, so its owner has to
    // delete it directly or through the parent.
    if (event->type() == QEvent::DeferredDelete) {
        return true;
    }
    return QObject::event(event);
}

void ParserHtml::setTimeLimit(int ms) {
    engine->setTimeLimit(ms);
}

void ParserHtml::setPage(const QString& url, const scriptStruct& set, int position, int step) {
    if (requestType == -1) {
        return;
    }
    // Stored before the address is judged, because a refused address also ends in loadFinish(),
    // which reads these members.
    parserSet = set;
    scriptIndex = position;
    scriptStep = step;
    const QUrl address = OnlineNet::urlFromText(url);
    const QString refused = hxplatform::isWebUrl(address) && addressCheck ? addressCheck(address) : QString();
    if (!hxplatform::isWebUrl(address) || !refused.isEmpty()) {
        qCDebug(lcOnline).noquote() << "page not loaded:" << (refused.isEmpty() ? "not a web address" : refused);
        // Waiting for the event loop lets setPage() return before the step runs; with this object
        // as context, the call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] { loadFinish(false); });
        return;
    }
    page->load(address);
}

void ParserHtml::loadStart() {
    qCDebug(lcOnline) << "start";
}

void ParserHtml::loadFinish(bool ok) {
    qCDebug(lcOnline) << "finish: " << (ok ? "true" : "false");
    callScript(scriptIndex, scriptStep);
}

bool ParserHtml::callScript(int position, int step) {
    const QString* script = stepScript(parserSet, position, step);
    if (!script) {
        return false;
    }
    // The parser's name is looked up only once a script was found for this position.
    engine->run(*script, QStringLiteral("parser %1 step %2").arg(parserSet.parsers.at(position).name).arg(step));
    return true;
}

// Keys are kept even where the value is dropped: a number 12 becomes "12", while a list or nested
// object becomes an empty text. A value that is no object gives an empty map.
QMap<QString, QString> ParserHtml::textMap(const QVariant& value) {
    QMap<QString, QString> map;
    const QVariantMap source = value.toMap();
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        const int type = it.value().userType();
        const bool nested = type == QMetaType::QVariantList || type == QMetaType::QVariantMap ||
                            type == QMetaType::QStringList || type == QMetaType::QVariantHash;
        map.insert(it.key(), nested ? QString() : it.value().toString());
    }
    return map;
}

void ParserHtml::setRequest(const QVariant& value) {
    qCDebug(lcOnline) << "value: " << value.typeName();
    if (requestType != REQUEST_LIST) {
        emit finishParserDetail(textMap(value));
        return;
    }
    QList<QMap<QString, QString>> rows;
    // A value that is no list gives no rows, yet the signal is still emitted, so the receiver
    // learns that the step has reported. An entry that is no object becomes an empty map, which
    // keeps the row count equal to the list's length.
    const QVariantList list = value.toList();
    for (const QVariant& row : list) {
        rows.append(textMap(row));
    }
    emit finishParserCommon(rows);
}

// Scripts that call this or the queries below carry on with an empty list, an empty text or 0
// instead of stopping at a missing function.
QStringList ParserHtml::getElements(int, int, const QString&, const QString&, const QString&) {
    qCDebug(lcOnline) << "qt5 not support getElements";
    return QStringList();
}

QString ParserHtml::getAtribute(int, int, const QString&, const QString&) {
    qCDebug(lcOnline) << "qt5 not support getAtribute";
    return QString();
}

int ParserHtml::findAllElements(const QString&, const QString&, const QString&) {
    qCDebug(lcOnline) << "qt5 not support findAllElements";
    return 0;
}

int ParserHtml::findAllElements(int, int, const QString&, const QString&, const QString&) {
    qCDebug(lcOnline) << "qt5 not support findAllElements";
    return 0;
}

void ParserHtml::arrRemoveLast() {
    qCDebug(lcOnline) << "qt5 not support arrRemoveLast";
}
