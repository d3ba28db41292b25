#include "dashboard/release/ReleaseCards.h"

#include "dashboard/release/MetricCard.h"
#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QGridLayout>

namespace qf {
namespace {

const QString kNoAnalytics = QStringLiteral("No analytics for these days");
const QString kDash = QStringLiteral("\u2013");

} // namespace

std::optional<QString> moneyNote(const BeforeAfter<double>& proceeds, const QString& currencyList)
{
    // A zero can come from converted sales cancelling out, so it is only confirmed when no sale
    // was left out for want of a rate.
    if (!currencyList.isEmpty())
        return QStringLiteral("Leaves out sales in ") + currencyList;
    if (proceeds.before == 0 && proceeds.after == 0)
        return QStringLiteral("Confirmed zero: no sales in either period");
    return std::nullopt;
}

QList<ReleaseCard> moneyCardModels(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    QList<ReleaseCard> cards;
    const QString currencies = event.unconverted.join(QStringLiteral(", "));
    if (!event.proceeds && event.unconverted.isEmpty())
        return cards;

    ReleaseCard perDay;
    perDay.title = QStringLiteral("Proceeds a day");
    perDay.symbol = Symbol::coins;
    perDay.explanation = proceedsLine(event, base, locale);
    if (event.proceeds) {
        perDay.value = moneyText(event.proceeds->after, base, locale);
        perDay.badge = moneyChangeBadge(QStringLiteral("New proceeds"), false, base, event.proceeds->before,
                                        event.proceeds->after, locale);
        perDay.note = moneyNote(*event.proceeds, currencies);
    } else {
        perDay.reason = QStringLiteral("Unavailable: no exchange rate for ") + currencies;
    }
    cards.append(perDay);
    if (!event.proceeds)
        return cards;

    ReleaseCard perDownload;
    perDownload.title = QStringLiteral("Revenue per download");
    perDownload.symbol = Symbol::receipt;
    if (event.beforeTotal < 1 || event.afterTotal < 1) {
        perDownload.reason = QStringLiteral("No first-time downloads in one of the periods");
    } else {
        // Each side over its own window: proceeds a day times the window's days, per download.
        const double before = event.proceeds->before * event.windowDays / double(event.beforeTotal);
        const double after = event.proceeds->after * event.afterDays / double(event.afterTotal);
        perDownload.explanation = proceedsPerNewDownloadLine(event, base, locale);
        perDownload.value = moneyText(after, base, locale);
        perDownload.badge = moneyChangeBadge(QStringLiteral("New revenue"), false, base, before, after, locale);
    }
    cards.append(perDownload);
    return cards;
}

QList<ReleaseCard> releaseCardModels(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    const auto one = [&](double v) { return oneDecimal(v, locale); };
    const auto whole = [&](double v) { return wholePercent(v, locale); };

    QList<ReleaseCard> cards;
    ReleaseCard downloads;
    downloads.title = QStringLiteral("First-time downloads a day");
    downloads.symbol = Symbol::download;
    downloads.explanation = downloadsLine(event, locale);
    downloads.value = one(event.afterPerDay);
    downloads.badge =
        changeBadge(QStringLiteral("New downloads"), false, one, event.beforePerDay, event.afterPerDay, locale);
    cards.append(downloads);

    ReleaseCard conversion;
    conversion.title = QStringLiteral("Conversion");
    conversion.symbol = Symbol::percent;
    if (event.conversion) {
        conversion.explanation = conversionLine(*event.conversion, locale);
        conversion.value = whole(event.conversion->after);
        conversion.badge = changeBadge(QStringLiteral("New"), false, whole, event.conversion->before,
                                       event.conversion->after, locale);
    } else {
        conversion.reason = kNoAnalytics;
    }
    cards.append(conversion);

    cards.append(moneyCardModels(event, base, locale));
    return cards;
}

QWidget* releaseCardView(const ReleaseCard& card, QWidget* parent)
{
    auto* frame = new MetricCard(MetricCard::Fill::card, parent);
    frame->setObjectName(QStringLiteral("releaseCard"));
    frame->setAccessibleName(card.title);
    const SectionHeader parts = sectionHeader(card.symbol, card.title, card.explanation);
    if (parts.info)
        parts.info->setObjectName(QStringLiteral("releaseCardInfo"));
    frame->addRow(headerRow(parts));

    auto* figure = new PlainLabel(card.value.value_or(kDash), FontRole::figure);
    figure->setObjectName(QStringLiteral("releaseCardValue"));
    frame->addRow(figure);
    if (!card.value) {
        auto* reason = new PlainLabel(card.reason, FontRole::text);
        reason->setObjectName(QStringLiteral("releaseCardReason"));
        reason->setColor(PaletteColor::inkSecondary);
        reason->setWordWrap(true);
        frame->addRow(reason);
        return frame;
    }
    const ChangeBadgeViews views = changeBadgeViews(card.badge);
    if (views.badge || views.from) {
        // A grid row, since only a grid lines its cells up on the text baseline.
        auto* badges = new QWidget;
        auto* row = new QGridLayout(badges);
        row->setContentsMargins(0, 0, 0, 0);
        row->setHorizontalSpacing(6);
        int at = 0;
        if (views.badge) {
            views.badge->setObjectName(QStringLiteral("releaseCardBadge"));
            row->addWidget(views.badge, 0, at++, Qt::AlignBaseline);
        }
        if (views.from) {
            views.from->setObjectName(QStringLiteral("releaseCardFrom"));
            row->addWidget(views.from, 0, at++, Qt::AlignBaseline);
        }
        row->setColumnStretch(at, 1);
        frame->addRow(badges);
    }
    if (card.note) {
        auto* note = new PlainLabel(*card.note, FontRole::detail);
        note->setObjectName(QStringLiteral("releaseCardNote"));
        note->setColor(PaletteColor::inkSecondary);
        note->setWordWrap(true);
        frame->addRow(note);
    }
    return frame;
}

QList<QWidget*> moneyCards(const ReleaseEvent& event, const QString& base)
{
    QList<QWidget*> views;
    for (const ReleaseCard& card : moneyCardModels(event, base))
        views.append(releaseCardView(card));
    return views;
}

QList<QWidget*> releaseCards(const ReleaseEvent& event, const QString& base)
{
    QList<QWidget*> views;
    for (const ReleaseCard& card : releaseCardModels(event, base))
        views.append(releaseCardView(card));
    return views;
}

} // namespace qf
