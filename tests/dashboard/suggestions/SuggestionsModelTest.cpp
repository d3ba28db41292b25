/*
 * Tests the two models behind the suggestions page without widgets. Small builders make
 * suggestions, draft states and a Derived with a version in preparation. SuggestionsPageModel
 * sorts the suggestions into groups, and SuggestionCardModel turns one suggestion into the lines
 * and badges of a card. The number of parts a draft leaves open drives both: with none left, a
 * suggestion moves to the addressed group and its card says so. Data in Derived is looked up by
 * app, so builders and models have to use the same appID.
 */
#include "dashboard/suggestions/SuggestionCardModel.h"
#include "dashboard/suggestions/SuggestionsPageModel.h"
#include "insight/VersionStates.h"

#include <memory>

#include <gtest/gtest.h>

namespace qf {
namespace {

const QString appID = QStringLiteral("101");

// Makes a suggestion with just enough to be sorted and shown. Evidence, steps and the best
// practice mark stay as they are by default, for the tests to set.
Suggestion suggestion(const QString& key, std::optional<Brain::DraftStatus> draft = std::nullopt)
{
    Suggestion s;
    s.key = key;
    s.title = QStringLiteral("Fix ") + key;
    s.next = QStringLiteral("Do it next");
    s.draft = std::move(draft);
    return s;
}

// left counts the parts still open out of the total, so draft(1, 3) has two addressed. open names
// the open parts and may stay empty even when some are left.
Brain::DraftStatus draft(int left, int of, QStringList open = {})
{
    return Brain::DraftStatus{QStringLiteral("2.2"), QStringLiteral("draft"), left, of, std::move(open)};
}

// A diff of the version in preparation with the given number of added languages.
Brain::VersionDiff diffWithChanges(int changes)
{
    // Each added language counts as one change, so two of them read as 2 changes in the link text.
    Brain::VersionDiff diff;
    for (int i = 0; i < changes; ++i)
        diff.added.append(QStringLiteral("lang-%1").arg(i));
    return diff;
}

// Fills both entries for the app, the version and its diff. withVersion(0) has a version whose
// diff is empty, which is not the same as having no version.
Derived withVersion(int changes)
{
    Derived d;
    d.nextVersion.insert(appID, NextVersion{QStringLiteral("2.2"), QStringLiteral("draft"), QStringLiteral("v22")});
    d.versionDiffs.insert(appID, diffWithChanges(changes));
    return d;
}

// The keys from listingSuggestionKeys() tell the model which suggestions a version can fix.
// Several callers pass temporaries and read the model afterwards, so a reference it kept to the
// finding or to d would dangle.
SuggestionsPageModel page(const std::optional<Finding>& finding, const Derived& d, int hidden = 0)
{
    return SuggestionsPageModel(finding, appID, d, hidden, listingSuggestionKeys());
}

QStringList keys(const QList<Suggestion>& suggestions)
{
    QStringList out;
    for (const Suggestion& s : suggestions)
        out.append(s.key);
    return out;
}

TEST(SuggestionsPageModelTest, EmptyStateOnlyWithNothingAtAll)
{
    // The empty state needs finding, hidden suggestions and results to be missing together. One
    // hidden suggestion or one result is enough to end it, as the models below show.
    EXPECT_TRUE(page(std::nullopt, Derived()).emptyState);

    const SuggestionsPageModel hiddenOnly = page(std::nullopt, Derived(), 1);
    EXPECT_FALSE(hiddenOnly.emptyState);
    EXPECT_EQ(hiddenOnly.hiddenLine, QStringLiteral("1 suggestion hidden"));
    EXPECT_FALSE(hiddenOnly.version);
    EXPECT_FALSE(hiddenOnly.toDoHeader);
    EXPECT_TRUE(hiddenOnly.results.isEmpty());

    EXPECT_EQ(page(std::nullopt, Derived(), 2).hiddenLine, QStringLiteral("2 suggestions hidden"));

    Derived withResult;
    withResult.results.insert(appID, {Brain::FixResult{}});
    const SuggestionsPageModel resultOnly = page(std::nullopt, withResult);
    EXPECT_FALSE(resultOnly.emptyState);
    EXPECT_EQ(resultOnly.results.size(), 1);
    EXPECT_FALSE(resultOnly.hiddenLine);
}

TEST(SuggestionsPageModelTest, SplitsAddressedFromToDoInTheFindingsOrder)
{
    // A suggestion is addressed when no part is left. One of three left is partly done and stays
    // in the to-do list, as does a suggestion without a draft. Both lists keep the finding's
    // order, so listing.ipad and listing.preview become neighbours though two others stood between
    // them.
    const Finding finding{appID,
                          {suggestion(QStringLiteral("listing.ipad"), draft(0, 1)),
                           suggestion(QStringLiteral("localization.missing"), draft(1, 3, {QStringLiteral("de")})),
                           suggestion(QStringLiteral("reviews.reply")),
                           suggestion(QStringLiteral("listing.preview"), draft(0, 1)),
                           suggestion(QStringLiteral("listing.supportURL"), draft(1, 1))}};
    const SuggestionsPageModel model = page(finding, withVersion(0));
    EXPECT_EQ(keys(model.addressed), QStringList({QStringLiteral("listing.ipad"), QStringLiteral("listing.preview")}));
    EXPECT_EQ(keys(model.toDo), QStringList({QStringLiteral("localization.missing"), QStringLiteral("reviews.reply"),
                                             QStringLiteral("listing.supportURL")}));
    EXPECT_EQ(model.toDoHeader, QStringLiteral("TO DO \u00b7 3"));
    // The space sets the to-do header off from the version group above it; without that group it
    // is 0.
    EXPECT_EQ(model.toDoSpaceAbove, 8);
    ASSERT_TRUE(model.version);
    EXPECT_EQ(model.version->header, QStringLiteral("IN 2.2 (DRAFT) \u00b7 GOES LIVE WITH IT"));
    // The diff is empty, so the group is here because of the addressed suggestions alone and has
    // no changes to link to.
    EXPECT_FALSE(model.version->link);
}

TEST(SuggestionsPageModelTest, VersionGroup)
{
    struct Case
    {
        const char* name;
        QList<Suggestion> suggestions;
        int changes;
        bool group;
        std::optional<QString> link;
        double fill;
        QString progressText;
        int toDoSpace;
    };
    const Suggestion words = suggestion(QStringLiteral("listing.searchWords"));
    const Suggestion ipad = suggestion(QStringLiteral("listing.ipad"));
    const Suggestion reviews = suggestion(QStringLiteral("reviews.reply"));
    const Suggestion addressedIpad = suggestion(QStringLiteral("listing.ipad"), draft(0, 1));
    const Suggestion preview = suggestion(QStringLiteral("listing.preview"));
    // The group appears if the diff has a change or a suggestion is addressed; the first case has
    // neither. The total in the progress text counts what a version can fix, addressed or not, and
    // leaves reviews.reply out: in the last case ipad, words and preview make 3. One of 3 fills
    // 80, a third of 240.
    const Case cases[] = {
        {"a diff without change, nothing addressed", {words, reviews}, 0, false, std::nullopt, 0, {}, 0},
        {"two changes, nothing addressed", {words, ipad, reviews}, 2, true,
         QStringLiteral("What changed in 2.2 \u00b7 2 changes"), 0,
         QStringLiteral("Addresses 0 of 2 suggestions a version can fix"), 8},
        {"exactly one change", {words}, 1, true, QStringLiteral("What changed in 2.2 \u00b7 1 change"), 0,
         QStringLiteral("Addresses 0 of 1 suggestions a version can fix"), 8},
        {"one addressed of three fixable, no change", {addressedIpad, words, preview, reviews}, 0, true,
         std::nullopt, 80, QStringLiteral("Addresses 1 of 3 suggestions a version can fix"), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SuggestionsPageModel model = page(Finding{appID, c.suggestions}, withVersion(c.changes));
        EXPECT_EQ(model.toDoSpaceAbove, c.toDoSpace);
        ASSERT_EQ(model.version.has_value(), c.group);
        // Reading through an empty optional is undefined, so a case without a group ends here.
        if (!c.group)
            continue;
        EXPECT_EQ(model.version->link, c.link);
        EXPECT_TRUE(model.version->progress);
        EXPECT_DOUBLE_EQ(model.version->fillWidth, c.fill);
        EXPECT_EQ(model.version->progressText, c.progressText);
    }
}

TEST(SuggestionsPageModelTest, NoVersionGroupWithoutAVersionInPreparation)
{
    Derived d;
    // Three changes and an addressed suggestion would each bring the group, but without an entry
    // in nextVersion there is no version to name.
    d.versionDiffs.insert(appID, diffWithChanges(3));
    const SuggestionsPageModel model =
        page(Finding{appID, {suggestion(QStringLiteral("listing.ipad"), draft(0, 1))}}, d);
    EXPECT_FALSE(model.version);
}

TEST(SuggestionsPageModelTest, ProgressRowNeedsAFixableSuggestion)
{
    // The two changes bring the group, but a version can't fix reviews.reply, so a progress row
    // would have to read 0 of 0.
    const SuggestionsPageModel model = page(Finding{appID, {suggestion(QStringLiteral("reviews.reply"))}}, withVersion(2));
    ASSERT_TRUE(model.version);
    EXPECT_FALSE(model.version->progress);
}

TEST(SuggestionsPageModelTest, DropAppKeysKeepsOtherApps)
{
    // A key is the app, a bar and the rule. The bar has to be part of the match: a prefix of 101
    // alone would also drop 1010|a, which belongs to another app.
    const QSet<QString> dismissed{QStringLiteral("101|a"), QStringLiteral("101|b"), QStringLiteral("1010|a"),
                                  QStringLiteral("202|a")};
    EXPECT_EQ(dropAppKeys(dismissed, appID), (QSet<QString>{QStringLiteral("1010|a"), QStringLiteral("202|a")}));
}

// Gives the card tests a fixed time zone, so the dates they expect don't depend on the machine.
class SuggestionCardModelTest : public ::testing::Test
{
protected:
    // The locale is a temporary that ends with the return, so the model has to take what it needs
    // from it while it is built.
    SuggestionCardModel card(const Suggestion& s, const Derived& d = Derived(), const char* locale = "en_US") const
    {
        return SuggestionCardModel(s, appID, d, icu::Locale(locale), *m_zone);
    }

    // createTimeZone() hands over ownership, which the unique_ptr takes. gtest makes a new
    // fixture, and with it a new zone, for each test.
    std::unique_ptr<icu::TimeZone> m_zone{icu::TimeZone::createTimeZone("Europe/Berlin")};
};

TEST_F(SuggestionCardModelTest, AddressedLineAndPartialBadge)
{
    struct Case
    {
        const char* name;
        Brain::DraftStatus draft;
        QString line;
        bool addressed;
        std::optional<StatusBadge> badge;
    };
    const StatusBadge partly{QStringLiteral("Partly in 2.2"), PaletteColor::teal};
    // The addressed parts are the total minus those left. With 5 of 6 left, two open languages are
    // named and the other 3 counted. An identifier without a display name is shown as it is, and
    // if none are named the number left is given. As many left as there are parts, or more, reads
    // as nothing addressed, so 4 of 3 doesn't turn into minus one.
    const Case cases[] = {
        {"two of three left, two open", draft(2, 3, {QStringLiteral("de"), QStringLiteral("fr")}),
         QStringLiteral("2.2 (draft) addresses 1 of 3; German and French still open."), false, partly},
        {"five open", draft(5, 6, {"de", "fr", "ja", "it", "es"}),
         QStringLiteral("2.2 (draft) addresses 1 of 6; German, French and 3 more still open."), false, partly},
        {"an identifier without a name", draft(1, 2, {QStringLiteral("zz-Qaaa")}),
         QStringLiteral("2.2 (draft) addresses 1 of 2; zz-Qaaa still open."), false, partly},
        {"none open named", draft(2, 3), QStringLiteral("2.2 (draft) addresses 1 of 3; 2 still open."), false, partly},
        {"all addressed", draft(0, 3), QStringLiteral("Addressed in 2.2 (draft): goes live with it."), true,
         std::nullopt},
        {"nothing addressed", draft(3, 3), QStringLiteral("Not in 2.2 (draft) yet."), false, std::nullopt},
        {"more left than parts", draft(4, 3), QStringLiteral("Not in 2.2 (draft) yet."), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SuggestionCardModel model = card(suggestion(QStringLiteral("localization.missing"), c.draft));
        ASSERT_TRUE(model.addressed);
        EXPECT_EQ(model.addressed->text, c.line);
        EXPECT_EQ(model.addressed->addressed, c.addressed);
        EXPECT_EQ(model.badge, c.badge);
        // These suggestions have no progress entry and no best practice mark, so the badge row
        // stands or falls with the partial badge.
        EXPECT_EQ(model.badgeRow, c.badge.has_value());
    }
}

TEST_F(SuggestionCardModelTest, ProgressBadgeDatesInTheUsersLocaleAndZone)
{
    Derived d;
    // Late on the 4th in UTC is the 5th in Berlin.
    const QDateTime since(QDate(2025, 3, 4), QTime(23, 30), Qt::UTC);
    // Inserting under the same key replaces the entry, so each call changes the state that the
    // next card is built from.
    const auto progress = [&](Suggestion::Progress status) {
        d.progress.insert(suggestionKey(appID, QStringLiteral("listing.ipad")), SuggestionProgressEntry{status, since});
    };
    // With no part left the draft gives no badge of its own, so the badges below must come from
    // the progress entry.
    const Suggestion addressed = suggestion(QStringLiteral("listing.ipad"), draft(0, 2));

    progress(Suggestion::Progress::open);
    EXPECT_EQ(card(addressed, d).addressed->text, QStringLiteral("Addressed in 2.2 (draft): goes live with it."));
    EXPECT_EQ(card(addressed, d).badge, (StatusBadge{QStringLiteral("Open since Mar 5"), PaletteColor::inkSecondary}));
    EXPECT_EQ(card(addressed, d, "de_DE").badge->text, QStringLiteral("Open since 5. M\u00e4rz"));
    progress(Suggestion::Progress::improving);
    EXPECT_EQ(card(addressed, d).badge, (StatusBadge{QStringLiteral("Improving since Mar 5"), PaletteColor::teal}));
    // A new suggestion's badge shows no date, although its entry has one.
    progress(Suggestion::Progress::new_);
    EXPECT_EQ(card(addressed, d).badge, (StatusBadge{QStringLiteral("New"), PaletteColor::rust}));
    // Another app's entry for the same rule is not this card's.
    EXPECT_FALSE(SuggestionCardModel(addressed, QStringLiteral("202"), d, icu::Locale("en_US"), *m_zone).badge);
}

TEST_F(SuggestionCardModelTest, BadgeRowAndBestPractice)
{
    // Without a draft there is no line about the version, and without a badge or mark there is no
    // badge row.
    Suggestion plain = suggestion(QStringLiteral("money.price"));
    EXPECT_FALSE(card(plain).badgeRow);
    EXPECT_FALSE(card(plain).addressed);

    // The best practice mark opens the badge row by itself, while badge stays empty.
    plain.bestPractice = true;
    const SuggestionCardModel best = card(plain);
    EXPECT_TRUE(best.badgeRow);
    EXPECT_TRUE(best.bestPractice);
    EXPECT_FALSE(best.badge);
}

TEST_F(SuggestionCardModelTest, EvidenceInTheCardsOrderAndStepsOrNext)
{
    // The evidence is set in the reverse of the order expected, so that order has to come from the
    // model. Reviews and search are set to empty lists and still count as evidence.
    Suggestion s = suggestion(QStringLiteral("monetize.options"));
    s.comparison = Brain::Comparison{};
    s.options = Brain::Options{};
    s.facts = QList<Brain::Fact>{Brain::Fact{QStringLiteral("Price"), QStringLiteral("$2.99"), true}};
    s.reviews = QList<Brain::ReviewLine>{};
    s.search = QList<Brain::SearchLanguage>{};
    s.alternative = QStringLiteral("Or something else");
    const SuggestionCardModel model = card(s);
    EXPECT_EQ(model.evidence, (QList<EvidenceItem>{EvidenceItem::search, EvidenceItem::reviews, EvidenceItem::facts,
                                                    EvidenceItem::options, EvidenceItem::comparison}));
    EXPECT_EQ(model.facts.size(), 1);
    // An alternative alone doesn't make the card show steps; one step does, as the last check
    // shows.
    EXPECT_FALSE(model.showsSteps);

    s.steps = QStringList{QStringLiteral("One")};
    EXPECT_TRUE(card(s).showsSteps);
}

} // namespace
} // namespace qf
