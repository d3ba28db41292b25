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

constexpr const char* kLockedMessage = "the keyring is locked";

// The items a search found, released with the list.
class FoundItems
{
public:
    explicit FoundItems(GList* items) : m_items(items) {}
    ~FoundItems() { g_list_free_full(m_items, g_object_unref); }
    FoundItems(const FoundItems&) = delete;
    FoundItems& operator=(const FoundItems&) = delete;

    GList* begin() const { return m_items; }

private:
    GList* m_items;
};

// Every item with our attributes. With SECRET_SEARCH_UNLOCK the service is asked to unlock the
// locked ones, which may prompt; an item whose unlock was refused or dismissed stays locked.
FoundItems search(SecretSearchFlags flags)
{
    GHashTable* attributes = secret_attributes_build(schema(), "service", kService, "account", kAccount, nullptr);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, schema(), attributes, flags, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        g_list_free_full(items, g_object_unref);
        throwError(error);
    }
    return FoundItems(items);
}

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

// Hands each unlocked item to `use` until it answers true; true when a locked one was passed over.
template <class Use> bool eachUnlocked(const FoundItems& found, Use use)
{
    bool locked = false;
    for (GList* entry = found.begin(); entry; entry = entry->next) {
        SecretItem* item = SECRET_ITEM(entry->data);
        if (secret_item_get_locked(item))
            locked = true;
        else if (use(item))
            break;
    }
    return locked;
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
    // A plain lookup passes over a locked item as if there were none.
    const FoundItems found = search(
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS));
    std::optional<QByteArray> secret;
    const bool locked = eachUnlocked(found, [&secret](SecretItem* item) {
        const std::unique_ptr<SecretValue, SecretValueDeleter> value(secret_item_get_secret(item));
        if (!value)
            return false;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        secret = QByteArray(bytes, static_cast<qsizetype>(length));
        return true;
    });
    if (!secret && locked)
        throw SecretStoreLockedError(kLockedMessage);
    return secret;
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
    // A clear by attributes neither sees a locked item nor asks to unlock it, and reports success.
    const FoundItems found = search(static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK));
    const bool locked = eachUnlocked(found, [](SecretItem* item) {
        GError* error = nullptr;
        if (!secret_item_delete_sync(item, nullptr, &error) || error)
            throwError(error);
        return false;
    });
    if (locked)
        throw SecretStoreLockedError(kLockedMessage);
}

std::optional<QByteArray> MemorySecretStore::read()
{
    const std::lock_guard lock(m_mutex);
    ++m_reads;
    throwIfFailing();
    if (m_locked && m_secret)
        throw SecretStoreLockedError(kLockedMessage);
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
    if (m_locked && m_secret)
        throw SecretStoreLockedError(kLockedMessage);
    if (m_secret)
        wipeSecret(*m_secret);
    m_secret.reset();
}

void MemorySecretStore::setFailure(std::optional<QString> message)
{
    const std::lock_guard lock(m_mutex);
    m_failure = std::move(message);
}

void MemorySecretStore::setLocked(bool locked)
{
    const std::lock_guard lock(m_mutex);
    m_locked = locked;
}

int MemorySecretStore::reads() const
{
    const std::lock_guard lock(m_mutex);
    return m_reads;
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
