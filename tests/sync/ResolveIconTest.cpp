/*
 * These tests cover how resolveIcon chooses between a stored icon and a download. A case pairs a
 * stored app, or none, with a lookup result and checks the returned address and bytes together
 * with the requests the fake service saw. The returned pair belongs together: after a failed
 * download both stay as stored, which leaves the address different from the lookup's and makes the
 * next call try again.
 */
#include "sync/PublicLookup.h"

#include "store/Entities.h"
#include "support/FakeLookupService.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::FakeLookupService;
using test::Reply;

// Just the leading bytes are those of a real image and the rest is text, so a check that decoded
// the whole picture would refuse these samples.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("new icon");
const QByteArray kJpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray("jpeg icon");
// Starts like kPng but ends differently, so kept bytes can't be mistaken for downloaded ones.
const QByteArray kOldBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("old icon");

class ResolveIconTest : public ::testing::Test
{
protected:
    // Passing no value for the address or the bytes stands for an app stored without them. The id
    // "7" must match the key used by lookupWith, or the lookup result would not be found.
    TrackedApp storedApp(const std::optional<QString>& iconURL, const std::optional<QByteArray>& iconData) const
    {
        TrackedApp app("7", "com.example.seven", "Seven");
        app.iconURL = iconURL;
        app.iconData = iconData;
        return app;
    }

    LookupResults lookupWith(const QJsonObject& result) const { return LookupResults{{"7", result}}; }
    LookupResults lookupWith512(const QString& address) const
    {
        return lookupWith(FakeLookupService::app(7, "com.example.seven", address));
    }

    FakeLookupService lookup;
};

TEST_F(ResolveIconTest, UnchangedAddressWithBytesMakesNoRequest)
{
    // No reply is set up for this address. The request list is read once at the end and so covers
    // both calls.
    const TrackedApp stored = storedApp(lookup.url("/old.png"), kOldBytes);
    const IconResult icon = resolveIcon("7", lookupWith512(lookup.url("/old.png")), &stored);
    EXPECT_EQ(icon.iconURL, lookup.url("/old.png"));
    EXPECT_EQ(icon.iconData, kOldBytes);

    // Without a lookup result the stored address is the candidate: again nothing to fetch.
    const IconResult kept = resolveIcon("7", {}, &stored);
    EXPECT_EQ(kept.iconURL, lookup.url("/old.png"));
    EXPECT_EQ(kept.iconData, kOldBytes);
    EXPECT_TRUE(lookup.requests().isEmpty());
}

TEST_F(ResolveIconTest, DownloadsAChangedOrMissingIcon)
{
    lookup.on("/new.png").reply(Reply{200, kPng, "image/png"});
    lookup.on("/new.jpg").reply(Reply{200, kJpeg, "image/jpeg"});

    const TrackedApp withBytes = storedApp(lookup.url("/old.png"), kOldBytes);
    const TrackedApp withoutBytes = storedApp(lookup.url("/new.png"), std::nullopt);
    const struct
    {
        const char* name;
        // Null stands for an app that isn't stored yet.
        const TrackedApp* stored;
        QString address;
        QByteArray expected;
    } cases[] = {
        {"changed address", &withBytes, lookup.url("/new.png"), kPng},
        {"same address without bytes", &withoutBytes, lookup.url("/new.png"), kPng},
        {"new app", nullptr, lookup.url("/new.png"), kPng},
        {"JPEG", &withBytes, lookup.url("/new.jpg"), kJpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record makes the count below the requests of this case alone.
        lookup.clearRequests();
        const IconResult icon = resolveIcon("7", lookupWith512(c.address), c.stored);
        EXPECT_EQ(icon.iconURL, c.address);
        EXPECT_EQ(icon.iconData, c.expected);
        ASSERT_EQ(lookup.requests().size(), 1);
        // The icon request must go out without a token.
        EXPECT_TRUE(lookup.requests().front().token.isEmpty());
    }
}

TEST_F(ResolveIconTest, FailedDownloadKeepsTheStoredAddressAndBytes)
{
    Reply redirect{302, {}, "text/plain"};
    // The redirect leads to an address that would deliver a good image. If it were followed, the
    // request would show up under "/new.png" and the new bytes would replace the old ones.
    redirect.headers.append({"Location", lookup.url("/new.png").toUtf8()});
    lookup.on("/new.png").reply(Reply{200, kPng, "image/png"});

    // Most cases break one thing at a time. The 500 reply carries a proper image, so the status
    // must decide, and the oversized one has the right start and type but is 16 bytes over the
    // cap, the length of kPng.
    const struct
    {
        const char* name;
        Reply reply;
    } failures[] = {
        {"error page", Reply{404, "<html>Not Found</html>", "text/html"}},
        {"error status with an image", Reply{500, kPng, "image/png"}},
        {"not an image", Reply{200, "<html>maintenance</html>", "text/html"}},
        {"empty body", Reply{200, {}, "image/png"}},
        {"over the size cap", Reply{200, kPng + QByteArray(kMaxIconBytes, 'x'), "image/png"}},
        {"plain http redirect", redirect},
    };
    const TrackedApp stored = storedApp(lookup.url("/old.png"), kOldBytes);
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        lookup.on("/broken.png").reply(failure.reply);
        lookup.clearRequests();

        const IconResult icon = resolveIcon("7", lookupWith512(lookup.url("/broken.png")), &stored);
        EXPECT_EQ(icon.iconURL, stored.iconURL);
        EXPECT_EQ(icon.iconData, kOldBytes);
        EXPECT_EQ(lookup.requests("/new.png").size(), 0);

        // With nothing stored there is nothing to fall back on, so address and bytes both stay
        // without a value.
        const IconResult fresh = resolveIcon("7", lookupWith512(lookup.url("/broken.png")), nullptr);
        EXPECT_FALSE(fresh.iconURL);
        EXPECT_FALSE(fresh.iconData);
    }
}

