/*
 * Checks the pieces a dashboard section is built from: the badge that tells how a figure changed,
 * the header row, the info button with its popover, and the empty state. Badges are tested in two
 * stages, first the values computed from an old and a new number, then the labels made from such
 * values. The info button test is one running sequence of enter, leave, click and hide, so each
 * step starts in the state the step before it left.
 */
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A fixed locale keeps signs, separators and currency forms the same on every machine.
const icu::Locale kUS("en_US");

// Passed to changeBadge as the format of the old value, so 2.13 reads "from 2.13".
QString plainNumber(double v)
{
    return QString::number(v);
}

TEST(SectionWidgetsTest, ChangeBadgeTexts)
{
    // With no positive number on either side there is no badge, and a positive one after none
    // reads "New". Otherwise the change is a rounded percentage: 100 to 80 is −20%, good only
    // where lower is better, and 2.13 to 2.12 is −0.47%, which rounds to nothing.
    const struct {
        double oldValue;
        double newValue;
        bool lowerIsBetter;
        // In order: the text, whether the change is good, the words naming the old value, and
        // whether the change is neutral.
        ChangeBadge badge;
    } cases[] = {
        {0, 0, false, {}},
        {-3, -1, false, {}},
        {0, 5, false, {"New", true, std::nullopt}},
        {0, 5, true, {"New", false, std::nullopt}},
        {100, 100, false, {"+0%", true, "from 100", true}},
        {100, 100, true, {"+0%", true, "from 100", true}},
        // A fall that rounds to nothing reads +0%: neutral, whichever way is the good one.
        {2.13, 2.12, false, {"+0%", false, "from 2.13", true}},
        {2.13, 2.12, true, {"+0%", true, "from 2.13", true}},
        {100, 80, false, {"-20%", false, "from 100"}},
        {100, 80, true, {"-20%", true, "from 100"}},
        {100, 150, true, {"+50%", false, "from 100"}},
        {-5, 10, false, {"New", true, std::nullopt}}, // a negative old value counts as none
    };
    for (const auto& c : cases) {
        EXPECT_EQ(changeBadge(QStringLiteral("New"), c.lowerIsBetter, plainNumber, c.oldValue, c.newValue, kUS),
                  c.badge)
            << c.oldValue << " → " << c.newValue << (c.lowerIsBetter ? " lower is better" : "");
    }
    // The money form differs in how the old value is written: as an amount in the given currency.
    EXPECT_EQ(moneyChangeBadge(QStringLiteral("New proceeds"), false, QStringLiteral("USD"), 100, 120, kUS),
              (ChangeBadge{"+20%", true, "from $100.00"}));
    EXPECT_EQ(moneyChangeBadge(QStringLiteral("New proceeds"), false, QStringLiteral("USD"), 0, 120, kUS),
              (ChangeBadge{"New proceeds", true, std::nullopt}));
}

TEST(SectionWidgetsTest, ChangeBadgeViewsShowWhatIsThere)
{
    const ChangeBadgeViews bad = changeBadgeViews({"-20%", false, "from 100"});
    ASSERT_TRUE(bad.badge && bad.from);
    EXPECT_EQ(bad.badge->palette().color(QPalette::WindowText), Palette::rust());
    EXPECT_EQ(bad.badge->font().weight(), QFont::DemiBold);
    EXPECT_EQ(bad.from->palette().color(QPalette::WindowText), Palette::inkSecondary());
    EXPECT_EQ(bad.from->font().pixelSize(), Fonts::pixelSize(FontRole::detail));
    // Nothing here has given the labels a parent, so the test deletes them itself. Once in a
    // layout they would belong to its widget.
    delete bad.badge;
    delete bad.from;

    const ChangeBadgeViews good = changeBadgeViews({"New", true, std::nullopt});
    ASSERT_TRUE(good.badge);
    EXPECT_EQ(good.badge->palette().color(QPalette::WindowText), Palette::teal());
    EXPECT_EQ(good.from, nullptr);
    delete good.badge;

    // Neutral goes before good or bad: this badge is not good, yet it takes the secondary ink and
    // not rust.
    const ChangeBadgeViews flat = changeBadgeViews({"+0%", false, "from 2.13", true});
    ASSERT_TRUE(flat.badge);
    EXPECT_EQ(flat.badge->palette().color(QPalette::WindowText), Palette::inkSecondary());
    delete flat.badge;
    delete flat.from;

    // An empty badge gives two null pointers, so callers have to check each before using it.
    const ChangeBadgeViews none = changeBadgeViews({});
    EXPECT_EQ(none.badge, nullptr);
    EXPECT_EQ(none.from, nullptr);
}

