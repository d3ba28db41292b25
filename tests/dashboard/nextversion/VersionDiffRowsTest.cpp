/*
 * Turns version diffs into table rows and texts and checks the result without any widget. Each
 * test fills or borrows a diff, builds VersionDiffRows from it and reads the rows back by
 * position, the same index serving the row, its language cell, its tooltip and its divider.
 * Together they fix the rules for folding languages into one row, for styling each kind of change,
 * for the order and grouping of rows, and for the counts and closing sentence.
 */
#include "DiffFixtures.h"

#include "dashboard/nextversion/VersionDiffRows.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::Change;
using test::field;
using test::names;
using test::row;

// Fixed, because the joined names follow the locale: US English puts a comma before the "and", as
// in "Dutch, French, and German".
const icu::Locale kEnUS("en_US");

// Sums up the order of the rows in short strings. The language is added only if a row has exactly
// one, so "Subtitle German" is a row of a language group, while a bare "Keywords" is a row for
// several languages or for none.
QStringList whats(const VersionDiffRows& rows)
{
    QStringList out;
    for (const VersionDiffRows::Row& r : rows.rows())
        out.append(r.what + (r.names.size() == 1 ? QStringLiteral(" ") + r.names.first() : QString()));
    return out;
}

// Three removed languages share one row, so they are one change but three removals: the change
// count follows the rows, the removal count the names.
TEST(VersionDiffRowsTest, RemovedLanguagesMakeOneWarnedRow)
{
    Brain::VersionDiff diff;
    diff.languages = 4;
    diff.removed = names("Dutch,French,German");
    const VersionDiffRows rows(diff, kEnUS);
    ASSERT_EQ(rows.rows().size(), 1);
    const VersionDiffRows::Row& r = rows.rows().first();
    EXPECT_EQ(r.what, QStringLiteral("Language removed"));
    EXPECT_TRUE(r.warn);
    EXPECT_EQ(r.live, (StyledText{QStringLiteral("page"), std::nullopt, std::nullopt}));
    EXPECT_EQ(r.draft, (StyledText{QStringLiteral("none"), PaletteColor::rust, std::nullopt}));
    EXPECT_EQ(rows.languageCell(0), QStringLiteral("Dutch, French, and German"));
    EXPECT_EQ(rows.changeCountText(), QStringLiteral("1 change"));
    EXPECT_EQ(rows.removalCount(), 3);
    EXPECT_EQ(rows.removalText(), QStringLiteral("3 things removed"));
}

// Five names are too many to list, so the cell gives their number and the tooltip the names. The
// cell has no "of 2" as field rows do, because the added languages are not among the two that are
// compared.
TEST(VersionDiffRowsTest, AddedLanguagesCountNothingRemoved)
{
    Brain::VersionDiff diff;
    diff.languages = 2;
    diff.added = names("Dutch,French,German,Italian,Japanese");
    const VersionDiffRows rows(diff, kEnUS);
    ASSERT_EQ(rows.rows().size(), 1);
    EXPECT_EQ(rows.languageCell(0), QStringLiteral("5 languages"));
    EXPECT_EQ(rows.rows().first().draft, (StyledText{QStringLiteral("new page"), PaletteColor::teal, std::nullopt}));
    EXPECT_FALSE(rows.rows().first().warn);
    EXPECT_EQ(rows.removalCount(), 0);
    EXPECT_EQ(rows.languageToolTip(0), QStringLiteral("Dutch, French, German, Italian, and Japanese"));
}

// A row that covers all languages says so before its names are considered: two names would fit the
// cell, yet two of two reads "All 2". Otherwise three names are written out and five are counted,
// and a row without names stands for the whole app.
TEST(VersionDiffRowsTest, LanguageCellOfFieldRows)
{
    struct Case {
        QStringList names;
        int languages;
        QString expected;
    };
    const Case cases[] = {
        {names("German,French"), 2, QStringLiteral("All 2")},
        {names("A,B,C,D,E"), 12, QStringLiteral("5 of 12")},
        {names("A,B,C"), 12, QStringLiteral("A, B, and C")},
        {{}, 12, QStringLiteral("Whole app")},
        {names("A,B,C,D,E,F,G,H,I,J,K,L"), 12, QStringLiteral("All 12")},
    };
    for (const Case& c : cases) {
        Brain::VersionDiff diff;
        diff.languages = c.languages;
        // One added word is enough to make a row; the kind of change has no part in the language
        // cell.
        diff.fields = {field(QStringLiteral("Keywords"), {row(c.names, Change::words({}, {QStringLiteral("x")}))})};
        const VersionDiffRows rows(diff, kEnUS);
        ASSERT_EQ(rows.rows().size(), 1);
        EXPECT_EQ(rows.languageCell(0), c.expected) << c.names.join(u',').toStdString();
    }
}

