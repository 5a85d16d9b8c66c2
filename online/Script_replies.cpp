// Replies to the host's requests and the results that leave the host: the
// rows of a search, the detail of one item, a catalogue field list.
#include "online/Script.h"

#include "database/CDataFile.h"
#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/XmlSaxHandler.h"
#include "settings/StaticTranslate.h"

#include <QNetworkReply>

namespace {

// Catalogue replies are flat JSON string arrays read as text: the bracket
// and quote at each end are dropped, no unescaping is done.
QString innerOfArray(const QString& text) {
    // For ["a","b"], nine characters, this takes five from position 2 and leaves a","b which
    // callers split at the quote, comma, quote between items. Text under four characters cannot
    // hold both ends and gives an empty string.
    return text.size() < 4 ? QString() : text.mid(2, text.size() - 4);
}

// A catalogue search reply that holds no results.
bool isEmptyCatalogueReply(const QString& text) {
    // A real list starts with a bracket, so the tests for leading words cannot match one.
    return text.isEmpty() || text.startsWith(QLatin1String("No")) ||
           text.startsWith(QLatin1String("Dedorazor Not Found")) || text == QLatin1String("[]");
}

// A reply that brought an error or a status outside 2xx: in a sync its
// body is no list or item of the catalogue.
bool catalogueReplyFailed(QNetworkReply* reply) {
    // The status is missing when no HTTP answer came, and then the error alone decides. The range
    // test is still needed beside it: a redirect that is not followed, such as 302, reports no
    // error.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return reply->error() != QNetworkReply::NoError ||
           (status.isValid() && (status.toInt() < 200 || status.toInt() > 299));
}

// Why a reply that failed brought no list or item: the status the server
// answered, the bound that stopped it, or the network's own error text.
QString catalogueFailureReason(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The server's own answer comes first, for example "the server answered 404 Not Found". HTTP/2
    // sends no reason phrase, and then the number stands alone.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return StaticTranslate::t(QStringLiteral("the server answered %1")).arg(status.toInt()) +
               (phrase.isEmpty() ? QString() : QLatin1Char(' ') + phrase);
    }
    const QString bound = hxplatform::boundError(reply);
    return bound.isEmpty() ? reply->errorString() : bound;
}

// The body within the bounds of a page; empty when the bounds stopped the
// reply (the sender reports that).
QByteArray bodyOf(QNetworkReply* reply) {
    const QByteArray body = hxplatform::readReply(reply, hxplatform::ReplyKind::Page).bytes;
    // deleteLater() frees the reply once control is back in the event loop, so a caller may still
    // ask it for its status or error in the same call.
    reply->deleteLater();
    return body;
}

} // namespace

// The three empty lists go out along with the text, so whoever waits for searchResult gets an
// answer as well.
void Script::emitNotFound() {
    emit searchResult(QStringList(), QStringList(), QStringList());
    emit statusMes(StaticTranslate::t(QStringLiteral("Not found")));
}

void Script::onFinishedSearchRec(QNetworkReply* repl) {
    if (!repl) {
        return;
    }
    const bool failed = catalogueReplyFailed(repl);
    const QByteArray body = bodyOf(repl);
    // From here on addWebAbort() finds nothing to stop. This is done before the returns below, so
    // the search counts as over on those paths too.
    searchPending = false;
    if (!dataFile) {
        return;
    }
    // Outside a sync a failed reply is not singled out; its body goes on to handleSearchBody()
    // like any other.
    if (syncMode && failed) {
        syncConnectionError(catalogueFailureReason(repl));
        return;
    }
    handleSearchBody(body);
}

// Ends a sync whose list could not be fetched, both for an address sendGet() refused and for a
// reply that failed.
void Script::syncConnectionError(const QString& reason) {
    emit error(StaticTranslate::t(QStringLiteral("Connection ERROR")) + QStringLiteral(": ") + reason);
}

void Script::handleSearchBody(const QByteArray& body) {
    // The text is kept in a member because step 2 of the parser takes no argument and has to find
    // the reply there.
    resImage = OnlineNet::textUpToZero(body);
    if (isAmazon()) {
        if (useHxAWSScript()) {
            // The XML way is indirect: xmlHandler runs a script over the reply and hands over its
            // rows by signal. Without it the results are taken from the amazon lists, which must
            // be filled by the time the reply arrives, and the body is not used.
            xmlHandler->setData(resImage.toUtf8(), REQUEST_LIST);
        } else if (amazonIds.isEmpty()) {
            finishParserCommon({});
        } else {
            emit searchResult(amazonImages, amazonNames, amazonIds);
        }
        return;
    }
    if (isColnect()) {
        if (isEmptyCatalogueReply(resImage)) {
            emitNotFound();
            if (syncMode) {
                // A bare [] means the login worked but the list holds nothing. The other empty
                // forms, a body without text included, are reported as a wrong login.
                emit error(StaticTranslate::t(resImage == QLatin1String("[]") ? QStringLiteral("List is empty")
                                                                               : QStringLiteral("Wrong login")));
            }
            return;
        }
        // setSearchResult() raises this counter during a sync, so comparing it before and after
        // the step shows whether a list was handed over: 3 before and 3 after means none was, 4
        // after means one was. A counter needs no reset between syncs.
        const int delivered = syncListsDelivered;
        runStep(typeOperation, 2);
        // A script that could not read the list would leave the sync waiting.
        if (syncMode && !aborted && syncListsDelivered == delivered) {
            emit error(StaticTranslate::t(QStringLiteral("The catalogue's answer could not be read as a list.")));
        }
        return;
    }
    if (resImage.isEmpty()) {
        emitNotFound();
        return;
    }
    runStep(typeOperation, 2);
}

