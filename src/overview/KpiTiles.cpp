/*
 * Turns a portfolio overview into the row of key-figure cards and lets their numbers roll when one
 * set of cards replaces another. The kpiTiles function gathers sums, left-out currencies and
 * footnotes from the small calculating functions, then hands a TileText per figure to tile, which
 * lays out label, figure, change and footnote. Amounts cover converted sales, so the list from
 * unconvertedSales decides both whether a money figure is shown and whether it may be compared
 * with the previous period. To animate a replacement, tileNumbers has to read the old cards before
 * they go, and rollTileNumbers then runs on the new ones; both find a number by its card's title
 * and its label's object name.
 */
#include "overview/KpiTiles.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "overview/OverviewView.h"
#include "overview/TileGrid.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/NumberRoll.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {
namespace {

constexpr int kDonutSize = 84;

struct Totals
{
    double proceeds = 0;
    qint64 downloads = 0;
};

// Sums every app row, including rows with nothing converted, whose downloads count here although
// revenuePerDownload skips them.
Totals totalsOf(const PortfolioOverview& overview)
{
    Totals totals;
    for (const PortfolioOverview::AppRow& row : overview.apps) {
        totals.proceeds += row.proceeds;
        totals.downloads += row.downloads;
    }
    return totals;
}

// Without downloads the result is 0 rather than a division by zero: 120 from 40 downloads gives 3,
// 120 from none gives 0.
double perDownload(double proceeds, qint64 downloads)
{
    return downloads >= 1 ? proceeds / double(downloads) : 0;
}

// A tile's change against the previous period, and the share its note rolls by.
struct TileChange
{
    ChangeLine line;
    // When empty, the note keeps its plain text and no rolling number is attached to it.
    std::optional<double> ratio;
};

TileChange tileChange(double previous, double current, const QString& previousLabel, const icu::Locale& locale)
{
    return {changeLine(previous, current, previousLabel, locale), changeRatio(previous, current)};
}

// "–": the two periods' figures cover different parts and set against each other say nothing.
TileChange noChange(const QString& previousLabel)
{
    return {{{QStringLiteral("\u2013"), PaletteColor::inkSecondary}, QStringLiteral("vs ") + previousLabel},
            std::nullopt};
}

// A change of money between periods that leave out different unconverted sales compares unlike
// parts: "–" then. Periods that leave out the same currencies compare their converted parts.
TileChange moneyChange(double previous, double current, const QString& previousLabel, const QStringList& leftOut,
                       const QStringList& previousLeftOut, const icu::Locale& locale)
{
    // The lists are compared element by element, so both have to be in the same order;
    // unconvertedSales sorts the current one. With EUR left out of both periods, 100 to 120 is
    // shown as a change; with EUR left out of only one of them, it becomes a dash.
    if (leftOut == previousLeftOut)
        return tileChange(previous, current, previousLabel, locale);
    return noChange(previousLabel);
}

QWidget* changeLineWidget(const TileChange& change, const icu::Locale& locale)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("kpiChange"));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Tabular digits share one width, so the note doesn't jitter while its percentage rolls.
    QFont font = Fonts::tabular(FontRole::detail);
    font.setWeight(QFont::DemiBold);
    auto* note = new PlainLabel(change.line.note.text);
    note->setObjectName(QStringLiteral("kpiChangeNote"));
    note->setFont(font);
    note->setColor(change.line.note.color);
    if (change.ratio)
        NumberRoll::of(note)->show(*change.ratio, [locale](double ratio) { return signedPercent(ratio, locale); });
    row->addWidget(note);
    auto* versus = new PlainLabel(change.line.versus);
    versus->setObjectName(QStringLiteral("kpiChangeVersus"));
    versus->setFont(font);
    versus->setColor(PaletteColor::inkSecondary);
    versus->setMaxLines(1);
    // The ignored width keeps a long period label from widening the tile: the note takes the width
    // it needs and this label fills what is left, on one line.
    versus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(versus, 1);
    return block;
}

