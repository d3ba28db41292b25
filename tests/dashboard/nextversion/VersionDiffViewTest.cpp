/*
 * Works the diff card as a live widget: it is built from a diff, given a real size, clicked, and
 * then searched for children by object name. Opening the card or a row creates widgets and closing
 * removes them, so the tests check whether a child exists and not whether it is visible. That
 * needs pending deletions to be carried out before each such check. The card remembers its open
 * rows by position, apart from the diff it shows.
 */
#include "DiffFixtures.h"

#include "dashboard/nextversion/FlatRowButton.h"
#include "dashboard/nextversion/StyledTextLabel.h"
#include "dashboard/nextversion/VersionDiffView.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QGridLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Clicks the widget and brings the card to rest. Objects released with deleteLater are not deleted
// by processEvents outside a running event loop, so those deletions are sent explicitly. Without
// that, a closed body could still be found by name.
void clickAndSettle(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sizes the view in two steps. The first height is arbitrary and only serves to get the window
// shown; once it is exposed, the layout is asked for the height that its wrapped texts need at
// this width.
void layOut(QWidget& view, int width)
{
    view.resize(width, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.resize(width, view.layout()->totalHeightForWidth(width));
    QCoreApplication::processEvents();
}

// Returns an empty list when no label has the name, so comparing it with a list of one text checks
// both that the label exists and that it is the only one.
QStringList labelTexts(QWidget* parent, const QString& name)
{
    QStringList texts;
    for (auto* label : parent->findChildren<PlainLabel*>(name))
        texts.append(label->text());
    return texts;
}

// The last constructor argument is the open state, here closed. The counts must show even then,
// since they sit in the header, while the body is not created until the first click.
TEST(VersionDiffViewTest, HeaderTogglesTheTable)
{
    Brain::VersionDiff diff = test::sampleDiff();
    VersionDiffView view(diff, QStringLiteral("2.4"), QStringLiteral("Live"), false);
    layOut(view, 900);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("diffBody")), nullptr);
    EXPECT_EQ(view.findChild<SymbolIcon*>(QStringLiteral("diffCaret"))->symbol(), Symbol::caretDown);
    EXPECT_EQ(labelTexts(&view, QStringLiteral("diffChangeCount")), QStringList{QStringLiteral("4 changes")});
    // The removed language and the emptied German subtitle.
    EXPECT_EQ(labelTexts(&view, QStringLiteral("diffRemovedText")), QStringList{QStringLiteral("2 things removed")});

    clickAndSettle(view.header());
    EXPECT_TRUE(view.isOpen());
    ASSERT_NE(view.findChild<QWidget*>(QStringLiteral("diffBody")), nullptr);
    EXPECT_EQ(view.findChild<SymbolIcon*>(QStringLiteral("diffCaret"))->symbol(), Symbol::caretUp);
    // Clicks the same header again: a toggle changes the body and the caret beside it but must
    // leave the card able to close.
    clickAndSettle(view.header());
    EXPECT_FALSE(view.isOpen());
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("diffBody")), nullptr);
}

// One added language is a change but no removal. The view is never shown or laid out, so the
// header's labels must exist as soon as it is constructed.
TEST(VersionDiffViewTest, NoRemovalLabelWithoutRemovals)
{
    Brain::VersionDiff diff;
    diff.languages = 1;
    diff.added = {QStringLiteral("Dutch")};
    VersionDiffView view(diff, QStringLiteral("2.4"), QStringLiteral("Live"), true);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("diffRemoved")), nullptr);
    EXPECT_EQ(labelTexts(&view, QStringLiteral("diffChangeCount")), QStringList{QStringLiteral("1 change")});
}

