// glib's headers use names that Qt's keyword macros would rewrite, so they come first.
#include <libsecret/secret.h>

#include "platform/SecretStore.h"

#include <string.h>

#include <utility>

namespace qf {
namespace {

const SecretSchema* schema()
{
    static const SecretSchema value = {
        "org.quillfen.AppStoreConnectKey",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

constexpr const char* kService = "Quillfen";
constexpr const char* kAccount = "AppStoreConnectKey";
constexpr const char* kLabel = "Quillfen App Store Connect key";

// Takes ownership of the error and turns it into our exception.
[[noreturn]] void throwError(GError* error)
{
    const std::string message = error && error->message && *error->message
        ? error->message
        : "the Secret Service gave no reason";
    if (error)
        g_error_free(error);
    throw SecretStoreError(message);
}

struct SecretValueDeleter
{
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

std::mutex& selectionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SecretStore>& selection()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

} // namespace

void wipeSecret(QByteArray& bytes)
{
    if (bytes.isDetached() && !bytes.isEmpty())
        explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

std::optional<QByteArray> SecretServiceStore::read()
{
    GError* error = nullptr;
    std::unique_ptr<SecretValue, SecretValueDeleter> value(secret_password_lookup_binary_sync(
        schema(), nullptr, &error, "service", kService, "account", kAccount, nullptr));
    if (error)
        throwError(error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

void SecretServiceStore::write(const QByteArray& secret)
{
    // The value copies the bytes into libsecret's non-swappable memory and wipes them on release.
    std::unique_ptr<SecretValue, SecretValueDeleter> value(
        secret_value_new(secret.constData(), secret.size(), "text/plain"));
    GError* error = nullptr;
    // Storing with the same attributes replaces the existing item, so there is never more than one.
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, kLabel,
        value.get(), nullptr, &error, "service", kService, "account", kAccount, nullptr);
    if (!stored || error)
        throwError(error);
}

void SecretServiceStore::remove()
{
    GError* error = nullptr;
    // FALSE without an error only means nothing matched.
    secret_password_clear_sync(schema(), nullptr, &error, "service", kService, "account", kAccount, nullptr);
    if (error)
        throwError(error);
}

std::optional<QByteArray> MemorySecretStore::read()
{
    const std::lock_guard lock(m_mutex);
    throwIfFailing();
    return m_secret;
}

void MemorySecretStore::write(const QByteArray& secret)
{
    const std::lock_guard lock(m_mutex);
    throwIfFailing();
    if (m_secret)
        wipeSecret(*m_secret);
    m_secret = QByteArray(secret.constData(), secret.size());
}

void MemorySecretStore::remove()
{
    const std::lock_guard lock(m_mutex);
    throwIfFailing();
    if (m_secret)
        wipeSecret(*m_secret);
    m_secret.reset();
}

void MemorySecretStore::setFailure(std::optional<QString> message)
{
    const std::lock_guard lock(m_mutex);
    m_failure = std::move(message);
}

void MemorySecretStore::throwIfFailing() const
{
    if (m_failure)
        throw SecretStoreError(m_failure->toStdString());
}

std::shared_ptr<SecretStore> secretStore()
{
    const std::lock_guard lock(selectionMutex());
    auto& store = selection();
    if (!store)
        store = std::make_shared<SecretServiceStore>();
    return store;
}

void setSecretStoreForTesting(std::shared_ptr<SecretStore> store)
{
    const std::lock_guard lock(selectionMutex());
    selection() = std::move(store);
}

} // namespace qf
