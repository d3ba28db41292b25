/*
 * Renders the release strip above the usage tab and saves pictures of them in each look and at two
 * widths, with one release picked and either a release or a day hovered. SetUp publishes made-up
 * derived data and picks a release; shoot then builds a new host for each picture, applies the
 * hover through the dashboard state, saves the picture and clears the hover again. The tests state
 * no expectations themselves: their result is the set of images.
 */
#include "ReleaseFixtures.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/release/UsageTab.h"
#include "dashboard/support/PageFixture.h"

#include "store/DayKey.h"

#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

const QString appID = QStringLiteral("101");
// The detail area of the smallest main window, and of a large one.
const int kWidths[] = {640, 1400};

// The strip and the tab inside the dashboard's padding, on the page background.
class Host : public QWidget
{
public:
    // The layout reparents both widgets, so the host owns them and deletes them with itself. The
    // background colour is read once, here, so a host has to be built after the look is switched.
    Host(QWidget* strip, QWidget* tab)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Palette::background());
        setPalette(palette);
        auto* column = new QVBoxLayout(this);
        // Margins of 32 leave the content 576 of 640 pixels, or 1336 of 1400.
        column->setContentsMargins(32, 24, 32, 24);
        column->setSpacing(24);
        column->addWidget(strip);
        column->addWidget(tab);
    }
};

ReleaseEvent release(const QString& id, const QString& version, const QString& liveDay, Verdict verdict)
{
    ReleaseEvent event = test::appRelease(id, version, liveDay, verdict);
    event.windowDays = 28;
    event.afterDays = 28;
    return event;
}

class ReleaseScreenshotTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        makeDashboard();
        Derived d;
        // Newest first. shoot takes events[1] as the picked release, so r22 has to stay second: it
        // is also the one picked below and the one given comparison and first-week data.
        d.events = {release(QStringLiteral("r30"), QStringLiteral("3.0"), QStringLiteral("2025-06-02"), Verdict::tooEarly),
                    release(QStringLiteral("r22"), QStringLiteral("2.2"), QStringLiteral("2025-04-14"), Verdict::worse),
                    release(QStringLiteral("r21"), QStringLiteral("2.1"), QStringLiteral("2025-03-03"), Verdict::improved),
                    release(QStringLiteral("r20"), QStringLiteral("2.0"), QStringLiteral("2024-12-09"),
                            Verdict::noClearChange),
                    release(QStringLiteral("r19"), QStringLiteral("1.9"), QStringLiteral("2024-08-19"),
                            Verdict::notEnoughData)};
        DayTable& downloads = d.downloads[appID];
        // 420 days from April 22, 2024 end on June 15, 2025. The first is a Monday, so i % 7 == 5
        // is a Saturday and gets 14 more: for i = 5 the wave is about 46.7, which gives 46 + 14 =
        // 60.
        for (qint64 i = 0; i < 420; ++i) {
            const double wave = 40 + 12 * std::sin(double(i) / 9.0) + double(i) / 12.0;
            downloads.insert(shiftDay(u"2024-04-22", i), qint64(wave) + (i % 7 == 5 ? 14 : 0));
        }
        // For the three older releases the day is the eve of the next one, as June 1 for r22
        // before r30 on June 2. r21 has a day without figures and r19 no entry at all, so the data
        // has both kinds of gap.
        d.usage = {{QStringLiteral("r30"), ReleaseUsage{QStringLiteral("2025-06-15"), Brain::Usage{1480, 226000, 412, 37, 9, 13}}},
                   {QStringLiteral("r22"), ReleaseUsage{QStringLiteral("2025-06-01"), Brain::Usage{5120, 801000, 1390, 152, 61, 49}}},
                   {QStringLiteral("r21"), ReleaseUsage{QStringLiteral("2025-04-13"), std::nullopt}},
                   {QStringLiteral("r20"), ReleaseUsage{QStringLiteral("2025-03-02"), Brain::Usage{0, 0, 5, 0, 0, 2}}}};
        d.usageCompare.insert(QStringLiteral("r22"), UsageComparison{Brain::Usage{3100, 472000, 800, 80, 40, 28},
                                                                     Brain::Usage{2960, 470000, 760, 106, 25, 28}});
        FirstWeek week;
        week.pair = BeforeAfter<double>{0.10, 0.14};
        d.firstWeek.insert(QStringLiteral("r22"), week);
        // Published before picking, so that the picked id already names a release in the data.
        publish(d);
        state().setPicked({{appID, QStringLiteral("r22")}});
    }

    void shoot(const QString& name, const std::function<void()>& hover)
    {
        const Derived& d = controller->d();
        test::inLightAndDark([&](const QString& look) {
            for (const int width : kWidths) {
                const ReleaseEvent& picked = d.events[1];
                Host host(releaseStrip(state(), appID, d.events, picked.id), usageTab(state(), picked, d.events));
                host.show();
                test::fitToWidth(host, width);
                // The hover comes after the host has its final width, and events are processed
                // before the picture is taken so that it can show.
                hover();
                QCoreApplication::processEvents();
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
                // Both are cleared, whichever one the callback set, so the next picture starts
                // without a hover.
                state().setHovered(std::nullopt);
                state().setStripDay(std::nullopt);
            }
        });
    }
};

TEST_F(ReleaseScreenshotTest, StripWithAHoveredReleaseAboveTheUsageTab)
{
    // Hovering r30 while r22 is picked keeps the two states on different releases.
    shoot(QStringLiteral("usage-hovered-release"), [&] { state().setHovered(QStringLiteral("r30")); });
}

TEST_F(ReleaseScreenshotTest, StripWithAHoveredDayAboveTheUsageTab)
{
    // The parsed optional is passed on as it is; June 14 is the last but one day of the table.
    shoot(QStringLiteral("usage-hovered-day"), [&] { state().setStripDay(dayFormatter().parse(u"2025-06-14")); });
}

} // namespace
} // namespace qf
