#include "widgets/LocationUrl.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

// The record texts may be built on worker threads while the settings change
// the host on the main thread.
QReadWriteLock& hostLock() {
    static QReadWriteLock lock;
    return lock;
}

QString& hostValue() {
    static QString host = QStringLiteral("maps.google.com");
    return host;
}

} // namespace

QString locationUrlHost() {
    QReadLocker locker(&hostLock());
    return hostValue();
}

void setLocationUrlHost(const QString& host) {
    QWriteLocker locker(&hostLock());
    hostValue() = host;
}

QString genLocationURL(double latitude, double longitude) {
    return genLocationURL(QString::number(latitude, 'g', 6), QString::number(longitude, 'g', 6));
}

QString genLocationURL(const QString& latitude, const QString& longitude) {
    return QStringLiteral("https://") + locationUrlHost() + QStringLiteral("/maps?f=q&q=") + latitude +
           QLatin1Char(',') + longitude;
}
