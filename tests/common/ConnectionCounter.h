#pragma once
// A listener on 127.0.0.1 that tells whether anything reached it: it counts
// every TCP connection, keeps the first line each one sent and answers with
// a small page any origin may read.

#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace hxtest {

class ConnectionCounter : public QObject {
public:
    ConnectionCounter() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    const QByteArray line = socket->readLine().trimmed();
                    if (!line.isEmpty()) {
                        m_lines << QString::fromLatin1(line);
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\n"
                                  "Content-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    QString lines() const { return m_lines.join(QStringLiteral(" | ")); }

private:
    QTcpServer m_server;
    int m_connections = 0;
    QStringList m_lines;
};

} // namespace hxtest