TEST(VersionDiffViewTest, TableCellsDividersAndClosingTexts)
{
    VersionDiffView view(test::sampleDiff(), QStringLiteral("2.4"), QStringLiteral("2.3"), true);
    layOut(view, 900);
    auto* grid = qobject_cast<QGridLayout*>(view.findChild<QWidget*>(QStringLiteral("diffTable"))->layout());
    ASSERT_NE(grid, nullptr);
    // The third heading is the name given for the live side, here "2.3", and the fourth is the new
    // version.
    QStringList heads;
    for (int c = 0; c < 4; ++c)
        heads.append(qobject_cast<QLabel*>(grid->itemAtPosition(0, c)->widget())->text());
    EXPECT_EQ(heads, (QStringList{QStringLiteral("Language"), QStringLiteral("What"), QStringLiteral("2.3"), QStringLiteral("2.4")}));
    // Rows: the removed language, keywords of both languages, the German group, the English group.
    EXPECT_EQ(labelTexts(&view, QStringLiteral("diffLanguage")),
              (QStringList{QStringLiteral("Italian"), QStringLiteral("English (U.S.) and German"), QStringLiteral("German"),
                           QStringLiteral("English (U.S.)")}));
    const auto dividers = view.findChildren<QWidget*>(QStringLiteral("diffDivider"));
    // One for each of the four rows, since every row of the sample diff starts a group of its own.
    EXPECT_EQ(dividers.size(), 4);
    for (QWidget* divider : dividers) {
        int row, column, rowSpan, columnSpan;
        // The grid reports an item's place by index and writes it through pointers; only the
        // column span matters here, and 4 means the divider crosses the whole table.
        grid->getItemPosition(grid->indexOf(divider), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(columnSpan, 4);
    }
    // Warned rows carry the coral warning circle beside what changed.
    int coralWarnings = 0;
    // The two warned rows are the removed language and the emptied German subtitle. The symbol is
    // compared because a cell may also hold icons of another kind.
    for (auto* what : view.findChildren<QWidget*>(QStringLiteral("diffWhat"))) {
        for (auto* icon : what->findChildren<SymbolIcon*>())
            coralWarnings += int(icon->symbol() == Symbol::exclamationCircle);
    }
    EXPECT_EQ(coralWarnings, 2);
    EXPECT_EQ(labelTexts(&view, QStringLiteral("diffUnchanged")), QStringList{QStringLiteral("Unchanged: Name and Promotional text.")});
    // Index 1 is the row shared by English and German. It carries a tooltip although its cell
    // already names both.
    auto* keywords = view.findChildren<PlainLabel*>(QStringLiteral("diffLanguage")).at(1);
    EXPECT_FALSE(keywords->toolTip().isEmpty());
}

TEST(VersionDiffViewTest, ALineRowUnfoldsItsLines)
{
    VersionDiffView view(test::sampleDiff(), QStringLiteral("2.4"), QStringLiteral("Live"), true);
    layOut(view, 900);
    auto toggles = view.findChildren<FlatRowButton*>(QStringLiteral("diffRowToggle"));
    // Of the four rows only the last, at position 3, has a change of lines, so only that one can
    // be unfolded.
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_EQ(toggles.first()->toolTip(), QStringLiteral("Show the lines that changed"));
    EXPECT_EQ(toggles.first()->findChild<SymbolIcon*>()->symbol(), Symbol::caretRight);
    clickAndSettle(toggles.first());
    EXPECT_EQ(view.openRows(), QSet<int>{3});

    auto* lines = view.findChild<QWidget*>(QStringLiteral("diffLines"));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->layout()->contentsMargins().left(), 20);
    // Removed lines come first and added ones after them: two with a minus, then three with a
    // plus, each group in the order of the diff.
    QList<StyledText> shown;
    for (auto* label : lines->findChildren<StyledTextLabel*>())
        shown.append(label->styledText());
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], (StyledText{QStringLiteral("\u2212 Fix your photos in one tap."), PaletteColor::rust, PaletteColor::coral}));
    EXPECT_EQ(shown[1].text, QStringLiteral("\u2212 No account needed."));
    EXPECT_EQ(shown[2], (StyledText{QStringLiteral("+ Fix and restore photos in one tap."), PaletteColor::teal, std::nullopt}));
    EXPECT_EQ(shown[4].text, QStringLiteral("+ Share straight to your albums."));

    // The toggles are looked up again because the click may have rebuilt the row, and the earlier
    // pointers must not be used after it.
    toggles = view.findChildren<FlatRowButton*>(QStringLiteral("diffRowToggle"));
    EXPECT_EQ(toggles.first()->toolTip(), QStringLiteral("Hide the lines"));
    EXPECT_EQ(toggles.first()->findChild<SymbolIcon*>()->symbol(), Symbol::caretDown);
    clickAndSettle(toggles.first());
    EXPECT_TRUE(view.openRows().isEmpty());
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("diffLines")), nullptr);
}

// An open row is a position and not a certain field. The position is kept even while the diff has
// no such row, and it takes effect again once a diff does.
TEST(VersionDiffViewTest, OpenRowsAreKeptByPositionAcrossNewDiffs)
{
    VersionDiffView view(test::sampleDiff(), QStringLiteral("2.4"), QStringLiteral("Live"), true);
    view.toggleRow(3);
    Brain::VersionDiff other = test::sampleDiff();
    other.removed.clear(); // the line row moves up to position 2; position 3 no longer exists
    view.setDiff(other);
    // Lets the widgets of the former table go, so that its unfolded lines are not found by the
    // check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.openRows(), QSet<int>{3});
    // The line row now stands at position 2 and stays folded: being open does not travel with the
    // row.
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("diffLines")), nullptr);
    view.setDiff(test::sampleDiff());
    // With the sample diff back, the lines unfold without another click.
    EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("diffLines")), nullptr);
}

TEST(VersionDiffViewTest, LongTextsWrapInsteadOfWideningTheirColumns)
{
    Brain::VersionDiff diff;
    diff.languages = 1;
    const QString long_ = QStringLiteral("A very long promotional sentence that keeps going well past the width of any column it sits in");
    diff.fields = {test::field(QStringLiteral("Promotional text"),
                               {test::row({QStringLiteral("English")}, test::Change::value(long_, long_ + QStringLiteral(" and more")))})};
    VersionDiffView view(diff, QStringLiteral("2.4"), QStringLiteral("Live"), true);
    layOut(view, 520);
    auto* live = view.findChild<StyledTextLabel*>(QStringLiteral("diffLive"));
    auto* draft = view.findChild<StyledTextLabel*>(QStringLiteral("diffDraft"));
    // Keeps at least 16 pixels free at the right edge; a column that grew with its text would run
    // past it.
    EXPECT_LE(draft->geometry().right(), view.width() - 16);
    // More than one and a half lines high means that the text takes at least two lines.
    EXPECT_GT(live->height(), live->fontMetrics().height() * 1.5);
    // The two sides share the width left over.
    EXPECT_NEAR(live->width(), draft->width(), 2);
}

} // namespace
} // namespace qf