// Up to two texts in grey, each wrapped and shown whole, two lines always reserved: where a
// narrow tile needs more, the tile grows and its row with it.
QWidget* footnoteWidget(const QString& text)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("kpiFootnote"));
    block->setAccessibleName(text);
    // Reserving two lines even for a short or empty text keeps footnotes of neighbouring tiles
    // equally tall. It is a minimum, so wrapped text can still make the block higher.
    block->setMinimumHeight(2 * QFontMetrics(Fonts::detail()).lineSpacing());
    block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QStringList lines = text.split(u'\n');
    // Each newline starts a label of its own and a third line or later is dropped, so callers put
    // the most important text first. The accessible name above still holds the whole text.
    for (const QString& line : lines.mid(0, 2)) {
        auto* label = new PlainLabel(line, FontRole::detail);
        label->setObjectName(QStringLiteral("kpiFootnoteLine"));
        label->setColor(PaletteColor::inkSecondary);
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(label);
    }
    column->addStretch(1);
    return block;
}

int labelRowHeight()
{
    // Measured once from a throwaway button and kept for later calls. Being a widget, the button
    // needs the application object to exist at the first call.
    static const int height = InfoButton(QStringLiteral(" ")).sizeHint().height();
    return height;
}

// What one tile shows. An empty change leaves the change row out altogether, which differs from
// the dash of noChange, where a previous period exists but can't be compared.
struct TileText
{
    QString title;
    std::optional<QString> explanation;
    std::optional<double> figure; // none: "–"
    NumberRoll::Format format;
    std::optional<TileChange> change;
    QString footnote;
};

// Builds one card from top to bottom: label, figure, optional change and footnote, with a stretch
// taking the spare height. The object names and the accessible name set here are what tileRolls
// searches for, so renaming one stops the numbers from rolling.
QWidget* tile(const TileText& text, ColorRef fill, qreal opacity, const icu::Locale& locale)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("kpiContent"));
    // A minimum and not a fixed height, so that a footnote that wraps past its two lines can make
    // the tile grow.
    content->setMinimumHeight(OverviewView::tileHeight);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QWidget* label = tileLabel(text.title, text.explanation);
    // Tiles without an information button keep their figure on the same line as those with one.
    label->setFixedHeight(std::max(label->sizeHint().height(), labelRowHeight()));
    column->addWidget(label);
    auto* figure = new PlainLabel(QString(), FontRole::figure);
    figure->setObjectName(QStringLiteral("kpiFigure"));
    figure->setMaxLines(1);
    // Ignoring the text's own width keeps a long amount from forcing its column wider.
    figure->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (text.figure)
        NumberRoll::of(figure)->show(*text.figure, text.format);
    else
        NumberRoll::of(figure)->showText(QStringLiteral("\u2013"));
    column->addWidget(figure);
    if (text.change)
        column->addWidget(changeLineWidget(*text.change, locale));
    column->addWidget(footnoteWidget(text.footnote));
    column->addStretch(1);
    CardFrame* card = cardStyle(content, fill);
    card->setFill(fill, opacity);
    card->setObjectName(QStringLiteral("kpiTile"));
    // The title doubles as the card's part of the key in tileRolls, so titles have to differ
    // between tiles and stay the same from one build to the next.
    card->setAccessibleName(text.title);
    return card;
}

// Each rolling number of the tiles under `holder`, by its tile's title and its own name.
QHash<QString, NumberRoll*> tileRolls(const QWidget* holder)
{
    // Keys look like "Proceeds|kpiFigure" and "Proceeds|kpiChangeNote". A second label with the
    // same key would replace the first.
    QHash<QString, NumberRoll*> rolls;
    for (QLabel* label : holder->findChildren<QLabel*>()) {
        NumberRoll* roll = NumberRoll::find(label);
        QWidget* card = label->parentWidget();
        // The label sits at some depth inside its card, so the walk goes up until it meets a tile.
        // Labels outside such a card, those of the share tile among them, end at null and are
        // skipped.
        while (card && card->objectName() != QStringLiteral("kpiTile"))
            card = card->parentWidget();
        if (roll && card)
            rolls.insert(card->accessibleName() + u'|' + label->objectName(), roll);
    }
    return rolls;
}

} // namespace