// The last argument of row marks a field as emptied, and the texts follow that mark rather than
// the missing value. The same lines removed without it read "0 lines" in teal with no warning;
// with it they read "empty" in rust and the row is warned. A category that is cleared but not
// marked likewise reads "none".
TEST(VersionDiffRowsTest, StyledTextsOfEachKindOfChange)
{
    struct Case {
        const char* label;
        Brain::VersionDiff::Row change;
        StyledText live;
        StyledText draft;
        bool warn;
    };
    const QStringList one{QStringLiteral("German")};
    // Word changes put removed words on the live side with a minus and added ones on the draft
    // side with a plus, and a dash fills a side that has nothing. Values show as they are, and
    // lines only as a number, with "1 line" in the singular.
    const Case cases[] = {
        {"lines", row(one, Change::lines(names("a,b"), names("c,d,e"))), {QStringLiteral("2 lines"), {}, {}},
         {QStringLiteral("3 lines"), PaletteColor::teal, {}}, false},
        {"one removed line", row(one, Change::lines(names("a"), {})), {QStringLiteral("1 line"), {}, {}},
         {QStringLiteral("0 lines"), PaletteColor::teal, {}}, false},
        {"lines emptied", row(one, Change::lines(names("a"), {}), true), {QStringLiteral("1 line"), {}, {}},
         {QStringLiteral("empty"), PaletteColor::rust, {}}, true},
        {"subtitle emptied", row(one, Change::value(QStringLiteral("Old"), {}), true), {QStringLiteral("Old"), {}, {}},
         {QStringLiteral("empty"), PaletteColor::rust, {}}, true},
        {"words added only", row(one, Change::words({}, names("a,b"))), {QStringLiteral("\u2014"), {}, {}},
         {QStringLiteral("+ a, b"), PaletteColor::teal, {}}, false},
        {"words removed only", row(one, Change::words(names("a,b"), {})),
         {QStringLiteral("\u2212 a, b"), PaletteColor::coral, PaletteColor::coral}, {QStringLiteral("\u2014"), {}, {}}, false},
        {"words emptied", row(one, Change::words(names("a"), {}), true),
         {QStringLiteral("\u2212 a"), PaletteColor::coral, PaletteColor::coral}, {QStringLiteral("empty"), PaletteColor::rust, {}}, true},
        {"value set", row(one, Change::value({}, QStringLiteral("X"))), {QStringLiteral("none"), {}, {}},
         {QStringLiteral("X"), PaletteColor::teal, {}}, false},
        {"value cleared, not emptied", row({}, Change::value(QStringLiteral("Games"), {})), {QStringLiteral("Games"), {}, {}},
         {QStringLiteral("none"), PaletteColor::teal, {}}, false},
    };
    for (const Case& c : cases) {
        Brain::VersionDiff diff;
        diff.languages = 3;
        diff.fields = {field(QStringLiteral("Field"), {c.change})};
        const VersionDiffRows rows(diff, kEnUS);
        ASSERT_EQ(rows.rows().size(), 1) << c.label;
        const VersionDiffRows::Row& r = rows.rows().first();
        EXPECT_EQ(r.live, c.live) << c.label;
        EXPECT_EQ(r.draft, c.draft) << c.label;
        EXPECT_EQ(r.warn, c.warn) << c.label;
        // A row holds lines to unfold only for a change of lines, including one that emptied the
        // field; for words and values it must stay unset.
        EXPECT_EQ(r.lines.has_value(), c.change.change.kind == Change::Kind::lines) << c.label;
    }
}

TEST(VersionDiffRowsTest, LineChangesKeepBothSidesInOrder)
{
    Brain::VersionDiff diff;
    diff.languages = 1;
    diff.fields = {field(QStringLiteral("Description"), {row({QStringLiteral("English")}, Change::lines(names("r1,r2"), names("a1,a2,a3")))})};
    const VersionDiffRows rows(diff, kEnUS);
    // Asserted, since the next checks read through the optional.
    ASSERT_TRUE(rows.rows().first().lines);
    // The row's texts give only the number of lines, so these lists are the one place the row
    // keeps the wording. Two removed and three added show that the sides are not paired up or cut
    // to equal length.
    EXPECT_EQ(rows.rows().first().lines->removed, names("r1,r2"));
    EXPECT_EQ(rows.rows().first().lines->added, names("a1,a2,a3"));
}

