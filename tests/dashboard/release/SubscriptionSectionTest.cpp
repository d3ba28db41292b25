/*
 * Builds the subscriptions block of a release from hand-made rows and daily paying counts, then
 * reads the widget tree back by object names, label texts, palette colours and geometry. The
 * fixture's section() passes a Derived value straight to subscriptionsSection(), which picks a
 * column for each group of rows. Other tests call the column and value builders directly, so that
 * colours, bar widths and chart scales are checked apart from that choice. The last two tests
 * publish the value through the dashboard state first. Object names are the contract here:
 * renaming a widget breaks these lookups even when the page looks the same.
 */
#include "SubscriptionFixtures.h"
#include "dashboard/release/MonetizationTab.h"
#include "dashboard/release/SubscriptionFunnel.h"
#include "dashboard/release/SubscriptionKeep.h"
#include "dashboard/release/SubscriptionResult.h"
#include "dashboard/release/SubscriptionValues.h"
#include "dashboard/release/SubscriptionsSection.h"
#include "dashboard/support/PageFixture.h"
#include "insight/Formatters.h"
#include "ui/chart/ChartView.h"
#include "ui/widgets/PlainLabel.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::Format;
using test::Group;
using test::reasonRow;
using test::subRow;

// Passed to the builders explicitly, because the expected texts, such as "$100.00" and "May 1",
// are US English and must not follow the machine's own locale.
const icu::Locale kUS("en_US");

