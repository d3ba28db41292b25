#include "setup/StartBlocks.h"
#include "setup/StartInput.h"
#include "setup/StartPage.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(StartInputTest, CleanTrimsQuotesAndWhiteSpaceAndDropsSpaces)
{
    const struct
    {
        QString input;
        QString output;
    } cases[] = {
        {QStringLiteral("  \"ABC\"\n"), QStringLiteral("ABC")},
        {QStringLiteral("\u201C57246542-96fe\u201D"), QStringLiteral("57246542-96fe")},
        {QStringLiteral("A B C"), QStringLiteral("ABC")},
        {QStringLiteral("'A\tB'"), QStringLiteral("A\tB")},
        {QStringLiteral("\u2028X\u00A0"), QStringLiteral("X")},
        {QStringLiteral("\u2018\u2019 \u000B\u0085\u3000key\u2029\u2019"), QStringLiteral("key")},
        {QStringLiteral("A\nB"), QStringLiteral("A\nB")},
        // Not white space to QChar, so they stay at the ends.
        {QStringLiteral("\u200BX\uFEFF"), QStringLiteral("\u200BX\uFEFF")},
        {QStringLiteral("\" ' \""), QString()},
    };
    for (const auto& c : cases) {
        const QString cleaned = StartInput::clean(c.input);
        EXPECT_EQ(cleaned, c.output) << c.input.toStdString();
        EXPECT_EQ(StartInput::clean(cleaned), cleaned) << c.input.toStdString();
    }
}

TEST(StartInputTest, TypedSpaceIsRemovedAndEveryChangeReachesTheOwner)
{
    int edits = 0;
    StartInput input(Symbol::key, QStringLiteral("ABCDE12345"), QStringLiteral("  not cleaned "), false,
                     [&] { ++edits; });
    auto* field = input.findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    // The first value is shown as given and reported to nobody.
    EXPECT_EQ(input.text(), QStringLiteral("  not cleaned "));
    EXPECT_EQ(edits, 0);

    field->clear();
    edits = 0;
    QTest::keyClicks(field, QStringLiteral("AB"));
    field->setCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(input.text(), QStringLiteral("AB"));
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(edits, 3);

    // A value the owner sets goes through the same rule.
    input.setText(QStringLiteral("\"X Y\"\n"));
    EXPECT_EQ(input.text(), QStringLiteral("XY"));
    EXPECT_EQ(edits, 4);
}

TEST(StartInputTest, PasteTakesOnlyText)
{
    int edits = 0;
    StartInput input(Symbol::key, QStringLiteral("Issuer ID"), QStringLiteral("old"), false, [&] { ++edits; });
    auto* paste = input.findChild<QPushButton*>(QStringLiteral("pasteButton"));
    ASSERT_NE(paste, nullptr);

    auto* image = new QMimeData;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    image->setImageData(picture);
    QApplication::clipboard()->setMimeData(image);
    QTest::mouseClick(paste, Qt::LeftButton);
    EXPECT_EQ(input.text(), QStringLiteral("old"));
    EXPECT_EQ(edits, 0);

    QApplication::clipboard()->setText(QStringLiteral("\u201C57246542-96fe-1a63 \u201D\n"));
    QTest::mouseClick(paste, Qt::LeftButton);
    EXPECT_EQ(input.text(), QStringLiteral("57246542-96fe-1a63"));
    EXPECT_EQ(edits, 1);
}

TEST(StartInputTest, OkMarkShowsOnlyWhileOk)
{
    StartInput input(Symbol::key, QStringLiteral("Key ID"), QString(), true, {});
    input.show();
    auto* mark = input.findChild<QWidget*>(QStringLiteral("okMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->accessibleName(), QStringLiteral("Looks right"));
    input.setOk(false);
    EXPECT_FALSE(mark->isVisible());
}

// Whether the label shows `word` in a bold fragment.
bool showsBold(const QLabel& label, const QString& word)
{
    QTextDocument document;
    document.setHtml(label.text());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text() == word && fragment.charFormat().fontWeight() >= QFont::Bold)
                return true;
        }
    }
    return false;
}

