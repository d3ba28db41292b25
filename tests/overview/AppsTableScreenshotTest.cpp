/*
 * Draws the apps table into image files for people to look at; the test body itself asserts only
 * that the page became visible. A fixed portfolio of twelve rows is sorted by rating and drawn in
 * each appearance at two widths, first at rest and then with one row and one of its flags hovered.
 * Hovering is set through the two shared hover keys instead of mouse events.
 */
#include "OverviewFixtures.h"

#include "overview/AppsOrder.h"
#include "overview/AppsTable.h"
#include "overview/OverviewView.h"
#include "platform/Clock.h"
#include "support/TempHome.h"
#include "ui/widgets/HoverKey.h"

#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

using Row = PortfolioOverview::AppRow;

// Twelve apps covering every cell state: notes that rose, fell, are new or absent; refunds or
// none; ratings or none; sessions or none; markets or none; a long name; an app not stored.
PortfolioOverview twelveApps()
{
    // Cell states are derived from the index with different moduli, so they combine differently
    // from row to row and each run draws the same data.
    PortfolioOverview overview;
    overview.base = QStringLiteral("USD");
    overview.previous = PortfolioOverview::Previous{QStringLiteral("Jan 2 – Jan 31"), 0, 0, {}};
    const QStringList names = {"Habit Garden", "Photo Fix", "Tip Split", "A rather long application name for a row",
                               "Sleep Notes", "Budget Box", "Quiet Timer", "Word Ladder", "Plant Log", "Run Club",
                               "Tips & Tricks <b>", "Not stored"};
    const QStringList countries = {"US", "DE", "GB", "JP", "FR"};
    for (int i = 0; i < names.size(); ++i) {
        Row row;
        // The last row's id matches none of the apps the test creates, which are numbered 1 to 11.
        row.id = i == 11 ? QStringLiteral("gone") : QString::number(i + 1);
        row.name = names[i];
        row.downloads = i == 3 ? 0 : 100 * (i + 1) + 17;
        row.proceeds = i % 3 == 0 ? 0 : 35.5 * (12 - i);
        row.refunds = i % 4 == 1 ? 4.0 * i : 0;
        // Rows 2 and 7 (counting from 0) have no rating. The others run from 3.2 to 4.8, the top
        // one at i = 8.
        if (i % 5 != 2) {
            row.rating = 3.2 + (i % 9) / 5.0;
            row.ratingCount = 40 * i + 3;
        }
        // Rows 3, 7 and 11 have no sessions; rows 1, 5 and 9 have sessions but no earlier value to
        // compare with.
        if (i % 4 != 3) {
            row.sessionsPerDay = 3.5 * (i + 1);
            if (i % 2 == 0)
                row.previousSessionsPerDay = 3.0 * (i + 1);
        }
        // i % 6 is at most 5, the length of countries, so the index stays in range. Shares fall
        // from 0.4 to 0.12.
        for (int m = 0; m < (i % 6); ++m)
            row.markets.append({countries[m], 0.4 - m * 0.07});
        row.marketsByProceeds = i % 3 != 0;
        // For i % 3 == 1, odd rows rose (from 0.8 of today's proceeds, +25%) and even rows fell.
        // For i % 3 == 2, proceeds start from 0 and downloads are unchanged. The remaining rows
        // have no previous values.
        if (i % 3 == 1) {
            row.previousProceeds = row.proceeds * (i % 2 ? 0.8 : 1.3);
            row.previousDownloads = row.downloads - 40;
        } else if (i % 3 == 2) {
            row.previousProceeds = 0;
            row.previousDownloads = row.downloads;
        }
        overview.apps.append(row);
    }
    return overview;
}

TEST(AppsTableScreenshotTest, TwelveAppsRankedByRatingSmallestFirst)
{
    const PortfolioOverview overview = twelveApps();
    Rows<TrackedApp> apps;
    for (int i = 0; i < 11; ++i)
        apps.push_back(test::makeApp(QString::number(i + 1), overview.apps[i].name));
    HoverKey hoveredRow;
    HoverKey hoveredFlag;
    const PortfolioOrder order = {{AppRowKey::ratingSortValue, Qt::AscendingOrder}};
    QList<Row> rows = overview.apps;
    sortRows(rows, order);
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : {800, 1400}) {
            QWidget page;
            page.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&page);
            column->setContentsMargins(36, 36, 36, 36);
            column->addWidget(appsTable(overview, rows,
                                        AppsTableInputs{apps, order, {}, &hoveredRow, &hoveredFlag, {}, test::kUS}));
            test::fitToWidth(page, width);
            page.show();
            // A failed ASSERT leaves only this lambda call, not the whole test.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            // Showing a window can lay it out afresh, so the fit is repeated before the picture is
            // taken.
            test::fitToWidth(page, width);
            test::saveScreenshot(page, QStringLiteral("twelve-%1-%2").arg(appearance).arg(width));

            // The first row hovered, with the popover of its first flag beside the page.
            const QString first = rows.first().id;
            // Unrated rows sort lowest, so the first row is "Tip Split" with id 3. It has two
            // markets, so there is a flag to hover.
            hoveredRow.setKey(first);
            for (MarketFlag* flag : page.findChildren<MarketFlag*>()) {
                // A flag's key is the row id, a bar and the country. The bar keeps id 1 from
                // matching 10 or 11.
                if (flag->key().startsWith(first + u'|')) {
                    hoveredFlag.setKey(flag->key());
                    break;
                }
            }
            // Runs the event loop for a moment, so that the hover changes can take effect and be
            // painted.
            QTest::qWait(250);
            test::saveScreenshot(page, QStringLiteral("hovered-%1-%2").arg(appearance).arg(width));
            for (MarketFlag* flag : page.findChildren<MarketFlag*>()) {
                if (QFrame* popover = flag->popover())
                    test::saveScreenshot(*popover, QStringLiteral("popover-%1-%2").arg(appearance).arg(width));
            }
            // The keys outlive the page, so without this the next page would start out hovered.
            hoveredRow.clear();
            hoveredFlag.clear();
        }
    });
}

} // namespace
} // namespace qf