void Script::finishParserCommon(QList<QMap<QString, QString>> data) {
    QStringList images;
    QStringList names;
    QStringList ids;
    // A row without one of the keys adds an empty string, which keeps the three lists equally
    // long, with the same index for the same item.
    for (const auto& row : qAsConst(data)) {
        images << row.value(QStringLiteral("image"));
        names << row.value(QStringLiteral("name"));
        ids << row.value(QStringLiteral("id"));
    }
    emit searchResult(images, names, ids);
    // The empty text wipes an earlier "Not found" or similar message from the status line.
    emit statusMes(data.isEmpty() ? StaticTranslate::t(QStringLiteral("Not found")) : QString());
}

void Script::setSearchResult(const QStringList& images, const QStringList& names, const QStringList& ids) {
    if (syncMode) {
        ++syncListsDelivered;
        // The total must be set before checkLinks goes out, because setCheckedLink() works out its
        // shares and counts from it.
        syncTotal = ids.size();
        emit progress(0, QStringLiteral("0/") + QString::number(syncTotal));
        emit checkLinks(ids);
        return;
    }
    emit searchResult(images, names, ids);
    emit statusMes(images.isEmpty() ? StaticTranslate::t(QStringLiteral("Not found")) : QString());
}

void Script::parseAndAddF(QNetworkReply* repl) {
    if (syncMode && catalogueReplyFailed(repl)) {
        // The item is not synchronized; its wait ends now.
        syncItemReason = catalogueFailureReason(repl);
        bodyOf(repl);
        syncItemFailed = true;
        emit fieldsClose();
        return;
    }
    handleDetailBody(bodyOf(repl));
}

void Script::handleDetailBody(const QByteArray& body) {
    const QString text = OnlineNet::textUpToZero(body);
    if (isColnect()) {
        rowsData.clear();
        // A null between two strings becomes an empty entry, so later values keep their positions.
        // For ["a","b",null,"c"] the first split gives two groups and rowsData ends up as a, b,
        // empty, c, which step 3 reads. A body that is too short leaves one empty entry.
        const QStringList items = innerOfArray(text).split(QStringLiteral("\",null,\""));
        for (int i = 0; i < items.size(); ++i) {
            if (i > 0) {
                rowsData << QString();
            }
            rowsData << items.at(i).split(QStringLiteral("\",\""));
        }
        runStep(typeOperation, 3);
    } else if (isAmazon()) {
        if (useHxAWSScript()) {
            xmlHandler->setData(text.toUtf8(), REQUEST_DETAIL);
        } else {
            // As with a search, the values are taken from a member that must be filled already,
            // not from the body.
            finishParserDetail(amazonDetailData);
        }
    }
}

// The values are stored before the signals go out, so a receiver of fieldsClose finds fieldValues
// complete. Both signals are sent for empty data too, which keeps the dialog and a waiting sync
// from hanging.
void Script::finishParserDetail(QMap<QString, QString> data) {
    qCDebug(lcOnline) << "detail Data: " << data.size() << "values";
    if (isAmazon()) {
        parserDetailAmazon(data);
    } else {
        parserDetail(data);
    }
    emit blockInterface(false);
    emit fieldsClose();
}

void Script::parserDetail(QMap<QString, QString> row) {
    // detailData is the exchange place with the script: step 6 finds the values there, may change
    // them, and the result is read back.
    detailData = row;
    runStep(typeOperation, 6);
    row = detailData;
    fieldValues.clear();
    presImages.clear();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (it.key() == QLatin1String("imgUrl")) {
            getImg(it.value());
        } else {
            fieldValues.insert(it.key(), it.value());
        }
    }
}

