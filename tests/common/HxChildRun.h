#pragma once
// Runs a test class of the calling test executable again in a process of its
// own: for what holds only from a process's start (the web engine's switches,
// a gate that could not start) and for runs in a private network namespace,
// where every name query, datagram and connection of the process can be seen.
//
// The class runs in the child only: its file registers it when
// HX_TEST_CHILD names it (see childClassRequested).

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hxtest {

enum class ChildNetwork {
    Shared,  // the machine's network
    Private, // a network namespace of its own whose loopback has no address
    Watched, // a network namespace of its own run by tests/common/netwatch.py
};

struct ChildOptions {
    ChildNetwork network = ChildNetwork::Shared;
    // Variables set for the child on top of this process's environment.
    QProcessEnvironment environment;
    // Arguments after the class and function.
    QStringList arguments;
    // Watched: the ports on 127.0.0.1 whose datagrams and connections are logged.
    QList<int> udpPorts;
    QList<int> tcpPorts;
    int timeoutMs = 120000;
};

struct ChildResult {
    int exitCode = -1; // -1: it did not start, crashed or ran out of time
    QByteArray output; // its standard output and error
    QJsonObject log;   // Watched: netwatch.py's log
};

// Why a private network namespace cannot be made here (it needs root and
// unshare), or "" when it can.
QString privateNetworkUnavailable();

// Runs `testClass function` of this executable with HX_TEST_CHILD=testClass,
// on the web engine's platform (xcb), and waits for it while this thread's
// events are handled.
ChildResult runChild(const QString& testClass, const QString& function, const ChildOptions& options);

// Whether this process is a child run of the class.
bool childClassRequested(const char* testClass);

} // namespace hxtest
