/*
 * Checks the smaller evidence views (options, rating gap, stores, reviews and markets) in two
 * steps. The free functions that choose texts, icons, colours and bar widths are tested on plain
 * values first, with US and German locales where number formats matter. Then the widgets are built
 * from sample data, and their parts are found by object name to see that those choices arrive on
 * screen and in the spoken names. Views are shown and waited for only where a test reads sizes
 * that depend on layout.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/ClampedText.h"
#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceIcons.h"
#include "dashboard/suggestions/EvidenceTexts.h"
#include "dashboard/suggestions/MarketsView.h"
#include "dashboard/suggestions/OptionsView.h"
#include "dashboard/suggestions/RatingGapView.h"
#include "dashboard/suggestions/ReviewsView.h"
#include "support/ControllerHarness.h"
#include "dashboard/suggestions/StoresView.h"
#include "insight/Formatters.h"
#include "ui/widgets/PlainLabel.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
// German groups thousands with a point and writes decimals with a comma, the reverse of US
// English, so a formatter that ignores its locale is caught.
const icu::Locale kDE("de_DE");

// Ids are compared with their case: "keep" has an icon of its own, while "Keep" and the empty id
// fall back to the gift that "free" also uses.
TEST(OptionsViewTest, IconsMatchIdsExactly)
{
    const struct
    {
        const char* id;
        EvidenceIcon icon;
    } cases[] = {
        {"unlock", EvidenceIcon::padlockOpen},   {"subscription", EvidenceIcon::arrowsClockwise},
        {"tip", EvidenceIcon::handHeart},        {"keepPrice", EvidenceIcon::shieldCheck},
        {"winBack", EvidenceIcon::arrowCounterClockwise}, {"keep", EvidenceIcon::checkCircle},
        {"prompt", EvidenceIcon::star},          {"whatsNew", EvidenceIcon::megaphone},
        {"free", EvidenceIcon::gift},            {"Keep", EvidenceIcon::gift},
        {"", EvidenceIcon::gift},
    };
    for (const auto& c : cases)
        EXPECT_EQ(optionIcon(QString::fromLatin1(c.id)), c.icon) << c.id;
    // Every icon draws something.
    for (int i = 0; i <= int(EvidenceIcon::clockArrow); ++i) {
        // The loop counts from zero to clockArrow, so an icon added to the enum after clockArrow
        // would not be tested until the bound is moved.
        const QImage image = evidenceIconPixmap(EvidenceIcon(i), 18, Qt::black, 1).toImage();
        bool inked = false;
        // One pixel that is not fully transparent is enough, and both loops stop there. This
        // relies on the pixmap's background being transparent.
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << evidenceIconName(EvidenceIcon(i)).toStdString();
    }
}

// Gives one option with a first move and one without, so a single view shows both forms of the
// card.
Brain::Options options(std::optional<QString> number, std::optional<QString> caption)
{
    Brain::Options o;
    o.number = std::move(number);
    o.caption = std::move(caption);
    o.options = {{QStringLiteral("unlock"), QStringLiteral("One-time unlock"), QStringLiteral("People who use it weekly"),
                  QStringLiteral("Start at $4.99")},
                 {QStringLiteral("free"), QStringLiteral("Stay free"), QStringLiteral("When reach matters most"),
                  std::nullopt}};
    return o;
}

TEST(OptionsViewTest, FigureCaptionAndCards)
{
    // The number decides whether there is a figure: a caption without one is dropped, not shown
    // alone.
    OptionsView gridOnly(options(std::nullopt, QStringLiteral("unused")));
    EXPECT_EQ(gridOnly.findChild<QWidget*>(QStringLiteral("figure")), nullptr);

    OptionsView figureAlone(options(QStringLiteral("2,480"), std::nullopt));
    EXPECT_EQ(figureAlone.findChild<PlainLabel*>(QStringLiteral("number"))->text(), QStringLiteral("2,480"));
    EXPECT_EQ(figureAlone.findChild<PlainLabel*>(QStringLiteral("caption")), nullptr);

    OptionsView both(options(QStringLiteral("2,480"), QStringLiteral("downloads a month")));
    EXPECT_NE(both.findChild<PlainLabel*>(QStringLiteral("caption")), nullptr);
    // Cards are named after the option's id, not its position.
    auto* unlock = both.findChild<QWidget*>(QStringLiteral("option-unlock"));
    auto* free = both.findChild<QWidget*>(QStringLiteral("option-free"));
    ASSERT_TRUE(unlock && free);
    EXPECT_EQ(unlock->findChild<PlainLabel*>(QStringLiteral("how"))->text(), QStringLiteral("Start at $4.99"));
    // Without a first move the card ends with when it fits.
    EXPECT_EQ(free->findChild<PlainLabel*>(QStringLiteral("how")), nullptr);
    // The layout is reached through the label's parent. The label itself must be the last item, so
    // neither an empty line nor a stretch may follow it.
    QLayout* stack = free->findChild<PlainLabel*>(QStringLiteral("fits"))->parentWidget()->layout();
    EXPECT_EQ(stack->itemAt(stack->count() - 1)->widget()->objectName(), QStringLiteral("fits"));
}

TEST(RatingGapViewTest, Texts)
{
    const struct
    {
        const char* name;
        Brain::RatingGap gap;
        const icu::Locale* locale;
        QString downloads;
        QString ratings;
        // No value means no row of stars, which differs from a row with none filled.
        std::optional<QString> stars;
        QString sentence;
    } cases[] = {
        {"1 rating in 2,000", {2000, 1, 4.0}, &kUS, QStringLiteral("2,000 downloads"),
         QStringLiteral("1 rating: about 1 in 2,000 people"), QStringLiteral("★★★★☆"),
         QStringLiteral("average from 1 ratings")},
        {"German grouping", {2000, 1, 4.0}, &kDE, QStringLiteral("2.000 downloads"),
         QStringLiteral("1 rating: about 1 in 2.000 people"), QStringLiteral("★★★★☆"),
         QStringLiteral("average from 1 ratings")},
        {"no ratings", {5000, 0, 0}, &kUS, QStringLiteral("5,000 downloads"), QStringLiteral("0 ratings"),
         std::nullopt, QString()},
        {"4.5 rounds up", {1000, 20, 4.5}, &kUS, QStringLiteral("1,000 downloads"),
         QStringLiteral("20 ratings: about 1 in 50 people"), QStringLiteral("★★★★★"),
         QStringLiteral("Everyone who rated likes it. The only gap is how few people rate.")},
        {"4.4", {1000, 20, 4.4}, &kUS, QStringLiteral("1,000 downloads"),
         QStringLiteral("20 ratings: about 1 in 50 people"), QStringLiteral("★★★★☆"),
         QStringLiteral("average from 20 ratings")},
        {"4.45", {1000, 20, 4.45}, &kUS, QStringLiteral("1,000 downloads"),
         QStringLiteral("20 ratings: about 1 in 50 people"), QStringLiteral("★★★★☆"),
         QStringLiteral("average from 20 ratings")},
        {"1 in 2.5 rounds half away", {5, 2, 3.0}, &kUS, QStringLiteral("5 downloads"),
         QStringLiteral("2 ratings: about 1 in 3 people"), QStringLiteral("★★★☆☆"),
         QStringLiteral("average from 2 ratings")},
    };
    // The share is downloads over ratings, rounded: 1,000 / 20 gives 50, and 5 / 2 = 2.5 gives 3.
    // Stars are rounded from the raw average, so 4.45 gives four; rounding to 4.5 first would
    // wrongly give five.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RatingGapTexts texts = ratingGapTexts(c.gap, *c.locale);
        EXPECT_EQ(texts.downloads, c.downloads);
        EXPECT_EQ(texts.ratings, c.ratings);
        // Stops the case here when one side has stars and the other has none, as the lines below
        // read both values.
        ASSERT_EQ(texts.stars.has_value(), c.stars.has_value());
        if (texts.stars) {
            EXPECT_EQ(texts.stars->stars, *c.stars);
            // The expected text comes from the same formatter, so this only shows that the view's
            // text uses it with the right locale. The German check after the loop pins the written
            // form.
            EXPECT_EQ(texts.stars->average, oneDecimal(c.gap.average, *c.locale));
            EXPECT_EQ(texts.stars->sentence, c.sentence);
        }
    }
    EXPECT_EQ(ratingGapTexts({2000, 1, 4.0}, kDE).stars->average, QStringLiteral("4,0"));
}

TEST(RatingGapViewTest, BarsKeepThreePoints)
{
    // A ratio scales the full width, so 0.5 of 200 is 100, but the bar never goes below 3. An
    // infinite ratio, as a division by zero gives, also falls back to 3 and not to an endless bar.
    EXPECT_DOUBLE_EQ(ratingBarWidth(200, 0), 3);
    EXPECT_DOUBLE_EQ(ratingBarWidth(200, 0.5), 100);
    EXPECT_DOUBLE_EQ(ratingBarWidth(200, std::numeric_limits<double>::infinity()), 3);

    RatingGapView none({5000, 0, 0}, kUS);
    EXPECT_EQ(none.findChild<PlainLabel*>(QStringLiteral("stars")), nullptr);
    RatingGapView some({2000, 1, 4.0}, kUS);
    // A label paints its text in the WindowText role, so this reads the colour that is seen.
    EXPECT_EQ(some.findChild<PlainLabel*>(QStringLiteral("stars"))->palette().color(QPalette::WindowText),
              Palette::coral());
    EXPECT_EQ(test::accessibleChildCount(&some), 0);
}

TEST(StoresViewTest, DownloadsAndAssetCells)
{
    // Zero has its own sentence with the period in it. Other counts are grouped by locale, while
    // the words stay English in both.
    EXPECT_EQ(storeDownloadsText(0, kUS), QStringLiteral("no downloads in 90 days"));
    EXPECT_EQ(storeDownloadsText(1, kUS), QStringLiteral("1 downloads"));
    EXPECT_EQ(storeDownloadsText(1234, kUS), QStringLiteral("1,234 downloads"));
    EXPECT_EQ(storeDownloadsText(1234, kDE), QStringLiteral("1.234 downloads"));

    using A = Brain::AssetState;
    // A cell is compared as a whole: text, icon and colour.
    EXPECT_EQ(assetCell(A::owned()), (AssetCell{QStringLiteral("own"), EvidenceIcon::checkCircle, PaletteColor::teal}));
    EXPECT_EQ(assetCell(A::missing()),
              (AssetCell{QStringLiteral("none"), EvidenceIcon::minusCircle, PaletteColor::inkSecondary}));
    // The flag does not change the text. True gives a check mark in the secondary ink, false a
    // warning in rust.
    EXPECT_EQ(assetCell(A::borrowedFrom(QStringLiteral("English (U.S.)"), true)),
              (AssetCell{QStringLiteral("from English (U.S.)"), EvidenceIcon::checkCircle, PaletteColor::inkSecondary}));
    EXPECT_EQ(assetCell(A::borrowedFrom(QStringLiteral("English (U.S.)"), false)),
              (AssetCell{QStringLiteral("from English (U.S.)"), EvidenceIcon::warningCircle, PaletteColor::rust}));

    // The three states stand for iPhone, iPad and video in that order, as the spoken name below
    // confirms. Swapping two of them would compile without complaint.
    StoresView view({{QStringLiteral("German"), 0, A::borrowedFrom(QStringLiteral("English (U.S.)"), false),
                      A::missing(), A::owned()}},
                    kUS);
    auto* row = view.findChild<QWidget*>(QStringLiteral("store0"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(test::accessibleName(row),
              QStringLiteral("German, no downloads in 90 days, iPhone from English (U.S.), iPad none, Video own"));
    auto* iphone = view.findChild<QWidget*>(QStringLiteral("iphone0"));
    EXPECT_EQ(iphone->findChild<PlainLabel*>(QStringLiteral("text"))->palette().color(QPalette::WindowText),
              Palette::rust());
}

TEST(ReviewsViewTest, StarsPlaceAndBody)
{
    // Counts outside the range are held to it: 9 fills all five stars and -2 fills none, so the
    // text is five signs long in these cases too.
    EXPECT_EQ(starsText(1), QStringLiteral("★☆☆☆☆"));
    EXPECT_EQ(starsText(5), QStringLiteral("★★★★★"));
    EXPECT_EQ(starsText(9), QStringLiteral("★★★★★"));
    EXPECT_EQ(starsText(-2), QStringLiteral("☆☆☆☆☆"));
    // Month 13 makes no date, so the text is passed through as it came and not dropped.
    EXPECT_EQ(reviewPlaceText({1, {}, {}, QStringLiteral("Germany"), QStringLiteral("2025-13-40")}, kUS),
              QStringLiteral("Germany \u00B7 2025-13-40"));
    {
        // The year is left out only for the current year, so the day is fixed in 2025. On the real
        // clock the first expectation would fail once that year is over.
        const test::TestClock clock(QDateTime(QDate(2025, 5, 1), QTime(12, 0), Qt::UTC));
        EXPECT_EQ(reviewPlaceText({1, {}, {}, QStringLiteral("Germany"), QStringLiteral("2025-04-07")}, kUS),
                  QStringLiteral("Germany \u00B7 Apr 7"));
        // A review of an earlier year says so.
        EXPECT_EQ(reviewPlaceText({1, {}, {}, QStringLiteral("Germany"), QStringLiteral("2024-10-27")}, kUS),
                  QStringLiteral("Germany \u00B7 Oct 27, 2024"));
    }

    // Far more than two lines at the width used below, so the body has to be cut.
    const QString longBody = QStringLiteral(
        "I used this every day on trips with friends and it always worked, but since the last update the total "
        "is wrong whenever someone pays a different tip, and I had to redo the sums by hand twice this week. "
        "Please fix it soon, it was my favourite app.");
    ReviewsView view({{1, QStringLiteral("<i>x</i>"), QString(), QStringLiteral("Germany"), QStringLiteral("2025-04-07")},
                      {5, QStringLiteral("Great"), longBody, QStringLiteral("Japan"), QStringLiteral("2025-04-08")}},
                     kUS);
    // The number of lines depends on the width the body really gets, so the view is shown and
    // waited for before it is measured.
    view.resize(360, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto* first = view.findChild<QWidget*>(QStringLiteral("review0"));
    auto* title = first->findChild<PlainLabel*>(QStringLiteral("title"));
    EXPECT_EQ(title->text(), QStringLiteral("<i>x</i>"));
    // Plain text keeps the tags visible; Qt's automatic format could turn them into italics.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // An empty body makes no widget, so it leaves no blank line under the title.
    EXPECT_EQ(first->findChild<QWidget*>(QStringLiteral("body")), nullptr);
    EXPECT_EQ(test::accessibleChildCount(first), 0);

    auto* body = view.findChild<QWidget*>(QStringLiteral("review1"))->findChild<ClampedText*>(QStringLiteral("body"));
    ASSERT_NE(body, nullptr);
    // Asks for the lines at the laid out width. The last one ends in an ellipsis because text was
    // left out after it.
    const QStringList lines = body->visibleLines(body->width());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
    // The layout must grant the height the text needs at this width, or the second line would be
    // clipped.
    EXPECT_GE(body->height(), body->heightForWidth(body->width()));

    // A line break the writer typed starts a line.
    ClampedText typed(QStringLiteral("First.\nSecond."), FontRole::text, 2);
    EXPECT_EQ(typed.visibleLines(300), (QStringList{QStringLiteral("First."), QStringLiteral("Second.")}));
}

TEST(MarketsViewTest, BarsTextsAndColours)
{
    // The last field is just the first two letters of the country, "GE" for Germany. It is filler
    // and not a real country code, and nothing in this test checks it.
    auto market = [](const QString& country, qint64 downloads, double share, const QString& language, bool covered) {
        return Brain::Market{country, downloads, share, language, covered, country.left(2).toUpper()};
    };
    const QList<Brain::Market> markets = {market(QStringLiteral("Germany"), 900, 0.9, QStringLiteral("German"), true),
                                          market(QStringLiteral("Japan"), 90, 0.09, QStringLiteral("Japanese"), false),
                                          market(QStringLiteral("Iceland"), 1, 0.001, QStringLiteral("Icelandic"), false)};
    // The scale is the largest number of downloads. With no markets it is 1, so that nothing is
    // ever divided by zero.
    EXPECT_DOUBLE_EQ(marketScale(markets), 900);
    EXPECT_DOUBLE_EQ(marketScale({}), 1);
    EXPECT_DOUBLE_EQ(comparisonBarWidth(240, 900, 900), 240);
    // To scale, 1 of 900 on a width of 240 would be about 0.27, so the least width of 2 applies.
    EXPECT_DOUBLE_EQ(comparisonBarWidth(240, 1, 900), 2);
    // When no market has downloads, 0 over a scale of 0 would not be a number. The bars must come
    // out at the least width here too.
    const QList<Brain::Market> silent = {market(QStringLiteral("Germany"), 0, 0, QStringLiteral("German"), true),
                                         market(QStringLiteral("Japan"), 0, 0, QStringLiteral("Japanese"), false)};
    for (const Brain::Market& m : silent)
        EXPECT_DOUBLE_EQ(comparisonBarWidth(240, double(m.downloads), marketScale(silent)), 2);

    EXPECT_EQ(marketFigures(markets[0], kUS), QStringLiteral("900 \u00B7 ") + wholePercent(0.9, kUS));
    EXPECT_EQ(marketPageText(markets[0]), QStringLiteral("Page in German"));
    EXPECT_EQ(marketPageText(markets[1]), QStringLiteral("No Japanese page"));

    MarketsView view(markets, kUS);
    view.resize(700, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto bar = [&](int i) { return view.findChild<ValueBar*>(QStringLiteral("bar%1").arg(i)); };
    // The largest market sets the scale, so its bar fills its whole widget.
    EXPECT_DOUBLE_EQ(bar(0)->barWidth(), bar(0)->width());
    // A market with a page in its language gets a faded ink, one without gets coral. Both sides
    // are resolved to a real colour before they are compared.
    EXPECT_EQ(bar(0)->color().resolve(), ColorRef(PaletteColor::inkSecondary, 0.55).resolve());
    EXPECT_EQ(bar(1)->color().resolve(), Palette::coral());
    EXPECT_DOUBLE_EQ(bar(2)->barWidth(), 2);
    // The bars of all rows start together and share one width.
    EXPECT_EQ(bar(1)->geometry().left(), bar(0)->geometry().left());
    // Widths mean something only if each row gives its bar the same room. Sized by its own text, a
    // row could draw a longer bar for fewer downloads.
    EXPECT_EQ(bar(2)->width(), bar(0)->width());
    // A missing page stands out twice, by colour and by weight, while the line for a covered
    // market stays in the secondary ink.
    auto* page = view.findChild<PlainLabel*>(QStringLiteral("page1"));
    EXPECT_EQ(page->palette().color(QPalette::WindowText), Palette::rust());
    EXPECT_EQ(page->font().weight(), QFont::DemiBold);
    EXPECT_EQ(view.findChild<PlainLabel*>(QStringLiteral("page0"))->palette().color(QPalette::WindowText),
              Palette::inkSecondary());
    // The spoken name joins the country, the figures and the page text, so the row makes sense
    // without its bar or colours.
    EXPECT_EQ(test::accessibleName(view.findChild<QWidget*>(QStringLiteral("market1"))),
              QStringLiteral("Japan, 90 \u00B7 ") + wholePercent(0.09, kUS) + QStringLiteral(", No Japanese page"));
}

} // namespace
} // namespace qf
