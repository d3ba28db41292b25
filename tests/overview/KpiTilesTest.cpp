/*
 * Checks the tiles that show a portfolio's figures for a period: proceeds, downloads, revenue per
 * download, MRR and each app's share. The fixture tests build a PortfolioOverview, pass it to
 * kpiTiles through make() and read the result from child widgets by object name, since the tiles
 * arrive as plain QWidget pointers. Much of it concerns amounts without an exchange rate, and when
 * a change against the previous period may be shown. The fixture owns the tiles unless a test
 * hands them over. The last tests call the slice functions directly and click on a ShareTile in a
 * real window.
 */
#include "OverviewFixtures.h"

#include "overview/KpiTiles.h"
#include "overview/OverviewView.h"
#include "overview/TileGrid.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PlainLabel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

struct Sale
{
    QString name;
    double proceeds;
    qint64 downloads;
};

// Ids are "1", "2" and so on in list order, and later tests rely on that when they name app "2".
// The previous period, the subscriptions and the unconverted currencies are left unset; a test
// adds them to get change lines, an MRR tile or a "leaves out" note.
PortfolioOverview overviewOf(std::initializer_list<Sale> sales)
{
    PortfolioOverview overview;
    overview.base = QStringLiteral("USD");
    overview.periodLabel = QStringLiteral("Mar 2 – Mar 31");
    int id = 1;
    for (const Sale& sale : sales) {
        PortfolioOverview::AppRow row;
        row.id = QString::number(id++);
        row.name = sale.name;
        row.proceeds = sale.proceeds;
        row.downloads = sale.downloads;
        overview.apps.append(row);
    }
    return overview;
}

QString textOf(QWidget* tile, const char* name)
{
    // The footnote is a widget with one label per line, not a PlainLabel. Its accessible name
    // holds the whole text with the lines joined by a newline, as the expected strings have it.
    if (QString::fromLatin1(name) == QStringLiteral("kpiFootnote")) {
        auto* footnote = tile->findChild<QWidget*>(QStringLiteral("kpiFootnote"));
        return footnote ? footnote->accessibleName() : QStringLiteral("<none>");
    }
    auto* label = tile->findChild<PlainLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Tiles are found by accessible name because their positions shift: an MRR tile, for one, moves
// the later tiles along. Null means that no tile has the title.
QWidget* tileNamed(const QList<QWidget*>& tiles, const QString& title)
{
    for (QWidget* tile : tiles) {
        if (tile->accessibleName() == title)
            return tile;
    }
    return nullptr;
}

class KpiTilesTest : public ::testing::Test
{
protected:
    // The tiles have no parent, so the fixture deletes them. A test that deletes them or gives
    // them to a parent has to empty the list first, or they would be deleted twice.
    void TearDown() override { qDeleteAll(tiles); }

    QList<QWidget*>& make(const PortfolioOverview& overview, QList<Milestone> next = {})
    {
        // Deletes the tiles of the call before, so a pointer taken from an earlier make() is no
        // longer valid after this.
        qDeleteAll(tiles);
        tiles = kpiTiles(overview, TileInputs{{}, std::move(next), &hovered, {}, test::kUS});
        return tiles;
    }

    // The tiles are given a pointer to this object, so it has to outlive them; TearDown deletes
    // them while it still exists.
    HoverKey hovered;
    QList<QWidget*> tiles;
};

TEST_F(KpiTilesTest, WithoutAPreviousPeriodNoTileHasAChangeLineAndAllKeepTheirHeight)
{
    make(overviewOf({{"Habit Garden", 900, 300}, {"Photo Fix", 100, 50}}));
    ASSERT_EQ(tiles.size(), 4);
    for (QWidget* tile : tiles) {
        EXPECT_EQ(tile->findChild<QWidget*>(QStringLiteral("kpiChange")), nullptr) << tile->objectName().toStdString();
        // The share tile keeps its content under another object name, hence the second lookup.
        auto* content = tile->findChild<QWidget*>(QStringLiteral("kpiContent"));
        if (!content)
            content = tile->findChild<QWidget*>(QStringLiteral("shareTile"));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->minimumHeight(), OverviewView::tileHeight);
        EXPECT_EQ(tile->heightForWidth(300), tiles[0]->heightForWidth(300)) << "short footnotes keep the height";
    }
    // The share tile comes last and takes two columns of the grid.
    EXPECT_EQ(TileGrid::span(tiles.last()), 2);
    EXPECT_EQ(textOf(tiles[0], "kpiFigure"), QStringLiteral("$1,000"));
    EXPECT_EQ(textOf(tiles[1], "kpiFigure"), QStringLiteral("350"));
    // Total proceeds over total downloads, 1000 / 350 = 2.857, and not the mean of the two apps'
    // values. The range gives the single apps: 100 / 50 = $2.00 and 900 / 300 = $3.00.
    EXPECT_EQ(textOf(tiles[2], "kpiFigure"), QStringLiteral("$2.86"));
    EXPECT_EQ(textOf(tiles[2], "kpiFootnote"), QStringLiteral("ranges from $2.00 to $3.00 by app"));
}

