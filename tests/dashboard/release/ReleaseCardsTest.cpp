/*
 * Checks the cards that sum up a release: downloads and conversion, followed by the money cards
 * when there is something to say about money. Most tests build an event, ask for the card models
 * and compare their texts, badges and notes; a few go on to build the view and read its labels. A
 * missing value is kept as an empty optional in the model and only becomes a dash in the view. The
 * recurring theme is when a figure may be compared at all: with no earlier data, no downloads or
 * no exchange rate, the card gives a reason instead.
 */
#include "dashboard/release/ReleaseCards.h"

#include "insight/Formatters.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "support/TestClock.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kDash = QStringLiteral("\u2013");
const QString kUSD = QStringLiteral("USD");

// Makes a release with 14 days on both sides. The totals are cut to whole downloads, so 7.7 a day
// gives 107 and not 107.8; tests that divide by a total set it themselves.
ReleaseEvent event(double before, double after)
{
    ReleaseEvent e;
    e.version = QStringLiteral("2.4");
    e.liveDay = QStringLiteral("2025-05-01");
    e.beforePerDay = before;
    e.afterPerDay = after;
    e.beforeTotal = qint64(before * 14);
    e.afterTotal = qint64(after * 14);
    e.windowDays = 14;
    e.afterDays = 14;
    return e;
}

// Returns a copy, so the result stays valid after a temporary list of cards is gone.
std::optional<ReleaseCard> find(const QList<ReleaseCard>& cards, const QString& title)
{
    for (const ReleaseCard& card : cards)
        if (card.title == title)
            return card;
    return std::nullopt;
}

QStringList titles(const QList<ReleaseCard>& cards)
{
    QStringList out;
    for (const ReleaseCard& card : cards)
        out.append(card.title);
    return out;
}

