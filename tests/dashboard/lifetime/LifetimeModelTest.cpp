/*
 * Checks lifetimeModel and showsMoney without any widgets: when money is shown, how the headline
 * sentences read and what remains when an app has no lifetime. Most tests walk a table of cases,
 * publish one small Lifetime through a DerivedBuilder, build the model for a single app and
 * compare whole sentences. The day and locale come from the fixture, so the dates and number
 * formats in the expected texts depend on both.
 */
#include "dashboard/lifetime/LifetimeModel.h"
#include "dashboard/support/PageFixture.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::DerivedBuilder;

// The model is built for this id throughout; "200" stands for some other app.
const QString kApp = QStringLiteral("100");

// The flag has three states: true, false and never learned (nullopt). The last must not be treated
// as free.
std::shared_ptr<TrackedApp> app(const QString& appleID, std::optional<bool> monetized)
{
    auto stored = std::make_shared<TrackedApp>(appleID, QStringLiteral("com.example.") + appleID, QStringLiteral("App"));
    stored->monetized = monetized;
    return stored;
}

Lifetime lifetime(const QString& firstDay, qint64 downloads, double proceeds, QSet<QString> unconverted = {})
{
    Lifetime value;
    value.firstDay = firstDay;
    value.downloads = downloads;
    value.proceeds = proceeds;
    value.unconverted = std::move(unconverted);
    return value;
}

// Sets only what the effect sentence needs: a version to name and a verdict to sort it by. The
// version doubles as the id.
ReleaseEvent judged(const char* version, Verdict verdict)
{
    ReleaseEvent event;
    event.id = QString::fromLatin1(version);
    event.appleID = kApp;
    event.version = QString::fromLatin1(version);
    event.verdict = verdict;
    return event;
}

class LifetimeModelTest : public test::PageFixture
{
protected:
    // Releases reach the model through the events argument, apart from the Derived value, so a
    // test for the effect sentence has to pass them here and not add them to the builder.
    LifetimeModel build(const Derived& d, const Rows<TrackedApp>& apps, const QList<ReleaseEvent>& events = {})
    {
        return lifetimeModel(d, apps, kApp, events, now(), locale());
    }
};

