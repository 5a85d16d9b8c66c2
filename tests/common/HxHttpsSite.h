#pragma once
// An HTTPS site on 127.0.0.1 serving a folder (tests/common/https_server.py),
// with a certificate made for the test that this process trusts while the
// site lives. Every request path is appended to <folder>/requests.log.

#include "tests/common/HxTest.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>

namespace hxtest {

struct HttpsSite {
    // The certificate and key go next to the folder, never into it. The
    // certificate names 127.0.0.1, or the given host name in its place.
    explicit HttpsSite(const QString& root, const QString& certifiedName = QString())
        : folder(root), name(certifiedName) {}
    ~HttpsSite() {
        server.kill();
        server.waitForFinished();
        QSslConfiguration::setDefaultConfiguration(saved);
    }
    // False when openssl or python3 is missing or the server does not start.
    bool start() {
        const QString cert = folder + QStringLiteral("/../cert.pem");
        const QString key = folder + QStringLiteral("/../key.pem");
        const QString subject = name.isEmpty() ? QStringLiteral("/CN=127.0.0.1") : QStringLiteral("/CN=") + name;
        const QString altName = name.isEmpty() ? QStringLiteral("subjectAltName=IP:127.0.0.1")
                                               : QStringLiteral("subjectAltName=DNS:") + name;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                       "-subj", subject, "-addext", altName});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            return false;
        }
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificates(cert);
        QSslConfiguration::setDefaultConfiguration(trusted);
        server.start(hxtest::pythonProgram(),
                     {dataFolder() + QStringLiteral("../common/https_server.py"), folder, cert, key});
        if (!server.waitForReadyRead(20000)) {
            return false;
        }
        port = server.readLine().trimmed().toInt();
        return port > 0;
    }
    // "127.0.0.1:<port>", as a host setting names it.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    QString address(const QString& path) const { return QStringLiteral("https://%1/%2").arg(host(), path); }
    // The request paths the site has answered so far, one a line.
    QString requests() const {
        QFile log(folder + QStringLiteral("/requests.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QString folder;
    QString name;
    QProcess server;
    int port = 0;
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
};

} // namespace hxtest