TEST_F(ResolveIconTest, NextSyncRetriesAfterAFailure)
{
    // The first request gets the 503 and the following one the image.
    lookup.on("/new.png").replyQueue({Reply{503, "busy", "text/plain"}}).reply(Reply{200, kPng, "image/png"});
    const LookupResults results = lookupWith512(lookup.url("/new.png"));

    TrackedApp stored = storedApp(lookup.url("/old.png"), kOldBytes);
    const IconResult first = resolveIcon("7", results, &stored);
    // Stores what the first call returned, as a sync would. The address is still the old one, so
    // the second call sees a change and downloads.
    stored.iconURL = first.iconURL;
    stored.iconData = first.iconData;
    const IconResult second = resolveIcon("7", results, &stored);

    // Two calls made two requests, so a failure isn't retried within the same call.
    EXPECT_EQ(lookup.requests("/new.png").size(), 2);
    EXPECT_EQ(second.iconURL, lookup.url("/new.png"));
    EXPECT_EQ(second.iconData, kPng);
}

TEST_F(ResolveIconTest, AddressChoiceAndAddressesNotFetched)
{
    const TrackedApp stored = storedApp(lookup.url("/old.png"), kOldBytes);
    // The 100-pixel address is used when the 512 key is absent. When that key is present but not
    // text, as with the number 5, the result is empty and the smaller address is not tried.
    QJsonObject only100{{"trackId", 7}, {"artworkUrl100", lookup.url("/small.png")}};
    QJsonObject neither{{"trackId", 7}};
    QJsonObject non512{{"trackId", 7}, {"artworkUrl512", 5}, {"artworkUrl100", lookup.url("/small.png")}};
    EXPECT_EQ(artworkURL(only100), lookup.url("/small.png"));
    EXPECT_EQ(artworkURL(neither), QString());
    EXPECT_EQ(artworkURL(non512), QString());

    // No address: an empty address, the stored bytes and no request.
    const IconResult none = resolveIcon("7", lookupWith(neither), &stored);
    // This is an empty address and not a missing value: a lookup without artwork clears the
    // address, while a failed download keeps the stored one.
    EXPECT_EQ(none.iconURL, QString());
    EXPECT_EQ(none.iconData, kOldBytes);
    const IconResult noneNew = resolveIcon("7", lookupWith(neither), nullptr);
    EXPECT_EQ(noneNew.iconURL, QString());
    EXPECT_FALSE(noneNew.iconData);

    // Addresses that are not web addresses, or not https off this computer, are never fetched.
    for (const QString& address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("http://example.com/icon.png"),
                                   QStringLiteral("not an address"), QStringLiteral("ftp://example.com/a.png")}) {
        const IconResult icon = resolveIcon("7", lookupWith512(address), &stored);
        // A refused address ends like a failed download, with the stored address and bytes kept.
        EXPECT_EQ(icon.iconURL, stored.iconURL) << address.toStdString();
        EXPECT_EQ(icon.iconData, kOldBytes);
    }
    EXPECT_TRUE(lookup.requests().isEmpty());
}

} // namespace
} // namespace qf