// Without a name the argument is a null string, which findChildren takes as no filter, so all
// labels below the widget are listed at any depth. The texts are copies and outlive the widget,
// which lets callers pass a temporary.
QStringList texts(const QWidget* widget, const QString& name = {})
{
    QStringList out;
    for (const QLabel* label : widget->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

// A label that isn't there gives an invalid colour. It equals no valid one, so the comparison in
// the test fails instead of reading through a null pointer.
QColor colourOf(const QWidget* widget, const char* name)
{
    const auto* label = widget->findChild<QLabel*>(QLatin1String(name));
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

// The names come out in the order of the list in the loop, not in layout order, so expected lists
// must be written in that order. A column that was built twice is also listed twice and fails the
// comparison.
QStringList columnNames(const QWidget* section)
{
    QStringList names;
    for (const char* name : {"subscriptionFunnel", "subscriptionKeep", "subscriptionResult", "subscriptionPlainGrid"}) {
        for (const QWidget* w : section->findChildren<QWidget*>(QLatin1String(name)))
            names << w->objectName();
    }
    return names;
}

class SubscriptionSectionTest : public test::PageFixture
{
protected:
    // For the builders that take a formatter directly. The whole section gets none and takes its
    // currency from the Derived value instead.
    static MoneyFormat money() { return moneyFormatter(QStringLiteral("USD"), kUS); }

    // Leaving out the counts gives a section without daily paying numbers, whatever its rows say.
    // The caller owns the widget, and some tests let it die at the end of the statement, so a
    // pointer found inside such a temporary must not be kept.
    static std::unique_ptr<QWidget> section(const QList<SubscriptionRow>& rows, const QList<qint64>& counts = {},
                                            const ReleaseEvent& event = test::subscriptionRelease())
    {
        const Derived d = test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-20"), counts));
        std::unique_ptr<QWidget> widget(subscriptionsSection(d, rows, event, nullptr, kUS));
        widget->resize(900, 400);
        return widget;
    }
};

// A group gets its own kind of column only when its data can fill it: the funnel needs a step
// besides downloads, the keep view needs cancellation reasons, and the result view needs at least
// two paying days. Otherwise the group falls back to the plain grid, and a group without rows gets
// no column.
TEST_F(SubscriptionSectionTest, GroupsPickTheirColumns)
{
    const SubscriptionRow downloads = subRow(Group::get, QStringLiteral("Downloads a day"), 100, 120);
    const SubscriptionRow trials = subRow(Group::get, QStringLiteral("Trial starts a day"), 10, 12);
    const SubscriptionRow cancels = subRow(Group::keep, QStringLiteral("Cancellations a day"), 9, 9);
    const SubscriptionRow paying = subRow(Group::result, QStringLiteral("Paying subscribers at the end"), 480, 500);
    const SubscriptionRow mrr = subRow(Group::result, QStringLiteral("MRR at the end"), 100, 106, Format::money);
    struct Case
    {
        const char* name;
        QList<SubscriptionRow> rows;
        QList<qint64> counts;
        QStringList columns;
    };
    // "One paying day" and "two paying days" share the same rows and differ only in the counts.
    // The row already reads 480 to 500 in both, so it is the daily series that decides, not the
    // values before and after.
    const Case cases[] = {
        {"downloads alone", {downloads}, {}, {"subscriptionPlainGrid"}},
        {"downloads and trials", {downloads, trials}, {}, {"subscriptionFunnel"}},
        {"keep without reasons", {cancels}, {}, {"subscriptionPlainGrid"}},
        {"one paying day", {paying, mrr}, {480}, {"subscriptionPlainGrid"}},
        {"two paying days", {paying, mrr}, {480, 500}, {"subscriptionResult"}},
        {"no keep rows", {downloads, trials, paying}, {480, 500}, {"subscriptionFunnel", "subscriptionResult"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> w = section(c.rows, c.counts);
        EXPECT_EQ(columnNames(w.get()), c.columns);
    }

    // Plain grids list every row of their group by its own name.
    EXPECT_TRUE(texts(section({cancels}).get()).contains(QStringLiteral("Cancellations a day")));
    // The whole list is compared, so the grid must also keep the order in which the rows were
    // handed in.
    const QStringList result = texts(section({paying, mrr}, {480}).get(), QStringLiteral("subscriptionRowName"));
    EXPECT_EQ(result, (QStringList{QStringLiteral("Paying subscribers at the end"), QStringLiteral("MRR at the end")}));
}

// The same widget is laid out twice, at 1200 and at 560 pixels, so the columns have to move when
// the width changes and not just when they are built.
TEST_F(SubscriptionSectionTest, ColumnsStandSideBySideOnlyWhenWideEnough)
{
    const std::unique_ptr<QWidget> w = section(test::fullSubscriptionRows(), {480, 490, 500});
    // geometry() is relative to the parent, so comparing these frames makes sense only while the
    // three columns share one parent.
    const auto columns = [&] {
        QList<QRect> frames;
        for (const char* name : {"subscriptionFunnel", "subscriptionKeep", "subscriptionResult"})
            frames << w->findChild<QWidget*>(QLatin1String(name))->geometry();
        return frames;
    };
    w->show();
    // The height is asked for again at each width, because stacked columns need more of it than
    // columns side by side.
    w->resize(1200, w->heightForWidth(1200));
    // Layout requests are posted events. Without delivering them here the frames could still be
    // those from before the resize.
    QCoreApplication::sendPostedEvents();
    QList<QRect> frames = columns();
    EXPECT_EQ(frames[0].top(), frames[2].top());
    // QRect::right() is left + width - 1. A column at 0 that is 400 wide ends at 399, so a
    // neighbour starting at 400 passes, while one pixel of overlap fails.
    EXPECT_LT(frames[0].right(), frames[1].left());
    EXPECT_LT(frames[1].right(), frames[2].left());
    // One pixel of slack, since the width left after the gaps need not divide evenly by three.
    EXPECT_NEAR(frames[0].width(), frames[2].width(), 1);

    w->resize(560, w->heightForWidth(560));
    QCoreApplication::sendPostedEvents();
    frames = columns();
    EXPECT_EQ(frames[0].left(), frames[2].left());
    EXPECT_LT(frames[0].bottom(), frames[1].top());
    EXPECT_LT(frames[1].bottom(), frames[2].top());
}

// The totals are sums of the reasons: 1 + 0.5 = 1.5 before and 2 + 0 = 2.0 after. The
// cancellations row holds 9 on purpose, so a total taken from that row would show up at once.
TEST_F(SubscriptionSectionTest, KeepViewTotalsTheReasons)
{
    const QList<SubscriptionRow> rows{
        subRow(Group::keep, QStringLiteral("Cancellations a day"), 9, 9),
        reasonRow(QStringLiteral("Billing issue"), 1, 2),
        reasonRow(QStringLiteral("Price increase"), 0.5, 0),
        subRow(Group::keep, QStringLiteral("Refunds a day"), 0.3, 0.2),
    };
    const std::unique_ptr<QWidget> w = section(rows);
    EXPECT_EQ(columnNames(w.get()), QStringList{QStringLiteral("subscriptionKeep")});
    EXPECT_FALSE(texts(w.get()).contains(QStringLiteral("Cancellations a day")));
    EXPECT_EQ(texts(w.get(), QStringLiteral("keepTotal")),
              (QStringList{QStringLiteral("1.5 a day"), QStringLiteral("2.0 a day")}));
    // "Price increase" is 0 after: no segment there, but its legend row stays.
    EXPECT_EQ(texts(w.get(), QStringLiteral("reasonName")),
              (QStringList{QStringLiteral("Billing issue"), QStringLiteral("Price increase")}));
    const auto* after = w->findChild<QWidget*>(QStringLiteral("keepAfter"))->findChild<ReasonBar*>();
    ASSERT_NE(after, nullptr);
    // The segments are worked out for a given width, here 200 pixels, so they can be checked
    // without painting the bar.
    const std::vector<ReasonSegment> segments = after->segments(200);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].index, 0);
    // Refunds are no cancellation reason and not part of the totals, so their row keeps a line of
    // its own, unlike the cancellations row that the totals replace.
    EXPECT_TRUE(texts(w.get(), QStringLiteral("subscriptionRowName")).contains(QStringLiteral("Refunds a day")));
}

// A change counts from 5 % on: 4.0 to 4.19 is 4.75 % and stays ink, 4.0 to 4.2 is 5 % and takes a
// colour. The group decides which one, as more refunds are bad (rust) and more downloads good
// (teal). From zero there is no percentage, so a rise to 3 counts as a change and zero to zero
// doesn't.
TEST_F(SubscriptionSectionTest, AfterValuesTakeTheChangeColour)
{
    struct Case
    {
        const char* name;
        SubscriptionRow row;
        QColor expected;
    };
    const Case cases[] = {
        {"keep under 5 %", subRow(Group::keep, QStringLiteral("Refunds a day"), 4.0, 4.19), Palette::ink()},
        {"keep up 5 %", subRow(Group::keep, QStringLiteral("Refunds a day"), 4.0, 4.2), Palette::rust()},
        {"get up 5 %", subRow(Group::get, QStringLiteral("Downloads a day"), 4.0, 4.2), Palette::teal()},
        {"zero to zero", subRow(Group::get, QStringLiteral("Downloads a day"), 0, 0), Palette::ink()},
        {"get from zero", subRow(Group::get, QStringLiteral("Downloads a day"), 0, 3), Palette::teal()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> pair(subscriptionValues(c.row, money(), FontRole::text, false, kUS));
        EXPECT_EQ(colourOf(pair.get(), "subscriptionAfter"), c.expected);
        // The value before keeps the secondary ink in each case, whatever colour the change gives
        // its neighbour.
        EXPECT_EQ(colourOf(pair.get(), "subscriptionBefore"), Palette::inkSecondary());
    }

    // All start from 100, so the values read as percentages: +6 is teal, +4 stays below the 5 %
    // limit, and -10 is rust because falling MRR is bad.
    const struct
    {
        double after;
        QColor expected;
    } mrrCases[] = {{106, Palette::teal()}, {104, Palette::ink()}, {90, Palette::rust()}};
    for (const auto& c : mrrCases) {
        SCOPED_TRACE(c.after);
        const QList<SubscriptionRow> rows{subRow(Group::result, QStringLiteral("MRR at the end"), 100, c.after, Format::money)};
        const QList<PayingPoint> series{{*dayFormatter().parse(u"2025-04-30"), 480},
                                        {*dayFormatter().parse(u"2025-05-02"), 500}};
        const std::unique_ptr<QWidget> view(subscriptionResult(rows, test::subscriptionRelease(), series, money(), kUS));
        const QWidget* line = view->findChild<QWidget*>(QStringLiteral("resultMrr"));
        ASSERT_NE(line, nullptr);
        // The arrow is part of the label before it, so the change colour applies to the new amount
        // alone.
        EXPECT_EQ(texts(line), (QStringList{QStringLiteral("MRR $100.00 \u2192"), moneyText(c.after, QStringLiteral("USD"), kUS)}));
        EXPECT_EQ(colourOf(line, "subscriptionAfter"), c.expected);
    }
}

// The "Trial → paid" row is a rate, not a step: it gets no bar label of its own but becomes the
// line that belongs to the paid step. New paid subscriptions also include people without a trial,
// so they need not match the rate: 10 trials at 25 % make 2.5, yet the row says 3.
TEST_F(SubscriptionSectionTest, FunnelLabelsAndRateLines)
{
    const SubscriptionRow newPaid = subRow(Group::get, QStringLiteral("New paid subscriptions a day"), 3, 4);
    const QList<SubscriptionRow> rows{
        subRow(Group::get, QStringLiteral("Trial starts a day"), 10, 12),
        subRow(Group::get, QStringLiteral("Trial \u2192 paid"), 0.25, 0.3, Format::percent),
        newPaid,
    };
    const std::unique_ptr<QWidget> funnel(subscriptionFunnel(rows, money(), kUS));
    EXPECT_EQ(texts(funnel.get(), QStringLiteral("funnelStepLabel")),
              (QStringList{QStringLiteral("Trial starts a day"), QStringLiteral("New paid a day (incl. without trial)")}));
    // Only the paid step has its rate row; the trial step's is missing.
    const QList<QWidget*> rates = funnel->findChildren<QWidget*>(QStringLiteral("funnelRate"));
    ASSERT_EQ(rates.size(), 1);
    EXPECT_EQ(texts(rates[0]), (QStringList{QStringLiteral("25% \u2192"), QStringLiteral("30%"),
                                            QStringLiteral("of trials pay")}));
    // The rate has to reach the accessible name too, since that is what a screen reader gets for
    // the funnel as a whole.
    EXPECT_TRUE(funnel->accessibleName().contains(QStringLiteral("of trials pay")));

    // Alone in its group the row is a plain grid line under its own name.
    const std::unique_ptr<QWidget> plain = section({newPaid});
    EXPECT_EQ(texts(plain.get(), QStringLiteral("subscriptionRowName")),
              QStringList{QStringLiteral("New paid subscriptions a day")});
}

// The largest value, 100, fills the 300 pixels. 0.01 would come to 0.03 pixels and vanish, so
// anything above zero gets at least 2. A true zero stays at 0, which keeps "almost none" and
// "none" apart, and the step where both values are 0 must not divide by its own maximum.
TEST_F(SubscriptionSectionTest, FunnelBarsKeepSmallValuesVisible)
{
    const QList<SubscriptionRow> rows{subRow(Group::get, QStringLiteral("Downloads a day"), 100, 0.01),
                                      subRow(Group::get, QStringLiteral("Trial starts a day"), 0, 0)};
    const std::unique_ptr<QWidget> funnel(subscriptionFunnel(rows, money(), kUS));
    const QList<FunnelBars*> bars = funnel->findChildren<FunnelBars*>();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0]->beforeWidth(300), 300);
    EXPECT_EQ(bars[0]->afterWidth(300), 2);
    EXPECT_EQ(bars[1]->beforeWidth(300), 0);
    EXPECT_EQ(bars[1]->afterWidth(300), 0);
    // grab() renders the widget at its current size without a window, so the size has to be set
    // first.
    funnel->resize(300, 200);
    funnel->grab(); // paints every bar, zeros included
}

TEST_F(SubscriptionSectionTest, PayingChart)
{
    const ReleaseEvent event = test::subscriptionRelease();
    // Only the width is set, because the chart brings its own height. A hidden widget's resize
    // event stays pending until it is shown or grabbed, so grab() must come before the scales or
    // the plot frame are read.
    const auto chartFor = [&](const QList<qint64>& counts, const ReleaseEvent& e) {
        const Derived d = test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-28"), counts));
        std::unique_ptr<ChartView> chart(payingChart(payingSeries(d, e), e, kUS));
        chart->resize(300, chart->height());
        chart->grab();
        return chart;
    };

    const std::unique_ptr<ChartView> rising = chartFor({480, 485, 490, 495, 500}, event);
    EXPECT_EQ(rising->height(), 90);
    EXPECT_EQ(rising->accessibleName(), QStringLiteral("Paying subscribers per day, from 480 to 500, 2.4 live on May 1"));
    // The axis must not start at zero. From 0 to 500, the rise from 480 to 500 would take just 4 %
    // of the plot height and look flat.
    EXPECT_GT(rising->scales().y.domainStart(), 0);
    ASSERT_NE(rising->findChild<QLabel*>(QStringLiteral("payingLiveVersion")), nullptr);
    EXPECT_EQ(rising->findChild<QLabel*>(QStringLiteral("payingLiveVersion"))->text(), QStringLiteral("2.4"));

    // Equal values leave the axis no span to divide by. It has to be widened around them, which
    // puts 500 in the middle of the plot and still leaves ticks to draw.
    const std::unique_ptr<ChartView> flat = chartFor({500, 500, 500}, event);
    const QRectF plot = flat->plotFrame();
    EXPECT_NEAR(flat->scales().yPosition(500), plot.center().y(), 0.5);
    EXPECT_FALSE(flat->scales().y.ticks(3).empty());

    // A live day that reads as no date leaves the rule out, not the line.
    ReleaseEvent broken = event;
    broken.liveDay = QStringLiteral("someday");
    // The series is written out here because payingSeries() takes the event as well. This way the
    // unreadable day can affect the chart's rule only.
    const QList<PayingPoint> series{{*dayFormatter().parse(u"2025-04-30"), 480},
                                    {*dayFormatter().parse(u"2025-05-02"), 500}};
    const std::unique_ptr<ChartView> noRule(payingChart(series, broken, kUS));
    noRule->resize(300, noRule->height());
    noRule->grab();
    EXPECT_EQ(noRule->findChild<QLabel*>(QStringLiteral("payingLiveVersion")), nullptr);
}

// The sentence needs proceeds that rise along with the cancellations over the price. 10 to 12 is
// (12 - 10) / 10 = 20 %, and the 0.5 and 1.5 come from the reason row.
TEST_F(SubscriptionSectionTest, PriceIncreaseExplanationUnderTheColumns)
{
    const QList<SubscriptionRow> rows{reasonRow(QStringLiteral("Price increase"), 0.5, 1.5),
                                      subRow(Group::result, QStringLiteral("Paying subscribers at the end"), 480, 470)};
    ReleaseEvent event = test::subscriptionRelease();
    event.proceeds = BeforeAfter<double>{10, 12};
    const std::unique_ptr<QWidget> rising = section(rows, {}, event);
    const auto* line = rising->findChild<QLabel*>(QStringLiteral("subscriptionsExplanation"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Proceeds a day rose 20% while cancellations over the price went from 0.5 "
                                           "to 1.5 a day: fewer subscribers now pay more."));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), Palette::ink());

    // The rows stay as they were and only the proceeds now fall, so it is the missing rise that
    // removes the sentence.
    event.proceeds = BeforeAfter<double>{10, 9};
    EXPECT_EQ(section(rows, {}, event)->findChild<QLabel*>(QStringLiteral("subscriptionsExplanation")), nullptr);
}

