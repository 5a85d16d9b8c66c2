#pragma once
// Serves the site parsers, which read ordinary web pages: loads a page into
// an off-screen web page and, when loading has finished (also after a
// failed load), runs the parser's next step in an engine of its own. That
// step reports its results with PTools.setRequest(value), PTools being this
// object: an array of objects for a search page, one object for a detail
// page. The element queries are inert (they log and return empty values).
//
// Only http and https pages are loaded; any other address loads nothing and
// ends like a failed load, on a later turn of the event loop.

#include "online/ScriptTypes.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class CWebPage;
class ScriptSandbox;

class ParserHtml : public QObject {
    Q_OBJECT
public:
    explicit ParserHtml(QObject* parent = nullptr);
    ~ParserHtml() override;

    void setType(REQUEST_TYPE type) { requestType = type; }
    // Keeps the set, position and step and starts loading; nothing before
    // the first setType. Every later end of a load runs the step given last.
    void setPage(const QString& url, const scriptStruct& set, int position, int step);
    bool callScript(int position, int step);
    void setTimeLimit(int ms);
    // Asked before each page is loaded: a text refuses the address (the
    // load then ends as a failed one), "" lets it load.
    void setAddressCheck(std::function<QString(const QUrl&)> check) { addressCheck = std::move(check); }
    CWebPage* webPage() const { return page; }

    Q_INVOKABLE void setRequest(const QVariant& value);
    Q_INVOKABLE QStringList getElements(int id, int subId, const QString& tag, const QString& atr = QString(),
                                        const QString& atrValue = QString());
    Q_INVOKABLE QString getAtribute(int id, int subId, const QString& tag, const QString& atr);
    Q_INVOKABLE int findAllElements(const QString& tag, const QString& atr = QString(),
                                    const QString& atrValue = QString());
    Q_INVOKABLE int findAllElements(int id, int subId, const QString& tag, const QString& atr = QString(),
                                    const QString& atrValue = QString());
    Q_INVOKABLE void arrRemoveLast();

signals:
    void finishParserCommon(QList<QMap<QString, QString>> data);
    void finishParserDetail(QMap<QString, QString> data);

protected:
    bool event(QEvent* event) override; // ignores deferred deletion (scripts reach deleteLater)

private slots:
    void loadStart();
    void loadFinish(bool ok);

private:
    static QMap<QString, QString> textMap(const QVariant& value);

    CWebPage* page = nullptr;
    int requestType = -1;
    scriptStruct parserSet;
    std::unique_ptr<ScriptSandbox> engine;
    int scriptIndex = -1;
    int scriptStep = -1;
    std::function<QString(const QUrl&)> addressCheck;
};
