/*
 * Builds one release's page as a single column of widgets, each made by a local helper that
 * returns a widget for the caller's layout to adopt. The constructor reads the published value
 * once, derives one store-page model and uses it twice, for the header's store line and for the
 * block further down. Header, cards and chart row are added for every release, while the
 * addressed, store-page and suggestion sections depend on their models. After that the constructor
 * wires a single later update, the reviews line, which it finds by object name, so the header has
 * to be in place first.
 */
#include "dashboard/release/SummaryTab.h"

#include "dashboard/DashboardState.h"
#include "dashboard/VerdictStyle.h"
#include "dashboard/nextversion/ReleaseNoteEditor.h"
#include "dashboard/nextversion/StatusGlyph.h"
#include "dashboard/nextversion/VersionDiffView.h"
#include "dashboard/release/MetricCard.h"
#include "dashboard/release/ReleaseCards.h"
#include "dashboard/release/ReleaseDownloadsChart.h"
#include "dashboard/release/SummaryModel.h"
#include "dashboard/suggestions/EvidenceIcons.h"
#include "dashboard/suggestions/FixResultView.h"
#include "dashboard/suggestions/SuggestionCardModel.h"
#include "insight/ReleaseTexts.h"
#include "setup/WrappingLabel.h"
#include "sync/SyncController.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

// Layout measures of the page. The chart card's height is a minimum, so the row can grow with its
// neighbour, while the side column's width is fixed.
constexpr int kPageSpacing = 24;
constexpr int kHeaderSpacing = 10;
constexpr int kTextWidth = 820;
constexpr int kLineIcon = 14;
constexpr int kChartRowSpacing = 20;
constexpr int kChartCardHeight = 300;
constexpr int kSideColumnWidth = 300;
constexpr int kCardPadding = 16;
constexpr qreal kCardRadius = 14;

// A capsule behind a row of content: a fill and an outline, each in a colour at an opacity.
class Capsule : public QWidget
{
public:
    // Without a fill only the outline is painted, and fillOpacity then has no effect. The row
    // layout made here is the one add() appends to.
    Capsule(std::optional<ColorRef> fill, qreal fillOpacity, ColorRef stroke, qreal strokeOpacity)
        : m_fill(fill), m_fillOpacity(fillOpacity), m_stroke(stroke), m_strokeOpacity(strokeOpacity)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 10, 4);
        row->setSpacing(5);
    }

    // The cast relies on the constructor having installed a QHBoxLayout, so the capsule must keep
    // that layout.
    void add(QWidget* item) { static_cast<QHBoxLayout*>(layout())->addWidget(item, 0, Qt::AlignVCenter); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole stroke
        // inside the widget, where it would otherwise be clipped. At a height of 24 the shape is
        // 23 high and its ends have a radius of 11.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
        // The fill comes first so that the outline is drawn over its edge.
        if (m_fill)
            p.fillPath(shape, m_fill->resolve(m_fillOpacity));
        p.setPen(QPen(m_stroke.resolve(m_strokeOpacity), 1));
        p.drawPath(shape);
    }

private:
    std::optional<ColorRef> m_fill;
    qreal m_fillOpacity;
    ColorRef m_stroke;
    qreal m_strokeOpacity;
};

// Returns the label it was given, so that a call can stand inside addWidget().
PlainLabel* wrapped(PlainLabel* label)
{
    label->setWordWrap(true);
    return label;
}

