/*
 * Checks how StepsView lays out numbered steps under a heading, with an optional alternative at
 * the end. The number texts are tested through stepNumber() and again in the finished labels,
 * together with font and colour. Positions come from the layout, so they are measured after the
 * view has its size and is shown. Rows are named from step0 on, while the numbers shown start at
 * one.
 */
#include "dashboard/suggestions/StepsView.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"

#include <QFontMetrics>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

QString longStep()
{
    return QStringLiteral("Open App Store Connect, choose the app, then open the version in preparation and "
                          "replace the repeated words in the keyword field with new ones that people search for.");
}

TEST(StepsViewTest, NumbersAreTealTabularAndLocalized)
{
    // The index counts from zero and one is added before formatting, so 1233 gives 1,234.
    EXPECT_EQ(stepNumber(0, kUS), QStringLiteral("1."));
    EXPECT_EQ(stepNumber(1233, kUS), QStringLiteral("1,234."));
    EXPECT_EQ(stepNumber(1233, icu::Locale("de_DE")), QStringLiteral("1.234."));

    StepsView view({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}, std::nullopt, kUS);
    for (int i = 0; i < 3; ++i) {
        auto* row = view.findChild<QWidget*>(QStringLiteral("step%1").arg(i));
        ASSERT_NE(row, nullptr);
        auto* number = row->findChild<PlainLabel*>(QStringLiteral("number"));
        EXPECT_EQ(number->text(), QStringLiteral("%1.").arg(i + 1));
        EXPECT_EQ(number->font().family(), Fonts::tabular(FontRole::text).family());
        EXPECT_EQ(number->font().weight(), QFont::DemiBold);
        EXPECT_EQ(number->palette().color(QPalette::WindowText), Palette::teal());
    }
    EXPECT_EQ(view.findChild<PlainLabel*>(QStringLiteral("heading"))->text(), QStringLiteral("What to do"));
}

TEST(StepsViewTest, WrappedStepStaysRightOfItsNumberAndSharesItsBaseline)
{
    StepsView view({QStringLiteral("Short"), longStep()}, QStringLiteral("Or leave the field as it is."), kUS);
    // Wrapping makes the height depend on the width, so the width is set first and the view then
    // gets exactly the height its layout asks for at 320.
    view.resize(320, 400);
    view.resize(320, view.layout()->totalHeightForWidth(320));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto* row = view.findChild<QWidget*>(QStringLiteral("step1"));
    auto* number = row->findChild<PlainLabel*>(QStringLiteral("number"));
    auto* text = row->findChild<PlainLabel*>(QStringLiteral("text"));
    // The text wraps inside its own column, which starts right of the number.
    const QFontMetrics fm(text->font());
    // More than two lines of height shows that the long step did wrap; the column checks below
    // mean little without that.
    EXPECT_GT(text->height(), 2 * fm.height());
    // right() is the last pixel inside the number: for one at 0 and 20 wide it is 19, so the text
    // must start at 27 or later.
    EXPECT_GE(text->x(), number->geometry().right() + 8);
    EXPECT_EQ(text->x(), view.findChild<QWidget*>(QStringLiteral("step0"))->findChild<PlainLabel*>(
                             QStringLiteral("text"))->x());

    // Each label has its own font, so equal tops wouldn't prove a shared baseline. It is the
    // label's y, plus the offset of its contents, plus the ascent of its font.
    const int numberBaseline = number->y() + number->contentsRect().top() + QFontMetrics(number->font()).ascent();
    const int textBaseline = text->y() + text->contentsRect().top() + fm.ascent();
    EXPECT_EQ(numberBaseline, textBaseline);

    // The alternative closes the view, in secondary ink.
    auto* alternative = view.findChild<PlainLabel*>(QStringLiteral("alternative"));
    ASSERT_NE(alternative, nullptr);
    EXPECT_EQ(alternative->palette().color(QPalette::WindowText), Palette::inkSecondary());
    EXPECT_GT(alternative->y(), row->geometry().bottom());
}

TEST(StepsViewTest, WithoutAnAlternativeTheLastStepEndsTheView)
{
    StepsView view({QStringLiteral("One"), QStringLiteral("Two")}, std::nullopt, kUS);
    EXPECT_EQ(view.findChild<PlainLabel*>(QStringLiteral("alternative")), nullptr);
    QLayout* column = view.layout();
    // The heading and two steps make three items; a spacer at the end would be a fourth. The count
    // is asserted first because itemAt(2) gives null past the end.
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(2)->widget()->objectName(), QStringLiteral("step1"));
}

} // namespace
} // namespace qf
