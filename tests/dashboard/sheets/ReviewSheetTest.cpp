/*
 * Drives the review sheet and its rows as a user would and reads the result back from the widgets.
 * The row tests build single rows from hand-made reviews and compare stars, meta line, body and
 * reply block. The sheet tests open a whole sheet, change a menu, the search field or the replies
 * switch, and check the count label, the placeholder and the rows the lazy list has made. Results
 * are mostly read straight after the input, so the sheet has to refilter within the signal and not
 * on a later timer. The replies switch is the one state that passes from sheet to sheet, through
 * the settings.
 */
#include "SheetFixtures.h"

#include "dashboard/sheets/LazyColumn.h"
#include "dashboard/sheets/ReviewFilter.h"
#include "dashboard/sheets/ReviewRow.h"
#include "dashboard/sheets/SegmentedChoice.h"
#include "insight/Formatters.h"
#include "platform/Settings.h"
#include "support/ControllerHarness.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::review;

// For the functions that take a locale, so their text can be compared with literals. The widgets
// are given none, which is why their dates are compared with what the same formatters return by
// default.
const icu::Locale kUS("en_US");

// The review is marked answered even when no reply is passed: the two are separate facts, and a
// row must cope with the first without the second.
std::shared_ptr<CustomerReview> answered(const QString& id, const QString& day, std::optional<QString> reply,
                                         std::optional<QString> replyDay, bool pending)
{
    auto made = review(id, day, 4, "US", "Title " + id, "Body of " + id, true);
    made->reply = std::move(reply);
    made->replyDay = std::move(replyDay);
    made->replyPending = pending;
    return made;
}

QStringList comboTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Holds the rows made so far, not one for each review. A change of filter or of the replies switch
// can replace rows, so fetch the list again after each one. A row that isn't a ReviewRow would
// come back as null.
std::vector<ReviewRow*> madeRows(const ReviewSheet& sheet)
{
    std::vector<ReviewRow*> rows;
    for (int i = 0; i < sheet.list()->madeCount(); ++i)
        rows.push_back(qobject_cast<ReviewRow*>(sheet.list()->row(i)));
    return rows;
}

// Read in the reviews' own year, their dates need none.
class ReviewRowTest : public test::SheetTest
{
protected:
    // As a member it is in place before each test body runs and is gone after it.
    test::TestClock clock{QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC)};
};

TEST_F(ReviewRowTest, HeadLineStarsAndMeta)
{
    const auto three = review("r", "2025-03-05", 3, "DE", "Nice", "Body");
    // Ratings outside 0 to 5 are clamped, so there are five signs whatever the number: 9 fills
    // them all and -1 fills none.
    EXPECT_EQ(reviewStars(3), QStringLiteral("★★★☆☆"));
    EXPECT_EQ(reviewStars(9), QStringLiteral("★★★★★"));
    EXPECT_EQ(reviewStars(-1), QStringLiteral("☆☆☆☆☆"));
    EXPECT_EQ(reviewMeta(*three, QStringLiteral("2.1"), kUS), QStringLiteral("· Mar 5 · 🇩🇪 Germany · v2.1"));
    // A code the locale cannot name shows its regional indicators, then the code.
    const auto unnamed = review("q", "2025-03-05", 3, "QZ", "Nice", "Body");
    EXPECT_EQ(reviewMeta(*unnamed, std::nullopt, kUS), QStringLiteral("· Mar 5 · \U0001F1F6\U0001F1FF QZ"));
    // A review of another year says which, so that a list across the year's end reads in order.
    const auto older = review("o", "2024-10-27", 3, "DE", "Nice", "Body");
    EXPECT_EQ(reviewMeta(*older, std::nullopt, kUS), QStringLiteral("· Oct 27, 2024 · 🇩🇪 Germany"));

    const ReviewRow row(*three, QStringLiteral("2.1"), true);
    EXPECT_EQ(row.starsLabel()->text(), QStringLiteral("★★★☆☆"));
    EXPECT_EQ(row.starsLabel()->accessibleName(), QStringLiteral("3 stars"));
    EXPECT_EQ(row.titleLabel()->text(), QStringLiteral("Nice"));
    // Worded by the function and not by a literal, as the row uses the default locale.
    EXPECT_EQ(row.metaLabel()->text(), reviewMeta(*three, QStringLiteral("2.1")));
    EXPECT_EQ(row.metaLabel()->toolTip(), plainToolTip("v2.1 was the newest version on the App Store that day. Apple "
                                                       "doesn't say which version the reviewer had."));
    EXPECT_TRUE(row.bodyLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // The tooltip explains the version, so without a version there is nothing to explain.
    const ReviewRow noVersion(*three, std::nullopt, true);
    EXPECT_TRUE(noVersion.metaLabel()->toolTip().isEmpty());
}

TEST_F(ReviewRowTest, ReplyBlockOnlyWithAStoredReplyThatMayShow)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<CustomerReview> review;
        bool showReply;
        std::optional<QString> heading; // nothing: no reply block
    };
    // All five reviews are marked answered. Just the three with a stored reply and showReply set
    // get a block, and its heading gains a part for a known day and another for a pending reply.
    const Case cases[] = {
        {"answered without a stored reply", answered("a", "2025-03-01", std::nullopt, std::nullopt, false), true,
         std::nullopt},
        {"pending with a day", answered("b", "2025-03-01", "Thanks", "2025-03-05", true), true,
         "Your reply · " + shortDate("2025-03-05") + " · waiting for Apple to publish"},
        {"pending without a day", answered("c", "2025-03-01", "Thanks", std::nullopt, true), true,
         QStringLiteral("Your reply · waiting for Apple to publish")},
        {"published without a day", answered("d", "2025-03-01", "Thanks", std::nullopt, false), true,
         QStringLiteral("Your reply")},
        {"replies hidden", answered("e", "2025-03-01", "Thanks", "2025-03-05", false), false, std::nullopt},
    };
    for (const Case& c : cases) {
        const ReviewRow row(*c.review, std::nullopt, c.showReply);
        // Checked before the block, because the mark must be there with or without one.
        EXPECT_TRUE(row.metaLabel()->text().endsWith(" · Answered")) << c.name;
        // Has to stop the test on a mismatch: the labels read next belong to the block and can't
        // be relied on without it.
        ASSERT_EQ(row.replyBlock() != nullptr, c.heading.has_value()) << c.name;
        if (c.heading) {
            EXPECT_EQ(row.replyHeadingLabel()->text(), *c.heading) << c.name;
            EXPECT_EQ(row.replyLabel()->text(), QStringLiteral("Thanks")) << c.name;
            EXPECT_TRUE(row.replyLabel()->textInteractionFlags() & Qt::TextSelectableByMouse) << c.name;
        }
    }
    // The same wording with a fixed locale, so that the date can be written out.
    EXPECT_EQ(replyHeading(*answered("f", "2025-03-01", "x", "2025-03-05", true), kUS),
              QStringLiteral("Your reply · Mar 5 · waiting for Apple to publish"));
}