// Constructing the box with an owner installs it as that widget's layout, so the owner must not
// have one already. The margins are cleared because Qt would otherwise apply the style's defaults
// and nested rows would drift out of line.
template <class Box>
Box* tightBox(QWidget* owner, int spacing)
{
    auto* box = new Box(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

QHBoxLayout* hBox(QWidget* owner, int spacing)
{
    return tightBox<QHBoxLayout>(owner, spacing);
}

QVBoxLayout* vBox(QWidget* owner, int spacing)
{
    return tightBox<QVBoxLayout>(owner, spacing);
}

// A widget on the first line of a text that may wrap, before it or after it, its top moved down
// by shift; the row stops at maxWidth.
QWidget* besideText(QWidget* lead, int shift, QWidget* text, int maxWidth, const char* name, int spacing = 6,
                    bool leadFirst = true)
{
    auto* row = new QWidget;
    row->setObjectName(QLatin1String(name));
    QHBoxLayout* box = hBox(row, spacing);
    // The limit sits on the text, so that the row's layout asks for its height at the width it gets.
    text->setMaximumWidth(maxWidth - lead->sizeHint().width() - spacing);
    // The lead sits in a column of its own, so its top margin moves the lead alone and leaves the
    // text where it is.
    auto* leadBox = new QVBoxLayout;
    // The shift is negative when the lead is taller than the space it is fitted to. An ascent of
    // 12 and a button of 16 give -4, which becomes 0 and leaves the lead at the top of the row.
    leadBox->setContentsMargins(0, std::max(0, shift), 0, 0);
    leadBox->addWidget(lead, 0, Qt::AlignTop);
    if (leadFirst) {
        // Here the text takes the row's width up to its maximum, and the closing stretch receives
        // what is left beyond that.
        box->addLayout(leadBox);
        box->addWidget(text, 1);
        box->addStretch(0);
    } else {
        // The text keeps its own width so that what trails it follows its end.
        box->addWidget(text);
        box->addLayout(leadBox);
        box->addStretch(1);
    }
    return row;
}

// A label of the header: a 14-point symbol on the middle of the first line of a text in
// secondary ink that wraps rather than truncates.
QWidget* iconLine(QWidget* icon, const QString& text, const char* name, const char* textName)
{
    // The text label carries its own object name beside the row's, so that code outside can find
    // it and replace its text.
    auto* words = new WrappingLabel(text, FontRole::text);
    words->setObjectName(QLatin1String(textName));
    words->setColor(PaletteColor::inkSecondary);
    const int shift = (QFontMetrics(words->font()).height() - kLineIcon) / 2;
    return besideText(icon, shift, words, kTextWidth, name);
}

// The capsule has an outline and no fill, which sets it apart from the filled verdict pill it
// stands beside. The info button follows outside the outline.
QWidget* swingChipView(const SwingChip& chip)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("swingChip"));
    QHBoxLayout* box = hBox(row, 6);
    auto* capsule = new Capsule(std::nullopt, 0, PaletteColor::inkSecondary, 0.35);
    capsule->add(namedLabel(chip.label, FontRole::detail, "swingLabel", PaletteColor::inkSecondary, true));
    box->addWidget(capsule, 0, Qt::AlignVCenter);
    auto* info = new InfoButton(chip.explanation);
    info->setObjectName(QStringLiteral("swingInfo"));
    box->addWidget(info, 0, Qt::AlignVCenter);
    return row;
}

QWidget* verdictRow(const ReleaseEvent& event, const icu::Locale& locale)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("verdictRow"));
    QHBoxLayout* box = hBox(row, 8);
    box->addWidget(verdictPill(event.verdict), 0, Qt::AlignVCenter);
    // A release for which swingChip() gives nothing shows the pill alone; the stretch after it
    // keeps the row's content at the leading edge.
    if (const std::optional<SwingChip> chip = swingChip(event, locale))
        box->addWidget(swingChipView(*chip), 0, Qt::AlignVCenter);
    box->addStretch(1);
    return row;
}

// The headline with its info button standing on the headline's first baseline.
QWidget* headlineRow(const ReleaseEvent& event, const icu::Locale& locale)
{
    auto* text = new WrappingLabel(headline(event, locale), FontRole::display);
    text->setObjectName(QStringLiteral("headline"));
    auto* info = new InfoButton(headlineInfoText(event, locale));
    info->setObjectName(QStringLiteral("headlineInfo"));
    // The button's bottom edge lands on the baseline: with an ascent of 30 and a button 16 high
    // the shift is 14, and 14 + 16 = 30. Only the first line's metrics count, so the button stays
    // there when the headline wraps.
    const int shift = QFontMetrics(text->font()).ascent() - info->sizeHint().height();
    return besideText(info, shift, text, kTextWidth, "headlineRow", 10, false);
}

QWidget* summaryHeader(DashboardState& state, const ReleaseEvent& event, const QList<ReleaseEvent>& events,
                       const StorePageModel& store, const icu::Locale& locale)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("summaryHeader"));
    QVBoxLayout* column = vBox(header, kHeaderSpacing);
    column->addWidget(verdictRow(event, locale));
    column->addWidget(headlineRow(event, locale));
    column->addWidget(wrapped(namedLabel(comparedText(event, locale), FontRole::text, "compared", PaletteColor::inkSecondary)));
    if (store.headerLine)
        column->addWidget(iconLine(new StatusGlyph(StatusGlyph::Kind::diff, kLineIcon, PaletteColor::teal),
                                   *store.headerLine, "storePageLine", "storePageText"));
    // The name reviewsText is a contract with the SummaryTab constructor, which looks the label up
    // by it to refresh the line. Renaming it here alone would leave that lookup with a null
    // pointer.
    column->addWidget(iconLine(accentIcon(Symbol::star, kLineIcon),
                               reviewsSinceLine(event, events, state.reviews(), locale), "reviewsLine",
                               "reviewsText"));
    return header;
}