QString proceedsFootnote(const PortfolioOverview& overview, const QList<Milestone>& next, const icu::Locale& locale)
{
    QStringList lines;
    if (!overview.unconverted.isEmpty())
        lines.append(leavesOutNote(overview.unconverted));
    // Only the first goal is looked at: if it has no progress, no goal line appears, even when a
    // later one has some. A goal of 1000 at 940 leaves 60 to go, and a value already past the goal
    // is held at 0.
    if (!next.isEmpty() && next.first().progress) {
        const Milestone::Progress& progress = *next.first().progress;
        lines.append(currencyText(overview.base, 0, std::max(0.0, progress.goal - progress.value), locale) +
                     QStringLiteral(" more to reach ") + next.first().title);
    }
    return lines.join(u'\n');
}

QString subscriberFootnote(const PortfolioOverview::Subscriptions& subscriptions, const icu::Locale& locale)
{
    QString text = groupedWholeNumber(subscriptions.paying, locale) + QStringLiteral(" paying");
    // Both counts appear as soon as either is above zero, so 3 new and none canceled reads "+3
    // new, −0 canceled".
    if (subscriptions.new_ + subscriptions.cancelled >= 1)
        text += QStringLiteral(" · +") + groupedWholeNumber(subscriptions.new_, locale) + QStringLiteral(" new, \u2212") +
                groupedWholeNumber(subscriptions.cancelled, locale) + QStringLiteral(" canceled");
    // The note goes on a line of its own ahead of the counts; together they fill the two lines
    // that footnoteWidget shows.
    if (!subscriptions.unconverted.isEmpty())
        text = leavesOutNote(subscriptions.unconverted) + u'\n' + text;
    return text;
}

