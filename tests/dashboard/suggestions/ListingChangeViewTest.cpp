/*
 * Checks how a listing change is shown as keyword chips, removed words before added ones, and how
 * it is spoken. Most tests alter the languages of one shared sample change, build a
 * ListingChangeView from it and read the chips found under a language's block. The wrapping test
 * also needs real positions, so it shows the view and lays it out at a fixed width first. The last
 * test builds chips directly, to check that special characters stay literal.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/KeywordChip.h"
#include "dashboard/suggestions/ListingChangeView.h"
#include "ui/widgets/PlainLabel.h"

#include <QFontMetrics>
#include <QLayout>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A missing block gives an empty list, so a test sees a wrong count and not a null pointer. The
// chips come in the order of the widget tree, which is not proof of where they stand on screen.
QList<KeywordChip*> chipsOf(QWidget* view, int language)
{
    auto* block = view->findChild<QWidget*>(QStringLiteral("language%1").arg(language));
    return block ? block->findChildren<KeywordChip*>() : QList<KeywordChip*>();
}

// Sizes the view twice: once at a provisional height so it can be shown, then at the height its
// layout needs for this width. Posted events are delivered at the end so that chip positions are
// final when the caller reads them.
void layOut(QWidget& view, int width)
{
    view.resize(width, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.resize(width, view.layout()->totalHeightForWidth(width));
    QCoreApplication::sendPostedEvents();
}

TEST(ListingChangeViewTest, RemovedChipsFirstThenAdded)
{
    Brain::ListingChange change = test::wrappingChange();
    change.languages[0].removed = {QStringLiteral("old"), QStringLiteral("old")};
    change.languages[0].added = {QStringLiteral("new")};
    ListingChangeView view(change);
    const QList<KeywordChip*> chips = chipsOf(&view, 0);
    QStringList texts;
    for (KeywordChip* chip : chips)
        texts.append(chip->text());
    // A word listed twice gives two chips.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("\u2212 old"), QStringLiteral("\u2212 old"), QStringLiteral("+ new")}));
    EXPECT_EQ(chips[0]->kind(), KeywordChip::Kind::removed);
    EXPECT_EQ(chips[2]->kind(), KeywordChip::Kind::added);
}

TEST(ListingChangeViewTest, OnlyAddedWordsStillSpeakTheTakenOutPart)
{
    Brain::ListingChange change = test::wrappingChange();
    // The third field holds the removed words, empty here, and the fourth the added ones.
    change.languages = {{QStringLiteral("Dutch keywords"), QStringLiteral("Dutch"), {}, {QStringLiteral("a"), QStringLiteral("b")},
                         QStringLiteral("nl-NL")}};
    ListingChangeView view(change);
    const QList<KeywordChip*> chips = chipsOf(&view, 0);
    ASSERT_EQ(chips.size(), 2);
    for (KeywordChip* chip : chips)
        EXPECT_TRUE(chip->text().startsWith(QStringLiteral("+ ")));
    auto* block = view.findChild<QWidget*>(QStringLiteral("language0"));
    EXPECT_EQ(test::accessibleName(block), QStringLiteral("Dutch: taken out ; added a, b"));
    // The block is read out as one sentence, so its chips must not be exposed one by one as well.
    EXPECT_EQ(test::accessibleChildCount(block), 0);
    EXPECT_EQ(listingChangeAccessibleName(test::wrappingChange().languages[0]),
              QStringLiteral("English (U.S.): taken out bill splitter, restaurant, gratuity calculator, dinner; added "
                             "tip, split check, group expenses, travel, roommates, cafe"));
}

TEST(ListingChangeViewTest, LongListsWrapAndAWideWordKeepsItsWidth)
{
    Brain::ListingChange change = test::wrappingChange();
    QStringList words;
    for (int i = 0; i < 12; ++i)
        words.append(QStringLiteral("keyword number %1").arg(i));
    const QString wide = QStringLiteral("a single keyword far wider than the row it sits in, on its own");
    change.languages = {{QStringLiteral("English keywords"), QStringLiteral("English"), {wide}, words,
                         QStringLiteral("en-US")}};
    ListingChangeView view(change);
    // In a view 300 wide the last column inside is 299, because QRect::right() is the left edge
    // plus the width less one.
    layOut(view, 300);

    const QList<KeywordChip*> chips = chipsOf(&view, 0);
    ASSERT_EQ(chips.size(), 13);
    // Chips on one line share the same top here, so the number of different tops is the number of
    // lines.
    QSet<int> lines;
    for (KeywordChip* chip : chips) {
        lines.insert(chip->y());
        EXPECT_EQ(chip->size(), chip->sizeHint()) << chip->text().toStdString();
    }
    EXPECT_GE(lines.size(), 4);
    // The wide chip overflows the row at its full width rather than being cut down.
    EXPECT_GT(chips[0]->width(), 300);
    EXPECT_EQ(chips[0]->x(), 0);
    // The next chip must start a new line, as the wide one leaves no room beside it.
    EXPECT_NE(chips[1]->y(), chips[0]->y());
    // Every other chip stays inside the row.
    for (qsizetype i = 1; i < chips.size(); ++i)
        EXPECT_LE(chips[i]->geometry().right(), 299) << i;
}

TEST(ListingChangeViewTest, NoLanguagesShowsTheComparisonAlone)
{
    Brain::ListingChange change = test::wrappingChange();
    change.languages.clear();
    ListingChangeView view(change);
    // The comparison is the only item: no empty block or heading stays behind for the languages.
    ASSERT_EQ(view.layout()->count(), 1);
    EXPECT_NE(qobject_cast<ComparisonView*>(view.layout()->itemAt(0)->widget()), nullptr);
}

TEST(ListingChangeViewTest, MarkupInAKeywordShowsLiterally)
{
    KeywordChip chip(KeywordChip::Kind::added, QStringLiteral("<b>x</b>"));
    EXPECT_EQ(chip.text(), QStringLiteral("+ <b>x</b>"));
    // The chip is as wide as the literal text, tags included.
    const QFontMetrics fm(chip.font());
    // The text's own width plus at least 16 for the space around it. Text read as markup would
    // measure as a lone x and fall short.
    EXPECT_GE(chip.sizeHint().width(), fm.horizontalAdvance(QStringLiteral("+ <b>x</b>")) + 16);

    // Qt can take an ampersand as a shortcut mark and swallow it, so it is checked in both the
    // shown and the spoken text.
    KeywordChip removed(KeywordChip::Kind::removed, QStringLiteral("&word"));
    EXPECT_EQ(removed.text(), QStringLiteral("\u2212 &word"));
    EXPECT_EQ(removed.accessibleName(), QStringLiteral("\u2212 &word"));
}

} // namespace
} // namespace qf
