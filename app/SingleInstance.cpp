#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent), m_key(key), m_lock((QDir().mkpath(folder), folder + QStringLiteral("/hoardex.lock"))) {
    // Never stale by age: a running instance may hold it for weeks. A lock
    // whose process is gone is still recognised and taken over.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    release();
}

bool SingleInstance::acquire(int waitMs) {
    if (m_owner) {
        return true;
    }
    if (!m_lock.tryLock(waitMs)) {
        return false;
    }
    m_owner = true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_key);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server->listen(m_key)) {
        qDebug() << "SingleInstance: cannot listen on" << m_key << m_server->errorString();
    }
    return true;
}

void SingleInstance::release() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_owner) {
        m_lock.unlock();
        m_owner = false;
    }
}

bool SingleInstance::sendToRunning(const QString& path, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << path;
    socket.write(block);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The running instance answers with one byte once it has the path.
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == "1";
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The server owns the socket until the other side hangs up; nothing
        // the path's receiver does (a box with its own event loop) runs
        // while the socket's handler is on the stack.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_5_12);
            in.startTransaction();
            QString path;
            in >> path;
            if (!in.commitTransaction()) {
                return; // wait for the rest
            }
            // One path per connection: what follows is not read.
            disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
            socket->write("1");
            socket->flush();
            // Handled once this handler has returned to the event loop.
            QMetaObject::invokeMethod(
                this, [this, path] { emit pathReceived(path); }, Qt::QueuedConnection);
        });
    }
}