TEST_F(KpiTilesTest, ChangeLinesCompareWithThePreviousPeriod)
{
    PortfolioOverview overview = overviewOf({{"Habit Garden", 50, 20}});
    overview.previous = PortfolioOverview::Previous{QStringLiteral("Jan 31 – Mar 1"), 40, 25, {}};
    make(overview);
    // Proceeds go from 40 to 50 (+25%) and downloads from 25 to 20 (-20%). Revenue per download
    // goes from 40 / 25 = 1.60 to 50 / 20 = 2.50, which is +56.25%, shown as +56%.
    const QStringList notes = {"+25%", "-20%", "+56%"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(textOf(tiles[i], "kpiChangeNote"), notes[i]) << i;
        EXPECT_EQ(textOf(tiles[i], "kpiChangeVersus"), QStringLiteral("vs Jan 31 – Mar 1")) << i;
    }
    auto* fell = tiles[1]->findChild<PlainLabel*>(QStringLiteral("kpiChangeNote"));
    EXPECT_EQ(fell->palette().color(QPalette::WindowText), Palette::rust());
}

// The edge cases of a division: free apps give 0 / 50, and an app without downloads would divide
// by zero but also reads $0.00. Free apps still take part in the range. The last row expects an
// empty footnote, so the footnote widget exists even with nothing to say.
TEST_F(KpiTilesTest, FiguresAndFootnotes)
{
    struct Case
    {
        const char* what;
        PortfolioOverview overview;
        QString tile;
        const char* label;
        QString expected;
    };
    const Case cases[] = {
        {"free downloads only", overviewOf({{"A", 0, 40}, {"B", 0, 10}}), "Revenue per download", "kpiFigure", "$0.00"},
        {"free downloads only", overviewOf({{"A", 0, 40}, {"B", 0, 10}}), "Revenue per download", "kpiFootnote",
         "ranges from $0.00 to $0.00 by app"},
        {"no downloads", overviewOf({{"A", 30, 0}}), "Revenue per download", "kpiFigure", "$0.00"},
        {"one app", overviewOf({{"A", 30, 3}}), "First-time downloads", "kpiFootnote", "across 1 apps"},
        {"many downloads", overviewOf({{"A", 30, 12345}, {"B", 1, 1}}), "First-time downloads", "kpiFigure", "12,346"},
        {"nothing unconverted", overviewOf({{"A", 30, 3}}), "Proceeds", "kpiFootnote", ""},
    };
    for (const Case& c : cases) {
        make(c.overview);
        QWidget* tile = tileNamed(tiles, c.tile);
        ASSERT_NE(tile, nullptr) << c.what;
        EXPECT_EQ(textOf(tile, c.label), c.expected) << c.what;
        qDeleteAll(tiles);
        // qDeleteAll leaves the pointers in the list, and both the next make() and TearDown delete
        // whatever the list holds.
        tiles.clear();
    }
    EXPECT_EQ(revenueRange(PortfolioOverview{}, test::kUS), QString());
}

// With total proceeds of 0 there are no shares to draw, so the tile is left out and three remain.
TEST_F(KpiTilesTest, NothingSoldLeavesTheShareTileOut)
{
    make(overviewOf({{"A", 0, 40}}));
    EXPECT_EQ(tiles.size(), 3);
    for (QWidget* tile : tiles)
        EXPECT_EQ(tile->findChild<ShareTile*>(), nullptr);
}

