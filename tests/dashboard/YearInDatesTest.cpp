/*
 * Feeds the same days to many date-showing texts and checks when the year appears. The first test
 * runs a table of callbacks, each building the smallest input its text needs, with one day of the
 * current year and one of the year before. The second test checks exact wording where several
 * dates stand together, since one date of another year then puts the year on all of them. Both
 * tests pin the clock to the same moment that is passed to the functions taking a time, so the two
 * ways of knowing today agree.
 */
#include "dashboard/SidebarApps.h"
#include "dashboard/lifetime/LifetimeModel.h"
#include "dashboard/lifetime/RatingsSection.h"
#include "dashboard/lifetime/ReleasesList.h"
#include "dashboard/lifetime/SourcesSection.h"
#include "dashboard/lifetime/WholeAppChartModel.h"
#include "dashboard/release/ReleaseStripModel.h"
#include "dashboard/sheets/MarketsTable.h"
#include "dashboard/suggestions/FixResultView.h"
#include "derived/VersionMoments.h"
#include "insight/ReleaseTexts.h"
#include "overview/BriefCard.h"
#include "overview/BriefLines.h"
#include "store/DayKey.h"
#include "support/ControllerHarness.h"

#include <gtest/gtest.h>

#include <functional>

// Every place that shows short dates, fed one day: a day of the current year reads with day and
// month only, a day of another year with its year.

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("100");
// "Now" for every row: mid-2026, so that 2026-03-05 is this year's day and 2025-03-05 last year's.
const QDateTime kNow(QDate(2026, 6, 15), QTime(19, 0), Qt::UTC);

// Builds a release with its full window by default: 7 of 7 days after it are in and the verdict is
// given. Rows that need an unfinished release change these fields on the returned copy.
ReleaseEvent event(const QString& liveDay)
{
    ReleaseEvent value;
    value.id = QStringLiteral("r1");
    value.appleID = kApp;
    value.version = QStringLiteral("2.0");
    value.liveDay = liveDay;
    value.windowDays = 7;
    value.afterDays = 7;
    value.verdict = Verdict::improved;
    return value;
}

// One row of the table: the name labels a failure, the callback turns a day key into the finished
// text.
struct Place
{
    const char* name;
    // The place's text with `day` shown (or, where marked, a day it names derived from it).
    std::function<QString(const QString& day)> text;
};

