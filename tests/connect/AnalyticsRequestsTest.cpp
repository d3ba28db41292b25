#include "connect/AnalyticsRequests.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

QJsonObject request(const char* attributesJson)
{
    return QJsonDocument::fromJson(QByteArray(R"({"type": "analyticsReportRequests", "id": "r", "attributes": )")
                                   + attributesJson + "}")
        .object();
}

TEST(AnalyticsRequestsTest, OngoingMeansOngoingAccessNotStoppedForInactivity)
{
    const std::pair<const char*, bool> cases[] = {
        {R"({"accessType": "ONGOING"})", true},
        {R"({"accessType": "ONGOING", "stoppedDueToInactivity": false})", true},
        {R"({"accessType": "ONGOING", "stoppedDueToInactivity": true})", false},
        // Only a boolean can say it stopped.
        {R"({"accessType": "ONGOING", "stoppedDueToInactivity": "true"})", true},
        {R"({"accessType": "ONGOING", "stoppedDueToInactivity": 1})", true},
        {R"({"accessType": "ONGOING", "stoppedDueToInactivity": null})", true},
        {R"({"accessType": "ONE_TIME_SNAPSHOT"})", false},
        {R"({"accessType": "ongoing"})", false},
        {R"({"accessType": " ONGOING"})", false},
        {R"({"accessType": ["ONGOING"]})", false},
        {R"({})", false},
        {R"("ONGOING")", false},
    };
    for (const auto& [attributes, expected] : cases)
        EXPECT_EQ(isOngoingRequest(request(attributes)), expected) << attributes;
}

TEST(AnalyticsRequestsTest, AnyOngoingRequestLooksForOneSwitchedOnRequest)
{
    const QJsonObject snapshot = request(R"({"accessType": "ONE_TIME_SNAPSHOT"})");
    const QJsonObject stopped = request(R"({"accessType": "ONGOING", "stoppedDueToInactivity": true})");
    const QJsonObject ongoing = request(R"({"accessType": "ONGOING"})");

    EXPECT_FALSE(anyOngoingRequest({}));
    EXPECT_FALSE(anyOngoingRequest({snapshot, stopped}));
    EXPECT_TRUE(anyOngoingRequest({snapshot, stopped, ongoing}));
    EXPECT_TRUE(anyOngoingRequest({ongoing, stopped}));
}

} // namespace
} // namespace qf