TEST_F(ReviewRowTest, AnEmptyBodyLeavesTheHeadLineAlone)
{
    const ReviewRow row(*review("r", "2025-03-05", 5, "US", "Short", ""), std::nullopt, true);
    // With an empty text no label is made at all, rather than an empty one that takes up space.
    // Code that uses bodyLabel() must therefore expect null.
    EXPECT_EQ(row.bodyLabel(), nullptr);
    EXPECT_EQ(row.replyBlock(), nullptr);
    EXPECT_TRUE(row.findChildren<PlainLabel*>(QStringLiteral("reviewBody")).isEmpty());
}

// No clock is set here, so these tests must not compare dates that depend on the current year.
class ReviewSheetTest : public test::SheetTest
{
protected:
    // Newest first. r1 and r3 are answered, with four stars from the US; r2 and r4 come from DE;
    // r5 has no text. With the releases below, r1 to r3 fall under 2.0 and r4 and r5 under 1.0.
    // Many of the counts in the tests rest on these rows, so a change here moves them.
    static ReviewSheet::Reviews reviews()
    {
        return {
            answered("r1", "2025-03-10", "We fixed it", "2025-03-11", false),
            review("r2", "2025-03-05", 2, "DE", "Zu langsam", "Dauert ewig"),
            answered("r3", "2025-03-01", "Thanks!", std::nullopt, true),
            review("r4", "2025-02-20", 5, "DE", "Toll", "Super"),
            review("r5", "2025-02-01", 1, "GB", "Nope", ""),
        };
    }
    static QList<ReviewSheet::Release> releases() { return {{"2025-02-01", "1.0"}, {"2025-03-01", "2.0"}}; }
};