// Hands back two things: the card as the result and its content layout through column, which must
// not be null. The layout belongs to the card, so callers only add to it.
CardFrame* paddedCard(ColorRef fill, qreal opacity, const char* name, int spacing, QVBoxLayout** column)
{
    auto* card = new CardFrame(fill, opacity, kCardRadius);
    card->setObjectName(QLatin1String(name));
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    (*column)->setSpacing(spacing);
    return card;
}

QWidget* summarySideColumn(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale)
{
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("summarySideColumn"));
    // The fixed width leaves all the remaining room in the row to the chart card.
    side->setFixedWidth(kSideColumnWidth);
    QVBoxLayout* column = vBox(side, 14);

    QVBoxLayout* stepRows = nullptr;
    CardFrame* step = paddedCard(PaletteColor::teal, 0.12, "nextStepCard", 8, &stepRows);
    stepRows->addWidget(namedLabel(QStringLiteral("Next step"), FontRole::sectionTitle, "nextStepTitle"));
    stepRows->addWidget(
        wrapped(namedLabel(nextSteps(event, currentTime(), locale), FontRole::text, "nextStepText", PaletteColor::inkSecondary)));
    // The card is stretched to fill the column, so this spare room at its end holds the title and
    // text at the top.
    stepRows->addStretch(1);
    // With a stretch of 1 here and none on the note block, the step card absorbs the extra height
    // of the row and the note keeps its own.
    column->addWidget(step, 1);

    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("noteBlock"));
    QVBoxLayout* noteRows = vBox(note, 8);
    noteRows->addWidget(namedLabel(QStringLiteral("Your note"), FontRole::sectionTitle, "noteTitle"));
    noteRows->addWidget(releaseNoteEditor(state, event.id, notePrompt(event, locale), note));
    column->addWidget(note);
    return side;
}

QWidget* chartRow(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("summaryChartRow"));
    QHBoxLayout* box = hBox(row, kChartRowSpacing);
    QVBoxLayout* chartRows = nullptr;
    CardFrame* chartCard = paddedCard(PaletteColor::surface, 1.0, "summaryChartCard", 0, &chartRows);
    chartCard->setMinimumHeight(kChartCardHeight);
    // For an app without an entry, value() gives a default-constructed table, so the chart model
    // is built either way.
    const DayTable downloads = state.sync().d().downloads.value(event.appleID);
    chartRows->addWidget(
        new ReleaseDownloadsChart(releaseDownloadsChartModel(event, downloads, currentTime(), locale), state));
    box->addWidget(chartCard, 1);
    box->addWidget(summarySideColumn(state, event, locale));
    return row;
}

// Expects at least one result; with an empty list it would show a heading over nothing, which is
// why the constructor checks first.
QWidget* addressedSection(const AddressedResults& addressed, const icu::Locale& locale)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("addressedSection"));
    QVBoxLayout* column = vBox(section, 10);
    PlainLabel* heading = namedLabel(addressed.heading, FontRole::detail, "addressedHeading", PaletteColor::inkSecondary, true);
    // A label's font is handed out read-only, so the letter spacing is set on a copy that is then
    // given back.
    QFont font = heading->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    column->addWidget(heading);
    for (const Brain::FixResult& result : addressed.results)
        column->addWidget(new FixResultView(result, locale));
    return section;
}

// Returns null when there is nothing to show, so the caller must test the result before adding it.
// For diffView the diff must hold a value, since it is dereferenced without a check; that depends
// on the store model having been built from the same diff.
QWidget* storePageBlock(const ReleaseEvent& event, const StorePageModel& store,
                        const std::optional<Brain::VersionDiff>& diff)
{
    switch (store.block) {
    case StorePageModel::Block::none:
        return nullptr;
    case StorePageModel::Block::unchanged:
        return wrapped(namedLabel(store.unchangedText, FontRole::text, "storePageUnchanged", PaletteColor::inkSecondary));
    case StorePageModel::Block::diffView:
        break;
    }
    // A release with no previous version passes an empty string for it.
    auto* view = new VersionDiffView(*diff, event.version, event.previousVersion.value_or(QString()), false);
    view->setObjectName(QStringLiteral("storePageDiff"));
    return view;
}

QWidget* kindIcon(Suggestion::Kind kind, int size)
{
    const KindGlyph glyph = kindGlyph(kind);
    QWidget* icon = nullptr;
    // The glyph is either a Symbol or an EvidenceIcon. If a further alternative were added,
    // std::get below would throw for it, so this branch would have to grow as well.
    if (const Symbol* symbol = std::get_if<Symbol>(&glyph))
        icon = new SymbolIcon(*symbol, size, PaletteColor::coral);
    else
        icon = new EvidenceIconView(std::get<EvidenceIcon>(glyph), size, PaletteColor::coral);
    icon->setObjectName(QStringLiteral("topSuggestionIcon"));
    return icon;
}

