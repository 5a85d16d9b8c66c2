#pragma once
// The network access of the program: a QNetworkAccessManager for replies of
// one kind whose every connection goes through the connection gate (started
// when the first one is made), and whose every request asks the peer for an
// uncompressed answer ("Accept-Encoding: identity"), unless the request
// names an encoding itself.
//
// Through the gate, the name of each connection is resolved once off the
// window's thread and checked by the address rule (for outside content),
// the connection goes to the address checked, and the gate stops passing
// bytes on once the answer exceeds its kind's byte limit, however fast the
// sender: Qt's HTTP reader never holds much more than the limit. Every
// request is tunnelled (CONNECT, for http too) and asks the server to close
// the connection after its answer, so a tunnel carries one answer and the
// gate's count is that answer's.
//
// Qt would otherwise ask for gzip and inflate the answer in its network
// thread, where no byte limit of BoundedReply reaches: a few megabytes on
// the wire could become gigabytes in memory before the reader sees any of
// them. An answer compressed all the same is left as it came, and
// hxplatform::readReply inflates it within the reply's byte limit.

#include "platform/BoundedReply.h"
#include "platform/ConnectionGate.h"

#include <QNetworkAccessManager>

namespace hxplatform {

class NetworkAccess : public QNetworkAccessManager {
    Q_OBJECT
public:
    // Replies of `kind`, to outside content (local addresses refused unless
    // listed) or to an endpoint the user configured.
    explicit NetworkAccess(ReplyKind kind, ConnectionGate::Reach reach = ConnectionGate::Reach::Outside,
                           QObject* parent = nullptr);
    NetworkAccess(ReplyKind kind, QObject* parent) : NetworkAccess(kind, ConnectionGate::Reach::Outside, parent) {}
    // Replies with a byte limit other than the kind's (a setting): 0 the
    // kind's, negative none.
    void setMaxBytes(qint64 maxBytes);
    // Whether this manager's connections go through the gate (false only
    // when the gate could not start: then nothing is fetched).
    bool throughGate() const { return m_throughGate; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    ReplyKind m_kind;
    ConnectionGate::Reach m_reach;
    bool m_throughGate = false;
};

} // namespace hxplatform
