#pragma once
// Metadata of one file or folder in the cloud drive, or, for a folder
// listing, the list of its entries. The values are read once from the JSON
// reply the record is built from.

#include "sync/QDropboxJson.h"

#include <QList>
#include <memory>

class QDropboxFileInfo : public QDropboxJson {
    Q_OBJECT
public:
    explicit QDropboxFileInfo(QObject* parent = nullptr);
    QDropboxFileInfo(QString json, QObject* parent = nullptr);
    QDropboxFileInfo(const QDropboxFileInfo& other);
    QDropboxFileInfo& operator=(const QDropboxFileInfo& other);
    ~QDropboxFileInfo() override;

    // Re-reads the other record's JSON text (values set through setters are
    // not carried over).
    void copyFrom(const QDropboxFileInfo& other);

    quint64 getSize() const { return _size; }
    quint64 size() const { return _size; }
    void setSize(quint64 v) { _size = v; }
    QString getRevision() const { return _revision; }
    QString revision() const { return _revision; }
    void setRevision(const QString& v) { _revision = v; }
    QString getName() const { return _name; }
    void setName(const QString& v) { _name = v; }
    quint64 getBytes() const { return _bytes; }
    quint64 bytes() const { return _bytes; }
    void setBytes(quint64 v) { _bytes = v; }
    QDateTime getServerModified() const { return _serverModified; }
    void setServerModified(const QDateTime& v) { _serverModified = v; }
    QDateTime getClientModified() const { return _clientModified; }
    void setClientModified(const QDateTime& v) { _clientModified = v; }
    QString getPathLower() const { return _pathLower; }
    void setPathLower(const QString& v) { _pathLower = v; }
    QString getPathDisplay() const { return _pathDisplay; }
    void setPathDisplay(const QString& v) { _pathDisplay = v; }
    QString getId() const { return _id; }
    void setId(const QString& v) { _id = v; }
    QString getTag() const { return _tag; }
    void setTag(const QString& v) { _tag = v; }
    QString getContentHash() const { return _contentHash; }
    void setContentHash(const QString& v) { _contentHash = v; }

    // True for a listing with at least one entry.
    bool isDir() const { return _children && !_children->isEmpty(); }
    // Copies of the listing's entries, in their order.
    QList<QDropboxFileInfo> contents() const;

private:
    void initValues();
    void dataFromJson();

    quint64 _size = 0;
    QString _revision;
    QString _name;
    quint64 _bytes = 0;
    QDateTime _serverModified;
    QDateTime _clientModified;
    QString _pathLower;
    QString _pathDisplay;
    QString _id;
    QString _tag;
    QString _contentHash;
    std::unique_ptr<QList<QDropboxFileInfo>> _children;
};

// The user's account with its allocated and used space, read from one JSON
// object that joins the account and the space-usage replies ("allocated2"
// holds the allocation).
class QDropboxAccount : public QDropboxJson {
    Q_OBJECT
public:
    explicit QDropboxAccount(QObject* parent = nullptr);
    QDropboxAccount(QString json, QObject* parent = nullptr);
    // Copies take the field values; the parsed JSON stays behind.
    QDropboxAccount(const QDropboxAccount& other);
    QDropboxAccount& operator=(const QDropboxAccount& other);
    void copyFrom(const QDropboxAccount& other);

    QString getAccountId() const { return _accountId; }
    QString getName() const { return _name; }
    QString getGivenName() const { return _givenName; }
    QString getSurname() const { return _surname; }
    QString getFamiliarName() const { return _familiarName; }
    QString getDisplayName() const { return _displayName; }
    QString display_name() const { return _displayName; }
    QString getAbbreviatedName() const { return _abbreviatedName; }
    QString getEmail() const { return _email; }
    QString email() const { return _email; }
    bool getEmailVerified() const { return _emailVerified; }
    QString getProfilePhotoUrl() const { return _profilePhotoUrl; }
    bool getDisabled() const { return _disabled; }
    QString getCountry() const { return _country; }
    QString country() const { return _country; }
    QString getLocale() const { return _locale; }
    QString getReferralLink() const { return _referralLink; }
    QUrl referral_link() const;
    bool getIsPaired() const { return _isPaired; }
    quint64 getAllocatedSpace() const { return _allocatedSpace; }
    quint64 getUsedSpace() const { return _usedSpace; }

private:
    void readFields();

    QString _accountId;
    QString _name;
    QString _givenName;
    QString _surname;
    QString _familiarName;
    QString _displayName;
    QString _abbreviatedName;
    QString _email;
    bool _emailVerified = false;
    QString _profilePhotoUrl;
    bool _disabled = false;
    QString _country;
    QString _locale;
    QString _referralLink;
    bool _isPaired = false;
    quint64 _allocatedSpace = 0;
    quint64 _usedSpace = 0;
};
