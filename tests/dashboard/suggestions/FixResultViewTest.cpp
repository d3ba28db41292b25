/*
 * Checks what is said about a suggestion that has gone away: the headline, the line with dates,
 * the closing text and the box that shows them. The result helper builds one outcome from the
 * parts that vary. The first test runs the three text functions over a table of outcomes, and the
 * second builds the widget and looks up its parts by object name.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceIcons.h"
#include "dashboard/suggestions/FixResultView.h"
#include "ui/widgets/PlainLabel.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const icu::Locale kDE("de_DE");

// Title and day are the same for every outcome, so the expected texts below all speak of Mar 31.
// The flag attaches a ready-made comparison, whose presence is what makes a result count as
// measured.
Brain::FixResult result(Brain::Resolution how, std::optional<QString> version, bool comparison,
                        std::optional<QString> lands, std::optional<QString> line)
{
    Brain::FixResult r;
    r.title = QStringLiteral("Fill the keyword field");
    r.day = QStringLiteral("2025-03-31");
    r.how = how;
    r.version = std::move(version);
    if (comparison)
        r.comparison = test::threeMetrics();
    r.lands = std::move(lands);
    r.line = std::move(line);
    return r;
}

// The headline follows the resolution and names the version if there is one: after 1.4, or else
// after a new version. The date line opens with the version where known, and otherwise with Done
// on or Gone since. The closing text is the given line, or the too-early sentence if there is only
// a landing day, or nothing.
TEST(FixResultViewTest, HeadlineDateLineAndClosingText)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    using R = Brain::Resolution;
    const QString sentence = QStringLiteral("Search impressions rose by a quarter.");
    const struct
    {
        const char* name;
        Brain::FixResult result;
        QString headline;
        QString dateLine;
        std::optional<QString> closing;
    } cases[] = {
        {"addressed, measured", result(R::addressed, QStringLiteral("2.1"), true, std::nullopt, sentence),
         QStringLiteral("Addressed: "), QStringLiteral("Change seen in 2.1, live since Mar 31 \u00B7 measured"), sentence},
        {"on its own", result(R::onItsOwn, std::nullopt, false, std::nullopt, std::nullopt),
         QStringLiteral("Went away on its own: "), QStringLiteral("Gone since Mar 31 \u00B7 no related change seen"),
         std::nullopt},
        {"after a release without version", result(R::afterRelease, std::nullopt, false, std::nullopt, std::nullopt),
         QStringLiteral("Went away after a new version: "),
         QStringLiteral("Gone since Mar 31 \u00B7 no related change seen"), std::nullopt},
        {"after a release, too early",
         result(R::afterRelease, QStringLiteral("1.4"), false, QStringLiteral("2025-04-07"), std::nullopt),
         QStringLiteral("Went away after 1.4: "),
         QStringLiteral("1.4 live since Mar 31 \u00B7 no related change seen \u00B7 measured from Apr 7"),
         QStringLiteral("Too early to tell: the first week can be compared on Apr 7.")},
        {"addressed without version", result(R::addressed, std::nullopt, false, std::nullopt, std::nullopt),
         QStringLiteral("Addressed: "), QStringLiteral("Done on Mar 31"), std::nullopt},
        // A measured change outweighs a landing day, and the line outweighs the too-early sentence.
        {"measured and landing", result(R::addressed, std::nullopt, true, QStringLiteral("2025-04-07"), sentence),
         QStringLiteral("Addressed: "), QStringLiteral("Done on Mar 31 \u00B7 measured"), sentence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixHeadline(c.result), c.headline);
        EXPECT_EQ(fixDateLine(c.result, kUS), c.dateLine);
        EXPECT_EQ(fixClosingText(c.result, kUS), c.closing);
    }

    // Dates that cannot be read, such as a month 13 or a plain word, are passed through as
    // written, so the line neither loses its part nor shows an empty date.
    Brain::FixResult odd = result(R::onItsOwn, std::nullopt, false, QStringLiteral("2025-13-40"), std::nullopt);
    odd.day = QStringLiteral("someday");
    EXPECT_EQ(fixDateLine(odd, kUS),
              QStringLiteral("Gone since someday \u00B7 no related change seen \u00B7 measured from 2025-13-40"));
    // The day comes before the month here, so the order is taken from the locale and not just the
    // month's name.
    EXPECT_EQ(fixDateLine(result(R::addressed, std::nullopt, false, std::nullopt, std::nullopt), kDE),
              QStringLiteral("Done on 31. M\u00E4rz"));
}

// Builds three boxes: one measured, one too early to measure and one with nothing more to say.
// Parts without content are not created at all, so a missing comparison or closing text shows as a
// null lookup and not as an empty label.
TEST(FixResultViewTest, BoxShowsAccentIconComparisonAndOneReading)
{
    FixResultView addressed(result(Brain::Resolution::addressed, QStringLiteral("2.1"), true, std::nullopt,
                                   QStringLiteral("Search impressions rose.")),
                            kUS);
    auto* icon = addressed.findChild<EvidenceIconView*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon(), EvidenceIcon::checkCircle);
    EXPECT_EQ(icon->color().resolve(), Palette::teal());
    EXPECT_EQ(addressed.findChild<PlainLabel*>(QStringLiteral("headline"))->text(),
              QStringLiteral("Addressed: Fill the keyword field"));
    EXPECT_NE(addressed.findChild<ComparisonView*>(QStringLiteral("comparison")), nullptr);
    EXPECT_EQ(test::accessibleChildCount(&addressed), 0);
    // The reading joins headline and date line with a comma. The check stops at the first word of
    // the date line because no test clock is set here, and the date might then carry a year.
    EXPECT_TRUE(test::accessibleName(&addressed).startsWith(QStringLiteral("Addressed: Fill the keyword field, Change")));

    FixResultView early(result(Brain::Resolution::afterRelease, QStringLiteral("1.4"), false,
                               QStringLiteral("2025-04-07"), std::nullopt),
                        kUS);
    // An outcome that is not credited to a change gets the clock icon in secondary ink, where the
    // addressed one has a teal check mark.
    auto* clock = early.findChild<EvidenceIconView*>(QStringLiteral("icon"));
    EXPECT_EQ(clock->icon(), EvidenceIcon::clockArrow);
    EXPECT_EQ(clock->color().resolve(), Palette::inkSecondary());
    EXPECT_EQ(early.findChild<ComparisonView*>(), nullptr);
    auto* closing = early.findChild<PlainLabel*>(QStringLiteral("closing"));
    ASSERT_NE(closing, nullptr);
    // The too-early sentence is set in the quieter ink, in line with its icon.
    EXPECT_EQ(closing->palette().color(QPalette::WindowText), Palette::inkSecondary());

    // Neither a line nor a landing day is given, so there is no closing text to show.
    FixResultView quiet(result(Brain::Resolution::onItsOwn, std::nullopt, false, std::nullopt, std::nullopt), kUS);
    EXPECT_EQ(quiet.findChild<PlainLabel*>(QStringLiteral("closing")), nullptr);
}

} // namespace
} // namespace qf
