#pragma once
// Secrets (cloud tokens) kept outside our own files: in the system's
// credential store where one answers, otherwise in memory for the session.

#include <QHash>
#include <QString>
#include <memory>

class CredentialStore {
public:
    virtual ~CredentialStore();
    // Fills value with the secret kept under key. Returns false when there is
    // none (value is then empty) or the store did not answer.
    virtual bool read(const QString& key, QString& value) = 0;
    // Keeps value under key, replacing what was there; an empty value
    // removes the entry. Returns false when the store refused.
    virtual bool write(const QString& key, const QString& value) = 0;
};

// Keeps secrets in this process only; they are gone at exit.
class MemoryCredentialStore : public CredentialStore {
public:
    bool read(const QString& key, QString& value) override;
    bool write(const QString& key, const QString& value) override;
    int size() const { return m_values.size(); }

private:
    QHash<QString, QString> m_values;
};

// The system credential store (Secret Service, KWallet, the macOS keychain)
// reached through QtKeychain under the given service name. Once the system
// store fails to answer, the secrets of this session stay in memory. In the
// test mode of QStandardPaths the system store is never touched.
class SystemCredentialStore : public CredentialStore {
public:
    explicit SystemCredentialStore(QString service);
    ~SystemCredentialStore() override;
    bool read(const QString& key, QString& value) override;
    bool write(const QString& key, const QString& value) override;
    // False once the system store has failed and memory stands in for it.
    bool systemStoreAnswers() const { return !m_fallback; }

private:
    QString m_service;
    bool m_fallback = false;
    MemoryCredentialStore m_memory;
};

// The store the program uses: the system one under the service "Hoardex".
std::shared_ptr<CredentialStore> createSystemCredentialStore();