TEST_F(SubscriptionSectionTest, SectionReadsThePublishedValue)
{
    // The dashboard comes first, since state() and publish() work on it.
    makeDashboard();
    Derived d = test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-20"), {480, 490, 500}));
    // A base currency that differs from the locale's own shows where the symbol comes from:
    // "€106.00" has the euro of the published value in US number format.
    d.base = QStringLiteral("EUR");
    publish(d);
    const QList<SubscriptionRow> rows{
        subRow(Group::result, QStringLiteral("MRR at the end"), 100, 106, Format::money),
        subRow(Group::result, QStringLiteral("Paying subscribers at the end"), 480, 500),
    };
    const std::unique_ptr<QWidget> w(subscriptionsSection(state(), rows, test::subscriptionRelease(), nullptr, kUS));
    EXPECT_EQ(columnNames(w.get()), QStringList{QStringLiteral("subscriptionResult")});
    EXPECT_EQ(texts(w.get(), QStringLiteral("sectionCaptionTitle")), QStringList{QStringLiteral("SUBSCRIPTIONS")});
    EXPECT_TRUE(texts(w.get()).contains(QStringLiteral("\u00b7 Before \u2192 after")));
    EXPECT_TRUE(texts(w.get()).contains(QStringLiteral("\u20ac106.00")));
}

// The tab looks up the rows by the release's own id. A second entry, "other", has rows in each
// call, so a tab that showed just any rows would fail the last two checks.
TEST_F(SubscriptionSectionTest, MonetizationTabShowsTheSectionForReleasesWithRows)
{
    makeDashboard();
    const ReleaseEvent event = test::subscriptionRelease();
    // Each call publishes a fresh value and builds a new tab from it. No rows comes in two forms,
    // an empty list and no entry at all, and both must leave the section out.
    const auto shown = [&](const std::optional<QList<SubscriptionRow>>& rows) {
        Derived d = test::subscriptionDerived({});
        if (rows)
            d.subscriptions.insert(event.id, *rows);
        d.subscriptions.insert(QStringLiteral("other"), test::fullSubscriptionRows());
        publish(d);
        const std::unique_ptr<QWidget> tab(monetizationTab(state(), event, kUS));
        return tab->findChild<QWidget*>(QStringLiteral("subscriptionsSection")) != nullptr;
    };
    EXPECT_TRUE(shown(test::fullSubscriptionRows()));
    EXPECT_FALSE(shown(QList<SubscriptionRow>()));
    EXPECT_FALSE(shown(std::nullopt));
}

} // namespace
} // namespace qf