TEST_F(KpiTilesTest, SalesWithoutARateShowTheConvertedPartAndNameWhatItLeavesOut)
{
    // The converted part is 900 + 100 + 20 = 1020 over 300 + 500 + 10 = 810 downloads, or $1.26
    // each, and the range runs from 100 / 500 = $0.20 to $3.00. Photo Fix is partly converted and
    // stays in both. The previous period has 850 over 1000, so equal currencies left out give +20%
    // and, from 0.85 to 1.26, +48%.
    const auto partial = [](QStringList previousLeftOut) {
        PortfolioOverview overview =
            overviewOf({{"Habit Garden", 900, 300}, {"Photo Fix", 100, 500}, {"Atlas", 20, 10}});
        overview.apps[1].unconverted = {QStringLiteral("EUR")};
        overview.unconverted = {QStringLiteral("EUR")};
        overview.previous = PortfolioOverview::Previous{QStringLiteral("Jan 31 – Mar 1"), 850, 1000, previousLeftOut};
        return overview;
    };
    const struct
    {
        const char* what;
        PortfolioOverview overview;
        QString proceeds, proceedsChange, revenue, revenueChange, revenueFootnote, shareTitle;
    } cases[] = {
        {"the previous period whole", partial({}), "$1,020", "–", "$1.26", "–",
         "leaves out EUR\nranges from $0.20 to $3.00 by app", "Share of proceeds · leaves out EUR"},
        {"both leave out the same", partial({QStringLiteral("EUR")}), "$1,020", "+20%", "$1.26", "+48%",
         "leaves out EUR\nranges from $0.20 to $3.00 by app", "Share of proceeds · leaves out EUR"},
        {"the previous leaves out another", partial({QStringLiteral("TRY")}), "$1,020", "–", "$1.26", "–",
         "leaves out EUR\nranges from $0.20 to $3.00 by app", "Share of proceeds · leaves out EUR"},
        {"nothing converted", [] {
             PortfolioOverview overview = overviewOf({{"Photo Fix", 0, 800}});
             overview.apps[0].unconverted = {QStringLiteral("EUR")};
             overview.unconverted = {QStringLiteral("EUR")};
             return overview;
         }(),
         "–", "<none>", "–", "<none>", "leaves out EUR", "<none>"},
    };
    for (const auto& c : cases) {
        make(c.overview);
        QWidget* proceeds = tileNamed(tiles, "Proceeds");
        QWidget* revenue = tileNamed(tiles, "Revenue per download");
        EXPECT_EQ(textOf(proceeds, "kpiFigure"), c.proceeds) << c.what;
        EXPECT_EQ(textOf(proceeds, "kpiChangeNote"), c.proceedsChange) << c.what;
        EXPECT_EQ(textOf(proceeds, "kpiFootnote"), QStringLiteral("leaves out EUR")) << c.what;
        EXPECT_EQ(textOf(revenue, "kpiFigure"), c.revenue) << c.what;
        EXPECT_EQ(textOf(revenue, "kpiChangeNote"), c.revenueChange) << c.what;
        EXPECT_EQ(textOf(revenue, "kpiFootnote"), c.revenueFootnote) << c.what;
        // Looks for the share tile by type and allows for its absence, since the row with nothing
        // converted has none.
        auto* share = [&]() -> ShareTile* {
            for (QWidget* tile : tiles) {
                if (auto* found = tile->findChild<ShareTile*>())
                    return found;
            }
            return nullptr;
        }();
        EXPECT_EQ(share ? share->title()->text() : QStringLiteral("<none>"), c.shareTitle) << c.what;
        if (share) {
            EXPECT_EQ(share->slices().size(), 3) << "shares of the converted proceeds";
        }
    }
}

