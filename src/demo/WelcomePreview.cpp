/*
 * Builds a static example card from literal texts: a header, a row of three figure tiles and one
 * suggestion with a partly filled bar. The constructor stacks what its three helpers return, then
 * joins the texts into one accessible name; the tile and suggestion constants feed both, so a
 * change to them reaches the eye and the screen reader together. The helpers also record the tiles
 * and the bar for the accessors, which therefore have content as soon as construction is over.
 */
#include "demo/WelcomePreview.h"

#include "demo/WelcomeParts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qf {

namespace {

// Written out, never formatted: the example reads the same in every locale and currency.
struct TileText
{
    Symbol symbol;
    const char16_t* title;
    const char16_t* value;
    const char16_t* change; // a change badge, or
    const char16_t* caption; // a caption after the value
};

// Each entry sets exactly one of change and caption. A null change is what selects the caption,
// both in the tile and in the spoken text.
constexpr TileText kTiles[] = {
    {Symbol::coins, u"Proceeds, 30 days", u"€1,284", u"12%", nullptr},
    {Symbol::arrowDown, u"First-time downloads", u"3,969", u"8%", nullptr},
    {Symbol::star, u"Rating", u"4.7", nullptr, u"1,220 ratings"},
};

constexpr char16_t kSuggestionTitle[] = u"Room for more search words in Japanese";
constexpr char16_t kSuggestionDetail[] =
    u"Japan · 83 downloads in 90 days. Search looks at the name, the subtitle and a hidden list of keywords.";
constexpr char16_t kKeywords[] = u"Hidden list of keywords";
constexpr char16_t kRoom[] = u"about 4 more words";
constexpr char16_t kPromise[] = u"After the next version goes live, Quillfen compares downloads before and after.";
constexpr qreal kKeywordShare = 0.61;

// No length is passed: fromUtf16 reads up to the terminating zero that each literal carries.
QString text(const char16_t* chars)
{
    return QString::fromUtf16(chars);
}

QFont semibold(FontRole role)
{
    // A local copy, so that the heavier weight stays with this one font.
    QFont font = Fonts::font(role);
    font.setWeight(QFont::DemiBold);
    return font;
}

PlainLabel* label(const QString& content, FontRole role, ColorRef color, QWidget* parent)
{
    auto* made = new PlainLabel(content, role, parent);
    made->setColor(color);
    return made;
}

// A symbol and a text side by side; the text wraps when asked to.
QWidget* symbolLabel(Symbol symbol, int size, ColorRef symbolColor, QWidget* text, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // At the top, so that the symbol stays beside the first line when the text wraps.
    row->addWidget(new SymbolIcon(symbol, size, symbolColor, holder), 0, Qt::AlignTop);
    // The text comes in with a parent of its own and moves under the holder here, so that the two
    // are laid out and deleted together.
    text->setParent(holder);
    row->addWidget(text, 1);
    return holder;
}

// The suggestion's symbol on a rounded teal wash.
QWidget* iconTile(QWidget* parent)
{
    auto* tile = new CardFrame(PaletteColor::teal, 0.12, 9, parent);
    tile->setBorder(false);
    tile->setFixedSize(36, 36);
    auto* icon = new SymbolIcon(Symbol::zoomOut, 18, PaletteColor::teal, tile);
    // Placed by hand, without a layout: 9 + 18 + 9 makes up the 36 of the tile, which centres the
    // icon.
    icon->setGeometry(9, 9, 18, 18);
    return tile;
}

} // namespace

WelcomePreview::WelcomePreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomePreview"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* card = new TintedCard(this);
    outer->addWidget(card);
    auto* content = new QWidget(card);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The parts are made as children of this widget; adding them to the column moves them under
    // content.
    column->addWidget(header());
    column->addWidget(tileRow());
    column->addWidget(sampleSuggestion());
    card->setContent(content);

    // One element for assistive tools: the card reads as all of its texts, and nothing inside
    // takes focus.
    QStringList spoken{QStringLiteral("EXAMPLE"), QStringLiteral("What Quillfen shows for one app")};
    // The first tile reads "Proceeds, 30 days: €1,284, up 12%" and the third "Rating: 4.7, 1,220
    // ratings". The word "up" says what the badge shows as a caret, so it belongs only to tiles
    // with a change.
    for (const TileText& tile : kTiles) {
        spoken << text(tile.title) + QStringLiteral(": ") + text(tile.value) + QStringLiteral(", ")
                      + (tile.change ? QStringLiteral("up ") + text(tile.change) : text(tile.caption));
    }
    spoken << text(kSuggestionTitle) << text(kSuggestionDetail)
           << text(kKeywords) + QStringLiteral(": ") + text(kRoom) << text(kPromise);
    setAccessibleName(spoken.join(QStringLiteral(". ")));
    setFocusPolicy(Qt::NoFocus);
    // Has to come after the whole card is built: findChildren searches all depths, but finds only
    // the widgets that exist by now.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
}

QWidget* WelcomePreview::header()
{
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new TealCapsule(QStringLiteral("EXAMPLE"), 8, holder), 0, Qt::AlignVCenter);
    // The stretch of 1 gives the text the spare width, while the capsule keeps its own size at the
    // leading edge.
    row->addWidget(label(QStringLiteral("What Quillfen shows for one app"), FontRole::detail,
                         PaletteColor::inkSecondary, holder),
                   1, Qt::AlignVCenter);
    return holder;
}

