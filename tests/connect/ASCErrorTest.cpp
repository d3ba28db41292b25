#include "connect/ASCError.h"
#include "connect/Credentials.h"
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(ASCErrorTest, DescriptionCutsThePathBeforeItsQuery)
{
    struct Case
    {
        qint64 code;
        QString path;
        const char* description;
    };
    const Case cases[] = {
        {404, QStringLiteral("/v1/apps?limit=200"), "App Store Connect returned HTTP 404 for /v1/apps"},
        {503, QStringLiteral("/v1/apps/123/customerReviews"),
         "App Store Connect returned HTTP 503 for /v1/apps/123/customerReviews"},
        {0, QStringLiteral("/v1/apps?a=1?b=2"), "App Store Connect returned HTTP 0 for /v1/apps"},
        {400, QStringLiteral("?only=query"), "App Store Connect returned HTTP 400 for "},
    };
    for (const Case& c : cases) {
        const ASCError error(c.code, c.path, QStringLiteral("Apple's body text"));
        EXPECT_STREQ(error.what(), c.description);
        // The fields keep what was passed, the whole query and the body included.
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.path, c.path);
        EXPECT_EQ(error.message, QStringLiteral("Apple's body text"));
    }
}

TEST(ASCErrorTest, UserMessageChoosesByStatusCode)
{
    const QString unexpected = QStringLiteral("App Store Connect sent an unexpected error (code %1).");
    const QString trouble = QStringLiteral("App Store Connect is having trouble right now. Try again later.");
    struct Case
    {
        qint64 code;
        QString text;
    };
    const Case cases[] = {
        {401, QString::fromUtf8("Apple didn't accept your API key. If it was revoked, replace it in "
                                "Settings \xE2\x80\xBA App Store Connect.")},
        {403, QStringLiteral("Your API key isn't allowed to read this. Its role in App Store Connect needs "
                             "more access.")},
        {404, QStringLiteral("Apple couldn't find this data for your account.")},
        {429, QStringLiteral("Apple is limiting how often apps can ask for data right now. Try again in a few "
                             "minutes.")},
        {0, unexpected.arg(0)},
        {-1, unexpected.arg(-1)},
        {200, unexpected.arg(200)},
        {400, unexpected.arg(400)},
        {402, unexpected.arg(402)},
        {499, unexpected.arg(499)},
        {500, trouble},
        {503, trouble},
        {599, trouble},
        {600, trouble},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(userMessage(ASCError(c.code, QStringLiteral("/v1/apps?x=1"), QStringLiteral("body"))), c.text);
    }
    // The separator in the 401 sentence is U+203A with a space on each side.
    EXPECT_TRUE(cases[0].text.contains(QStringLiteral(" \u203A ")));
}

TEST(ASCErrorTest, UserMessageOfOtherErrorsIsTheirOwnText)
{
    EXPECT_EQ(userMessage(NotConnectedError()), QStringLiteral("Not connected to App Store Connect"));
    EXPECT_EQ(userMessage(CredentialsError("Couldn't save the key to the Keychain (-25308).")),
              QStringLiteral("Couldn't save the key to the Keychain (-25308)."));
    EXPECT_EQ(userMessage(TransportError(7, "The server couldn't be reached.")),
              QStringLiteral("The server couldn't be reached."));
    EXPECT_EQ(userMessage(std::runtime_error("Caf\xC3\xA9 closed.")), QStringLiteral("Caf\u00E9 closed."));
}

} // namespace
} // namespace qf
