#include "EvidenceFixtures.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/ListingChangeView.h"
#include "dashboard/suggestions/OverlapView.h"
#include "dashboard/suggestions/SearchWordsView.h"
#include "dashboard/suggestions/StepsView.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"

#include <QBoxLayout>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

// The narrowest card these views sit in, and a wide window's.
constexpr int kWidths[] = {460, 1000};

// Shoots the view made by make on a padded page in both appearances and both widths; prepare
// may act on the shown view first.
void shoot(const QString& name, const std::function<QWidget*(QWidget*)>& make,
           const std::function<void(QWidget*)>& prepare = {})
{
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : kWidths) {
            auto page = std::make_unique<QWidget>();
            auto* column = new QVBoxLayout(page.get());
            column->setContentsMargins(16, 16, 16, 16);
            QWidget* view = make(page.get());
            column->addWidget(view);
            column->addStretch(1);
            test::fitToWidth(*page, width);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
            if (prepare)
                prepare(view);
            test::fitToWidth(*page, width);
            QTest::qWait(10);
            const QString path = test::saveScreenshot(*page, QStringLiteral("%1-%2-%3").arg(name, appearance).arg(width));
            EXPECT_TRUE(QFile::exists(path));
        }
    });
}

TEST(EvidenceGalleryTest, SearchWords)
{
    shoot(QStringLiteral("search-words-collapsed"),
          [](QWidget* parent) { return new SearchWordsView(test::sevenLanguages(), kUS, parent); });
    shoot(QStringLiteral("search-words-expanded"),
          [](QWidget* parent) { return new SearchWordsView(test::sevenLanguages(), kUS, parent); },
          [](QWidget* view) { QTest::mouseClick(view->findChild<HoverButton*>(QStringLiteral("toggle")), Qt::LeftButton); });
}

TEST(EvidenceGalleryTest, ComparisonOfThreeMetrics)
{
    shoot(QStringLiteral("comparison"), [](QWidget* parent) { return new ComparisonView(test::threeMetrics(), parent); });
}

TEST(EvidenceGalleryTest, OverlapOfTwoLanguages)
{
    shoot(QStringLiteral("overlap"), [](QWidget* parent) { return new OverlapView(test::twoOverlaps(), kUS, parent); });
}

TEST(EvidenceGalleryTest, ListingChangeWithWrappingChips)
{
    shoot(QStringLiteral("listing-change"),
          [](QWidget* parent) { return new ListingChangeView(test::wrappingChange(), parent); });
}

TEST(EvidenceGalleryTest, StepsWithAnAlternative)
{
    shoot(QStringLiteral("steps"), [](QWidget* parent) {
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