TEST_F(ReviewSheetTest, OpensWithTheTargetsCountryWhileMenusCountEveryReview)
{
    ReviewSheet sheet(QStringLiteral("Weather Log"), reviews(), releases(), QStringLiteral("DE"));
    sheet.show();
    EXPECT_EQ(sheet.size(), QSize(680, 620));
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Weather Log reviews"));
    // r2 and r4 are from DE.
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("2 of 5"));
    EXPECT_EQ(sheet.countryBox()->currentData().toString(), QStringLiteral("DE"));
    // Still counted over all five reviews, though two are listed: the two with four stars are r1
    // and r3, both from the US.
    EXPECT_EQ(comboTexts(sheet.starsBox()), (QStringList{"All stars", "5★ (1)", "4★ (2)", "3★ (0)", "2★ (1)", "1★ (1)"}));
    EXPECT_EQ(sheet.answerChoice()->segment(1)->text(), QStringLiteral("Answered (2)"));
    EXPECT_EQ(comboTexts(sheet.versionBox()), (QStringList{"All versions", "v2.0 (3)", "v1.0 (2)"}));
    EXPECT_EQ(sheet.versionBox()->toolTip(),
              plainToolTip(QStringLiteral("The version newest on the App Store the day each review was written")));
    EXPECT_EQ(sheet.starsBox()->accessibleName(), QStringLiteral("Stars"));
    EXPECT_EQ(sheet.countryBox()->accessibleName(), QStringLiteral("Country"));
    EXPECT_EQ(sheet.versionBox()->accessibleName(), QStringLiteral("Version"));
    EXPECT_EQ(sheet.answerChoice()->accessibleName(), QStringLiteral("Replied"));
    EXPECT_EQ(sheet.searchField()->placeholderText(), QStringLiteral("Search title and text"));
    EXPECT_FALSE(sheet.placeholder()->isVisible());
    // Stops the test if rows are missing, as the next line reads the first one.
    ASSERT_EQ(madeRows(sheet).size(), 2u);
    EXPECT_EQ(madeRows(sheet)[0]->titleLabel()->text(), QStringLiteral("Zu langsam"));

    // Entry 0 is "All countries". A change of index by code emits the same signal as a user's
    // pick, so the sheet refilters, and country() goes back to holding nothing.
    sheet.countryBox()->setCurrentIndex(0);
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("5 of 5"));
    EXPECT_FALSE(sheet.country());
}

TEST_F(ReviewSheetTest, NothingShownPutsThePlaceholderOverTheList)
{
    ReviewSheet empty(QString(), {}, releases(), std::nullopt);
    empty.show();
    EXPECT_EQ(empty.countLabel()->text(), QStringLiteral("0 of 0"));
    EXPECT_TRUE(empty.placeholder()->isVisible());
    EXPECT_EQ(empty.placeholder()->title(), QStringLiteral("No Results"));
    // Only the "All" entry is left, even though releases were passed.
    EXPECT_EQ(empty.countryBox()->count(), 1);
    EXPECT_EQ(empty.versionBox()->count(), 1);

    ReviewSheet sheet(QStringLiteral("Weather Log"), reviews(), releases(), std::nullopt);
    sheet.show();
    // Typed key by key, so the sheet filters after each letter; the checks that follow wait for
    // nothing.
    QTest::keyClicks(sheet.searchField(), QStringLiteral("zebra"));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 of 5"));
    EXPECT_EQ(sheet.list()->madeCount(), 0);
    EXPECT_TRUE(sheet.placeholder()->isVisible());
    // Names the search when there is one; the empty sheet above has the plain title.
    EXPECT_EQ(sheet.placeholder()->title(), QStringLiteral("No Results for “zebra”"));
    sheet.searchField()->clear();
    EXPECT_FALSE(sheet.placeholder()->isVisible());
}

TEST_F(ReviewSheetTest, TheRepliesSwitchIsRememberedAndKeepsTheAnsweredMark)
{
    // Must come before the click below, which stores a value.
    EXPECT_TRUE(ReviewSheet(QString(), reviews(), releases(), std::nullopt).replies()); // unset reads ticked

    ReviewSheet sheet(QStringLiteral("Weather Log"), reviews(), releases(), std::nullopt);
    // The list makes its rows for a visible sheet, so show it before reading them.
    sheet.show();
    // Row 0 is r1, which has a published reply.
    EXPECT_EQ(madeRows(sheet)[0]->replyBlock() != nullptr, true);
    sheet.repliesBox()->click();
    EXPECT_FALSE(sheet.replies());
    for (ReviewRow* row : madeRows(sheet))
        EXPECT_EQ(row->replyBlock(), nullptr);
    EXPECT_TRUE(madeRows(sheet)[0]->metaLabel()->text().endsWith(" · Answered"));
    EXPECT_EQ(Settings().boolean(QStringLiteral("reviewSheetReplies")), false);

    // Built after the click, so it can know the choice only from the settings. The box and
    // replies() must agree from the start.
    const ReviewSheet next(QString(), reviews(), releases(), std::nullopt);
    EXPECT_FALSE(next.replies());
    EXPECT_FALSE(next.repliesBox()->isChecked());
}

