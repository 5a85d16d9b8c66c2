#pragma once
// Installed on the application object: takes the database files the desktop
// asks the program to open, and hands wheel turns over embedded web pages to
// the scroll area that holds the page.

#include <QObject>
#include <QString>
#include <QTimer>

class CURIEventFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultRepeatGuard = 5000; // ms in which repeated requests are ignored

    explicit CURIEventFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* object, QEvent* event) override;

    // The last accepted file-open URL as text; empty while none came.
    QString lastUrl;

    // The time after an accepted request during which further ones are
    // ignored (the desktop tends to deliver one request several times).
    void setRepeatGuardInterval(int ms) { m_repeatGuard.setInterval(ms); }
    int repeatGuardInterval() const { return m_repeatGuard.interval(); }
    bool isRepeatGuardActive() const { return m_repeatGuard.isActive(); }

signals:
    void uriOpened(QString lastUrl);

public slots:
    void emitUrlOpened();

private:
    bool forwardWheel(QObject* object, QEvent* event);

    QTimer m_repeatGuard;
};
