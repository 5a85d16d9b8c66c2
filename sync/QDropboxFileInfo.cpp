/*
 * Turns JSON replies into plain records: a file, folder or listing in one class, the account in
 * the other. The base class parses the text first, and the fields are then filled once from it, so
 * later changes to the JSON do not reach them. A listing is recognised by a non-empty "entries"
 * array, and each entry becomes a record of the same class. File records are copied by parsing the
 * source's text again, accounts field by field.
 */
#include "sync/QDropboxFileInfo.h"

#include <QUrl>

QDropboxFileInfo::QDropboxFileInfo(QObject* parent) : QDropboxJson(parent) {
    initValues();
}

// The base constructor has already parsed the text here. Defaults go in first because
// dataFromJson() returns without touching a field when the text was not valid.
QDropboxFileInfo::QDropboxFileInfo(QString json, QObject* parent) : QDropboxJson(std::move(json), parent) {
    initValues();
    dataFromJson();
}

QDropboxFileInfo::QDropboxFileInfo(const QDropboxFileInfo& other) : QDropboxJson(nullptr) {
    initValues();
    copyFrom(other);
}

QDropboxFileInfo& QDropboxFileInfo::operator=(const QDropboxFileInfo& other) {
    if (this != &other) {
        // copyFrom() does not reset fields itself. Without this call an invalid source would leave
        // the old values standing.
        initValues();
        copyFrom(other);
    }
    return *this;
}

QDropboxFileInfo::~QDropboxFileInfo() = default;

void QDropboxFileInfo::copyFrom(const QDropboxFileInfo& other) {
    parseString(other.strContent());
    dataFromJson();
}

void QDropboxFileInfo::initValues() {
    _size = 0;
    _revision.clear();
    _name.clear();
    _bytes = 0;
    // Both dates start at the same moment, read once, and stay there when no valid JSON follows.
    _serverModified = QDateTime::currentDateTime();
    _clientModified = _serverModified;
    _pathLower.clear();
    _pathDisplay.clear();
    _id.clear();
    _tag.clear();
    _contentHash.clear();
    _children.reset();
}

void QDropboxFileInfo::dataFromJson() {
    if (!isValid()) {
        return;
    }
    // A missing or empty "entries" both give an empty list, so an empty listing is read as a
    // single record and isDir() stays false for it.
    const QStringList elements = getArray(QStringLiteral("entries"));
    if (elements.isEmpty()) {
        // Sizes are read whole as unsigned 64-bit numbers: files of 2 GiB
        // and more are tagged as unsigned or floating by the reader.
        _size = getUInt(QStringLiteral("size"), true);
        _revision = getString(QStringLiteral("rev"));
        _name = getString(QStringLiteral("name"));
        _bytes = getUInt(QStringLiteral("bytes"), true);
        // A missing or unreadable date comes back as an invalid QDateTime and replaces the current
        // time set by initValues().
        const QDateTime server = getTimestamp(QStringLiteral("server_modified"));
        const QDateTime client = getTimestamp(QStringLiteral("client_modified"));
        _serverModified = server;
        _clientModified = client;
        _pathLower = getString(QStringLiteral("path_lower"));
        _pathDisplay = getString(QStringLiteral("path_display"));
        _id = getString(QStringLiteral("id"));
        _tag = getString(QStringLiteral(".tag"));
        _contentHash = getString(QStringLiteral("content_hash"));
        return;
    }
    // For a listing only the children are filled; size, name and the other fields keep their
    // defaults.
    _children = std::make_unique<QList<QDropboxFileInfo>>();
    for (const QString& element : elements) {
        QDropboxFileInfo child(element, nullptr);
        // An entry that is no object or array, such as a bare number, parses as invalid and is
        // left out, so the list can be shorter than the array.
        if (child.isValid()) {
            _children->append(child);
        }
    }
}

QList<QDropboxFileInfo> QDropboxFileInfo::contents() const {
    return _children ? *_children : QList<QDropboxFileInfo>();
}

QDropboxAccount::QDropboxAccount(QObject* parent) : QDropboxJson(parent) {}

QDropboxAccount::QDropboxAccount(QString json, QObject* parent) : QDropboxJson(std::move(json), parent) {
    readFields();
}

QDropboxAccount::QDropboxAccount(const QDropboxAccount& other) : QDropboxJson(nullptr) {
    copyFrom(other);
}

QDropboxAccount& QDropboxAccount::operator=(const QDropboxAccount& other) {
    if (this != &other) {
        // Only the fields are taken over; the JSON this object holds stays as it was.
        copyFrom(other);
    }
    return *this;
}

void QDropboxAccount::copyFrom(const QDropboxAccount& other) {
    _accountId = other._accountId;
    _name = other._name;
    _givenName = other._givenName;
    _surname = other._surname;
    _familiarName = other._familiarName;
    _displayName = other._displayName;
    _abbreviatedName = other._abbreviatedName;
    _email = other._email;
    _emailVerified = other._emailVerified;
    _profilePhotoUrl = other._profilePhotoUrl;
    _disabled = other._disabled;
    _country = other._country;
    _locale = other._locale;
    _referralLink = other._referralLink;
    _isPaired = other._isPaired;
    _allocatedSpace = other._allocatedSpace;
    _usedSpace = other._usedSpace;
}

QUrl QDropboxAccount::referral_link() const {
    return QUrl(_referralLink, QUrl::TolerantMode);
}

void QDropboxAccount::readFields() {
    if (!isValid()) {
        return;
    }
    _accountId = getString(QStringLiteral("account_id"));
    _name = getString(QStringLiteral("name"));
    _givenName = getString(QStringLiteral("given_name"));
    _surname = getString(QStringLiteral("surname"));
    _familiarName = getString(QStringLiteral("familiar_name"));
    _displayName = getString(QStringLiteral("display_name"));
    _abbreviatedName = getString(QStringLiteral("abbreviated_name"));
    _email = getString(QStringLiteral("email"));
    _emailVerified = getBool(QStringLiteral("email_verified"));
    _profilePhotoUrl = getString(QStringLiteral("profile_photo_url"));
    _disabled = getBool(QStringLiteral("disabled"));
    _country = getString(QStringLiteral("country"));
    _locale = getString(QStringLiteral("locale"));
    _referralLink = getString(QStringLiteral("referral_link"));
    _isPaired = getBool(QStringLiteral("is_paired"));
    // Forced, because the reader tags a number by its size: 1000 is 'N' and 5368709120 is 'F', and
    // an unforced getUInt() would give 0 for both.
    _allocatedSpace = getUInt(QStringLiteral("allocated2"), true);
    _usedSpace = getUInt(QStringLiteral("used"), true);
}