// Rows for several languages or for none come first, then those for a single language, gathered by
// language. Within a group the order of the fields stays: Zulu has Name before Description,
// although the German subtitle lies between them in the diff. A group with a warning goes ahead of
// groups without one, which puts German first.
TEST(VersionDiffRowsTest, OrderWarnedGeneralRowsFirstThenLanguageGroups)
{
    Brain::VersionDiff diff;
    diff.languages = 5;
    diff.fields = {
        field(QStringLiteral("Name"), {row({QStringLiteral("Zulu")}, Change::value(QStringLiteral("a"), QStringLiteral("b")))}),
        field(QStringLiteral("Subtitle"), {row({QStringLiteral("German")}, Change::value(QStringLiteral("a"), {}), true),
                                           row({QStringLiteral("\u00c4gyptisch")}, Change::value(QStringLiteral("a"), QStringLiteral("b")))}),
        field(QStringLiteral("Keywords"), {row(names("Zulu,German"), Change::words({}, names("x"))),
                                           row(names("Zulu,Italian"), Change::words(names("y"), {}), true)}),
        field(QStringLiteral("Description"), {row({QStringLiteral("Zulu")}, Change::lines({}, names("x")))}),
        field(QStringLiteral("Primary category"), {row({}, Change::value(QStringLiteral("Games"), QStringLiteral("Photo")))}),
    };
    const VersionDiffRows rows(diff, kEnUS);
    // The warned general row moves ahead of the unwarned one; the German group has a warning,
    // and "Zulu" (U+005A) comes before "Ägyptisch" (U+00C4) by code point.
    EXPECT_EQ(whats(rows), (QStringList{QStringLiteral("Keywords"), QStringLiteral("Keywords"), QStringLiteral("Primary category"),
                                        QStringLiteral("Subtitle German"), QStringLiteral("Name Zulu"),
                                        QStringLiteral("Description Zulu"), QStringLiteral("Subtitle \u00c4gyptisch")}));
    // The two Keywords rows read alike in the list above, so this check is what tells that the
    // warned one leads.
    EXPECT_TRUE(rows.rows().at(0).warn);
    EXPECT_EQ(rows.removalCount(), 3); // two names, and one for the emptied German subtitle
}

// QString stores UTF-16 units and compares by them, which would give a different order for
// characters outside the first 65,536. The names must be ordered by whole code points.
TEST(VersionDiffRowsTest, CodePointOrderIsNotUtf16Order)
{
    // U+FF21 (fullwidth A) sorts below U+1D400 (mathematical bold A) by code point, but above
    // its surrogate pair 0xD835 by UTF-16 unit.
    Brain::VersionDiff diff;
    diff.languages = 2;
    diff.fields = {field(QStringLiteral("Name"), {row({QString::fromUcs4(U"\U0001D400")}, Change::value(QStringLiteral("a"), QStringLiteral("b"))),
                                                  row({QString::fromUcs4(U"\uFF21")}, Change::value(QStringLiteral("a"), QStringLiteral("b")))})};
    const VersionDiffRows rows(diff, kEnUS);
    // The diff lists U+1D400 first, so neither keeping the given order nor comparing the strings
    // directly would bring U+FF21 to the top.
    EXPECT_EQ(rows.rows().at(0).names.first(), QString::fromUcs4(U"\uFF21"));
}

// Italian changes in three fields and Japanese in one. The Italian rows are gathered at positions
// 0 to 2, with Japanese after them at 3.
TEST(VersionDiffRowsTest, DividersAndLanguageCellsOfGroups)
{
    Brain::VersionDiff diff;
    diff.languages = 2;
    const QStringList italian{QStringLiteral("Italian")};
    diff.fields = {
        field(QStringLiteral("Name"), {row(italian, Change::value(QStringLiteral("a"), QStringLiteral("b")))}),
        field(QStringLiteral("Subtitle"), {row(italian, Change::value(QStringLiteral("a"), QStringLiteral("b"))),
                                           row({QStringLiteral("Japanese")}, Change::value(QStringLiteral("a"), QStringLiteral("b")))}),
        field(QStringLiteral("Keywords"), {row(italian, Change::words({}, names("x")))}),
    };
    const VersionDiffRows rows(diff, kEnUS);
    ASSERT_EQ(rows.rows().size(), 4);
    // A divider stands above the first row of each group, the very first row included, and not
    // between rows of the same language.
    EXPECT_EQ((QList<bool>{rows.dividerAbove(0), rows.dividerAbove(1), rows.dividerAbove(2), rows.dividerAbove(3)}),
              (QList<bool>{true, false, false, true}));
    // The name is written once for each group; the rows below it leave the cell empty.
    EXPECT_EQ((QStringList{rows.languageCell(0), rows.languageCell(1), rows.languageCell(2), rows.languageCell(3)}),
              (QStringList{QStringLiteral("Italian"), {}, {}, QStringLiteral("Japanese")}));
    // The cell already shows the single name in full, so there is nothing for a tooltip to add.
    EXPECT_TRUE(rows.languageToolTip(0).isEmpty());
    // Counts rows, not languages or groups.
    EXPECT_EQ(rows.changeCountText(), QStringLiteral("4 changes"));
}

TEST(VersionDiffRowsTest, UnchangedSentence)
{
    Brain::VersionDiff diff = test::sampleDiff();
    EXPECT_EQ(VersionDiffRows(diff, kEnUS).unchangedText(), QStringLiteral("Unchanged: Name and Promotional text."));
    // With no names left the whole sentence goes, rather than leaving "Unchanged:" with nothing
    // after it. The view can then test for an empty text.
    diff.unchanged.clear();
    EXPECT_TRUE(VersionDiffRows(diff, kEnUS).unchangedText().isEmpty());
}

} // namespace
} // namespace qf
