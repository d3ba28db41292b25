// Runs against a real Secret Service: ctest starts this program under run-with-keyring.sh,
// and once more with a session bus that leads nowhere.
#include <libsecret/secret.h>

#include "connect/Credentials.h"
#include "platform/SecretStore.h"
#include "support/PrivateKeyring.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qf {
namespace {

// The product's item, spelled out independently so that a change of its attributes shows here.
const SecretSchema kSchema = {
    "org.quillfen.AppStoreConnectKey",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

Credentials sample(const QString& vendorNumber)
{
    return Credentials{"ABCDE12345", "69a6de70-03db-47e3-e053-5b8c7c11a4d1", vendorNumber,
        "-----BEGIN PRIVATE KEY-----\nMIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg\n-----END PRIVATE KEY-----\n"};
}

// Asks the service itself, by the two attributes alone, so items of any schema count.
int itemCount()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "service", "Quillfen");
    g_variant_builder_add(&attributes, "{ss}", "account", "AppStoreConnectKey");
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", "SearchItems", g_variant_new("(a{ss})", &attributes),
        G_VARIANT_TYPE("(aoao)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    GVariant* unlocked = g_variant_get_child_value(reply, 0);
    GVariant* locked = g_variant_get_child_value(reply, 1);
    const int count = static_cast<int>(g_variant_n_children(unlocked) + g_variant_n_children(locked));
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(reply);
    return count;
}

bool environmentSays(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Only ever inside the private keyring the wrapper makes: run on a desktop, these tests would
// overwrite the user's own key.
class SecretServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!environmentSays("QUILLFEN_PRIVATE_KEYRING"))
            GTEST_SKIP() << "needs the private keyring of tests/platform/run-with-keyring.sh";
        setSecretStoreForTesting(std::make_shared<SecretServiceStore>());
        Credentials::remove();
    }
    void TearDown() override { setSecretStoreForTesting(nullptr); }
};

TEST_F(SecretServiceTest, StoredItemRoundTrips)
{
    sample("85012345").save();
    EXPECT_EQ(Credentials::load(), sample("85012345"));
    EXPECT_EQ(itemCount(), 1);
}

TEST_F(SecretServiceTest, SavingTwiceKeepsOneItemWithTheSecondValue)
{
    sample("11111111").save();
    sample("22222222").save();
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(Credentials::load(), sample("22222222"));
}

TEST_F(SecretServiceTest, ItemThatIsNotJsonLoadsAsNothing)
{
    GError* error = nullptr;
    ASSERT_TRUE(secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, "written elsewhere", "not json",
        nullptr, &error, "service", "Quillfen", "account", "AppStoreConnectKey", nullptr))
        << (error ? error->message : "");
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(Credentials::load(), std::nullopt);
}

TEST_F(SecretServiceTest, RemoveDeletesTheItemAndAMissingItemIsFine)
{
    sample("85012345").save();
    Credentials::remove();
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(Credentials::load(), std::nullopt);

    EXPECT_NO_THROW(Credentials::remove());
}

// A keyring of its own (a run of the wrapper), since nothing here can unlock it again. The
// wrapper's keyring has no prompter, so asking to unlock fails as a dismissed prompt does.
TEST(SecretServiceLockedTest, ALockedItemIsNeitherReadNorRemovedAndSaysSo)
{
    if (!environmentSays("QUILLFEN_PRIVATE_KEYRING") || !environmentSays("QUILLFEN_LOCK_KEYRING"))
        GTEST_SKIP() << "needs a private keyring of tests/platform/run-with-keyring.sh to lock";
    setSecretStoreForTesting(std::make_shared<SecretServiceStore>());
    sample("85012345").save();
    test::lockDefaultCollection();

    try {
        Credentials::remove();
        ADD_FAILURE() << "remove should have thrown";
    } catch (const CredentialsError& error) {
        EXPECT_STREQ(error.what(), "Couldn't remove the App Store Connect key from the keyring (the keyring is locked).");
    }
    EXPECT_EQ(itemCount(), 1) << "the key is still stored";

    EXPECT_THROW(Credentials::read(), KeyringLockedError);
    EXPECT_EQ(Credentials::load(), std::nullopt);

    setSecretStoreForTesting(nullptr);
}

// Run with a session bus address that leads nowhere.
TEST(SecretServiceUnreachableTest, SaveAndRemoveReportItAndLoadGivesNothing)
{
    if (!environmentSays("QUILLFEN_NO_SECRET_SERVICE"))
        GTEST_SKIP() << "needs an unreachable session bus";
    setSecretStoreForTesting(std::make_shared<SecretServiceStore>());

    try {
        sample("85012345").save();
        ADD_FAILURE() << "save should have thrown";
    } catch (const CredentialsError& error) {
        EXPECT_STREQ(error.what(), "Couldn't save the key to the keyring (Could not connect: No such file or directory).");
    }
    try {
        Credentials::remove();
        ADD_FAILURE() << "remove should have thrown";
    } catch (const CredentialsError& error) {
        EXPECT_STREQ(error.what(),
            "Couldn't remove the App Store Connect key from the keyring (Could not connect: No such file or directory).");
    }
    EXPECT_EQ(Credentials::load(), std::nullopt);

    setSecretStoreForTesting(nullptr);
}

} // namespace
} // namespace qf
