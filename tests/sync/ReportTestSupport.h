/*
 * Shared ground for tests that download reports. The fixture opens a store inside a temporary
 * home, runs a fake server that records requests, and replaces the clock and the client's sleeper
 * through hooks that outlive the fixture and are therefore reset at the end. Tests set the time
 * with setNow, run the code under test with client(), and then read the store or the recorded
 * report dates.
 */
#pragma once

#include "connect/ASCClient.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/DayKey.h"
#include "support/FakeAppStoreConnect.h"
#include "support/Gzip.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qf::test {

// The daily report address the client asks for.
inline QString reportTarget(const QString& reportType, const std::optional<QString>& version, const QString& vendor,
                            const QString& day)
{
    // The brackets stand percent-encoded, as they do in the recorded requests that requestedDays
    // searches. Without a version the whole parameter is left out, not sent empty.
    return QStringLiteral("/v1/salesReports?filter%5Bfrequency%5D=DAILY&filter%5BreportType%5D=") + reportType
           + QStringLiteral("&filter%5BreportSubType%5D=SUMMARY")
           + (version ? QStringLiteral("&filter%5Bversion%5D=") + *version : QString())
           + QStringLiteral("&filter%5BvendorNumber%5D=") + vendor + QStringLiteral("&filter%5BreportDate%5D=") + day;
}

// A wall-clock time in Los Angeles.
inline QDateTime pacificTime(int year, int month, int day, int hour, int minute = 0)
{
    // The zone's own rules pick the offset: noon on 15 June 2025 becomes 19:00 UTC, while 23:30 on
    // 15 January becomes 07:30 UTC on the 16th.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("America/Los_Angeles")).toUTC();
}

// Store file, settings, a fake App Store Connect and a fixed "now", all undone afterwards.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Waits that go through the sleeper return at once, so a test never sits out a pause.
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
        container = ModelContainer::open(home.file(QStringLiteral("Quillfen.store")));
        context = container->makeContext();
        settings = std::make_unique<Settings>();
    }

    void TearDown() override
    {
        setClockForTesting({});
        ASCClient::setSleeperForTesting({});
    }

    void setNow(const QDateTime& now)
    {
        // The time is captured by value, because callers pass temporaries that are gone when the
        // clock is read.
        setClockForTesting([now] { return now; });
    }

    ASCClient client() const { return ASCClient::fromCredentials(server.credentials()); }
    QString vendor() const { return server.credentials().vendorNumber; }

    // The report dates asked for with the given report type, in request order.
    QStringList requestedDays(const QString& reportType) const
    {
        // The capture ends at the next "&", so the order of the parameters doesn't matter.
        static const QRegularExpression type(QStringLiteral("filter%5BreportType%5D=([^&]*)"));
        static const QRegularExpression date(QStringLiteral("filter%5BreportDate%5D=([^&]*)"));
        QStringList days;
        for (const RecordedRequest& request : server.requests()) {
            if (type.match(request.target).captured(1) == reportType)
                days.append(date.match(request.target).captured(1));
        }
        return days;
    }

    // Members are destroyed in reverse order, so the home stays until the settings, context and
    // container that use it are gone.
    TempHome home;
    FakeAppStoreConnect server;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<Settings> settings;
};

// Every key from `first` to `last`, one after another.
inline QStringList consecutiveDays(const QString& first, const QString& last)
{
    QStringList days;
    // Day keys are zero-padded from year to day, so comparing them as text follows the calendar. A
    // first day after the last gives an empty list.
    for (QString day = first; day <= last; day = shiftDay(day, 1))
        days.append(day);
    return days;
}

} // namespace qf::test