const Place kPlaces[] = {
    {"release compared windows", [](const QString& day) { return comparedText(event(day), kUS); }},
    {"sales data starts on",
     [](const QString& day) {
         ReleaseEvent value = event(day);
         value.dataStart = true;
         return comparedText(value, kUS);
     }},
    {"release verdict lands on",
     [](const QString& day) {
         // The text names the day the window is complete, not the live day, so the release is put
         // 7 days earlier. For 2026-03-05 it goes live on 2026-02-26 and, 7 days on, the text
         // names Mar 5.
         ReleaseEvent value = event(shiftDay(day, -7));
         value.afterDays = 3;
         return timingCaveat(value, kUS);
     }},
    {"release check again on",
     [](const QString& day) {
         // Same shift as above: the day to check again is the live day plus the 7-day window,
         // which lands on the day fed in.
         ReleaseEvent value = event(shiftDay(day, -7));
         value.verdict = Verdict::tooEarly;
         // Three of seven days leave the window unfinished, in keeping with the verdict that it is
         // too early.
         value.afterDays = 3;
         return nextSteps(value, kNow, kUS);
     }},
    {"sources since",
     [](const QString& day) {
         Lifetime lifetime;
         lifetime.firstDay = day;
         // Both dates get the same day, so the year depends on that day alone; the second test
         // covers the case where they differ.
         lifetime.analyticsSince = day;
         lifetime.sources = {{QStringLiteral("App Store search"), 5}};
         return sourcesModel(lifetime, kUS)->sinceText;
     }},
    {"ratings since",
     [](const QString& day) {
         // Growth needs something to compare: the count goes from 10 on the day fed in to 12 on
         // the day before kNow, and the text dates the growth from the first.
         const Rows<RatingSnapshot> snapshots{std::make_shared<RatingSnapshot>(kApp, day, 4.5, 10),
                                              std::make_shared<RatingSnapshot>(kApp, QStringLiteral("2026-06-14"), 4.5, 12)};
         // A missing growth text becomes an empty string, which fails the check for the date
         // instead of reading an empty optional.
         return ratingsModel(kApp, {}, snapshots, {}, {}, kUS)->growth.value_or(QString());
     }},
    {"lifetime launch", [](const QString& day) { return launchText(day, todayKey(kNow), kUS); }},
    {"release list", [](const QString& day) { return releaseRows(kApp, {event(day)}, std::nullopt, {event(day)}, {}, kUS)[0].liveDate; }},
    {"release strip mark", [](const QString& day) { return ReleaseStripModel::markAccessibleName(event(day), kUS); }},
    {"whole-app chart read-out",
     [](const QString& day) {
         WholeAppChartInputs inputs;
         inputs.appleID = kApp;
         // The first day lies before both days fed in, so the release falls inside the app's life
         // in either year.
         inputs.lifetime.firstDay = QStringLiteral("2024-01-01");
         inputs.events = {event(day)};
         inputs.now = kNow;
         inputs.locale = kUS;
         return WholeAppChartModel(inputs).downloadsAccessibilityValue();
     }},
    {"markets price change",
     [](const QString& day) {
         Markets::Row row;
         row.country = QStringLiteral("US");
         row.priceSince = day;
         // Whether years are shown is decided for the whole table first and then handed to each
         // row; here the table is this one row.
         return priceChange(row, changeNeedsYear({row}, kNow, kUS), kUS);
     }},
    {"fix result",
     [](const QString& day) {
         Brain::FixResult result;
         result.day = day;
         return fixDateLine(result, kUS);
     }},
    {"brief day line",
     [](const QString& day) {
         // The day before is filled in as well, 3 against 5, so the day has a neighbour to be
         // compared with. The money callback returns nothing because only the date matters here.
         const PortfolioDaily daily{{shiftDay(day, -1), DayTotals{3}}, {day, DayTotals{5}}};
         return daySentence(daily, day, todayKey(kNow), [](double) { return QString(); }, kUS).value_or(QString());
     }},
    {"brief heading", [](const QString& day) { return BriefCard::heading(dayFormatter().parse(day), kUS); }},
    {"sidebar latest release",
     [](const QString& day) {
         Derived d;
         // Release order keeps its value as a number, the seconds since the epoch of the live day,
         // so the key has to be parsed first.
         d.orderValues[AppOrder::release][kApp] = double(dayFormatter().parse(day)->toSecsSinceEpoch());
         return appSubtitle(kApp, AppOrder::release, d, 0, kUS);
     }},
};

TEST(YearInDatesTest, EachPlaceNamesTheYearOnlyForADayOfAnotherYear)
{
    // Several callbacks pass no time at all, so the current year they compare with has to come
    // from this pinned clock. Without it the result would change with the year the test runs in.
    const test::TestClock clock(kNow);
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        const QString thisYear = place.text(QStringLiteral("2026-03-05"));
        EXPECT_TRUE(thisYear.contains(QStringLiteral("Mar 5"))) << thisYear.toStdString();
        // Looks for the start of any year from 2020 to 2029 anywhere in the text, so a year on a
        // second date of the same sentence fails too.
        EXPECT_FALSE(thisYear.contains(QStringLiteral("202"))) << thisYear.toStdString();
        const QString lastYear = place.text(QStringLiteral("2025-03-05"));
        EXPECT_TRUE(lastYear.contains(QStringLiteral("Mar 5, 2025"))) << lastYear.toStdString();
    }
}

