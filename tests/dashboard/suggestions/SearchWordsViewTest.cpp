/*
 * Builds real SearchWordsView widgets and checks their rows, button, bars, tooltips and accessible
 * names. Children are found by object name, so names such as rows, language0 and toggle are part
 * of what the view has to keep. The tests of the whole view size and show it and wait until it is
 * exposed, since widths and heights mean little before the layout has run. Two smaller tests take
 * ClampedText and the field bar on their own.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/ClampedText.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/SearchWordsView.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

// Counts by name among the direct children of the container, so widgets nested inside a row aren't
// counted.
int languageRows(const SearchWordsView& view)
{
    return int(view.findChild<QWidget*>(QStringLiteral("rows"))->findChildren<QWidget*>(
                   QRegularExpression(QStringLiteral("^language\\d+$")), Qt::FindDirectChildrenOnly)
                   .size());
}

TEST(SearchWordsViewTest, ButtonTogglesBetweenSixAndAll)
{
    SearchWordsView view(test::sevenLanguages(), kUS);
    view.resize(900, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* toggle = view.findChild<HoverButton*>(QStringLiteral("toggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show all 7 languages"));
    EXPECT_EQ(languageRows(view), 6);

    // The rows shown before go once the click is over.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // No event loop runs between the click and the count, so the deferred deletions are delivered
    // by hand; otherwise old rows could still be counted. The toggle pointer is used again below,
    // so the button itself has to outlive the change of rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show fewer"));
    EXPECT_EQ(languageRows(view), 7);

    QTest::mouseClick(toggle, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show all 7 languages"));
    EXPECT_EQ(languageRows(view), 6);

    // Six languages fit the collapsed list, so the button isn't created at all.
    SearchWordsView six(test::sevenLanguages().mid(0, 6), kUS);
    EXPECT_EQ(six.findChild<HoverButton*>(QStringLiteral("toggle")), nullptr);
}

TEST(SearchWordsViewTest, RowShowsItsBarsTextsAndLiteralToolTip)
{
    QList<Brain::SearchLanguage> languages = test::sevenLanguages();
    // Qt treats a tooltip that looks like markup as rich text, so these tags would vanish into
    // bold type if the row handed them on unprotected.
    languages[2].keywords = test::field(QStringLiteral("<b>x</b>,trinkgeld"));
    SearchWordsView view(languages, kUS);
    view.resize(900, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto* english = view.findChild<QWidget*>(QStringLiteral("language0"));
    EXPECT_NE(english->findChild<QWidget*>(QStringLiteral("subtitle")), nullptr);
    EXPECT_EQ(english->findChild<PlainLabel*>(QStringLiteral("place"))->text(),
              QStringLiteral("United States \u00B7 12,840 downloads"));
    auto* problems = english->findChild<ClampedText*>(QStringLiteral("problems"));
    ASSERT_NE(problems, nullptr);
    EXPECT_EQ(problems->maxLines(), 4);
    // Every problem line shows in full, none drawn over another.
    EXPECT_GE(problems->visibleLines(problems->width()).size(), 3);
    EXPECT_GE(problems->height(), problems->heightForWidth(problems->width()));
    // The row is one accessible element: its labels aren't exposed as children, and its own name
    // has to carry their texts.
    EXPECT_EQ(test::accessibleChildCount(english), 0);
    EXPECT_TRUE(test::accessibleName(english).startsWith(QStringLiteral("English (U.S.), about ")));

    // German has no subtitle: one bar, one tooltip line, and the tags in it show as typed.
    auto* german = view.findChild<QWidget*>(QStringLiteral("language2"));
    EXPECT_EQ(german->findChild<QWidget*>(QStringLiteral("subtitle")), nullptr);
    EXPECT_EQ(test::shownToolTip(german->toolTip()), QStringLiteral("Keywords: <b>x</b>,trinkgeld"));

    // French keeps both fields empty: bars of hatch only.
    auto* french = view.findChild<QWidget*>(QStringLiteral("language3"));
    EXPECT_EQ(test::shownToolTip(french->toolTip()), QStringLiteral("Subtitle: (empty)\nKeywords: (empty)"));
    auto* bar = french->findChild<QWidget*>(QStringLiteral("keywords"))->findChild<BarRun*>(QStringLiteral("bar"));
    // The pieces come in the order used, wasted, empty, so an empty field gives two of no width
    // and a third as wide as the bar.
    const QList<QRectF> pieces = bar->pieceRects();
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_DOUBLE_EQ(pieces[0].width(), 0);
    EXPECT_DOUBLE_EQ(pieces[1].width(), 0);
    EXPECT_DOUBLE_EQ(pieces[2].width(), bar->width());
    // The view is 900 wide, but the bars may not grow past 420.
    EXPECT_LE(french->findChild<QWidget*>(QStringLiteral("bars"))->width(), 420);
}

TEST(SearchWordsViewTest, ProblemTextKeepsItsLinesUpToFour)
{
    ClampedText text(QStringLiteral("Repeated: tip\nListed twice: bill\n2 characters on extra spaces or commas"),
                     FontRole::detail, 4);
    // Each line break starts a line, also where all would fit on one.
    EXPECT_EQ(text.visibleLines(2000),
              (QStringList{QStringLiteral("Repeated: tip"), QStringLiteral("Listed twice: bill"),
                           QStringLiteral("2 characters on extra spaces or commas")}));
    const QFontMetrics fm(text.font());
    // Three lines have two gaps between them. lineSpacing() is the height plus the leading, so the
    // leading after the last line is taken off.
    EXPECT_EQ(text.heightForWidth(2000), 3 * fm.lineSpacing() - fm.leading());

    // Narrow, the wrapped lines stop at four, the last one cut with an ellipsis.
    const QStringList narrow = text.visibleLines(fm.horizontalAdvance(QStringLiteral("Listed twice:")) + 2);
    ASSERT_EQ(narrow.size(), 4);
    EXPECT_TRUE(narrow.last().endsWith(QStringLiteral("\u2026")));
}

TEST(SearchWordsViewTest, BarsSplitByCharacters)
{
    // The widths follow from the limit and the three parts: 200 pixels for 100 characters are 2
    // each, so 25, 10 and 65 become 50, 20 and 130, each piece starting where the one before ends.
    FieldRoom room;
    room.limit = 100;
    room.usedPart = 25;
    room.wastedPart = 10;
    room.emptyPart = 65;
    QWidget host;
    QWidget* bar = fieldBar(room, &host);
    bar->resize(200, 12);
    // fieldBar() is received as a plain QWidget, and static_cast checks nothing, so this holds
    // only as long as the widget really is a BarRun.
    const QList<QRectF> pieces = static_cast<BarRun*>(bar)->pieceRects();
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0], QRectF(0, 0, 50, 12));
    EXPECT_EQ(pieces[1], QRectF(50, 0, 20, 12));
    EXPECT_EQ(pieces[2], QRectF(70, 0, 130, 12));
}

} // namespace
} // namespace qf
