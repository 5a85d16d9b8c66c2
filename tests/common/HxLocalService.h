#pragma once
// A service of this computer that outside content must never reach. It
// listens on 127.0.0.1 and [::1] at one port, on a thread of its own (so it
// counts connections while the test's main thread waits or is busy), counts
// every TCP connection it accepts, whether or not a request line follows,
// and every UDP datagram that comes to the port on 127.0.0.1, and answers
// any request with a short text.

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace hxtest {

class LocalService {
public:
    LocalService();
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // False when the port could not be taken on both addresses.
    bool start();
    quint16 port() const { return m_port; }

    // TCP connections accepted and datagrams received so far.
    int connections() const;
    // One line per connection: its peer and its first request line, when
    // one came.
    QStringList log() const;
    void clear();

private:
    void accepted(int index, const QString& line);

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_log;
};

} // namespace hxtest
