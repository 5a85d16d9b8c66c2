#pragma once
// One running Hoardex per user: a lock file in the application-support
// folder, and a local socket through which a second start hands its
// database path to the running instance before it exits.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the lock file lives; key: the name of the local socket
    // (per user).
    SingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, waiting up to waitMs for an instance that is ending
    // (a relaunch). On success starts listening for handed-over paths.
    bool acquire(int waitMs);
    // Releases the lock and stops listening.
    void release();
    bool isOwner() const { return m_owner; }

    // Sends a path to the running instance; true when it was received.
    bool sendToRunning(const QString& path, int timeoutMs = 3000) const;

signals:
    // A second start handed over this path (may be empty: just "show").
    // Emitted from the event loop after the socket's handler has returned,
    // so a receiver may show a box or end the program.
    void pathReceived(const QString& path);

private:
    void onNewConnection();

    QString m_key;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    bool m_owner = false;
};