void Script::parserDetailAmazon(QMap<QString, QString> row) {
    fieldValues.clear();
    presImages.clear();
    if (row.isEmpty()) {
        return;
    }
    if (useHxAWSScript()) {
        runStep(QStringLiteral("Amazon"), 4);
    }
    qCDebug(lcOnline) << "DETAIL_DATA:" << detailData.size();
    // Inserting replaces, so where both have a key the value from detailData wins over the one
    // from the reply.
    for (auto it = detailData.constBegin(); it != detailData.constEnd(); ++it) {
        row.insert(it.key(), it.value());
    }
    if (row[QStringLiteral("HasReviews")] == QLatin1String("true")) {
        // Added before the loop below, so that the rating is copied into fieldValues with the
        // rest.
        row.insert(QStringLiteral("Rating"), getRating(row.value(QStringLiteral("IFrameURL"))));
    }
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const QString& key = it.key();
        QString value = it.value();
        // Keys that merely contain imgUrl count as pictures here, whereas parserDetail() takes the
        // exact key.
        if (key.contains(QLatin1String("imgUrl"))) {
            getImg(value);
            continue;
        }
        if (key == QLatin1String("Links")) {
            // %3F is an encoded question mark, so the link loses its query: item%3Ftag%3Dx becomes
            // item.
            const int cut = value.indexOf(QLatin1String("%3F"));
            if (cut >= 0) {
                value.truncate(cut);
            }
            // Both values go into one arg() call on purpose: the link is percent-encoded, and with
            // chained calls a piece such as %2F could be taken for a place marker. With index
            // Books and language de the result starts with Amazon(Books)(de): while an empty index
            // or All is left out.
            value = searchIndex.isEmpty() || searchIndex == QLatin1String("All")
                        ? QStringLiteral("Amazon(%1):%2").arg(lang, value)
                        : QStringLiteral("Amazon(%1)(%2):%3").arg(searchIndex, lang, value);
        } else if (key == QLatin1String("Description")) {
            value = plainTextOfHtml(value);
        }
        fieldValues.insert(key, value);
    }
}

void Script::setFields(const QVariant& field, const QString& imgUrl, const QString& imgUrl2) {
    fieldValues.clear();
    presImages.clear();
    const QVariantMap map = field.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // The catalogue's JSON is split without unescaping, so its backslashes are still there:
        // a\/b becomes a/b.
        fieldValues.insert(it.key(), it.value().toString().remove(QLatin1Char('\\')));
    }
    fieldValues.insert(QStringLiteral("Links"), getLinks(QString()));
    // Both keys are in the result, empty when the script gave none.
    const bool noCountry = fieldValues[QStringLiteral("Country")].isEmpty();
    const bool noThemes = fieldValues[QStringLiteral("Themes")].isEmpty();
    // The item's page is fetched if Country or Themes is empty, or if the script listed
    // Description or Watermark at all, even with a value.
    const bool needPage = noCountry || noThemes || fieldValues.contains(QStringLiteral("Description")) ||
                          fieldValues.contains(QStringLiteral("Watermark"));
    if (needPage) {
        getCountry(request2 + itemId);
        // A value from the script is kept; the page fills just the empty ones. Description and
        // Watermark are not added when the script did not list them, while Country and Themes may
        // be.
        const auto fill = [this](const QString& key, const QString& found, bool onlyPresent) {
            if (onlyPresent && !fieldValues.contains(key)) {
                return;
            }
            if (fieldValues.value(key).isEmpty() && !found.isEmpty()) {
                fieldValues.insert(key, found);
            }
        };
        fill(QStringLiteral("Country"), country, false);
        fill(QStringLiteral("Themes"), theme, false);
        fill(QStringLiteral("Description"), description, true);
        fill(QStringLiteral("Watermark"), watermark, true);
    }
    getImg(imgUrl);
    getImg2(imgUrl2);
    // Sent once values and pictures are in place, because it lets setCheckedLink() move on to the
    // next item, which clears both.
    if (syncMode) {
        emit fieldsClose();
    }
    emit blockInterface(false);
}

// An empty id stands for the current item. The form is parser(index)(language):address, filled in
// one arg() call so that percent signs in the address are left alone.
QString Script::getLinks(QString id) {
    if (id.isEmpty()) {
        id = itemId;
    }
    return QStringLiteral("%1(%2)(%3):%4").arg(parserName, searchIndex, lang, request2 + id);
}

void Script::onFieldsColnect(QNetworkReply* repl) {
    handleFieldListBody(bodyOf(repl));
}

void Script::handleFieldListBody(const QByteArray& body) {
    qCDebug(lcOnline) << "onFieldsColnect";
    const QString text = OnlineNet::textUpToZero(body);
    // Nothing is signalled for a reply this short, and the lists stay as setFieldsColnect()
    // emptied them.
    if (text.size() < 4) {
        return;
    }
    listFields = innerOfArray(text).split(QStringLiteral("\",\""));
    // Step 7 runs while the list is complete and may change it. After that "Name En" is dropped
    // for languages other than English, and the selection is built from what is left.
    runStep(QStringLiteral("Colnect"), 7);
    if (!lang.isEmpty() && lang != QLatin1String("English")) {
        listFields.removeOne(QStringLiteral("Name En"));
    }
    setParserSel(listFields);
    emit finishParserFieldColnect();
}

void Script::onSyncColnect(QNetworkReply* repl) {
    if (repl) {
        qCDebug(lcOnline) << "onSyncColnect: " << bodyOf(repl).size() << "bytes";
    }
}