// Money is hidden only when three things hold together: the stored flag is false, proceeds are
// exactly 0 and no currency is left unconverted. Each later case breaks one of these or takes the
// flag away.
TEST_F(LifetimeModelTest, MoneyIsShownUnlessTheAppIsKnownToBeFree)
{
    // NaN compares unequal to everything, 0 included, so unknown proceeds must not pass for no
    // proceeds.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        Lifetime lifetime;
        Rows<TrackedApp> apps;
        bool expected;
    };
    const Case cases[] = {
        {"free", lifetime("2025-01-01", 10, 0), {app(kApp, false)}, false},
        {"proceeds not a number", lifetime("2025-01-01", 10, nan), {app(kApp, false)}, true},
        {"one unconverted currency", lifetime("2025-01-01", 10, 0, {QStringLiteral("JPY")}), {app(kApp, false)}, true},
        {"flag never learned", lifetime("2025-01-01", 10, 0), {app(kApp, std::nullopt)}, true},
        {"app not stored", lifetime("2025-01-01", 10, 0), {app(QStringLiteral("200"), false)}, true},
        {"monetized", lifetime("2025-01-01", 10, 0), {app(kApp, true)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asks the rule directly and then through the model, so that the flag, the formatter and
        // the sentence cannot drift apart.
        EXPECT_EQ(showsMoney(c.lifetime, c.apps, kApp), c.expected);
        const LifetimeModel model = build(DerivedBuilder().lifetime(kApp, c.lifetime), c.apps);
        EXPECT_EQ(model.showsMoney, c.expected);
        EXPECT_EQ(model.formatMoney.has_value(), c.expected);
        // The sentence stops right after the downloads only when money is hidden; otherwise it
        // goes on to the proceeds.
        EXPECT_EQ(model.headline.first.endsWith(QStringLiteral(" first-time downloads.")), !c.expected);
    }
}

TEST_F(LifetimeModelTest, FirstSentenceNamesTheLaunchForALittleUnderAYear)
{
    struct Case
    {
        const char* firstDay;
        const char* expected;
    };
    // The fixture's day is 2025-06-15. The words "launch on" appear up to 357 days back and are
    // gone at 358. The year is written only when it differs from the current one, which is why Jan
    // 2 of 2025 stands without it.
    const Case cases[] = {
        {"2024-06-23", "Since launch on Jun 23, 2024: 5 first-time downloads."}, // 357 days back
        {"2024-06-22", "Since Jun 22, 2024: 5 first-time downloads."},           // 358
        {"2024-01-02", "Since Jan 2, 2024: 5 first-time downloads."},
        {"2025-01-02", "Since launch on Jan 2: 5 first-time downloads."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstDay);
        const LifetimeModel model =
            build(DerivedBuilder().lifetime(kApp, lifetime(QString::fromLatin1(c.firstDay), 5, 0)), {app(kApp, false)});
        EXPECT_EQ(model.headline.first, QString::fromUtf8(c.expected));
    }
}

TEST_F(LifetimeModelTest, MoneyIsInThePublishedBaseCurrency)
{
    // The setting already names USD while the published value is still in euros.
    settings->setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
    // No app is stored in this test, so its flag is unknown and the money part appears.
    const Lifetime value = lifetime(QStringLiteral("2025-03-04"), 1240, 312.4);
    EXPECT_EQ(build(DerivedBuilder().lifetime(kApp, value), {}).headline.first,
              QStringLiteral("Since launch on Mar 4: 1,240 first-time downloads and $312.40 in proceeds."));
    // Same amount with another published base: only the symbol changes, as 312.40 is not converted
    // again.
    const LifetimeModel euros = build(DerivedBuilder().lifetime(kApp, value).base(QStringLiteral("EUR")), {});
    EXPECT_EQ(euros.headline.first,
              QStringLiteral("Since launch on Mar 4: 1,240 first-time downloads and \u20ac312.40 in proceeds."));
    EXPECT_EQ(euros.money(312.4), QStringLiteral("\u20ac312.40"));
    // The formatter is optional and empty when money is hidden, so it is checked before it is
    // called.
    ASSERT_TRUE(euros.formatMoney);
    EXPECT_EQ((*euros.formatMoney)(2), QStringLiteral("\u20ac2.00"));
}

// With sales left out, proceeds of 0 must not read as $0.00 earned; the sentence says that nothing
// was converted. The currencies are held in a set, which has no order, so the text has to sort
// them: TRY and EUR come out as "EUR, TRY".
TEST_F(LifetimeModelTest, ProceedsThatLeaveUnconvertedSalesOutSaySo)
{
    const struct {
        const char* name;
        Lifetime lifetime;
        const char* expected;
    } cases[] = {
        {"nothing converted", lifetime("2025-03-04", 1482, 0, {"EUR"}),
         "Since launch on Mar 4: 1,482 first-time downloads; no proceeds converted (leaves out EUR)."},
        {"part converted", lifetime("2025-03-04", 1482, 12.5, {"TRY", "EUR"}),
         "Since launch on Mar 4: 1,482 first-time downloads and $12.50 in proceeds (leaves out EUR, TRY)."},
        {"all converted", lifetime("2025-03-04", 1482, 12.5),
         "Since launch on Mar 4: 1,482 first-time downloads and $12.50 in proceeds."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build(DerivedBuilder().lifetime(kApp, c.lifetime), {app(kApp, true)}).headline.first,
                  QString::fromUtf8(c.expected));
    }
}

// Only improved and worse releases are named; tooEarly, noClearChange and overlapping count for
// nothing. Raising releases come first even when a lowering one leads the list, as in the last
// case. Two names are joined by "and", three also take commas.
TEST_F(LifetimeModelTest, EffectSentenceNamesRaisingAndLoweringReleases)
{
    const Verdict up = Verdict::improved;
    const Verdict down = Verdict::worse;
    struct Case
    {
        QList<ReleaseEvent> events;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "No release has clearly moved downloads yet."},
        {{judged("2.2", Verdict::tooEarly), judged("2.1", Verdict::noClearChange)},
         "No release has clearly moved downloads yet."},
        {{judged("2.1", up)}, "2.1 raised downloads."},
        {{judged("2.1", up), judged("2.3", up)}, "2.1 and 2.3 raised downloads."},
        {{judged("2.1", up), judged("2.3", up), judged("3.0", up)}, "2.1, 2.3, and 3.0 raised downloads."},
        {{judged("1.4", down), judged("1.5", down)}, "1.4 and 1.5 lowered them."},
        {{judged("1.4", down), judged("2.0", Verdict::overlapping), judged("2.1", up)},
         "2.1 raised downloads; 1.4 lowered them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const LifetimeModel model =
            build(DerivedBuilder().lifetime(kApp, lifetime(QStringLiteral("2025-01-01"), 1, 1)), {}, c.events);
        EXPECT_EQ(model.headline.effect, QString::fromUtf8(c.expected));
    }
}

// The lifetime belongs to app "200", so the lookup for kApp finds none. Both headline sentences
// must then stay empty, including the one that otherwise says no release has moved downloads.
TEST_F(LifetimeModelTest, AppWithoutLifetimeHasNothingButItsEmptyState)
{
    const LifetimeModel model = build(DerivedBuilder().lifetime(QStringLiteral("200"), lifetime("2025-01-01", 1, 1)), {});
    EXPECT_FALSE(model.lifetime);
    EXPECT_EQ(model.headline, LifetimeHeadline{});
}

} // namespace
} // namespace qf
