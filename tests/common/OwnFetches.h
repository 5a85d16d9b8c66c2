#pragma once

// Fetches of the program's own through the connection gate, as a manager for
// a configured endpoint makes them, against a local service that answers
// "hello". Used by tests that check no page or other process can starve them.

#include "platform/BoundedReply.h"
#include "platform/ConnectionGate.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace hxtest {

// "" when the fetch of `url` brought "hello", else what went wrong.
inline QString ownFetch(const QUrl& url) {
    QNetworkAccessManager manager;
    using hxplatform::ConnectionGate;
    manager.setProxy(ConnectionGate::instance().proxyFor(hxplatform::ReplyKind::Page, ConnectionGate::Reach::Endpoint));
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QElapsedTimer clock;
    clock.start();
    while (!reply->isFinished() && clock.elapsed() < 60000) {
        QTest::qWait(10);
    }
    const hxplatform::ReplyBody body = hxplatform::readReply(reply.get(), hxplatform::ReplyKind::Page);
    if (body.ok() && body.bytes == "hello") {
        return QString();
    }
    return body.error.isEmpty() ? QStringLiteral("no answer") : body.error;
}

// Fetches of `url`, one a second (each after the last has ended), calling
// `after` after each; returns what went wrong with any.
inline QStringList ownFetchesWhile(const QUrl& url, int count, const std::function<void()>& after = nullptr) {
    QStringList failures;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString failure = ownFetch(url);
        if (!failure.isEmpty()) {
            failures << QStringLiteral("fetch %1: %2").arg(i).arg(failure);
        }
        if (after) {
            after();
        }
        // Paced, not a check: the next fetch starts a second after this one did.
        QTest::qWait(int(qMax<qint64>(0, 1000 - clock.elapsed())));
    }
    return failures;
}

} // namespace hxtest