TEST(ReleaseCardsTest, DownloadsBadgeByChange)
{
    struct Case
    {
        double before, after;
        QString value;
        std::optional<QString> badge;
        bool good;
        std::optional<QString> from;
        bool dataStart = false;
    };
    // From 4 to 3 is (3 - 4) / 4 = -25%, a bad change. From 0 there is no percentage, so the badge
    // is a wording and there is no "from" text; from 0 to 0 there is no badge either.
    const Case cases[] = {
        {0, 3.5, QStringLiteral("3.5"), QStringLiteral("New downloads"), true, std::nullopt},
        // Already on sale where the data starts: no arrival to mark.
        {0, 7.7, QStringLiteral("7.7"), std::nullopt, true, std::nullopt, true},
        {0, 0, QStringLiteral("0.0"), std::nullopt, true, std::nullopt},
        {4, 3, QStringLiteral("3.0"), QStringLiteral("-25%"), false, QStringLiteral("from 4.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        ReleaseEvent release = event(c.before, c.after);
        release.dataStart = c.dataStart;
        const ReleaseCard card = releaseCardModels(release, kUSD, kUS).at(0);
        EXPECT_EQ(card.title, QStringLiteral("First-time downloads a day"));
        EXPECT_EQ(card.value, c.value);
        EXPECT_EQ(card.badge.badge, c.badge);
        // Without a badge the flag has no meaning, so the value in the table is a filler and isn't
        // compared.
        if (c.badge) {
            EXPECT_EQ(card.badge.good, c.good);
        }
        EXPECT_EQ(card.badge.from, c.from);
        // Only the start of the data removes the explanation; a plain zero keeps it.
        EXPECT_EQ(card.explanation.has_value(), !c.dataStart);
    }
}

TEST(ReleaseCardsTest, ConversionWithoutAnalyticsIsADashWithoutExplanation)
{
    const ReleaseCard card = releaseCardModels(event(1, 2), kUSD, kUS).at(1);
    EXPECT_EQ(card.title, QStringLiteral("Conversion"));
    EXPECT_EQ(card.value, std::nullopt);
    EXPECT_EQ(card.reason, QStringLiteral("No analytics for these days"));
    EXPECT_EQ(card.explanation, std::nullopt);

    // The caller owns the returned view. The info button exists only for a card with an
    // explanation, so here there must be none.
    std::unique_ptr<QWidget> view(releaseCardView(card));
    EXPECT_EQ(view->findChild<InfoButton*>(), nullptr);
    auto* value = view->findChild<PlainLabel*>(QStringLiteral("releaseCardValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), kDash);
    EXPECT_EQ(view->findChild<PlainLabel*>(QStringLiteral("releaseCardReason"))->text(),
              QStringLiteral("No analytics for these days"));
}

TEST(ReleaseCardsTest, MoneyCardsByProceedsAndLeftOutCurrencies)
{
    struct Case
    {
        const char* name;
        std::optional<BeforeAfter<double>> proceeds;
        QStringList unconverted;
        QStringList titles;
        std::optional<QString> perDayValue;
        QString perDayReason;
        std::optional<QString> note;
        std::optional<QString> badge = std::nullopt;
        bool dataStart = false;
    };
    const QString perDay = QStringLiteral("Proceeds a day");
    const QString perDownload = QStringLiteral("Revenue per download");
    // With proceeds there are two cards, and currencies left out go into the note. Without
    // proceeds, left-out currencies still yield the proceeds card, with no value and the same
    // sentence as its reason; with neither there are no money cards. "Confirmed zero" is said only
    // when nothing was left out, because otherwise the zero isn't the whole story.
    const Case cases[] = {
        {"confirmed zero", BeforeAfter<double>{0, 0}, {}, {perDay, perDownload}, QStringLiteral("$0.00"), {},
         QStringLiteral("Confirmed zero: no sales in either period")},
        {"zero with sales left out", BeforeAfter<double>{0, 0}, {QStringLiteral("EUR")}, {perDay, perDownload},
         QStringLiteral("$0.00"), {}, QStringLiteral("Leaves out sales in EUR: no exchange rate")},
        {"present with two left out", BeforeAfter<double>{1, 2}, {QStringLiteral("EUR"), QStringLiteral("JPY")},
         {perDay, perDownload}, QStringLiteral("$2.00"), {}, QStringLiteral("Leaves out sales in EUR, JPY: no exchange rate")},
        {"present, nothing left out", BeforeAfter<double>{1, 2}, {}, {perDay, perDownload},
         QStringLiteral("$2.00"), {}, std::nullopt},
        {"absent, BRL left out", std::nullopt, {QStringLiteral("BRL")}, {perDay}, std::nullopt,
         QStringLiteral("Leaves out sales in BRL: no exchange rate"), std::nullopt},
        {"absent, nothing left out", std::nullopt, {}, {}, std::nullopt, {}, std::nullopt},
        {"first proceeds", BeforeAfter<double>{0, 2}, {}, {perDay, perDownload}, QStringLiteral("$2.00"), {},
         std::nullopt, QStringLiteral("New proceeds")},
        // Already on sale where the data starts: the zero before is no figure, so no arrival either.
        {"where the data starts", BeforeAfter<double>{0, 2}, {}, {perDay, perDownload}, QStringLiteral("$2.00"), {},
         std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseEvent e = event(10.0 / 14, 12.0 / 14);
        // Set outright, since 10.0 / 14 * 14 need not come to exactly 10 and event() cuts off the
        // fraction. Both totals are above zero, so revenue per download can be worked out.
        e.beforeTotal = 10;
        e.afterTotal = 12;
        e.proceeds = c.proceeds;
        e.unconverted = c.unconverted;
        e.dataStart = c.dataStart;
        const QList<ReleaseCard> cards = moneyCardModels(e, kUSD, kUS);
        EXPECT_EQ(titles(cards), c.titles);
        // The downloads and conversion cards are there in each case, and the money cards come on
        // top of those two.
        EXPECT_EQ(releaseCardModels(e, kUSD, kUS).size(), 2 + c.titles.size());
        if (cards.isEmpty())
            continue;
        EXPECT_EQ(cards[0].value, c.perDayValue);
        EXPECT_EQ(cards[0].reason, c.perDayReason);
        EXPECT_EQ(cards[0].note, c.note);
        // The badge is compared only for a rise from zero. The cases from 1 to 2 do get a
        // percentage badge, which the table doesn't list, so comparing them would fail.
        if (c.proceeds && c.proceeds->before == 0 && c.proceeds->after > 0) {
            EXPECT_EQ(cards[0].badge.badge, c.badge);
            EXPECT_EQ(cards[0].explanation.has_value(), !c.dataStart);
        }
        if (c.proceeds && c.proceeds->before == 0 && c.proceeds->after == 0) {
            EXPECT_EQ(cards[0].badge, ChangeBadge{});
            EXPECT_EQ(cards[1].value, QStringLiteral("$0.00"));
        }
        // Revenue per download over money that leaves sales out says so, as the proceeds do.
        if (c.proceeds && !c.dataStart) {
            // The "Confirmed zero" note belongs to the proceeds card alone, so with nothing left
            // out this card has no note even when the other one does.
            EXPECT_EQ(cards[1].note, c.unconverted.isEmpty() ? std::nullopt : c.note);
        }
    }
}

TEST(ReleaseCardsTest, RevenuePerDownloadWhereTheDataStartsSaysSo)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    // There are no downloads before, so either reason could apply. While dataStart is set, its
    // reason wins; clearing the flag with the same figures brings up the one about downloads.
    ReleaseEvent e = event(0, 12.0 / 14);
    e.beforeTotal = 0;
    e.afterTotal = 12;
    e.proceeds = BeforeAfter<double>{0, 2};
    e.dataStart = true;
    const std::optional<ReleaseCard> card = find(moneyCardModels(e, kUSD, kUS), QStringLiteral("Revenue per download"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->value, std::nullopt);
    EXPECT_EQ(card->reason, QStringLiteral("Sales data starts on ") + shortDate(e.liveDay, kUS) +
                                QStringLiteral(": no earlier period to compare"));
    e.dataStart = false;
    EXPECT_EQ(find(moneyCardModels(e, kUSD, kUS), QStringLiteral("Revenue per download"))->reason,
              QStringLiteral("No first-time downloads in one of the periods"));
}

TEST(ReleaseCardsTest, RevenuePerDownloadOverEachWindowsOwnDays)
{
    // Proceeds are daily averages and downloads are window totals, so each side is scaled by its
    // own days: 2.0 * 28 / 56 = $1.00 before and 3.0 * 14 / 21 = $2.00 after, which is +100%.
    // Using 28 days for both would make the after side $4.00.
    ReleaseEvent e = event(2, 1.5);
    e.proceeds = BeforeAfter<double>{2.0, 3.0};
    e.windowDays = 28;
    e.afterDays = 14;
    e.beforeTotal = 56;
    e.afterTotal = 21;
    const std::optional<ReleaseCard> card = find(moneyCardModels(e, kUSD, kUS), QStringLiteral("Revenue per download"));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->value, QStringLiteral("$2.00"));
    EXPECT_EQ(card->badge.badge, QStringLiteral("+100%"));
    EXPECT_TRUE(card->badge.good);
    EXPECT_EQ(card->badge.from, QStringLiteral("from $1.00"));
    EXPECT_TRUE(card->explanation.has_value());

    // A window without first-time downloads has no per-download figure.
    for (qint64 ReleaseEvent::*total : {&ReleaseEvent::beforeTotal, &ReleaseEvent::afterTotal}) {
        ReleaseEvent empty = e;
        empty.*total = 0;
        const std::optional<ReleaseCard> dash = find(moneyCardModels(empty, kUSD, kUS), QStringLiteral("Revenue per download"));
        ASSERT_TRUE(dash.has_value());
        EXPECT_EQ(dash->value, std::nullopt);
        EXPECT_EQ(dash->reason, QStringLiteral("No first-time downloads in one of the periods"));
        EXPECT_EQ(dash->badge, ChangeBadge{});
        EXPECT_EQ(dash->explanation, std::nullopt);
    }
}

TEST(ReleaseCardsTest, MoneyInThePublishedBase)
{
    ReleaseEvent e = event(1, 1);
    e.proceeds = BeforeAfter<double>{1.0, 2.0};
    // The amounts count as already being in the base currency: 2.0 is shown as 2.00 with the euro
    // sign, and nothing is converted.
    const std::optional<ReleaseCard> card = find(moneyCardModels(e, QStringLiteral("EUR"), kUS), QStringLiteral("Proceeds a day"));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->value, QStringLiteral("\u20AC2.00"));
    EXPECT_EQ(card->badge.from, QStringLiteral("from \u20AC1.00"));
}

TEST(ReleaseCardsTest, ViewShowsBadgeFromAndNote)
{
    ReleaseEvent e = event(1, 1);
    e.proceeds = BeforeAfter<double>{1.0, 2.0};
    e.unconverted = {QStringLiteral("EUR")};
    // The list of models is gone after this statement, so the view has to hold its own texts for
    // the checks below.
    std::unique_ptr<QWidget> view(releaseCardView(moneyCardModels(e, kUSD, kUS).at(0)));
    EXPECT_EQ(view->findChild<PlainLabel*>(QStringLiteral("releaseCardValue"))->text(), QStringLiteral("$2.00"));
    EXPECT_EQ(view->findChild<PlainLabel*>(QStringLiteral("releaseCardBadge"))->text(), QStringLiteral("+100%"));
    EXPECT_EQ(view->findChild<PlainLabel*>(QStringLiteral("releaseCardFrom"))->text(), QStringLiteral("from $1.00"));
    EXPECT_EQ(view->findChild<PlainLabel*>(QStringLiteral("releaseCardNote"))->text(),
              QStringLiteral("Leaves out sales in EUR: no exchange rate"));
    // The counterpart to the conversion card without analytics: this card has an explanation, so
    // the button is there.
    EXPECT_NE(view->findChild<InfoButton*>(), nullptr);
}

} // namespace
} // namespace qf
