#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace qf {

// A failure of the secret storage; what() is the backend's own message, with no secret in it.
class SecretStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The item is there but stays locked: the keyring wasn't unlocked, or its prompt was dismissed.
class SecretStoreLockedError : public SecretStoreError
{
public:
    using SecretStoreError::SecretStoreError;
};

// The one protected item that holds the App Store Connect key. Implementations are safe to
// call from any thread.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // Nothing when there is no item; throws SecretStoreLockedError when the item stays locked,
    // SecretStoreError when the storage can't be asked.
    virtual std::optional<QByteArray> read() = 0;
    // Adds the item or replaces its secret; on failure any earlier item stays as it was.
    virtual void write(const QByteArray& secret) = 0;
    // Removes every matching item; a missing item is not an error, one that stays locked is
    // (SecretStoreLockedError).
    virtual void remove() = 0;
};

// The user's Secret Service (org.freedesktop.secrets) through libsecret: one item in the
// default collection, attributes service "Quillfen" and account "AppStoreConnectKey". Reading
// and removing ask the service to unlock a locked item, which may prompt the user.
class SecretServiceStore final : public SecretStore
{
public:
    std::optional<QByteArray> read() override;
    void write(const QByteArray& secret) override;
    void remove() override;
};

// Keeps the item in memory, for tests. A failure can be scripted so that every operation
// throws the given message until it is cleared.
class MemorySecretStore final : public SecretStore
{
public:
    std::optional<QByteArray> read() override;
    void write(const QByteArray& secret) override;
    void remove() override;

    void setFailure(std::optional<QString> message);
    // While locked, reading and removing a stored item throw SecretStoreLockedError.
    void setLocked(bool locked);
    // How many times read() was called.
    int reads() const;

private:
    void throwIfFailing() const;

    mutable std::mutex m_mutex;
    std::optional<QByteArray> m_secret;
    std::optional<QString> m_failure;
    bool m_locked = false;
    int m_reads = 0;
};

// Overwrites the bytes of a secret that is no longer needed, when no other copy shares them.
void wipeSecret(QByteArray& bytes);

// The store the product uses: the Secret Service unless a test has put another in place.
// There is deliberately no fallback to a plain file.
std::shared_ptr<SecretStore> secretStore();

// Replaces the process-wide store; nullptr brings back the Secret Service.
void setSecretStoreForTesting(std::shared_ptr<SecretStore> store);

} // namespace qf