// Revenue per download is over the apps its range covers, those that converted any proceeds, and
// changes only against the same part of the previous period: the same currencies left out and
// the same apps with nothing converted.
TEST_F(KpiTilesTest, RevenuePerDownloadLiesInsideItsRangeAndComparesLikeWithLike)
{
    using Previous = PortfolioOverview::Previous;
    const QStringList twd{QStringLiteral("TWD")};
    // A: $100 from 100 downloads; B: 900 downloads and the given converted proceeds, leaving out
    // the given currencies.
    const auto accounts = [&](double b, const QStringList& bLeftOut, std::optional<Previous> previous) {
        // App A is the same in each case, and B's numbers decide the outcome. With B at 50 the
        // figure is 150 / 1000 = $0.15 and B's own value is 50 / 900 = $0.06. With B at 0 and TWD
        // left out, B's 900 downloads are taken out as well and the figure is 100 / 100 = $1.00.
        PortfolioOverview overview = overviewOf({{"A", 100, 100}, {"B", b, 900}});
        overview.apps[1].unconverted = bLeftOut;
        overview.unconverted = bLeftOut;
        overview.previous = std::move(previous);
        return overview;
    };
    const QString label = QStringLiteral("Jan 31 \u2013 Mar 1");
    // The last two values of a Previous are the ids of the apps that converted nothing then, and
    // their downloads. In the third row they turn 50 / 1000 into 50 / (1000 - 900) = $0.50, so
    // $1.00 now is +100%. The fifth row lacks them: B counted then but not now, and the change is
    // a dash although the currencies match.
    const struct
    {
        const char* what;
        PortfolioOverview overview;
        const char* figure;
        const char* change;
        const char* footnote;
    } cases[] = {
        {"all apps converted", accounts(900, {}, Previous{label, 500, 1000, {}}), "$1.00", "+100%",
         "ranges from $1.00 to $1.00 by app"},
        {"one app partly converted", accounts(50, twd, Previous{label, 100, 1000, twd}), "$0.15", "+50%",
         "leaves out TWD\nranges from $0.06 to $1.00 by app"},
        {"one app with nothing converted", accounts(0, twd, Previous{label, 50, 1000, twd, {"2"}, 900}), "$1.00",
         "+100%", "leaves out TWD\nranges from $1.00 to $1.00 by app"},
        {"the periods leave out different currencies", accounts(50, twd, Previous{label, 100, 1000, {"EUR"}}),
         "$0.15", "\u2013", "leaves out TWD\nranges from $0.06 to $1.00 by app"},
        {"the same currency, but an app converted nothing only now", accounts(0, twd, Previous{label, 100, 1000, twd}),
         "$1.00", "\u2013", "leaves out TWD\nranges from $1.00 to $1.00 by app"},
        {"no app converted anything", [&] {
             // Both periods leave out the same currency and the same apps, but with no app left
             // there is no figure, and so no change either.
             PortfolioOverview overview = accounts(0, twd, Previous{label, 0, 1000, twd, {"1", "2"}, 1000});
             overview.apps[0].proceeds = 0;
             overview.apps[0].unconverted = twd;
             return overview;
         }(),
         "\u2013", "\u2013", "leaves out TWD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.overview);
        QWidget* revenue = tileNamed(tiles, QStringLiteral("Revenue per download"));
        ASSERT_NE(revenue, nullptr);
        EXPECT_EQ(textOf(revenue, "kpiFigure"), QString::fromUtf8(c.figure));
        EXPECT_EQ(textOf(revenue, "kpiChangeNote"), QString::fromUtf8(c.change));
        EXPECT_EQ(textOf(revenue, "kpiFootnote"), QString::fromUtf8(c.footnote));
        EXPECT_EQ(revenueRange(c.overview, test::kUS), QString::fromUtf8(c.footnote));
        // The figure lies inside the range of the apps it covers.
        std::optional<double> least, most;
        for (const PortfolioOverview::AppRow& row : c.overview.apps) {
            // Mirrors the apps that the figure covers. An app whose sales all lack a rate is
            // skipped; a free app with nothing unconverted would count as $0.00.
            if (row.noneConverted())
                continue;
            // On the first app, value_or falls back to the app's own value, so no starting number
            // has to be made up. If no app counts, both stay empty, and the figure must then be
            // empty too.
            least = std::min(least.value_or(row.revenuePerDownload()), row.revenuePerDownload());
            most = std::max(most.value_or(row.revenuePerDownload()), row.revenuePerDownload());
        }
        const std::optional<double> figure = revenuePerDownload(c.overview);
        ASSERT_EQ(figure.has_value(), least.has_value());
        if (figure) {
            EXPECT_GE(*figure, *least);
            EXPECT_LE(*figure, *most);
        }
    }
}

// A change that reads +0% moved neither way a reader can see: neutral ink, not the decline's rust.
TEST_F(KpiTilesTest, AChangeThatReadsZeroTakesTheNeutralColour)
{
    // 2.13 to 2.12 is -0.47% and 2.12 to 2.13 is +0.47%; both round to 0 and read "+0%", without a
    // minus for the small fall. The colour follows the rounded number, so -6% is rust and +10% is
    // teal.
    const struct
    {
        double previous, current;
        const char* note;
        QColor colour;
    } cases[] = {
        {2.13, 2.12, "+0%", Palette::inkSecondary()},
        {2.12, 2.13, "+0%", Palette::inkSecondary()},
        {2.13, 2.0, "-6%", Palette::rust()},
        {2.0, 2.2, "+10%", Palette::teal()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const std::optional<ChangeNote> note = changeNote(c.previous, c.current, test::kUS);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->text, QString::fromUtf8(c.note));
        // Both periods have 100 downloads and proceeds of 100 times the case's values, so the
        // Proceeds tile shows the same change as changeNote called directly.
        PortfolioOverview overview = overviewOf({{"A", c.current * 100, 100}});
        overview.previous = PortfolioOverview::Previous{QStringLiteral("Jan 31 \u2013 Mar 1"), c.previous * 100, 100, {}};
        make(overview);
        auto* shown = tileNamed(tiles, QStringLiteral("Proceeds"))->findChild<PlainLabel*>(QStringLiteral("kpiChangeNote"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->palette().color(QPalette::WindowText), c.colour);
    }
}

TEST_F(KpiTilesTest, TheMrrTileShowsPayingSubscribersAndWhoCameAndWent)
{
    PortfolioOverview overview = overviewOf({{"A", 30, 3}});
    // The values are the date, paying subscribers, monthly proceeds, new and canceled subscribers,
    // and the previous snapshot. 48.6 is shown as $49, and the tile takes the second place, after
    // Proceeds. With no snapshot before it, it has no change line.
    overview.subscriptions = PortfolioOverview::Subscriptions{"2026-03-02", 12, 48.6, 0, 0, std::nullopt};
    make(overview);
    QWidget* mrr = tileNamed(tiles, QStringLiteral("MRR"));
    ASSERT_NE(mrr, nullptr);
    EXPECT_EQ(tiles.indexOf(mrr), 1);
    EXPECT_EQ(textOf(mrr, "kpiFigure"), QStringLiteral("$49"));
    EXPECT_EQ(textOf(mrr, "kpiFootnote"), QStringLiteral("12 paying"));
    EXPECT_EQ(mrr->findChild<QWidget*>(QStringLiteral("kpiChange")), nullptr);

    // With nobody new and nobody canceled, the footnote ends after the paying count. As soon as
    // one of the two isn't 0 both are named, as in "+0 new, −1 canceled", with a true minus sign
    // rather than a hyphen.
    PortfolioOverview::Subscriptions subs{"2026-03-02", 1200, 48.5, 3, 1, std::nullopt};
    EXPECT_EQ(subscriberFootnote(subs, test::kUS), QStringLiteral("1,200 paying · +3 new, \u22121 canceled"));
    subs = {"2026-03-02", 12, 48.5, 0, 1, std::nullopt};
    EXPECT_EQ(subscriberFootnote(subs, test::kUS), QStringLiteral("12 paying · +0 new, \u22121 canceled"));
}

// Monthly proceeds that leave subscriptions without a rate out show the converted part and name
// what they leave out; no change against a snapshot that left out other sales; nothing
// converted, no figure.
TEST_F(KpiTilesTest, TheMrrTileNamesWhatItLeavesOut)
{
    using Previous = PortfolioOverview::Subscriptions::Previous;
    const QStringList eur{QStringLiteral("EUR")};
    // The change is 60 against 50, +20%, and depends on both snapshots leaving out the same
    // currencies: EUR on both sides still compares, EUR on one side gives a dash. The paying count
    // stays complete, 12, even when nothing converted.
    const struct
    {
        const char* what;
        PortfolioOverview::Subscriptions subs;
        const char* figure;
        const char* change;
        const char* footnote;
    } cases[] = {
        {"whole", {"2026-03-02", 12, 60, 0, 0, Previous{"2026-01-31", 10, 50, {}}, {}}, "$60", "+20%", "12 paying"},
        {"part, the previous whole", {"2026-03-02", 12, 60, 0, 0, Previous{"2026-01-31", 10, 50, {}}, eur}, "$60", "\u2013",
         "leaves out EUR\n12 paying"},
        {"part, the previous leaving out the same", {"2026-03-02", 12, 60, 0, 0, Previous{"2026-01-31", 10, 50, eur}, eur},
         "$60", "+20%", "leaves out EUR\n12 paying"},
        {"nothing converted", {"2026-03-02", 12, 0, 0, 0, std::nullopt, eur}, "\u2013", "<none>",
         "leaves out EUR\n12 paying"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortfolioOverview overview = overviewOf({{"A", 30, 3}});
        overview.subscriptions = c.subs;
        make(overview);
        QWidget* mrr = tileNamed(tiles, QStringLiteral("MRR"));
        ASSERT_NE(mrr, nullptr);
        EXPECT_EQ(textOf(mrr, "kpiFigure"), QString::fromUtf8(c.figure));
        EXPECT_EQ(textOf(mrr, "kpiChangeNote"), QString::fromUtf8(c.change));
        EXPECT_EQ(textOf(mrr, "kpiFootnote"), QString::fromUtf8(c.footnote));
    }
}

// Only the first milestone in the list is read. The goal is 1000 - 750 = $250 away, and `later`
// behind it changes nothing.
TEST_F(KpiTilesTest, TheProceedsFootnoteNamesUnconvertedCurrenciesFirstThenTheNextGoal)
{
    PortfolioOverview overview = overviewOf({{"A", 750, 3}});
    overview.unconverted = {QStringLiteral("CHF"), QStringLiteral("TRY")};
    Milestone goal;
    goal.title = QStringLiteral("$1,000 in proceeds");
    goal.progress = Milestone::Progress{750, 1000, {}};
    Milestone later;
    later.title = QStringLiteral("4.5 stars");
    later.progress = Milestone::Progress{4.2, 4.5, {}};
    EXPECT_EQ(proceedsFootnote(overview, {goal, later}, test::kUS),
              QStringLiteral("leaves out CHF, TRY\n$250 more to reach $1,000 in proceeds"));

    // Past the goal nothing is left to reach; a goal without progress says nothing.
    goal.progress = Milestone::Progress{1200, 1000, {}};
    // At 1200 of 1000 the rest would be -200; it is held at $0.
    overview.unconverted.clear();
    EXPECT_EQ(proceedsFootnote(overview, {goal}, test::kUS), QStringLiteral("$0 more to reach $1,000 in proceeds"));
    // The first milestone now has no progress. The one behind it isn't used in its place, so the
    // footnote is empty.
    goal.progress.reset();
    EXPECT_EQ(proceedsFootnote(overview, {goal, later}, test::kUS), QString());

    // The remaining 4.5 - 4.2 = 0.3 rounds to $0.
    make(overviewOf({{"A", 750, 3}}), {later});
    EXPECT_EQ(textOf(tiles[0], "kpiFootnote"), QStringLiteral("$0 more to reach 4.5 stars"));

    // Each line of the footnote is a line of its own on the tile.
    overview.unconverted = {QStringLiteral("CHF"), QStringLiteral("TRY")};
    make(overview, {later});
    QStringList shown;
    for (const PlainLabel* line : tiles[0]->findChildren<PlainLabel*>(QStringLiteral("kpiFootnoteLine")))
        shown.append(line->text());
    EXPECT_EQ(shown, (QStringList{"leaves out CHF, TRY", "$0 more to reach 4.5 stars"}));
}

// Both footnote lines of a narrow tile show whole: the tile grows, and the tiles of its row with it.
TEST_F(KpiTilesTest, TwoFootnoteLinesWrapWholeAndTheRowGrowsAlike)
{
    // Three currencies make the first footnote line long enough to wrap on a narrow tile. The
    // range goes from 1000 / 500000, shown as $0.00, to 81413 / 300 = $271.38.
    PortfolioOverview overview = overviewOf({{"Habit Garden", 81413, 300}, {"Photo Fix", 1000, 500000}});
    overview.apps[1].unconverted = {QStringLiteral("EUR"), QStringLiteral("JPY"), QStringLiteral("TWD")};
    overview.unconverted = overview.apps[1].unconverted;
    make(overview);
    QWidget holder;
    // Adding the tiles to the grid gives them `holder` as parent, which deletes them at the end of
    // the test. That is why the fixture's list is emptied below.
    auto* grid = new TileGrid(180, 12, &holder);
    for (QWidget* tile : std::as_const(tiles))
        grid->addWidget(tile);
    holder.show();
    for (const int width : {600, 1200}) {
        SCOPED_TRACE(width);
        holder.resize(width, grid->heightForWidth(width));
        // Resizing only queues layout work. Delivering the posted events and activating the grid
        // places the tiles now, so the heights read below belong to the current width.
        QCoreApplication::sendPostedEvents();
        grid->activate();
        QWidget* revenue = tileNamed(tiles, "Revenue per download");
        ASSERT_NE(revenue, nullptr);
        const QList<PlainLabel*> lines = revenue->findChildren<PlainLabel*>(QStringLiteral("kpiFootnoteLine"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[1]->text(), QStringLiteral("ranges from $0.00 to $271.38 by app"));
        for (PlainLabel* line : lines) {
            EXPECT_EQ(line->maxLines(), 0) << "never cut";
            // The tile gives each line the height its wrapped text takes.
            EXPECT_GE(line->height(), line->heightForWidth(line->width())) << line->text().toStdString();
        }
        for (QWidget* tile : std::as_const(tiles)) {
            // Tiles with the same y are in the same row. Tiles in other rows may have another
            // height and are not compared.
            if (tile->y() == revenue->y()) {
                EXPECT_EQ(tile->height(), revenue->height()) << tile->accessibleName().toStdString();
            }
        }
    }
    tiles.clear(); // the holder owns them now
}

TEST(ShareSlicesTest, TheLargestThreeAppsThenTheRestAsOne)
{
    // B and C both have 20 and keep their order in the list, so the sort must be stable. Free has
    // no proceeds and gets no slice, which leaves three apps and no "Other".
    const PortfolioOverview three = overviewOf({{"B", 20, 1}, {"A", 50, 1}, {"Free", 0, 9}, {"C", 20, 1}});
    const QList<ShareSlice> slices = shareSlices(three);
    ASSERT_EQ(slices.size(), 3);
    // Largest first; equal proceeds keep the roll-up's order; no proceeds, no slice.
    EXPECT_EQ(slices[0].name, QStringLiteral("A"));
    EXPECT_EQ(slices[1].name, QStringLiteral("B"));
    EXPECT_EQ(slices[2].name, QStringLiteral("C"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slices[i].color.resolve(), chartPalette()[size_t(i)].resolve());

    // A fourth app with proceeds is folded into "Other" even when it is alone there. That slice
    // has a colour of its own and an empty id, because it stands for no single app.
    const QList<ShareSlice> four = shareSlices(overviewOf({{"A", 50, 1}, {"B", 30, 1}, {"C", 20, 1}, {"D", 12, 1}}));
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four[3].name, QStringLiteral("Other 1 apps"));
    EXPECT_EQ(four[3].id, QString());
    EXPECT_EQ(four[3].value, 12);
    EXPECT_EQ(four[3].color.resolve(), otherSliceColor().resolve());

    // D and E are added up: 12 + 3 = 15.
    const QList<ShareSlice> five =
        shareSlices(overviewOf({{"A", 50, 1}, {"B", 30, 1}, {"C", 20, 1}, {"D", 12, 1}, {"E", 3, 1}}));
    EXPECT_EQ(five[3].name, QStringLiteral("Other 2 apps"));
    EXPECT_EQ(five[3].value, 15);

    // Shares are rounded to whole percents, but one that would round to 0 without being 0 reads
    // "<1%". A true 0 stays "0%".
    EXPECT_EQ(shareText(0.4, 100, test::kUS), QStringLiteral("<1%"));
    EXPECT_EQ(shareText(0.6, 100, test::kUS), QStringLiteral("1%"));
    EXPECT_EQ(shareText(25, 100, test::kUS), QStringLiteral("25%"));
    EXPECT_EQ(shareText(0, 100, test::kUS), QStringLiteral("0%"));
}

// A point of the donut that selects the slice.
std::optional<QPoint> pointOf(const Donut& donut, const QString& key)
{
    // Takes the width as the size of the whole donut, so the tile must have been laid out before.
    // The search goes row by row in steps of two pixels and ends at the first hit; a key without a
    // slice gives nullopt.
    const int size = donut.width();
    for (int y = 0; y < size; y += 2) {
        for (int x = 0; x < size; x += 2) {
            const QPoint point(x, y);
            const QPointF centre(size / 2.0, size / 2.0);
            const QPointF offset = QPointF(point) - centre;
            // Inside the ring, so that a click hits the slice itself.
            const qreal distance = std::hypot(offset.x(), offset.y());
            // The distances are fractions of the full width, where 0.5 is the outer edge. The band
            // from 0.35 to 0.45 skips the hole and the rim.
            if (distance < size * 0.35 || distance > size * 0.45)
                continue;
            if (donutKeyAt(point, size, donut.slices()) == key)
                return point;
        }
    }
    return std::nullopt;
}

// Title, donut and click meet in the shared HoverKey, whose key is the name of a slice. With a key
// set, the title shows the slice and its amount in the stronger ink; clearing it brings the plain
// title back.
TEST(ShareTileTest, TheTitleNamesTheHoveredSliceAndATapOpensOnlyAnApp)
{
    HoverKey hovered;
    QList<Destination> opened;
    const PortfolioOverview overview = overviewOf({{"A", 500, 1}, {"B", 300, 1}, {"C", 200, 1}, {"D", 12, 1}});
    // The list of apps holds A alone. Clicking B still opens app "2", so the id must come from the
    // overview's row. `hovered` and `opened` are declared before the tile, as it uses both while
    // it exists.
    TileInputs in{{test::makeApp(QStringLiteral("1"), QStringLiteral("A"))}, {}, &hovered,
                  [&](const Destination& d) { opened.append(d); }, test::kUS};
    ShareTile tile(overview, in);
    tile.resize(400, OverviewView::tileHeight);
    tile.show();
    // The donut needs its final size, for pointOf and for the clicks, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));

    EXPECT_EQ(tile.title()->text(), QStringLiteral("Share of proceeds"));
    EXPECT_EQ(tile.title()->palette().color(QPalette::WindowText), Palette::inkSecondary());
    hovered.setKey(QStringLiteral("Other 1 apps"));
    EXPECT_EQ(tile.title()->text(), QStringLiteral("Other 1 apps · $12"));
    EXPECT_EQ(tile.title()->palette().color(QPalette::WindowText), Palette::ink());
    hovered.clear();
    EXPECT_EQ(tile.title()->text(), QStringLiteral("Share of proceeds"));

    const std::optional<QPoint> other = pointOf(*tile.donut(), QStringLiteral("Other 1 apps"));
    const std::optional<QPoint> first = pointOf(*tile.donut(), QStringLiteral("B"));
    ASSERT_TRUE(other && first);
    // The donut taps what it shows highlighted, as the pointer over it leaves it.
    hovered.setKey(QStringLiteral("Other 1 apps"));
    // repaint() draws at once, unlike update(), so the donut has taken over the new key before the
    // click arrives.
    tile.donut()->repaint();
    QTest::mouseClick(tile.donut(), Qt::LeftButton, {}, *other);
    // Delivers whatever the click may have queued, so that the empty list below means nothing
    // opens and not that it hasn't opened yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(opened.isEmpty());
    hovered.setKey(QStringLiteral("B"));
    tile.donut()->repaint();
    QTest::mouseClick(tile.donut(), Qt::LeftButton, {}, *first);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(opened.size(), 1);
    // A click on an app's slice leads to that app's lifetime tab. The list has one entry, so the
    // click on "Other" before it left nothing behind.
    EXPECT_EQ(opened[0], (Destination{SidebarItem::app(QStringLiteral("2")), AppTab::lifetime}));
}

} // namespace
} // namespace qf
