/*
 * Takes pictures of the evidence views with the shared sample data, for looking at by eye. Each
 * test hands shootEvidence a function that builds one view under the given parent, and the helper
 * handles appearances, widths and saving. The automatic checks are those of the helper: the window
 * appears, the view fits the width and the picture file exists.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/ListingChangeView.h"
#include "dashboard/suggestions/OverlapView.h"
#include "dashboard/suggestions/SearchWordsView.h"
#include "dashboard/suggestions/StepsView.h"
#include "ui/widgets/HoverButton.h"

#include <QTest>

#include <gtest/gtest.h>


namespace qf {
namespace {

const icu::Locale kUS("en_US");

TEST(EvidenceGalleryTest, SearchWords)
{
    test::shootEvidence(QStringLiteral("search-words-collapsed"),
          [](QWidget* parent) { return new SearchWordsView(test::sevenLanguages(), kUS, parent); });
    // The same data once more, with a click on the toggle before the picture. The click has to
    // happen in the prepare step, as each picture gets a new view that starts out collapsed.
    test::shootEvidence(QStringLiteral("search-words-expanded"),
          [](QWidget* parent) { return new SearchWordsView(test::sevenLanguages(), kUS, parent); },
          [](QWidget* view) { QTest::mouseClick(view->findChild<HoverButton*>(QStringLiteral("toggle")), Qt::LeftButton); });
}

TEST(EvidenceGalleryTest, ComparisonOfThreeMetrics)
{
    test::shootEvidence(QStringLiteral("comparison"), [](QWidget* parent) { return new ComparisonView(test::threeMetrics(), parent); });
}

TEST(EvidenceGalleryTest, OverlapOfTwoLanguages)
{
    test::shootEvidence(QStringLiteral("overlap"), [](QWidget* parent) { return new OverlapView(test::twoOverlaps(), kUS, parent); });
}

TEST(EvidenceGalleryTest, ListingChangeWithWrappingChips)
{
    test::shootEvidence(QStringLiteral("listing-change"),
          [](QWidget* parent) { return new ListingChangeView(test::wrappingChange(), parent); });
}

TEST(EvidenceGalleryTest, StepsWithAnAlternative)
{
    // The long second step and its curly quotes show how a step wraps at the narrow width, with
    // the alternative text below the list.
    test::shootEvidence(QStringLiteral("steps"), [](QWidget* parent) {
        return new StepsView({QStringLiteral("Open App Store Connect and choose Tip Split."),
                              QStringLiteral("In the version in preparation, replace \u201Csplit\u201D and the second "
                                             "\u201Ctip\u201D in the keyword field with words people search for, "
                                             "such as \u201Cgratuity\u201D or \u201Cshare bill\u201D."),
                              QStringLiteral("Submit the version for review.")},
                             QStringLiteral("Or put the free room into the subtitle, which search reads as well."),
                             kUS, parent);
    });
}

} // namespace
} // namespace qf
