#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

// What Qt shows for a tooltip text: rich text when it guesses so, else the text itself.
QString shownAsToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

TEST(PlainTextTest, LabelShowsMarkupLiterally)
{
    PlainLabel label(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text().size(), 8);
    label.setMaxLines(1);
    label.resize(400, 40);
    EXPECT_EQ(label.visibleLines(400), QStringList{QStringLiteral("<b>x</b>")});
}

TEST(PlainTextTest, ToolTipsShowOutsideTextLiterally)
{
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("<img src=x>"), QStringLiteral("<img src=x>")},
        {QStringLiteral("Tom & <i>Jerry</i>"), QStringLiteral("Tom & <i>Jerry</i>")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\nlines")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(shownAsToolTip(plainToolTip(c.text)), c.shown);
    }
    EXPECT_EQ(shownAsToolTip(plainToolTip(QStringLiteral("<img src=x>"))).size(), 11);
}

TEST(PlainTextTest, MenuTextKeepsEveryAmpersand)
{
    EXPECT_EQ(menuText(QStringLiteral("Tips & Tricks")), QStringLiteral("Tips && Tricks"));
    EXPECT_EQ(menuText(QStringLiteral("&&")), QStringLiteral("&&&&"));
}

TEST(PlainTextTest, BoldSpansEscapeEverythingElse)
{
    const struct
    {
        QString text;
        QString html;
    } cases[] = {
        {QStringLiteral("Run **Check** now"), QStringLiteral("Run <b>Check</b> now")},
        {QStringLiteral("a < b **&** c"), QStringLiteral("a &lt; b <b>&amp;</b> c")},
        {QStringLiteral("one ** left open"), QStringLiteral("one ** left open")},
        {QStringLiteral("**a** and **b**"), QStringLiteral("<b>a</b> and <b>b</b>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(boldSpansHtml(c.text), c.html);
    }
}

TEST(PlainTextTest, LineClampEndsTheLastLineWithAnEllipsis)
{
    PlainLabel label(QStringLiteral("A review that goes on and on about the app, far longer than any card "
                                    "could show on two lines of text, and then some more words besides."));
    label.setMaxLines(2);
    const QStringList lines = label.visibleLines(180);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_FALSE(lines[0].endsWith(QChar(0x2026)));
    EXPECT_EQ(label.heightForWidth(180), 2 * QFontMetrics(label.font()).lineSpacing() -
                                             QFontMetrics(label.font()).leading());

    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(label.visibleLines(180), QStringList{QStringLiteral("Short")});
}

} // namespace
} // namespace qf
