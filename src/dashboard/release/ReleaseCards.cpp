#include "dashboard/release/ReleaseCards.h"

#include "dashboard/release/MetricCard.h"
#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"


namespace qf {
namespace {

const QString kNoAnalytics = QStringLiteral("No analytics for these days");

} // namespace

std::optional<QString> moneyNote(const BeforeAfter<double>& proceeds, const QStringList& currencies)
{
    // A zero can come from converted sales cancelling out, so it is only confirmed when no sale
    // was left out for want of a rate.
    if (!currencies.isEmpty())
        return leavesOutLine(currencies);
    if (proceeds.before == 0 && proceeds.after == 0)
        return QStringLiteral("Confirmed zero: no sales in either period");
    return std::nullopt;
}

QList<ReleaseCard> moneyCardModels(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    QList<ReleaseCard> cards;
    const QStringList& currencies = event.unconverted;
    if (!event.proceeds && event.unconverted.isEmpty())
        return cards;

    ReleaseCard perDay;
    perDay.title = QStringLiteral("Proceeds a day");
    perDay.symbol = Symbol::coins;
    // Where the data starts the money has no before either: no line against it, no arrival to mark.
    if (!event.dataStart)
        perDay.explanation = proceedsLine(event, base, locale);
    if (event.proceeds) {
        perDay.value = moneyText(event.proceeds->after, base, locale);
        if (!event.dataStart)
            perDay.badge = moneyChangeBadge(QStringLiteral("New proceeds"), false, base, event.proceeds->before,
                                            event.proceeds->after, locale);
        perDay.note = moneyNote(*event.proceeds, currencies);
    } else {
        perDay.reason = leavesOutLine(currencies);
    }
    cards.append(perDay);
    if (!event.proceeds)
        return cards;

    ReleaseCard perDownload;
    perDownload.title = QStringLiteral("Revenue per download");
    perDownload.symbol = Symbol::receipt;
    if (event.dataStart) {
        perDownload.reason = QStringLiteral("Sales data starts on ") + screenDate(event.liveDay, currentTime(), locale) +
                             QStringLiteral(": no earlier period to compare");
    } else if (event.beforeTotal < 1 || event.afterTotal < 1) {
        perDownload.reason = QStringLiteral("No first-time downloads in one of the periods");
    } else {
        // Each side over its own window: proceeds a day times the window's days, per download.
        const double before = event.proceeds->before * event.windowDays / double(event.beforeTotal);
        const double after = event.proceeds->after * event.afterDays / double(event.afterTotal);
        perDownload.explanation = proceedsPerNewDownloadLine(event, base, locale);
        perDownload.value = moneyText(after, base, locale);
        perDownload.badge = moneyChangeBadge(QStringLiteral("New revenue"), false, base, before, after, locale);
        // Part of the money over all the downloads: the figure says what it leaves out.
        if (!currencies.isEmpty())
            perDownload.note = leavesOutLine(currencies);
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
    // Where the data starts there is no before to say anything against.
    if (!event.dataStart)
        downloads.explanation = downloadsLine(event, locale);
    downloads.value = one(event.afterPerDay);
    // A version already on sale where the data starts is no new arrival.
    if (!event.dataStart)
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
    MetricCard* frame = figureCard({card.title, card.symbol, card.explanation, card.value, card.reason, card.badge,
                                    card.note},
                                   QStringLiteral("releaseCard"), parent);
    frame->setAccessibleName(card.title);
    return frame;
}

QList<QWidget*> moneyCards(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    QList<QWidget*> views;
    for (const ReleaseCard& card : moneyCardModels(event, base, locale))
        views.append(releaseCardView(card));
    return views;
}

QList<QWidget*> releaseCards(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    QList<QWidget*> views;
    for (const ReleaseCard& card : releaseCardModels(event, base, locale))
        views.append(releaseCardView(card));
    return views;
}

} // namespace qf