TEST(YearInDatesTest, DatesShownTogetherAllNameTheirYearsOnceOneNeedsIt)
{
    const test::TestClock clock(kNow);
    // The windows around a release in the first days of the year.
    EXPECT_EQ(windowLabel(event(QStringLiteral("2026-01-03")), kUS),
              QStringLiteral("7 days before (Dec 27, 2025 – Jan 2, 2026) → 7 days after (Jan 3, 2026 – Jan 9, 2026)"));
    // The live day opens the second window: Mar 5 to Mar 11 after, Feb 26 to Mar 4 before, seven
    // days each. All four dates lie in the current year, so none names it.
    EXPECT_EQ(windowLabel(event(QStringLiteral("2026-03-05")), kUS),
              QStringLiteral("7 days before (Feb 26 – Mar 4) → 7 days after (Mar 5 – Mar 11)"));

    // A list of releases of two years: every row with its year.
    const QList<ReleaseEvent> events{event(QStringLiteral("2026-02-01")), event(QStringLiteral("2025-11-20"))};
    const QList<ReleaseRow> rows = releaseRows(kApp, events, std::nullopt, events, {}, kUS);
    // This release is of the current year and would read "Feb 1" alone; the 2025 row below it
    // brings the year in.
    EXPECT_EQ(rows[0].liveDate, QStringLiteral("Feb 1, 2026"));
    EXPECT_EQ(rows[1].liveDate, QStringLiteral("Nov 20, 2025"));

    // Sources whose analytics started this year while the app's first day lies before.
    Lifetime lifetime;
    lifetime.firstDay = QStringLiteral("2025-10-01");
    lifetime.analyticsSince = QStringLiteral("2026-02-01");
    lifetime.sources = {{QStringLiteral("App Store search"), 5}};
    // The text shows only the analytics day, yet the first day in 2025 is enough to give it a
    // year.
    EXPECT_EQ(sourcesModel(lifetime, kUS)->sinceText, QStringLiteral("since Feb 1, 2026"));

    // A markets table with one price change last year.
    Markets::Row us;
    us.country = QStringLiteral("US");
    us.priceSince = QStringLiteral("2026-04-01");
    // Copying the row leaves the price date as the only difference, so that date alone can change
    // the answer.
    Markets::Row de = us;
    de.priceSince = QStringLiteral("2025-12-01");
    EXPECT_TRUE(changeNeedsYear({us, de}, kNow, kUS));
    // Two changes in 2026 need no year, which shows that it is the date and not the number of rows
    // that counts.
    EXPECT_FALSE(changeNeedsYear({us, us}, kNow, kUS));

    // The sidebar's latest releases: one of last year names every year.
    Derived d;
    d.orderValues[AppOrder::release] = {
        {kApp, double(dayFormatter().parse(QStringLiteral("2026-05-02"))->toSecsSinceEpoch())},
        {QStringLiteral("200"), double(dayFormatter().parse(QStringLiteral("2025-05-02"))->toSecsSinceEpoch())}};
    // The app asked about was released in 2026; the year comes from the other app's 2025 release
    // in the same map.
    EXPECT_EQ(appSubtitle(kApp, AppOrder::release, d, 0, kUS), QStringLiteral(" · latest release May 2, 2026"));

    // A version gone live in the last days of the year, told in the first days of the next.
    const VersionTables versions;
    const QMap<QString, QString> names{{kApp, QStringLiteral("Photo Fix")}};
    const QList<Finding> findings;
    const Rows<AppVersion> all{
        std::make_shared<AppVersion>(QStringLiteral("v1"), kApp, QStringLiteral("2.0"), QStringLiteral("READY_FOR_SALE"))};
    const QList<ReleaseEvent> none;
    // Tells the moment of version v1 as seen on `today`, with `liveDay` as the day it was found
    // live. No moment gives an empty string, which then fails the comparison with the expected
    // sentence.
    const auto moment = [&](const QString& liveDay, const QString& today) {
        const QMap<QString, QString> liveSeen{{QStringLiteral("v1"), liveDay}};
        const QList<VersionMoment> moments = versionMoments({versions, names, findings, liveSeen, all, none, today}, kUS);
        return moments.isEmpty() ? QString() : moments[0].text;
    };
    // The comparison starts 7 days after the live day: Dec 28 plus 7 is Jan 4. That day is in the
    // current year but stands beside one of 2025, so both carry the year.
    EXPECT_EQ(moment(QStringLiteral("2025-12-28"), QStringLiteral("2026-01-02")),
              QStringLiteral("Photo Fix 2.0 went live on Dec 28, 2025. Quillfen compares its first week from Jan 4, 2026."));
    EXPECT_EQ(moment(QStringLiteral("2026-03-05"), QStringLiteral("2026-03-06")),
              QStringLiteral("Photo Fix 2.0 went live on Mar 5. Quillfen compares its first week from Mar 12."));

    // A fix result measured from a day of the next year.
    Brain::FixResult result;
    // The two days lie on either side of New Year, so the line has to name the year on both.
    result.day = QStringLiteral("2025-12-29");
    result.lands = QStringLiteral("2026-01-05");
    EXPECT_EQ(fixDateLine(result, kUS),
              QStringLiteral("Gone since Dec 29, 2025 · no related change seen · measured from Jan 5, 2026"));
}

} // namespace
} // namespace qf
