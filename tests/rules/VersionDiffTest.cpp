/*
 * Tests the comparison of two versions of an app's store texts, assets and categories, and the
 * line diff beneath it. Helpers build pages that are alike except for what a test changes, run the
 * comparison and pick one changed field by its label. A field ends up changed, unchanged or not
 * compared; the lookup gives null for the last two, so tests read the unchanged list as well. The
 * line diff is held against a second search written out here, directly for small random inputs and
 * through recorded digests for long ones.
 */
#include "rules/VersionDiff.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qf {
namespace {

using Brain::Page;
using Brain::PageSet;
using Brain::VersionDiff;
using Change = VersionDiff::Change;

const icu::Locale kEnglish("en_US");

Page page(const QString& keywords = {}, const QString& promo = {})
{
    // Name and subtitle are the same on every page, so a difference comes from what the test
    // itself sets.
    Page p;
    p.name = QStringLiteral("Ledger");
    p.subtitle = QStringLiteral("Money, plainly");
    p.keywords = keywords;
    p.promo = promo;
    return p;
}

// Categories left out are nullopt and aren't compared. That differs from a list with an empty
// second entry, which says there is no secondary category.
VersionDiff diff(const PageSet& older, const PageSet& newer, std::optional<QStringList> olderCategories = {},
                 std::optional<QStringList> newerCategories = {})
{
    return Brain::versionDiff(older, newer, olderCategories, newerCategories, kEnglish);
}

// The pointer leads into `d`, so the diff must stay alive while it is used. Null means that no
// change was found or that the field wasn't compared.
const VersionDiff::Field* fieldOf(const VersionDiff& d, const QString& name)
{
    for (const VersionDiff::Field& field : d.fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

TEST(VersionDiffTest, SetsWithoutACommonLanguageCompareNoFieldAndNoCategory)
{
    const VersionDiff d = diff({{"de-DE", page("a")}}, {{"fr-FR", page("b")}, {"ja", page("c")}},
                               QStringList{"PRODUCTIVITY", ""}, QStringList{"FINANCE", "BUSINESS"});
    EXPECT_EQ(d.added, (QStringList{"French (France)", "Japanese"}));
    EXPECT_EQ(d.removed, QStringList{"German (Germany)"});
    EXPECT_TRUE(d.fields.isEmpty());
    EXPECT_TRUE(d.unchanged.isEmpty());
    EXPECT_EQ(d.languages, 0);
    // Two languages added and one removed. The categories differ too, but without a common
    // language they aren't compared and add nothing.
    EXPECT_EQ(d.changeCount(), 3);
}

TEST(VersionDiffTest, KeywordEntriesIgnoreOrderCaseAndSpacing)
{
    const VersionDiff same = diff({{"en-US", page("photo, edit")}}, {{"en-US", page("Edit,photo")}});
    EXPECT_TRUE(same.fields.isEmpty());
    EXPECT_TRUE(same.unchanged.contains("Keywords"));

    const VersionDiff emptied = diff({{"en-US", page("photo,edit")}}, {{"en-US", page("")}});
    const VersionDiff::Field* keywords = fieldOf(emptied, "Keywords");
    ASSERT_NE(keywords, nullptr);
    ASSERT_EQ(keywords->rows.size(), 1);
    EXPECT_EQ(keywords->rows[0].change, Change::words({"photo", "edit"}, {}));
    EXPECT_TRUE(keywords->rows[0].emptied);
    EXPECT_EQ(keywords->rows[0].names, QStringList{"English (United States)"});
}

TEST(VersionDiffTest, LineDifferences)
{
    // Where two scripts are equally short, the choice is fixed too: from A B to B A the B is kept
    // and A moves, though keeping A would also cost two edits. The fourth row keeps 4 of its 7
    // lines.
    const struct {
        QStringList old;
        QStringList changed;
        QStringList removed;
        QStringList added;
    } cases[] = {
        {{"A", "B"}, {"B", "A"}, {"A"}, {"A"}},
        {{"A", "B", "C"}, {"A", "C"}, {"B"}, {}},
        {{"A"}, {"A", "B"}, {}, {"B"}},
        {{"A", "B", "C", "A", "B", "B", "A"}, {"C", "B", "A", "B", "A", "C"}, {"A", "B", "B"}, {"B", "C"}},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const LineDifference d = lineDifference(c.old, c.changed);
        EXPECT_EQ(d.removed, c.removed) << c.old.join(',').toStdString();
        EXPECT_EQ(d.added, c.added) << c.old.join(',').toStdString();
    }
    // Lines are trimmed, blank ones are dropped, and CR LF, LF and the line separator U+2028 each
    // end a line.
    EXPECT_EQ(textLines(" A\t\r\n\nB \u2028C"), (QStringList{"A", "B", "C"}));

    const VersionDiff swapped = diff({{"en-US", page({}, "A\nB")}}, {{"en-US", page({}, "B\nA")}});
    const VersionDiff::Field* promo = fieldOf(swapped, "Promotional text");
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->rows[0].change, Change::lines({"A"}, {"A"}));
    EXPECT_FALSE(promo->rows[0].emptied);
}

// The same search keeping every step's furthest points, walked back from the end: the script
// the linear-space search has to reproduce, ties included.
LineDifference everyStepKept(const QStringList& old, const QStringList& changed)
{
    const qsizetype n = old.size();
    const qsizetype m = changed.size();
    // Diagonals k = x - y can be negative, so every index is shifted. With n = 2 and m = 1, k
    // stays within -3 to 3 and an offset of 4 maps that to 1 to 7, inside the nine entries of v
    // with one to spare at either end for a neighbour.
    const qsizetype offset = n + m + 1;
    std::vector<qsizetype> v(std::size_t(2 * offset + 1), 0);
    std::vector<std::vector<qsizetype>> trace;
    // True when diagonal k is reached by an insertion from k + 1, false for a deletion from k - 1.
    // The two outer diagonals have one neighbour to come from. Between them the neighbour further
    // along x wins and a tie goes to the deletion; this rule decides which of several shortest
    // scripts comes out.
    const auto down = [&](const std::vector<qsizetype>& row, qsizetype k, qsizetype d) {
        return k == -d || (k != d && row[std::size_t(offset + k - 1)] < row[std::size_t(offset + k + 1)]);
    };
    qsizetype found = -1;
    for (qsizetype d = 0; found < 0; ++d) {
        // Copied before step d writes into v, so trace[d] holds the points after d - 1 steps. The
        // way back needs just that state to repeat the choice made here.
        trace.push_back(v);
        // After d edits only diagonals of d's parity can be reached. Moving k by two also means
        // that the neighbours read still hold the values of step d - 1.
        for (qsizetype k = -d; k <= d && found < 0; k += 2) {
            qsizetype x = down(v, k, d) ? v[std::size_t(offset + k + 1)] : v[std::size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            for (; x < n && y < m && old.at(x) == changed.at(y); ++x, ++y) {
            }
            v[std::size_t(offset + k)] = x;
            if (x >= n && y >= m)
                found = d;
        }
    }
    LineDifference difference;
    qsizetype x = n;
    qsizetype y = m;
    // From the end (n, m), each round undoes one edit and the equal lines after it, so lines come
    // out last first and are prepended. For A B to B A the end is found at d = 2: the inserted A
    // is met first, then the deleted A, and B stays.
    for (qsizetype d = found; d > 0; --d) {
        const std::vector<qsizetype>& row = trace[std::size_t(d)];
        const qsizetype k = x - y;
        const bool isInsertion = down(row, k, d);
        const qsizetype previousK = isInsertion ? k + 1 : k - 1;
        x = row[std::size_t(offset + previousK)];
        y = x - previousK;
        // x and y now stand before the edit, so they index the inserted or removed line itself.
        if (isInsertion)
            difference.added.prepend(changed.at(y));
        else
            difference.removed.prepend(old.at(x));
    }
    return difference;
}

// Lines of one letter each, from a seeded generator.
QStringList letterLines(std::minstd_rand& random, qsizetype count, int letters)
{
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i)
        lines.append(QChar(u'a' + char16_t(random() % unsigned(letters))));
    return lines;
}

TEST(VersionDiffTest, LineDifferencesMatchTheSearchThatKeepsEveryStep)
{
    std::minstd_rand random(7);
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 12 and the alphabet from 2 to 4 letters. So few letters give many
        // repeated lines and equally short scripts, where the two searches could part. The fixed
        // seed makes a failure repeatable.
        const QStringList old = letterLines(random, qsizetype(random() % 13), 2 + i % 3);
        const QStringList changed = letterLines(random, qsizetype(random() % 13), 2 + i % 3);
        const LineDifference expected = everyStepKept(old, changed);
        const LineDifference d = lineDifference(old, changed);
        const std::string pair = old.join("").toStdString() + " → " + changed.join("").toStdString();
        ASSERT_EQ(d.removed, expected.removed) << pair;
        ASSERT_EQ(d.added, expected.added) << pair;
    }
}

TEST(VersionDiffTest, LineDifferenceOfTwoLongDescriptions)
{
    std::minstd_rand random(2000);
    // The old lines are drawn first from the shared generator. Another order, seed or alphabet
    // gives other texts, to which the counts and digests recorded below don't apply.
    const QStringList old = letterLines(random, 2000, 26);
    const QStringList changed = letterLines(random, 2000, 26);
    const LineDifference d = lineDifference(old, changed);
    const auto digest = [](const QStringList& lines) {
        return QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex();
    };
    // Recorded from the search that keeps every step.
    EXPECT_EQ(d.removed.size(), 1361);
    EXPECT_EQ(d.added.size(), 1361);
    EXPECT_EQ(digest(d.removed), "4b06ef86a3a23531b9abc094256100784c26c7c2");
    EXPECT_EQ(digest(d.added), "d1b86d4c12c81c0bc29c100958976043ffc74b5c");
}

TEST(VersionDiffTest, FieldsAbsentOnOneSideAreNeitherChangedNorUnchanged)
{
    Page withoutName = page();
    // Absent is not the same as empty: the keywords are empty on both sides and still listed as
    // unchanged, while a missing name can't be compared.
    withoutName.name.reset();
    const VersionDiff d = diff({{"en-US", page()}, {"de-DE", page()}}, {{"en-US", withoutName}, {"de-DE", withoutName}});
    EXPECT_EQ(fieldOf(d, "Name"), nullptr);
    EXPECT_FALSE(d.unchanged.contains("Name"));
    // The texts are always compared; links and assets need both sides.
    EXPECT_EQ(d.unchanged, (QStringList{"Subtitle", "Keywords", "Promotional text", "Description"}));
}

TEST(VersionDiffTest, LanguagesWithTheSameChangeShareOneRowInDisplayNameOrder)
{
    PageSet older;
    PageSet newer;
    for (const char* locale : {"fr-FR", "de-DE", "es-ES"}) {
        older.insert(locale, page());
        Page changed = page();
        changed.subtitle = QStringLiteral("Money, clearly");
        newer.insert(locale, changed);
    }
    Page english = page();
    english.subtitle = QStringLiteral("Other");
    older.insert("en-US", page());
    newer.insert("en-US", english);

    const VersionDiff d = diff(older, newer);
    const VersionDiff::Field* subtitle = fieldOf(d, "Subtitle");
    ASSERT_NE(subtitle, nullptr);
    ASSERT_EQ(subtitle->rows.size(), 2);
    EXPECT_EQ(subtitle->rows[0].names, QStringList{"English (United States)"});
    EXPECT_EQ(subtitle->rows[1].names, (QStringList{"French (France)", "German (Germany)", "Spanish (Spain)"}));
    EXPECT_EQ(subtitle->rows[1].change, Change::value("Money, plainly", "Money, clearly"));
    // Counts rows, not languages: three languages share one row and English has the other, so
    // there are 2 changes over 4 compared languages.
    EXPECT_EQ(d.changeCount(), 2);
    EXPECT_EQ(d.languages, 4);
}

TEST(VersionDiffTest, AssetSummaries)
{
    // A key is a kind and a display type, its value a count. Two iPhone sizes with 5 and 3
    // screenshots give 5, not 8. Mac screenshots are left out and a count of 0 is like no entry,
    // so the third row reads as none.
    const struct {
        QMap<QString, qint64> assets;
        const char* summary;
    } cases[] = {
        {{{"shot:APP_IPHONE_67", 5}, {"shot:APP_IPHONE_65", 3}, {"shot:APP_IPAD_PRO_129", 1}, {"video:IPHONE_67", 2}},
         "5 iPhone screenshots, 1 iPad screenshot, 2 videos"},
        {{{"video:IPAD_PRO_129", 1}}, "1 video"},
        {{{"shot:APP_DESKTOP", 4}, {"shot:APP_IPHONE_67", 0}}, "none, shows the primary language's"},
        {{}, "none, shows the primary language's"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assetSummary(c.assets), QString::fromUtf8(c.summary));
}

TEST(VersionDiffTest, ScreenshotAndVideoChanges)
{
    const auto withAssets = [](QMap<QString, qint64> assets) {
        Page p = page();
        p.assets = std::move(assets);
        return p;
    };
    // A change shows only where the summary differs, so a smaller set can shrink behind a larger
    // one. Emptied is set when the counted screenshots vanish or nothing is left at all, but not
    // when a video goes and screenshots stay.
    const struct {
        const char* name;
        QMap<QString, qint64> old;
        QMap<QString, qint64> changed;
        std::optional<QString> newSummary; // none: no change
        bool emptied;
    } cases[] = {
        {"one display type drops while another keeps its count",
         {{"shot:APP_IPHONE_67", 5}, {"shot:APP_IPHONE_65", 5}},
         {{"shot:APP_IPHONE_67", 5}, {"shot:APP_IPHONE_65", 3}}, std::nullopt, false},
        {"screenshots all gone", {{"shot:APP_IPHONE_67", 5}}, {}, "none, shows the primary language's", true},
        {"screenshots gone, video kept", {{"shot:APP_IPHONE_67", 5}, {"video:IPHONE_67", 1}}, {{"video:IPHONE_67", 1}},
         "1 video", true},
        {"only the video goes", {{"shot:APP_IPHONE_67", 5}, {"video:IPHONE_67", 1}}, {{"shot:APP_IPHONE_67", 5}},
         "5 iPhone screenshots", false},
        {"Mac screenshots alone go", {{"shot:APP_DESKTOP", 3}}, {}, std::nullopt, false},
        {"Mac screenshots and the video go", {{"shot:APP_DESKTOP", 3}, {"video:DESKTOP", 1}}, {},
         "none, shows the primary language's", true},
    };
    for (const auto& c : cases) {
        const VersionDiff d = diff({{"en-US", withAssets(c.old)}}, {{"en-US", withAssets(c.changed)}});
        const VersionDiff::Field* assets = fieldOf(d, "Screenshots and video");
        if (!c.newSummary) {
            EXPECT_EQ(assets, nullptr) << c.name;
            EXPECT_TRUE(d.unchanged.contains("Screenshots and video")) << c.name;
            continue;
        }
        ASSERT_NE(assets, nullptr) << c.name;
        EXPECT_EQ(assets->rows[0].change.new_, *c.newSummary) << c.name;
        EXPECT_EQ(assets->rows[0].emptied, c.emptied) << c.name;
    }
}

TEST(VersionDiffTest, Categories)
{
    const PageSet pages{{"en-US", page()}};
    // The pages are equal, so a change can come only from the categories. An empty second entry is
    // shown as "none", and the row names no language because a category isn't tied to one page.
    const VersionDiff secondaryGone = diff(pages, pages, QStringList{"PRODUCTIVITY", "GRAPHICS_AND_DESIGN"},
                                           QStringList{"PRODUCTIVITY", ""});
    EXPECT_TRUE(secondaryGone.unchanged.contains("Primary category"));
    const VersionDiff::Field* secondary = fieldOf(secondaryGone, "Secondary category");
    ASSERT_NE(secondary, nullptr);
    EXPECT_TRUE(secondary->rows[0].names.isEmpty());
    EXPECT_EQ(secondary->rows[0].change, Change::value("Graphics and Design", "none"));
    EXPECT_TRUE(secondary->rows[0].emptied);
    EXPECT_EQ(secondaryGone.fields.last().name, "Secondary category");

    // Two lists of a single entry aren't compared although the entries differ, nor is a list
    // compared with nothing.
    const struct {
        std::optional<QStringList> old;
        std::optional<QStringList> changed;
    } notCompared[] = {
        {QStringList{"PRODUCTIVITY"}, QStringList{"FINANCE"}},
        {std::nullopt, QStringList{"FINANCE", ""}},
        {QStringList{"FINANCE", ""}, std::nullopt},
    };
    for (const auto& c : notCompared) {
        const VersionDiff d = diff(pages, pages, c.old, c.changed);
        EXPECT_EQ(fieldOf(d, "Primary category"), nullptr);
        EXPECT_FALSE(d.unchanged.contains("Primary category"));
    }
}

TEST(VersionDiffTest, SummaryLine)
{
    PageSet older{{"de-DE", page("foto")}, {"fr-FR", page()}, {"es-ES", page()}, {"it-IT", page()}};
    PageSet newer = older;
    // `newer` is a separate value, so `older` keeps "foto". The three descriptions below get
    // different texts and so three rows; equal texts would have shared one.
    newer["de-DE"].keywords = "bild";
    for (const char* locale : {"fr-FR", "es-ES", "it-IT"})
        newer[locale].description = QString::fromLatin1(locale);
    newer.insert("ja", page());
    newer.insert("ko", page());
    const VersionDiff d = diff(older, newer, QStringList{"PRODUCTIVITY", ""}, QStringList{"FINANCE", ""});
    EXPECT_EQ(d.summary(), "keywords in German (Germany), description in 3 languages, primary category, 2 new languages");
    EXPECT_EQ(d.changeCount(), 2 + 1 + 3 + 1);

    // A single removed language is named and several are counted, while an added one is counted
    // even when alone.
    EXPECT_EQ(VersionDiff::summaryParts({}, {"Japanese"}, {}), "Japanese removed");
    EXPECT_EQ(VersionDiff::summaryParts({}, {"Japanese", "Korean", "Thai"}, {}), "3 languages removed");
    EXPECT_EQ(VersionDiff::summaryParts({"Thai"}, {}, {}), "1 new language");
    EXPECT_EQ(VersionDiff::summaryParts({}, {}, {}), "");
    EXPECT_EQ(diff({{"de", page("foto")}}, {{"de", page("bild")}}).summary(), "keywords in German");
}

} // namespace
} // namespace qf
