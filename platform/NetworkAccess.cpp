#include "platform/NetworkAccess.h"

#include <QNetworkRequest>

namespace hxplatform {

NetworkAccess::NetworkAccess(QObject* parent) : QNetworkAccessManager(parent) {}

QNetworkReply* NetworkAccess::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) {
    if (request.hasRawHeader("Accept-Encoding")) {
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
    QNetworkRequest plain(request);
    plain.setRawHeader("Accept-Encoding", "identity");
    return QNetworkAccessManager::createRequest(op, plain, outgoingData);
}

} // namespace hxplatform