QWidget* topSuggestionBox(DashboardState& state, const TopSuggestion& top)
{
    QVBoxLayout* rows = nullptr;
    CardFrame* box = paddedCard(PaletteColor::coral, 0.08, "topSuggestionBox", 8, &rows);

    auto* header = new QWidget;
    QHBoxLayout* headerBox = hBox(header, 8);
    headerBox->addWidget(kindIcon(top.kind, 18), 0, Qt::AlignVCenter);
    headerBox->addWidget(namedLabel(QStringLiteral("Top suggestion"), FontRole::sectionTitle, "topSuggestionTitle"), 0,
                         Qt::AlignVCenter);
    headerBox->addStretch(1);
    // The state, not the button, is the receiver of the click, so a queued click is still
    // delivered if the button is gone by then.
    auto* seeAll = new HoverButton(top.seeAll);
    seeAll->setObjectName(QStringLiteral("seeAllSuggestions"));
    seeAll->setColor(PaletteColor::teal);
    seeAll->setAnchor(ScaleAnchor::leading);
    // Queued: the Suggestions tab replaces the page this button sits on.
    QObject::connect(seeAll, &QAbstractButton::clicked, &state, [&state] { state.setTab(AppTab::suggestions); },
                     Qt::QueuedConnection);
    headerBox->addWidget(seeAll, 0, Qt::AlignVCenter);
    rows->addWidget(header);

    rows->addWidget(wrapped(namedLabel(top.title, FontRole::text, "suggestionTitle", std::nullopt, true)));
    rows->addWidget(wrapped(namedLabel(top.next, FontRole::text, "suggestionNext", PaletteColor::teal)));
    return box;
}

} // namespace

// One colour serves all parts at different strengths: 13 percent for the fill, 42 percent for the
// outline and the plain colour for icon and title.
QWidget* verdictPill(Verdict verdict)
{
    const PaletteColor colour = verdictColor(verdict);
    auto* pill = new Capsule(colour, 0.13, colour, 0.42);
    pill->setObjectName(QStringLiteral("verdictPill"));
    auto* icon = new SymbolIcon(verdictSymbol(verdict), 12, colour);
    icon->setObjectName(QStringLiteral("verdictIcon"));
    pill->add(icon);
    pill->add(namedLabel(verdictTitle(verdict), FontRole::detail, "verdictTitle", colour, true));
    return pill;
}

SummaryTab::SummaryTab(DashboardState& state, const ReleaseEvent& event, const std::optional<Finding>& finding,
                       const QList<ReleaseEvent>& events, const icu::Locale& locale, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("summaryTab"));
    QVBoxLayout* column = vBox(this, kPageSpacing);
    const Derived& d = state.sync().d();
    // Looked up with constFind() rather than value(), so that a release with no diff stays
    // distinct from one whose diff is empty.
    const auto found = d.releaseDiffs.constFind(event.id);
    const std::optional<Brain::VersionDiff> diff =
        found != d.releaseDiffs.cend() ? std::optional(*found) : std::nullopt;
    const StorePageModel store = storePageModel(event, diff);

    // Adding the header to this widget's layout makes it a child at once, which the search for the
    // reviews label below depends on.
    column->addWidget(summaryHeader(state, event, events, store, locale));
    // The reviews are queried apart from the derived value, so new ones update their line alone.
    auto* reviews = findChild<PlainLabel*>(QStringLiteral("reviewsText"));
    // The label is the connection's context, so the update ends when the label is destroyed. The
    // release, the list and the locale are copied because the constructor's references may not
    // last until the signal; the state is held by reference and must outlive the page.
    connect(&state, &DashboardState::reviewsChanged, reviews, [&state, reviews, event, events, locale] {
        reviews->setText(reviewsSinceLine(event, events, state.reviews(), locale));
    });
    column->addWidget(cardGrid(200, releaseCards(event, d.base, locale), "summaryCards"));
    column->addWidget(chartRow(state, event, locale));

    // An app without results yields a default value here, and the section is left out when none of
    // them belong to this release.
    const AddressedResults addressed = addressedResults(event, d.results.value(event.appleID));
    if (!addressed.results.isEmpty())
        column->addWidget(addressedSection(addressed, locale));

    if (QWidget* block = storePageBlock(event, store, diff))
        column->addWidget(block);

    // Whether the box appears is decided by topSuggestion() from the finding, which may itself be
    // absent.
    if (const std::optional<TopSuggestion> top = topSuggestion(finding))
        column->addWidget(topSuggestionBox(state, *top));
}

} // namespace qf