// Merges the rows' currencies without repeats: rows with EUR, JPY and EUR, BRL give BRL, EUR, JPY.
// The sorting matters beyond display, since moneyChange and previousRevenuePerDownload compare
// this list for equality with the previous period's.
QStringList unconvertedSales(const PortfolioOverview& overview)
{
    QStringList codes;
    for (const PortfolioOverview::AppRow& row : overview.apps) {
        for (const QString& code : row.unconverted) {
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

QString revenueRange(const PortfolioOverview& overview, const icu::Locale& locale)
{
    QStringList lines;
    if (const QStringList codes = unconvertedSales(overview); !codes.isEmpty())
        lines.append(leavesOutNote(codes));
    // Over the converted proceeds, as the apps table shows them; an app with nothing converted
    // has no figure to range over.
    std::optional<double> least;
    // Set together with the least value, so testing one of them below covers both. A single app
    // with converted proceeds gives a range with the same amount at both ends.
    std::optional<double> most;
    for (const PortfolioOverview::AppRow& row : overview.apps) {
        if (row.noneConverted())
            continue;
        const double value = row.revenuePerDownload();
        least = least ? std::min(*least, value) : value;
        most = most ? std::max(*most, value) : value;
    }
    if (least)
        lines.append(QStringLiteral("ranges from ") + currencyText(overview.base, 2, *least, locale) +
                     QStringLiteral(" to ") + currencyText(overview.base, 2, *most, locale) +
                     QStringLiteral(" by app"));
    return lines.join(u'\n');
}

// Divides summed proceeds by summed downloads instead of averaging the apps' own figures. Say one
// app made 30 from 10 downloads and another, with 90 downloads, converted nothing: the result is
// 30 / 10 = 3, not 30 / 100 = 0.30.
std::optional<double> revenuePerDownload(const PortfolioOverview& overview)
{
    double proceeds = 0;
    qint64 downloads = 0;
    // Starts true for an empty portfolio, which therefore shows 0; with apps present, at least one
    // has to pass the check below or there is no figure.
    bool any = overview.apps.isEmpty();
    for (const PortfolioOverview::AppRow& row : overview.apps) {
        if (row.noneConverted())
            continue;
        any = true;
        proceeds += row.proceeds;
        downloads += row.downloads;
    }
    return any ? std::optional(perDownload(proceeds, downloads)) : std::nullopt;
}

std::optional<double> previousRevenuePerDownload(const PortfolioOverview& overview)
{
    const auto& previous = overview.previous;
    // Covers both a missing previous period and one that leaves out other currencies; the caller
    // tells them apart by testing for the period itself first.
    if (!previous || previous->unconverted != unconvertedSales(overview))
        return std::nullopt;
    QStringList noneConverted;
    for (const PortfolioOverview::AppRow& row : overview.apps) {
        if (row.noneConverted())
            noneConverted.append(row.id);
    }
    // The ids are sorted because the comparison below depends on order, and the rows' order says
    // nothing about how the previous list was arranged.
    std::sort(noneConverted.begin(), noneConverted.end());
    if (noneConverted != previous->noneConverted)
        return std::nullopt;
    // Downloads of apps that converted nothing come off first, matching what revenuePerDownload
    // skips. Proceeds of 30 with 100 downloads, 40 of them from such apps, give 30 / 60 = 0.50.
    return perDownload(previous->proceeds, previous->downloads - previous->noneConvertedDownloads);
}

QList<ShareSlice> shareSlices(const PortfolioOverview& overview)
{
    QList<PortfolioOverview::AppRow> rows;
    for (const PortfolioOverview::AppRow& row : overview.apps) {
        // Rows at zero or below, such as an app with more refunds than sales, can't be drawn as a
        // slice and are dropped. The slices can therefore add up to more than the total on the
        // Proceeds tile.
        if (row.proceeds > 0)
            rows.append(row);
    }
    // Has to come before the loops below: a row's position decides whether it gets its own slice,
    // which colour it takes and whether it falls into the rest.
    PortfolioOverview::sortByProceeds(rows);
    QList<ShareSlice> slices;
    const std::vector<ColorRef>& colours = chartPalette();
    for (qsizetype i = 0; i < std::min<qsizetype>(3, rows.size()); ++i)
        slices.append({rows[i].id, rows[i].name, rows[i].proceeds, colours[size_t(i)]});
    // Proceeds of 50, 30, 10, 6 and 4 give three slices of their own and "Other 2 apps" with 10.
    // That last slice has an empty id because it stands for no single app.
    if (rows.size() > 3) {
        double rest = 0;
        for (qsizetype i = 3; i < rows.size(); ++i)
            rest += rows[i].proceeds;
        slices.append({QString(), QStringLiteral("Other %1 apps").arg(rows.size() - 3), rest, otherSliceColor()});
    }
    return slices;
}

// A total of zero or less counts as a share of 0, which avoids dividing by zero.
QString shareText(double value, double total, const icu::Locale& locale)
{
    return donutShareText(total > 0 ? value / total : 0, locale);
}

// Builds the tiles in display order. The MRR tile is missing without subscriptions and the share
// tile without positive converted proceeds, so callers can't rely on a tile's index or on the
// count.
QList<QWidget*> kpiTiles(const PortfolioOverview& overview, const TileInputs& in)
{
    const Totals totals = totalsOf(overview);
    const QString& base = overview.base;
    const auto& previous = overview.previous;
    // The sums are of the converted proceeds; with sales left out and nothing converted there
    // is no figure.
    const QStringList leftOut = unconvertedSales(overview);
    // Separates "sold, but nothing converted" from "sold nothing": with EUR left out and a sum of
    // 0 the figure is a dash, while a sum of 0 with nothing left out is shown as 0.
    const bool noneConverted = !leftOut.isEmpty() && totals.proceeds == 0;
    const auto moneyFigure = [noneConverted](double value) {
        return noneConverted ? std::nullopt : std::optional(value);
    };
    QList<QWidget*> tiles;

    tiles.append(tile({QStringLiteral("Proceeds"),
                       QStringLiteral("Proceeds after Apple's cut, converted to ") + base +
                           QStringLiteral(" at each day's reference rates."),
                       moneyFigure(totals.proceeds), moneyFormat(base, 0, in.locale),
                       previous ? std::optional(moneyChange(previous->proceeds, totals.proceeds, previous->label,
                                                            leftOut, previous->unconverted, in.locale))
                                : std::nullopt,
                       proceedsFootnote(overview, in.next, in.locale)},
                      PaletteColor::surface, 1.0, in.locale));

    // The day of the previous snapshot is passed on as an empty string when there is none, and its
    // text is read only where that snapshot exists.
    if (const auto& subs = overview.subscriptions) {
        // The tile's two days read together.
        const QStringList days = screenDates({subs->day, subs->previous ? subs->previous->day : QString()},
                                             currentTime(), in.locale);
        tiles.append(tile(
            {QStringLiteral("MRR"),
             QStringLiteral("Estimated monthly proceeds from subscriptions on ") + days[0] +
                 QStringLiteral(", after Apple's cut: each paying subscription's proceeds per billing period ÷ months "
                                "in it. Paying means standard price or a paid offer, not free trials. New and canceled "
                                "count the whole period; a canceled subscriber keeps paying until their period ends."),
             // Monthly proceeds that leave some out show what converted, and no change against
             // a snapshot that left out other sales; nothing converted, no figure.
             subs->unconverted.isEmpty() || subs->monthly != 0 ? std::optional(subs->monthly) : std::nullopt,
             moneyFormat(base, 0, in.locale),
             subs->previous ? std::optional(moneyChange(subs->previous->monthly, subs->monthly,
                                                        days[1], subs->unconverted,
                                                        subs->previous->unconverted, in.locale))
                            : std::nullopt,
             subscriberFootnote(*subs, in.locale)},
            PaletteColor::surface, 1.0, in.locale));
    }

    // Downloads are counts and need no exchange rate, so they are compared directly, without the
    // check for left-out currencies.
    tiles.append(tile({QStringLiteral("First-time downloads"), std::nullopt,
                       double(totals.downloads), countFormat(in.locale),
                       previous ? std::optional(tileChange(double(previous->downloads), double(totals.downloads),
                                                           previous->label, in.locale))
                                : std::nullopt,
                       QStringLiteral("across %1 apps").arg(groupedWholeNumber(overview.apps.size(), in.locale))},
                      PaletteColor::surface, 1.0, in.locale));

    // Over the apps its range covers; a change only against the same part of the previous period.
    const std::optional<double> revenue = revenuePerDownload(overview);
    // Three outcomes: no change row without a previous period, a dash when either figure is
    // missing, and otherwise the change between the two.
    std::optional<TileChange> revenueChange;
    if (previous) {
        const std::optional<double> before = previousRevenuePerDownload(overview);
        revenueChange = revenue && before ? tileChange(*before, *revenue, previous->label, in.locale)
                                          : noChange(previous->label);
    }
    tiles.append(tile({QStringLiteral("Revenue per download"), std::nullopt, revenue, moneyFormat(base, 2, in.locale),
                       revenueChange, revenueRange(overview, in.locale)},
                      PaletteColor::teal, 0.14, in.locale));

    // Shares of the converted proceeds; the tile names the sales they leave out.
    if (!overview.apps.isEmpty() && totals.proceeds > 0) {
        // This card gets its own object name instead of the one tile sets, which keeps it out of
        // tileRolls.
        CardFrame* card = cardStyle(new ShareTile(overview, in));
        card->setObjectName(QStringLiteral("shareTileCard"));
        TileGrid::setSpan(card, 2);
        tiles.append(card);
    }
    return tiles;
}

// Numbers that show no value, such as a figure standing at a dash, are left out, so the new tile
// has nothing to roll from.
QHash<QString, double> tileNumbers(const QWidget* holder)
{
    QHash<QString, double> numbers;
    const QHash<QString, NumberRoll*> rolls = tileRolls(holder);
    for (auto it = rolls.cbegin(); it != rolls.cend(); ++it) {
        if (const std::optional<double> value = (*it)->shownValue())
            numbers.insert(it.key(), *value);
    }
    return numbers;
}

// Call it once the new tiles are under the holder. A number whose key is not in the earlier set,
// for example on a tile that has just appeared, simply stays at its value.
void rollTileNumbers(const QWidget* holder, const QHash<QString, double>& before)
{
    const QHash<QString, NumberRoll*> rolls = tileRolls(holder);
    for (auto it = rolls.cbegin(); it != rolls.cend(); ++it) {
        if (const auto from = before.constFind(it.key()); from != before.cend())
            (*it)->rollFrom(*from);
    }
}

// Computes the slices once and builds donut and legend from that same list, so their order,
// colours and names agree. The hover key may be null; the tile then keeps its default title.
ShareTile::ShareTile(const PortfolioOverview& overview, const TileInputs& in, QWidget* parent)
    : QWidget(parent),
      m_slices(shareSlices(overview)),
      m_base(overview.base),
      m_leftOut(unconvertedSales(overview)),
      m_locale(in.locale),
      m_hovered(in.hoveredSlice)
{
    setObjectName(QStringLiteral("shareTile"));
    setFixedHeight(OverviewView::tileHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_title = new PlainLabel(QString(), FontRole::detail);
    m_title->setObjectName(QStringLiteral("shareTitle"));
    m_title->setMaxLines(1);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_title);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    std::vector<DonutSlice> donutSlices;
    // Shares are taken of the slices' own sum and not of the portfolio's proceeds, which apps
    // below zero may have lowered. This way the legend's shares relate to the same whole as the
    // ring.
    double total = 0;
    for (const ShareSlice& slice : m_slices) {
        donutSlices.push_back({slice.name, slice.value, slice.color});
        total += slice.value;
    }
    // The donut's callback runs long after the constructor has returned, so it captures copies of
    // the slices and the destination, not references to the arguments.
    const QList<ShareSlice> slices = m_slices;
    const OpenDestination open = in.open;
    m_donut = new Donut(std::move(donutSlices), kDonutSize, m_hovered, std::nullopt, std::nullopt, std::nullopt,
                        [slices, open](const QString& name) { openSlice(name, slices, open); });
    row->addWidget(m_donut, 0, Qt::AlignVCenter);

    auto* legend = new QVBoxLayout;
    legend->setSpacing(4);
    const icu::Locale locale = in.locale;
    const auto share = [total, locale](double value) { return shareText(value, total, locale); };
    for (const ShareSlice& slice : m_slices)
        legend->addWidget(legendRow(slice, overview, share, in.apps, m_hovered, in.open, in.locale));
    legend->addStretch(1);
    row->addLayout(legend, 1);
    column->addLayout(row);
    column->addStretch(1);

    if (m_hovered)
        connect(m_hovered, &HoverKey::keyChanged, this, &ShareTile::hoverChanged);
    // The title was created empty, so this first call fills it in, also picking up a slice that is
    // already hovered when the tile is built. It has to follow the creation of the title label.
    hoverChanged();
}

// Slices are matched by name, which also works for the combined slice that has no id. A key that
// names none of this tile's slices falls through to the default title, as does no key.
void ShareTile::hoverChanged()
{
    const std::optional<QString> key = m_hovered ? m_hovered->key() : std::nullopt;
    for (const ShareSlice& slice : m_slices) {
        if (key && slice.name == *key) {
            m_title->setText(slice.name + QStringLiteral(" · ") + currencyText(m_base, 0, slice.value, m_locale));
            m_title->setColor(PaletteColor::ink);
            return;
        }
    }
    m_title->setText(m_leftOut.isEmpty() ? QStringLiteral("Share of proceeds")
                                         : QStringLiteral("Share of proceeds \u00b7 ") + leavesOutNote(m_leftOut));
    m_title->setColor(PaletteColor::inkSecondary);
}

} // namespace qf