TEST(StartStepTest, RevealButtonShowsTheLinesOnlyWhenThereAreAny)
{
    StartStep bare(3, QStringLiteral("When the terminal says Done, delete the key."), {});
    EXPECT_EQ(bare.findChild<HoverButton*>(QStringLiteral("revealButton")), nullptr);

    StartStep step(1, QStringLiteral("Make a temporary **Admin** key."),
                   {QStringLiteral("Click **Generate API Key**."), QStringLiteral("Then **Download**.")});
    step.resize(420, 200);
    step.show();
    auto* reveal = step.findChild<HoverButton*>(QStringLiteral("revealButton"));
    ASSERT_NE(reveal, nullptr);
    const QList<QLabel*> lines = step.findChildren<QLabel*>(QStringLiteral("howLine"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(reveal->text(), QStringLiteral("Show me how"));
    EXPECT_FALSE(lines[0]->isVisible());

    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_TRUE(step.isOpen());
    EXPECT_EQ(reveal->text(), QStringLiteral("Hide"));
    EXPECT_TRUE(lines[0]->isVisible());
    EXPECT_TRUE(lines[1]->isVisible());
    EXPECT_TRUE(showsBold(*lines[0], QStringLiteral("Generate API Key")));

    auto* text = step.findChild<QLabel*>(QStringLiteral("stepText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(showsBold(*text, QStringLiteral("Admin")));
    EXPECT_FALSE(text->text().contains(QStringLiteral("**")));

    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_EQ(reveal->text(), QStringLiteral("Show me how"));
    EXPECT_FALSE(lines[0]->isVisible());
}

TEST(StartBlocksTest, OutsideTextsShowAsTyped)
{
    StartProblem problem(QStringLiteral("Apple said **no** <b>twice</b>"));
    auto* text = problem.findChild<QLabel*>(QStringLiteral("problemText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), QStringLiteral("Apple said **no** <b>twice</b>"));

    StartLabel label(QStringLiteral("Key file"), QStringLiteral("from **Team Keys**"));
    auto* title = label.findChild<QLabel*>(QStringLiteral("labelTitle"));
    auto* hint = label.findChild<QLabel*>(QStringLiteral("labelHint"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("KEY FILE"));
    EXPECT_EQ(hint->text(), QStringLiteral("from **Team Keys**"));
    EXPECT_EQ(hint->textFormat(), Qt::PlainText);
    EXPECT_EQ(StartLabel(QStringLiteral("Issuer ID")).findChild<QLabel*>(QStringLiteral("labelHint")), nullptr);
}

QWidget* tallContent(int height)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setMinimumHeight(height);
    return content;
}

TEST(StartPageTest, FooterAndCaptionOnlyWhenGiven)
{
    StartPage bare(640, QStringLiteral("Connect"), QStringLiteral("A line."), std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(bare.findChild<StartFooter*>(), nullptr);
    EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("stepCaption")), nullptr);

    StartPage full(640, QStringLiteral("**Connect**"), QStringLiteral("A line."), QStringLiteral("Stays here."),
                   QStringLiteral("Step 1 of 2"), nullptr);
    auto* footer = full.findChild<StartFooter*>();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->findChild<QLabel*>(QStringLiteral("footerText"))->text(), QStringLiteral("Stays here."));
    auto* caption = full.findChild<QLabel*>(QStringLiteral("stepCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Step 1 of 2"));
    EXPECT_EQ(full.findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("**Connect**"));
}

TEST(StartPageTest, ColumnKeepsItsWidthShrinksToFitAndIsCentred)
{
    StartPage page(640, QStringLiteral("Connect"), QStringLiteral("A line."), std::nullopt, std::nullopt,
                   tallContent(100));
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QWidget* column = page.column();
    EXPECT_EQ(column->width(), 640);
    EXPECT_EQ(column->x(), (page.viewport()->width() - 640) / 2);

    page.resize(600, 700);
    QCoreApplication::sendPostedEvents();
    QTest::qWait(10);
    EXPECT_EQ(column->width(), page.viewport()->width() - 2 * StartPage::kSidePadding);
    EXPECT_EQ(column->x(), StartPage::kSidePadding);
}

TEST(StartPageTest, ShortPageIsAtLeast480HighWithItsColumnCentred)
{
    StartPage page(640, QStringLiteral("Connect"), QStringLiteral("A line."), std::nullopt, std::nullopt, nullptr);
    page.resize(800, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QWidget* canvas = page.widget();
    const int pageHeight = canvas->layout()->totalHeightForWidth(canvas->width());
    EXPECT_EQ(pageHeight, StartPage::kMinimumHeight);
    QWidget* column = page.column();
    EXPECT_GT(column->y(), StartPage::kEndPadding);
    EXPECT_NEAR(column->y() + column->height() / 2.0, StartPage::kMinimumHeight / 2.0, 1);

    // A tall page grows and scrolls instead.
    StartPage tall(640, QStringLiteral("Connect"), QStringLiteral("A line."), std::nullopt, std::nullopt,
                   tallContent(900));
    tall.resize(800, 600);
    tall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall));
    EXPECT_EQ(tall.column()->y(), StartPage::kEndPadding);
    EXPECT_EQ(tall.widget()->height(), tall.column()->height() + 2 * StartPage::kEndPadding);
}

} // namespace
} // namespace qf
