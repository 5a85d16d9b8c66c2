#pragma once
// Starts tests/sync/dropbox_fake.py on 127.0.0.1 with a store folder of its
// own, and talks to its control paths (rules, configuration, request log).

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class DropboxFake {
public:
    DropboxFake() = default;
    ~DropboxFake();
    // Starts the server; extra arguments go to the script (e.g. "--tls").
    bool start(const QStringList& extra = {});
    void stop();
    QString baseUrl() const;
    quint16 port() const { return m_port; }
    // Folder that holds the drive's files ("/Hoardex/a" is store()+"/Hoardex/a").
    QString store() const { return m_dir.path() + QStringLiteral("/store"); }
    QString tempPath() const { return m_dir.path(); }

    // Answers path with a given reply (see the script for the keys).
    bool rule(const QJsonObject& rule);
    bool config(const QJsonObject& values);
    bool reset();
    // Empties the store folder.
    bool clearStore();
    // The requests so far: method, path, query, authorization, body, length.
    QJsonArray log();
    // The requests for one path.
    QList<QJsonObject> requests(const QString& path);

    // Writes a file into the store.
    bool put(const QString& drivePath, const QByteArray& bytes);
    QByteArray get(const QString& drivePath) const;

private:
    QByteArray control(const QString& path, const QByteArray& body, bool post);
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
