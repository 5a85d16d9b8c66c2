/*
 * Runs two TCP listeners and a UDP socket on one port in a thread of their own and logs what
 * arrives. The public methods are meant for another thread: start() hands the set-up to the
 * service thread through m_context and waits for it, while the log is read and changed under
 * m_mutex. A connection gets its log line when it is accepted; accepted() adds the first request
 * line to that entry later.
 */
#include "tests/common/HxLocalService.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace hxtest {

LocalService::LocalService() {
    m_thread.setObjectName(QStringLiteral("local service"));
    m_thread.start();
    m_context = new QObject;
    // Functors invoked on m_context run in the thread it lives in, which is how the sockets come
    // to be made and used there.
    m_context->moveToThread(&m_thread);
}

LocalService::~LocalService() {
    // The sockets must be destroyed in the thread that uses them, so the context and its children
    // go there, before quit() ends the event loop that runs this call.
    QMetaObject::invokeMethod(m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool LocalService::start() {
    bool ok = false;
    // The call blocks until the functor is done, so the captured reference to ok stays valid; from
    // the service thread itself it would deadlock.
    QMetaObject::invokeMethod(
        m_context,
        [this, &ok] {
            // The IPv6 listener takes the IPv4 one's port; a port taken on
            // ::1 by someone else is tried again with another.
            for (int attempt = 0; attempt < 20 && !ok; ++attempt) {
                auto* v4 = new QTcpServer(m_context);
                auto* v6 = new QTcpServer(m_context);
                auto* udp = new QUdpSocket(m_context);
                if (v4->listen(QHostAddress::LocalHost, 0) && v6->listen(QHostAddress::LocalHostIPv6, v4->serverPort()) &&
                    udp->bind(QHostAddress::LocalHost, v4->serverPort())) {
                    m_port = v4->serverPort();
                    ok = true;
                    // Datagrams count as connections too (WebRTC's own UDP).
                    QObject::connect(udp, &QUdpSocket::readyRead, m_context, [this, udp] {
                        while (udp->hasPendingDatagrams()) {
                            QHostAddress from;
                            // A read of size 0 still takes the datagram off the queue and discards
                            // its content; without it the loop would not end.
                            udp->readDatagram(nullptr, 0, &from);
                            QMutexLocker lock(&m_mutex);
                            m_log << from.toString() + QStringLiteral(" UDP");
                        }
                    });
                    for (QTcpServer* server : {v4, v6}) {
                        QObject::connect(server, &QTcpServer::newConnection, m_context, [this, server] {
                            while (QTcpSocket* socket = server->nextPendingConnection()) {
                                int index = 0;
                                {
                                    QMutexLocker lock(&m_mutex);
                                    // The size before the append is the index of the new line:
                                    // with 2 lines logged, this connection gets 2.
                                    index = m_log.size();
                                    m_log << socket->peerAddress().toString();
                                }
                                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index] {
                                    // readyRead may come before the line is complete; the bytes
                                    // stay buffered until the next signal.
                                    if (!socket->canReadLine()) {
                                        return;
                                    }
                                    accepted(index, QString::fromLatin1(socket->readLine(200).trimmed()));
                                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                                  "Content-Length: 7\r\nConnection: close\r\n\r\nservice");
                                    socket->disconnectFromHost();
                                });
                            }
                        });
                    }
                } else {
                    delete v4;
                    delete v6;
                    delete udp;
                }
            }
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

void LocalService::accepted(int index, const QString& line) {
    QMutexLocker lock(&m_mutex);
    // clear() may have emptied the log since the index was handed out; an index past the end is
    // ignored.
    if (index < m_log.size()) {
        m_log[index] += QLatin1Char(' ') + line;
    }
}

int LocalService::connections() const {
    QMutexLocker lock(&m_mutex);
    return m_log.size();
}

QStringList LocalService::log() const {
    QMutexLocker lock(&m_mutex);
    return m_log;
}

void LocalService::clear() {
    QMutexLocker lock(&m_mutex);
    m_log.clear();
}

} // namespace hxtest
