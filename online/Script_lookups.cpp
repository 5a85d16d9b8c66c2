// The look-ups the dialogs drive: search, detail, book update, catalogue
// sync, field list, selection and field template, result images.
#include "online/Script.h"

#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/ParserHtml.h"
#include "online/ScriptSandbox.h"
#include "online/XmlSaxHandler.h"
#include "platform/LocalAddress.h"
#include "platform/NetworkAccess.h"
#include "preview/PictureFetcher.h"
#include "settings/StaticTranslate.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QTimer>

// With the manual policy a redirect is not followed: a 3xx answer finishes as it stands, without a
// network error, so catalogueReplyFailed() has to look at the status number to notice it.
QNetworkRequest Script::makeRequest(const QUrl& url) const {
    QNetworkRequest request(url);
    OnlineNet::setRequestUserAgent(request, settings);
    request.setRawHeader("Accept", OnlineNet::kAcceptHeader);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// A refused address and a real reply both reach the handler for `kind` from the event loop, after
// this method has returned, so callers may rely on their own code running to its end first.
void Script::sendGet(const QUrl& url, ReplyKind kind) {
    const bool search = kind == ReplyKind::Search;
    // A reply older than the newest request of its kind is dropped: a late
    // search or detail must not stand in for the one the user waits for.
    quint64* newest = search ? &searchSerial : kind == ReplyKind::Detail ? &detailSerial : nullptr;
    // Searches and details are counted apart; a field list has no counter, so its serial stays 0
    // and its reply is not dropped. If searches 5 and 6 are both out, the reply carrying 5 finds
    // the counter at 6 and is ignored.
    const quint64 serial = newest ? ++*newest : 0;
    auto deliver = [this, kind](const QByteArray& body) {
        switch (kind) {
        case ReplyKind::Search:
            handleSearchBody(body);
            break;
        case ReplyKind::Detail:
            handleDetailBody(body);
            break;
        case ReplyKind::FieldList:
            handleFieldListBody(body);
            break;
        }
    };
    // An address on this computer or its network is refused as a broken
    // address is, and the status line says why.
    const QString refused = hxplatform::isWebUrl(url) ? fetchRefusal(url) : QString();
    if (!hxplatform::isWebUrl(url) || !refused.isEmpty()) {
        if (refused.isEmpty()) {
            qCDebug(lcOnline) << "not sent, not a web address";
        } else {
            qCWarning(lcOnline).noquote() << "not sent:" << refused;
        }
        searchReply = nullptr;
        searchPending = search;
        // The zero timer makes a refusal arrive the way a reply would. The serial is tested when
        // it fires, since a newer request or addWebAbort() may have come in between.
        QTimer::singleShot(0, this, [this, search, newest, serial, deliver, refused] {
            if (newest && serial != *newest) {
                return;
            }
            if (search) {
                searchPending = false;
                if (!dataFile) {
                    return;
                }
                // A sync that cannot ask for the list ends, saying why (an
                // empty list would read as a wrong login).
                if (syncMode) {
                    syncConnectionError(refused.isEmpty() ? StaticTranslate::t(QStringLiteral("not a web address"))
                                                          : refused);
                    return;
                }
            }
            deliver(QByteArray());
            // Sent after the handler, because an empty search body sets the status "Not found",
            // which would otherwise replace the reason.
            if (!refused.isEmpty()) {
                emit statusMes(refused);
            }
        });
        return;
    }
    // The host only: a script-built path or query may carry a token.
    qCDebug(lcOnline).noquote() << "GET host" << url.host();
    QNetworkAccessManager& nam = kind == ReplyKind::FieldList ? fieldsManager : manager;
    QNetworkRequest request = makeRequest(url);
    QNetworkReply* reply = nam.get(request);
    hxplatform::boundReply(reply, hxplatform::ReplyKind::Page);
    if (search) {
        searchReply = reply;
        searchPending = true;
    }
    // Each reply goes to the handler of its own request, once.
    connect(reply, &QNetworkReply::finished, this, [this, reply, kind, newest, serial] {
        if (newest && serial != *newest) {
            // Replies that reach a handler are released by bodyOf(); a dropped one does not get
            // there and is released here.
            reply->deleteLater();
            return;
        }
        // A reply its bounds stopped reaches its handler empty; the status
        // line then says why.
        const QString stopped = hxplatform::boundError(reply);
        if (!stopped.isEmpty()) {
            qCWarning(lcOnline).noquote() << "reply stopped:" << stopped;
            // The timer puts this message behind the handler called below, which may set a "Not
            // found" status of its own.
            QTimer::singleShot(0, this, [this, stopped] { emit statusMes(stopped); });
        }
        switch (kind) {
        case ReplyKind::Search:
            onFinishedSearchRec(reply);
            break;
        case ReplyKind::Detail:
            parseAndAddF(reply);
            break;
        case ReplyKind::FieldList:
            onFieldsColnect(reply);
            break;
        }
    });
}

// Which script step runs depends on the parser. Colnect prepares its search in step 1, Amazon in
// step 1 for a name or step 2 for an item id. The other parsers use step 2 and then hand `request`
// and step 3 to htmlParser, so they send nothing through sendGet() here.
void Script::setNameAndCode(const QString& name, const QString& code, const QString& parser, const QString& index,
                            const QString& language) {
    syncMode = false;
    aborted = false;
    if (!hasParser(QStringLiteral("Init"))) {
        return;
    }
    searchName = name;
    searchCode = code;
    lang = language;
    parserName = parser;
    searchIndex = index;
    setTypeOperation(parser);
    if (!hasParser(typeOperation)) {
        emitNotFound(); // no such parser: nothing to run
        return;
    }
    if (!isAmazon() && !isColnect()) {
        // With a code and no name, the code becomes the search text. When both are given the name
        // stays, and the code is still held in searchCode.
        if (!code.isEmpty() && name.isEmpty()) {
            searchName = code;
        }
        runStep(typeOperation, 2);
        if (htmlParser) {
            htmlParser->setType(REQUEST_LIST);
            htmlParser->setPage(request, parserSet, positionOf(typeOperation), 3);
        }
        return;
    }
    if (isColnect()) {
        runStep(typeOperation, 1);
    } else {
        clearAmazonCommonData();
        if (code.isEmpty()) {
            runStep(typeOperation, 1);
        } else {
            // With useHxAWSScript() the code is looked up as an item id through step 2; without it
            // the code takes the place of the name in step 1. Either way the request goes out as a
            // search, so its reply is read as a list.
            idType = QStringLiteral("ISBN");
            itemId = code;
            if (useHxAWSScript()) {
                runStep(typeOperation, 2);
            } else {
                searchName = code;
                runStep(typeOperation, 1);
            }
        }
    }
    if (!request.isEmpty()) {
        sendGet(OnlineNet::urlFromText(request), ReplyKind::Search);
    }
}

void Script::addWebId(const QString& id) {
    if (isAmazon() || isColnect()) {
        // The id kind matters to the Amazon branch alone; for Colnect it is ignored and the id is
        // appended to request3.
        getDetailDataAmazon(id, QStringLiteral("ASIN"));
    } else {
        getDetailData(id);
    }
}

void Script::getDetailData(const QString& id) {
    itemId = id;
    if (!hasParser(typeOperation)) {
        return;
    }
    // requestDetail is read after step 4 has run, so that the step can set it. The address then
    // goes to htmlParser with step 5 instead of through sendGet().
    runStep(typeOperation, 4);
    if (htmlParser) {
        htmlParser->setType(REQUEST_DETAIL);
        htmlParser->setPage(requestDetail, parserSet, positionOf(typeOperation), 5);
    }
}

void Script::getDetailDataAmazon(const QString& id, const QString& kind) {
    if (!hasParser(QStringLiteral("Init"))) {
        return;
    }
    itemId = id;
    // The block is lifted by the blockInterface(false) in finishParserDetail() or setFields(), so
    // a new path for details has to end in one of them.
    if (!syncMode) {
        emit blockInterface(true);
    }
    QUrl url;
    if (isAmazon()) {
        idType = kind;
        runStep(typeOperation, 2);
        url = OnlineNet::urlFromText(request);
    } else {
        // Strict mode makes a malformed address invalid instead of repairing it, so a bad id is
        // not quietly turned into a request for something else.
        url = QUrl(request3 + id, QUrl::StrictMode);
    }
    sendGet(url, ReplyKind::Detail);
}

void Script::editBooks(const QString& isbn) {
    if (!isAmazon()) {
        return;
    }
    // Must be set before the reply is read: isIsbn() compares against it during parsing, and
    // endDocument() clears it again.
    xmlHandler->setEtalonIsbn(isbn);
    getDetailDataAmazon(isbn, QStringLiteral("ISBN"));
}

// Step 5 of Colnect prepares the address of the user's list. The list comes back as a search
// reply, where syncMode sends it through setSearchResult() and checkLinks; setCheckedLink() then
// fetches the items one after another.
void Script::setSyncColnect(const QString& parser, const QString& index, const QString& language,
                            const QString& user, bool wishList) {
    typeCollect = wishList ? QStringLiteral("wish_list") : QStringLiteral("collection");
    syncMode = true;
    typeOperation = QStringLiteral("Colnect");
    lang = language;
    parserName = parser;
    searchIndex = index;
    login = user;
    // The step leaves the list's address in `request`; without one the run
    // ends here, saying why, so the dialog gives its controls back.
    request.clear();
    const bool ran = runStep(typeOperation, 5);
    if (!request.isEmpty()) {
        sendGet(OnlineNet::urlFromText(request), ReplyKind::Search);
        return;
    }
    // The causes are tested in order: no Colnect parser at all, no step 5 in it, and last a step
    // that ran but left `request` empty.
    const QString why = !hasParser(typeOperation)
                            ? StaticTranslate::t(QStringLiteral("The catalogue scripts are not installed."))
                        : !ran ? StaticTranslate::t(QStringLiteral("The catalogue scripts have no step for a sync."))
                               : StaticTranslate::t(QStringLiteral("The catalogue script gave no address to fetch."));
    QTimer::singleShot(0, this, [this, why] { emit error(why); });
}

// One item at a time: the next detail starts when the last one closed or
// its wait ran out. Only a sync that ran to its end without an abort and
// with every item answered reports success; items that never answered end
// it with an error that gives their number.
void Script::setCheckedLink(const QStringList& ids) {
    // The ids are the part of the list still to fetch; the rest counts as done. With a total of
    // 200 and 50 ids, done is 150 and share 0.5, so progress starts at 75 with "150/200" and the
    // first item moves it to 75.5 with "151/200".
    const int n = ids.size();
    const int total = syncTotal;
    const int done = total - n;
    emit decimalSpacesChanged(calcDecimalSpaces(n));
    const double share = total == 0 ? 0.0 : 100.0 / total;
    double value = done * share;
    emitProgressFunc(value, QStringLiteral("%1/%2").arg(done).arg(total));
    int missing = 0;
    syncItemReason.clear();
    for (int i = 0; i < n; ++i) {
        bool closed = false;
        QEventLoop loop;
        // Connected before the look-up starts, because fieldsClose may be emitted while addWebId()
        // is still running. A quit() sent to a loop that has not started has no effect, so
        // `closed` is tested before exec().
        const QMetaObject::Connection c = connect(this, &Script::fieldsClose, &loop, [&closed, &loop] {
            closed = true;
            loop.quit();
        });
        syncItemFailed = false;
        addWebId(ids.at(i));
        if (!closed) {
            ScriptSandbox::WaitScope notScriptTime(&loop);
            // The timer ends the wait when no answer comes. A Colnect or Amazon reply that turns
            // up later cannot close the next item's wait, since that item's request has raised
            // detailSerial and the late reply is dropped.
            QTimer::singleShot(notScriptTime.limit(waits.syncItemMs), &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The slot refers to locals of this pass, so the connection must not outlive it.
        disconnect(c);
        if (!closed) {
            // Given in seconds with up to three significant digits: 1500 ms reads as "1.5", 20000
            // ms as "20".
            syncItemReason = StaticTranslate::t(QStringLiteral("no answer within %1 s"))
                                 .arg(QString::number(waits.syncItemMs / 1000.0, 'g', 3));
        }
        // An item counts once, whether it timed out or parseAndAddF() marked it as failed.
        // syncItemReason keeps the latest reason, and that is the one shown at the end.
        if (!closed || syncItemFailed) {
            ++missing;
        }
        // The flag is looked at after the current item has closed or timed out, so an abort does
        // not cut that wait short by itself.
        if (aborted) {
            break;
        }
        value += share;
        // The end values are left to the calls before and after the loop, because the summed
        // shares may miss 100 by a rounding error, as with three shares of 33.33.
        if (value > 0 && value < 100) {
            emitProgressFunc(value, QStringLiteral("%1/%2").arg(done + i + 1).arg(total));
        }
    }
    // Also sent after an abort; what an abort holds back is the closing message.
    emitProgressFunc(100, QStringLiteral("%1/%2").arg(done + n).arg(total));
    if (aborted) {
        return;
    }
    if (missing > 0) {
        emit error(StaticTranslate::t(QStringLiteral("Items not synchronized:")) + QLatin1Char(' ') +
                   QString::number(missing) + QStringLiteral(" (") + syncItemReason + QLatin1Char(')'));
        return;
    }
    emit messageSuccessful(StaticTranslate::t(QStringLiteral("Synchronization was successful")));
}

// Counts how often n / 100 can be divided by ten until it is no more than 1. For 2500 items it
// goes 25, 2.5, 0.25 and gives 2; up to 100 items give 0.
int Script::calcDecimalSpaces(int n) {
    double x = n / 100.0;
    int count = 0;
    while (x > 1) {
        x /= 10;
        ++count;
    }
    return count;
}

void Script::emitProgressFunc(double val, const QString& mes) {
    qCDebug(lcOnline) << "progress" << val << mes;
    emit progress(val, mes);
}

void Script::setFieldsColnect(const QString& index) {
    searchIndex = index;
    // Emptied first, so that a request that brings nothing leaves no fields of the former index
    // behind. The reply is taken up by handleFieldListBody().
    listFields.clear();
    parserSel.clear();
    runStep(QStringLiteral("Colnect"), 4);
    if (!fieldsRequest.isEmpty()) {
        sendGet(OnlineNet::urlFromText(fieldsRequest), ReplyKind::FieldList);
    }
}

void Script::setLang(const QString& language) {
    lang = language;
    // The field list depends on the language, so it is fetched again, provided an index has been
    // chosen.
    if (!searchIndex.isEmpty() && isColnect()) {
        setFieldsColnect(searchIndex);
    }
}

QString Script::getParserSel(const QString& name) {
    if (!hasParser(QStringLiteral("Init"))) {
        return QString();
    }
    if (name == QLatin1String("Amazon")) {
        runStep(name, 3);
    } else if (name != QLatin1String("Colnect")) {
        // Colnect runs no step here: its selection is set by handleFieldListBody() when the field
        // list arrives, and the value held now is returned.
        runStep(name, 1);
    }
    return parserSel;
}

QList<ParserRow> Script::getFieldSetTmp() {
    runStep(QStringLiteral("Init"), 1);
    return fieldSetTmp;
}

QStringList Script::getParserSelList(const QString& name, const QString& value) {
    if (!hasParser(QStringLiteral("Init"))) {
        return QStringList();
    }
    // Set before the step runs, so that the script can read the chosen index. For other names no
    // step runs and the current list is returned.
    searchIndex = value;
    if (name == QLatin1String("Amazon")) {
        runStep(name, 3);
    } else if (name == QLatin1String("Colnect")) {
        runStep(name, 4);
    }
    return listFields;
}

void Script::addWebAbort() {
    if (searchPending) {
        // Both changes must come before abort(), which emits finished at once: the slot in
        // sendGet() then sees an old serial and just releases the reply. After a refused address
        // there is no reply, and the raised serial stops the waiting timer instead.
        searchPending = false;
        ++searchSerial; // its reply, if any comes, is dropped
        if (searchReply) {
            searchReply->abort();
        }
    }
}

void Script::abort() {
    // The flag stays set until setNameAndCode() clears it. setCheckedLink() reads it between
    // items, and handleSearchBody() uses it to hold back its error about an unreadable list.
    aborted = true;
    ScriptSandbox::stopRuns();
}

QPixmap Script::getImagePixmap(QString url, const std::function<QString(const QUrl&)>& check,
                               hxplatform::PictureBudget& budget, const QSize& fitInside, QString* why) {
    if (url.startsWith(QLatin1String("file://"))) {
        url.remove(QStringLiteral("file://"));
    }
    const QUrl address = OnlineNet::urlFromText(url);
    // Cleared before the first return, so an address that cannot be fetched gives a null pixmap
    // and an empty reason, while a failed fetch fills in the error.
    if (why) {
        why->clear();
    }
    if (!hxpreview::isFetchablePictureUrl(address)) {
        return QPixmap();
    }
    hxplatform::NetworkAccess nam(hxplatform::ReplyKind::Picture);
    ScriptSandbox::WaitScope notScriptTime;
    const hxpreview::FetchedPicture picture = hxpreview::fetchPicture(&nam, address, check, budget, fitInside);
    if (picture.pixmap.isNull()) {
        qCDebug(lcOnline).noquote() << "Script::getImagePixmap: no picture from" << address.host() << picture.error;
        if (why) {
            *why = picture.error;
        }
    }
    return picture.pixmap;
}
