/*
 * Keeps secrets in the system's keychain and falls back to memory when that does not work. The
 * keychain library answers asynchronously, so read() and write() pass their jobs through runJob(),
 * which waits in a local event loop. A timeout or an unexpected error sets m_fallback, and from
 * then on both methods go straight to m_memory.
 */
#include "platform/CredentialStore.h"

#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace {

// A store that does not answer within this time is taken as absent, so a
// hanging session bus cannot freeze the program.
constexpr int kJobTimeoutMs = 5000;

// Runs a keychain job to its end in a local event loop; returns false on
// timeout, when the job is left to finish and delete itself. The caller owns
// a job that finished.
bool runJob(QKeychain::Job* job) {
    // The job must outlive its finished signal, because the caller still reads its error and text.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    // With the loop as context object, the connection ends when this function returns, so a late
    // answer cannot reach the dead locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kJobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() has already called quit(), which has no effect on a loop
    // not yet running; exec() would then wait for the full time limit.
    if (!finished) {
        // User input is held back while waiting, but timers and other events still run, so other
        // code of this thread can execute in the meantime.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        job->setAutoDelete(true);
    }
    return finished;
}

} // namespace

CredentialStore::~CredentialStore() = default;

// A missing key clears value and returns false, so nothing stale is left in it.
bool MemoryCredentialStore::read(const QString& key, QString& value) {
    const auto it = m_values.constFind(key);
    value = it == m_values.constEnd() ? QString() : it.value();
    return it != m_values.constEnd();
}

bool MemoryCredentialStore::write(const QString& key, const QString& value) {
    if (value.isEmpty()) {
        m_values.remove(key);
    } else {
        m_values.insert(key, value);
    }
    return true;
}

// In Qt's test mode the store starts in fallback, so tests do not touch the user's keychain.
SystemCredentialStore::SystemCredentialStore(QString service)
    : m_service(std::move(service)), m_fallback(QStandardPaths::isTestModeEnabled()) {}

SystemCredentialStore::~SystemCredentialStore() = default;

bool SystemCredentialStore::read(const QString& key, QString& value) {
    if (m_fallback) {
        return m_memory.read(key, value);
    }
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!runJob(job)) {
        // The job now deletes itself, so it must not be touched after a timeout.
        qWarning("SystemCredentialStore: the credential store did not answer; secrets stay in memory");
        m_fallback = true;
        return m_memory.read(key, value);
    }
    const std::unique_ptr<QKeychain::ReadPasswordJob> done(job);
    if (job->error() == QKeychain::NoError) {
        value = job->textData();
        return true;
    }
    value.clear();
    // A missing entry is a normal answer of a working store and causes no fallback.
    if (job->error() != QKeychain::EntryNotFound) {
        qWarning("SystemCredentialStore: no credential store (%s); secrets stay in memory",
                 qPrintable(job->errorString()));
        m_fallback = true;
        return m_memory.read(key, value);
    }
    return false;
}

// An empty value deletes the entry, as in the memory store; deleting one that does not exist
// counts as success.
bool SystemCredentialStore::write(const QString& key, const QString& value) {
    if (m_fallback) {
        return m_memory.write(key, value);
    }
    QKeychain::Job* job = nullptr;
    if (value.isEmpty()) {
        auto* del = new QKeychain::DeletePasswordJob(m_service);
        del->setKey(key);
        job = del;
    } else {
        auto* put = new QKeychain::WritePasswordJob(m_service);
        put->setKey(key);
        put->setTextData(value);
        job = put;
    }
    if (!runJob(job)) {
        qWarning("SystemCredentialStore: the credential store did not answer; secrets stay in memory");
        m_fallback = true;
        return m_memory.write(key, value);
    }
    const std::unique_ptr<QKeychain::Job> done(job);
    if (job->error() == QKeychain::NoError || (value.isEmpty() && job->error() == QKeychain::EntryNotFound)) {
        return true;
    }
    qWarning("SystemCredentialStore: no credential store (%s); secrets stay in memory", qPrintable(job->errorString()));
    // The value that could not be stored goes to memory, so later reads by this object find it.
    m_fallback = true;
    return m_memory.write(key, value);
}

// Entries are filed under this service name; with another name, those saved earlier would not be
// found.
std::shared_ptr<CredentialStore> createSystemCredentialStore() {
    return std::make_shared<SystemCredentialStore>(QStringLiteral("Hoardex"));
}
