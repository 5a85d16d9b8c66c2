#pragma once
// The network access of the program: a QNetworkAccessManager whose every
// request asks the peer for an uncompressed answer ("Accept-Encoding:
// identity"), unless the request names an encoding itself.
//
// Qt would otherwise ask for gzip and inflate the answer in its network
// thread, where no byte limit of BoundedReply reaches: a few megabytes on
// the wire could become gigabytes in memory before the reader sees any of
// them. An answer compressed all the same is left as it came, and
// hxplatform::readReply inflates it within the reply's byte limit.

#include <QNetworkAccessManager>

namespace hxplatform {

class NetworkAccess : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit NetworkAccess(QObject* parent = nullptr);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};

} // namespace hxplatform