TEST_F(ReviewSheetTest, ASearchKeepsTheRowsOfReviewsStillShown)
{
    ReviewSheet sheet(QStringLiteral("Weather Log"), reviews(), releases(), std::nullopt);
    sheet.show();
    // Guarded pointers turn null when a row is deleted, which lets the test see that rows went
    // without touching freed memory.
    std::vector<QPointer<ReviewRow>> before;
    for (ReviewRow* row : madeRows(sheet))
        before.emplace_back(row);
    // All five rows must have been made, because the steps below use a review's position as its
    // index here.
    ASSERT_EQ(before.size(), 5u);
    const auto titles = [&] {
        QStringList shown;
        for (ReviewRow* row : madeRows(sheet))
            shown.append(row->titleLabel()->text());
        return shown;
    };

    // Every review but "Zu langsam" has an "o"; "od" is in "Body of" only.
    const std::vector<std::pair<QString, std::vector<int>>> steps = {{QStringLiteral("o"), {0, 2, 3, 4}},
                                                                    {QStringLiteral("d"), {0, 2}}};
    // The keys add to what is already in the field, so the second step searches for "od". The kept
    // numbers are positions in the full list, not in the rows of the step before.
    for (const auto& [typed, kept] : steps) {
        QTest::keyClicks(sheet.searchField(), typed);
        const std::vector<ReviewRow*> rows = madeRows(sheet);
        ASSERT_EQ(rows.size(), kept.size()) << typed.toStdString();
        // Compares the widgets themselves: equal titles alone would also pass if the rows had been
        // rebuilt.
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(rows[i], before[size_t(kept[i])]) << typed.toStdString() << i;
    }
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Title r1"), QStringLiteral("Title r3")}));
    // The rows left out go.
    QTRY_VERIFY(before[1].isNull() && before[3].isNull() && before[4].isNull());

    // Without replies every row is made anew.
    ASSERT_NE(madeRows(sheet)[0]->replyBlock(), nullptr);
    sheet.repliesBox()->click();
    const std::vector<ReviewRow*> rows = madeRows(sheet);
    ASSERT_EQ(rows.size(), 2u);
    // Holds whether or not the old row is already deleted: if it is, the guarded pointer is null,
    // and if not, its address can't belong to a new row.
    EXPECT_NE(rows[0], before[0]);
    EXPECT_EQ(rows[0]->replyBlock(), nullptr);
    // The switch rebuilds the rows but leaves the search "od" in force.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Title r1"), QStringLiteral("Title r3")}));
}

TEST_F(ReviewSheetTest, DoneIsTheDefaultButtonAndReturnCloses)
{
    ReviewSheet sheet(QStringLiteral("Weather Log"), reviews(), releases(), std::nullopt);
    // Set up before opening and kept for both rounds, so its count adds up: one for Return, two
    // after Ctrl+W.
    QSignalSpy finished(&sheet, &QDialog::finished);
    sheet.open();
    EXPECT_TRUE(sheet.doneButton()->isDefault());
    // A line edit passes Return on to its dialog, which presses the default button.
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(sheet.isVisible());

    // Ctrl+W closes it too, from the search field as from anywhere in it.
    sheet.open();
    // Shortcuts reach only the active window, so the sheet has to be on screen and activated
    // before the keys are sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QApplication::setActiveWindow(&sheet);
    QTest::keySequence(sheet.searchField(), QKeySequence(QStringLiteral("Ctrl+W")));
    // Waits up to two seconds, as the close may need the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 2000));
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(ReviewSheetTest, RowsAreMadeAsTheyComeIntoView)
{
    ReviewSheet::Reviews many;
    // Ratings run 1 to 5 in turn, which gives each of them 100 of the 500 reviews.
    for (int i = 0; i < 500; ++i)
        many.push_back(review(QString::number(i), "2025-03-01", 1 + i % 5, "US", "Title", "A text"));
    ReviewSheet sheet(QStringLiteral("Weather Log"), many, releases(), std::nullopt);
    sheet.show();
    const int first = sheet.list()->madeCount();
    // Loose bounds, because the number of rows that fit depends on the font. What matters is that
    // it is more than a few and far from 500.
    EXPECT_GT(first, 3);
    EXPECT_LT(first, 60);
    QScrollBar* bar = sheet.list()->verticalScrollBar();
    // Rows made at the end lengthen the list, so the maximum moves away. Events are processed
    // first to let the range catch up, then the bar jumps to the new end.
    for (int step = 0; step < 5; ++step) {
        QCoreApplication::processEvents();
        bar->setValue(bar->maximum());
    }
    const int scrolled = sheet.list()->madeCount();
    EXPECT_GT(scrolled, first);
    EXPECT_LT(scrolled, 500);

    // A new filter starts again at the top with a screenful.
    sheet.starsBox()->setCurrentIndex(1);
    // Entry 1 is five stars, the rating of reviews 4, 9, 14 and so on.
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("100 of 500"));
    EXPECT_EQ(bar->value(), 0);
    // Fewer than after scrolling: the rows gathered on the way down aren't carried over.
    EXPECT_LT(sheet.list()->madeCount(), scrolled);
}

} // namespace
} // namespace qf
