/*
 * Checks that text reaches labels, tooltips, menus and bold-span HTML with its characters intact,
 * and that a PlainLabel clamps, measures and colours its text consistently. The text helpers are
 * compared with literal strings, tooltips after a pass through Qt's own guess at rich text. The
 * label tests ask visibleLines and heightForWidth, and hold the answers against font metrics or a
 * second label with the same settings. Only the selection test shows a window, because it counts
 * pixels.
 */
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qf {
namespace {

// What Qt shows for a tooltip text: rich text when it guesses so, else the text itself.
QString shownAsToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    // Parsing and reading back drops tags and decodes entities: escaped "&lt;b&gt;" comes out as
    // "<b>", while a tag left live is lost and the comparison fails.
    doc.setHtml(text);
    return doc.toPlainText();
}

TEST(PlainTextTest, LabelShowsMarkupLiterally)
{
    PlainLabel label(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // Three characters of opening tag, one letter and four of closing tag: nothing was stripped
    // when the text was stored.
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
        // What the user must read, not what plainToolTip returns, so the helper may escape in
        // whatever way it likes.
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
    // Qt menus take a single & as the mark of a shortcut letter and show && as one &. Each & is
    // therefore doubled, and two in the input become four.
    EXPECT_EQ(menuText(QStringLiteral("Tips & Tricks")), QStringLiteral("Tips && Tricks"));
    EXPECT_EQ(menuText(QStringLiteral("&&")), QStringLiteral("&&&&"));
}

TEST(PlainTextTest, BoldSpansEscapeEverythingElse)
{
    // The second case needs escaping both outside a span (< to &lt;) and inside one (& to &amp;),
    // so the only live tags are those the function adds. A ** without a partner stays as typed.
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
    // U+2026 is the ellipsis as one character, not three dots. It belongs on the last visible line
    // alone.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_FALSE(lines[0].endsWith(QChar(0x2026)));
    // Line spacing is the font's height plus its leading, and no leading follows the last line.
    // With a height of 15 and a leading of 2, two lines take 2 × 17 − 2 = 32.
    EXPECT_EQ(label.heightForWidth(180), 2 * QFontMetrics(label.font()).lineSpacing() -
                                             QFontMetrics(label.font()).leading());

    // The limit of two still holds, but text that fits on one line gets neither a second line nor
    // an ellipsis.
    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(label.visibleLines(180), QStringList{QStringLiteral("Short")});
}

// A label keeps its heights per width, and answers anew once what it shows or how changes.
TEST(PlainTextTest, HeightFollowsEveryChangeOfTheLabel)
{
    const QString words = QStringLiteral("Several words that wrap onto more lines as the label narrows down");
    PlainLabel label(words);
    label.setWordWrap(true);
    // Copies each setting that the changes below touch. A new kind of change needs its setting
    // copied here too, or the twin measures a different label.
    const auto fresh = [&](int width) {
        // Measured by a label that never answered before.
        PlainLabel twin(label.text());
        twin.setFont(label.font());
        twin.setWordWrap(label.wordWrap());
        twin.setContentsMargins(label.contentsMargins());
        twin.setMargin(label.margin());
        twin.setIndent(label.indent());
        twin.setMaxLines(label.maxLines());
        return twin.heightForWidth(width);
    };
    const int narrow = label.heightForWidth(120);
    EXPECT_GT(narrow, label.heightForWidth(2000));
    // Asked again after another width, 120 must still give its first answer.
    EXPECT_EQ(label.heightForWidth(120), narrow);

    // The changes run in this order on the same label and pile up, so each is measured on top of
    // the ones before it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"text", [&] { label.setText(words + u' ' + words); }},
        {"font", [&] {
             QFont font = label.font();
             font.setPointSizeF(font.pointSizeF() * 2);
             label.setFont(font);
         }},
        {"contents margins", [&] { label.setContentsMargins(0, 10, 0, 10); }},
        {"margin", [&] { label.setMargin(6); }},
        {"indent", [&] { label.setIndent(50); }},
        {"line clamp", [&] { label.setMaxLines(2); }},
        {"no wrapping", [&] {
             // The limit of two from the previous step is still in force, so it is taken back
             // together with the wrapping.
             label.setMaxLines(0);
             label.setWordWrap(false);
         }},
    };
    for (const auto& [what, change] : changes) {
        // Asking just before the change makes the label keep a height for 120, which it would
        // wrongly repeat if the change did not discard it.
        const int before = label.heightForWidth(120);
        change();
        EXPECT_EQ(label.heightForWidth(120), fresh(120)) << what;
        // Without this, a change that leaves the height alone would pass even on a stale answer.
        EXPECT_NE(label.heightForWidth(120), before) << what;
    }
}

// Selected text in a coloured label reads in the palette's selected-text colour on the
// selection, not in the label's own colour, which may not show on it.
TEST(PlainTextTest, SelectedTextOfAColouredLabelTakesTheSelectionsColours)
{
    PlainLabel label(QStringLiteral("MMMM"));
    QFont font = label.font();
    // Large bold letters have strokes several pixels thick, so many pixels carry the pure text
    // colour and not an antialiased mix.
    font.setPixelSize(40);
    font.setBold(true);
    label.setFont(font);
    label.setColor(PaletteColor::teal);
    label.setSelectable(true);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    label.setSelection(0, int(label.text().size()));
    // Without a selection the pixel counts below would measure ordinary text.
    ASSERT_TRUE(label.hasSelectedText());

    const QPalette palette = label.palette();
    EXPECT_EQ(palette.color(QPalette::WindowText), ColorRef(PaletteColor::teal).resolve());
    EXPECT_EQ(palette.color(QPalette::HighlightedText), QApplication::palette(&label).color(QPalette::HighlightedText));
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor selected = palette.color(QPalette::HighlightedText);
    const QColor own = palette.color(QPalette::WindowText);
    ASSERT_NE(selected, own);
    // Sum of the channel differences, from 0 to 765. A pixel of (250, 250, 250) is 15 away from
    // white and counts as white under the limit of 30.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QImage image = label.grab().toImage();
    int inSelected = 0;
    int inOwn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            inSelected += distance(c, selected) < 30 ? 1 : 0;
            // The selection's background may itself be close to the label's colour. Such pixels
            // are background, not letters, so they are left out.
            inOwn += distance(c, own) < 30 && distance(c, highlight) >= 30 ? 1 : 0;
        }
    }
    EXPECT_GT(inSelected, 50);
    EXPECT_EQ(inOwn, 0);
}

} // namespace
} // namespace qf
