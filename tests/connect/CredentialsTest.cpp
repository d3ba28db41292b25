#include "connect/Credentials.h"

#include "platform/SecretStore.h"

#include "support/TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qf {
namespace {

const QString kP8 = QStringLiteral(
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgTESTKEYTESTKEYTEST\n"
    "-----END PRIVATE KEY-----\n");

Credentials sample(const QString& vendorNumber = QStringLiteral("85012345"))
{
    return Credentials{QStringLiteral("ABCDE12345"), QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1"),
        vendorNumber, kP8};
}

class CredentialsTest : public ::testing::Test
{
protected:
    void SetUp() override { setSecretStoreForTesting(m_store); }
    void TearDown() override { setSecretStoreForTesting(nullptr); }

    QJsonObject storedObject() const
    {
        const auto bytes = m_store->read();
        return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject{};
    }

    test::TempHome m_home;
    std::shared_ptr<MemorySecretStore> m_store = std::make_shared<MemorySecretStore>();
};

TEST_F(CredentialsTest, SavedValueRoundTripsAsExactlyTheFourMembers)
{
    sample().save();

    EXPECT_EQ(Credentials::load(), sample());
    const QJsonObject stored = storedObject();
    EXPECT_EQ(stored.keys(), (QStringList{"issuerID", "keyID", "p8", "vendorNumber"}));
    EXPECT_EQ(stored.value("p8").toString(), kP8); // line breaks kept
}

TEST_F(CredentialsTest, SavingAgainReplacesTheOneItem)
{
    sample("11111111").save();
    sample("22222222").save();

    EXPECT_EQ(storedObject().value("vendorNumber").toString(), "22222222");
    EXPECT_EQ(Credentials::load(), sample("22222222"));
}

TEST_F(CredentialsTest, UnreadableItemsLoadAsNothing)
{
    const char* cases[] = {
        "not json",
        "",
        "[\"keyID\", \"issuerID\", \"vendorNumber\", \"p8\"]",
        R"({"keyID": "ABCDE12345", "issuerID": "i", "vendorNumber": "1"})",
        R"({"keyID": "ABCDE12345", "issuerID": "i", "vendorNumber": 85012345, "p8": "k"})",
        R"({"keyID": "ABCDE12345", "issuerID": null, "vendorNumber": "1", "p8": "k"})",
    };
    for (const char* stored : cases) {
        m_store->write(stored);
        EXPECT_EQ(Credentials::load(), std::nullopt) << stored;
    }
}

TEST_F(CredentialsTest, LoadGivesNothingWithoutAnItemOrWhenTheStoreFails)
{
    EXPECT_EQ(Credentials::load(), std::nullopt);

    sample().save();
    m_store->setFailure(QStringLiteral("Cannot get secrets from a locked collection"));
    EXPECT_EQ(Credentials::load(), std::nullopt);
}

TEST_F(CredentialsTest, ExtraMembersDoNotStopALoad)
{
    m_store->write(R"({"keyID": "K", "issuerID": "I", "vendorNumber": "V", "p8": "P", "note": 1})");
    EXPECT_EQ(Credentials::load(), (Credentials{"K", "I", "V", "P"}));
}

TEST_F(CredentialsTest, RemoveDeletesTheItemAndAMissingItemIsFine)
{
    sample().save();
    Credentials::remove();
    EXPECT_EQ(m_store->read(), std::nullopt);
    EXPECT_EQ(Credentials::load(), std::nullopt);

    EXPECT_NO_THROW(Credentials::remove());
}

TEST_F(CredentialsTest, FailingSaveKeepsTheEarlierItemAndNamesTheReason)
{
    sample("11111111").save();
    m_store->setFailure(QStringLiteral("Cannot create an item in a locked collection"));

    try {
        sample("22222222").save();
        FAIL() << "save should have thrown";
    } catch (const CredentialsError& error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_EQ(text, "Couldn't save the key to the keyring (Cannot create an item in a locked collection).");
        EXPECT_FALSE(text.contains("PRIVATE KEY"));
    }

    m_store->setFailure(std::nullopt);
    EXPECT_EQ(Credentials::load(), sample("11111111"));
}

TEST_F(CredentialsTest, FailingRemoveKeepsTheItemAndNamesTheReason)
{
    sample().save();
    m_store->setFailure(QStringLiteral("The name org.freedesktop.secrets was not provided by any .service files"));

    try {
        Credentials::remove();
        FAIL() << "remove should have thrown";
    } catch (const CredentialsError& error) {
        EXPECT_STREQ(error.what(),
            "Couldn't remove the App Store Connect key from the keyring "
            "(The name org.freedesktop.secrets was not provided by any .service files).");
    }

    m_store->setFailure(std::nullopt);
    EXPECT_EQ(Credentials::load(), sample());
}

TEST(CredentialsKeyIDTest, ReadsTheKeyIDFromAKeyFileName)
{
    const struct
    {
        const char* fileName;
        std::optional<QString> keyID;
    } cases[] = {
        {"AuthKey_ABCDE12345.p8", "ABCDE12345"},
        {"AuthKey_ABCDE123456789.p8", "ABCDE12345"},
        {"AuthKey_ABCDE12345 (1).p8", "ABCDE12345"},
        {"AuthKey_ABCDE12345", "ABCDE12345"},
        {"AuthKey_ABC.p8", std::nullopt},
        {"AuthKey_ABCDE1234.p8", std::nullopt},
        {"authkey_ABCDE12345.p8", std::nullopt},
        {"MyKey_ABCDE12345.p8", std::nullopt},
        {"AuthKey_", std::nullopt},
        {"", std::nullopt},
        {"AuthKey_ABCDÉ12345XYZ.p8", std::nullopt}, // a non-ASCII letter ends the run
        {"AuthKey_ABCDE1234５.p8", std::nullopt},   // so does a full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(Credentials::keyIDFromFileName(QString::fromUtf8(c.fileName)), c.keyID) << c.fileName;
}

} // namespace
} // namespace qf