TEST(SectionWidgetsTest, SectionHeaderEndsAtTheTitleWithoutInfo)
{
    QWidget plain;
    auto* row = new QHBoxLayout(&plain);
    const SectionHeader header = sectionHeader(Symbol::globe, QStringLiteral("Downloads by country"));
    header.addTo(row);
    // Without an explanation the row ends at the title, with no stretch after it. A caller that
    // wants the title at the left of a wide row adds its own.
    ASSERT_EQ(row->count(), 2);
    EXPECT_EQ(row->itemAt(0)->widget(), header.icon);
    EXPECT_EQ(row->itemAt(1)->widget(), header.title);
    EXPECT_EQ(header.info, nullptr);
    EXPECT_EQ(header.icon->iconSize(), 16);
    EXPECT_EQ(header.title->text(), QStringLiteral("Downloads by country"));

    QWidget withInfo;
    auto* infoRow = new QHBoxLayout(&withInfo);
    const SectionHeader explained =
        sectionHeader(Symbol::globe, QStringLiteral("Downloads by country"), QStringLiteral("First-time downloads."));
    explained.addTo(infoRow);
    ASSERT_EQ(infoRow->count(), 4);
    // The spacer between title and button, which keeps them apart in the row.
    EXPECT_NE(infoRow->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(infoRow->itemAt(3)->widget(), explained.info);
    EXPECT_EQ(explained.info->explanation(), QStringLiteral("First-time downloads."));
}

TEST(SectionWidgetsTest, InfoButtonOpensOnHoverAndClosesOnLeaveClickOrClickElsewhere)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* info = new InfoButton(QStringLiteral("Counted from the first-time downloads of every day in the period."));
    auto* elsewhere = new PlainLabel(QStringLiteral("Elsewhere"));
    row->addWidget(info);
    row->addWidget(elsewhere);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(info->accessibleName(), QStringLiteral("How this is calculated"));
    EXPECT_FALSE(info->isShown());

    // Built by hand with local, window and global positions, so the test does not depend on where
    // the real pointer is.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), info->mapToGlobal(QPointF(4, 4)));
    QCoreApplication::sendEvent(info, &enter);
    EXPECT_TRUE(info->isShown());
    ASSERT_NE(info->popover(), nullptr);
    EXPECT_TRUE(info->popover()->isVisible());
    // A popover that became the active window would take the keyboard from the page whenever the
    // pointer crossed the button.
    EXPECT_FALSE(info->popover()->isActiveWindow());
    // Found by object name, so renaming the label in the popover breaks this lookup.
    auto* text = info->popover()->findChild<PlainLabel*>(QStringLiteral("infoText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->width(), 300);
    EXPECT_EQ(text->geometry().left(), 14);
    EXPECT_GE(text->height(), text->heightForWidth(300)); // every line shows
    // The popover's geometry is in screen coordinates, so the button's lower edge is mapped to the
    // screen before the two are compared.
    EXPECT_GE(info->popover()->geometry().top(), info->mapToGlobal(QPoint(0, info->height())).y());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(info, &leave);
    EXPECT_FALSE(info->isShown());
    // Closing hides the popover but must not delete it: the text label found above is clicked
    // again further down.
    EXPECT_FALSE(info->popover()->isVisible());

    // No enter event comes first, so the click alone has to open it.
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_TRUE(info->isShown());
    QTest::mouseClick(info, Qt::LeftButton); // a click while open
    EXPECT_FALSE(info->isShown());

    QTest::mouseClick(info, Qt::LeftButton);
    QTest::mouseClick(text, Qt::LeftButton); // inside the popover: stays
    EXPECT_TRUE(info->isShown());
    // This click goes to another widget, so the button must notice presses that are not sent to
    // it.
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_FALSE(info->isShown());

    QTest::mouseClick(info, Qt::LeftButton);
    window.hide(); // the page goes away: the popover with it
    EXPECT_FALSE(info->isShown());
    EXPECT_FALSE(info->popover()->isVisible());
}

TEST(SectionWidgetsTest, EmptyStateIsIconTitleAndDescription)
{
    EmptyState state(QStringLiteral("No releases yet"), Symbol::rocket,
                     QStringLiteral("Each version you release shows here with its before and after."));
    auto* icon = state.findChild<SymbolIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iconSize(), 40);
    EXPECT_EQ(icon->symbol(), Symbol::rocket);
    // Title and description are both PlainLabels and can be told apart only by their object names.
    EXPECT_EQ(state.findChild<PlainLabel*>(QStringLiteral("emptyStateTitle"))->text(), QStringLiteral("No releases yet"));
    EXPECT_EQ(state.findChild<PlainLabel*>(QStringLiteral("emptyStateDescription"))->text(),
              QStringLiteral("Each version you release shows here with its before and after."));
}

} // namespace
} // namespace qf