// Makes one card per entry of kTiles, in that order, each with a title line above a figure and its
// badge or caption. The cards belong to the returned holder; m_tiles only lists them.
QWidget* WelcomePreview::tileRow()
{
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const TileText& spec : kTiles) {
        auto* tile = new Card(12, holder);
        tile->setPadding(12);
        // Equal thirds whatever the texts ask for.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        tile->setSizePolicy(policy);

        auto* body = new QWidget(tile);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);

        auto* title = new FittedLabel(text(spec.title), Fonts::detail(), 0.8, body);
        title->setColor(PaletteColor::inkSecondary);
        auto* titleRow = new QWidget(body);
        auto* titleLine = new QHBoxLayout(titleRow);
        titleLine->setContentsMargins(0, 0, 0, 0);
        titleLine->setSpacing(5);
        titleLine->addWidget(new SymbolIcon(spec.symbol, 14, PaletteColor::inkSecondary, titleRow), 0,
                             Qt::AlignVCenter);
        titleLine->addWidget(title, 1, Qt::AlignVCenter);
        column->addWidget(titleRow);

        auto* value = new PlainLabel(text(spec.value), FontRole::figure, body);
        value->setColor(PaletteColor::ink);
        // A plain label's baseline is taken as its font's ascent. The badge has padding above its
        // text, so it works out its own.
        const int valueBaseline = value->fontMetrics().ascent();
        QWidget* after = nullptr;
        int afterBaseline = 0;
        if (spec.change) {
            auto* badge = new TealCapsule(Symbol::caretUp, 12, text(spec.change), 7, body);
            afterBaseline = badge->baseline();
            after = badge;
        } else {
            auto* caption = label(text(spec.caption), FontRole::detail, PaletteColor::inkSecondary, body);
            afterBaseline = caption->fontMetrics().ascent();
            after = caption;
        }
        // The row takes both widgets over from body, their parent up to here. The baselines are
        // numbers taken once, so a later change of font would leave them stale.
        column->addWidget(new FigureRow(value, valueBaseline, after, afterBaseline, body));

        tile->setContent(body);
        row->addWidget(tile, 1);
        m_tiles.append(tile);
    }
    return holder;
}

// Lays the icon beside a column of title, detail, keyword line, bar, rule and promise. The three
// long texts wrap, so the card's height follows from its width.
QWidget* WelcomePreview::sampleSuggestion()
{
    auto* card = new Card(14, this);
    card->setPadding(16);
    auto* body = new QWidget(card);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconTile(body), 0, Qt::AlignTop);

    // Made without a parent widget; addLayout below ties it to body's layout, before it gets any
    // widgets.
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    row->addLayout(column, 1);

    auto* title = label(text(kSuggestionTitle), FontRole::sectionTitle, PaletteColor::ink, body);
    title->setWordWrap(true);
    column->addWidget(title);

    auto* detail = label(text(kSuggestionDetail), FontRole::text, PaletteColor::inkSecondary, body);
    detail->setWordWrap(true);
    column->addWidget(detail);

    auto* keywords = new QWidget(body);
    auto* keywordRow = new QHBoxLayout(keywords);
    keywordRow->setContentsMargins(0, 2, 0, 0);
    keywordRow->setSpacing(8);
    keywordRow->addWidget(label(text(kKeywords), FontRole::detail, PaletteColor::inkSecondary, keywords));
    // Takes up the spare width, so that the room text ends at the trailing edge.
    keywordRow->addStretch(1);
    auto* room = label(text(kRoom), FontRole::detail, PaletteColor::teal, keywords);
    room->setFont(semibold(FontRole::detail));
    keywordRow->addWidget(room);
    column->addWidget(keywords);

    m_bar = new KeywordBar(kKeywordShare, body);
    column->addWidget(m_bar);

    column->addWidget(new RuleLine(body));

    auto* promise = label(text(kPromise), FontRole::detail, PaletteColor::inkSecondary, body);
    promise->setWordWrap(true);
    column->addWidget(symbolLabel(Symbol::chartLineUp, 14, PaletteColor::teal, promise, body));

    card->setContent(body);
    return card;
}

KeywordBar::KeywordBar(qreal share, QWidget* parent)
    : QWidget(parent), m_share(share)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // As the paint code looks its colours up anew, a repaint is enough when the theme changes.
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

// The share is a fraction of the current width: 0.61 of a bar 300 wide fills 183. The rectangle
// starts at the left in both layout directions, since the mirroring is done in paintEvent; code
// that reads it in a right-to-left layout gets the unmirrored one.
QRectF KeywordBar::fillRect() const
{
    return QRectF(0, 0, width() * m_share, height());
}

void KeywordBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the height makes both ends full half circles, 4 for a bar of 8.
    const qreal radius = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(track, Palette::slateWash());
    QRectF fill = fillRect();
    // Right to left, the leading edge is the right one. The fill keeps its width and moves until
    // it ends there: 183 of 300 then covers 117 to 300.
    if (layoutDirection() == Qt::RightToLeft)
        fill.moveRight(width());
    QPainterPath filled;
    filled.addRoundedRect(fill, radius, radius);
    p.fillPath(filled, Palette::slate());
}

} // namespace qf
