/*
 * Finds a clear fall in purchases per download after an app's latest release and words it as a
 * suggestion with steps and before/after figures. suggestReleasePurchases groups events and sales
 * by app and localizations by version, then passes each app that has events to releasePurchases.
 * That sums the sales into two windows around the live day, gives up at the first check that
 * fails, and writes text only when the drop is both large and unlikely to be chance.
 */
#include "rules/ReleasePurchases.h"

#include "insight/Formatters.h"
#include "insight/ReleaseEvents.h"
#include "insight/RowGroups.h"
#include "rules/ComparisonMetrics.h"
#include "rules/TextKit.h"
#include "store/DayKey.h"

#include <algorithm>
#include <cmath>

namespace qf {

QString whatsNewQuote(const QString& whatsNew)
{
    const QString text = trimmedWhitespaceAndLineBreaks(whatsNew);
    const QList<QStringView> clusters = characters(text);
    if (clusters.size() <= 120)
        return text;
    // Index 116 is the 117th cluster. The cut falls after a whole cluster, so one made of several
    // code units isn't split.
    const QStringView last = clusters.at(116);
    // The views point into text's own buffer, so the distance from constData() is an index into
    // text. It must stay alive and unchanged until the cut.
    const qsizetype end = (last.data() - text.constData()) + last.size();
    return text.left(end) + QStringLiteral("…");
}

namespace Brain {

namespace {

// Totals for one side of the live day. buyers sums units sold, not distinct people, so it can
// exceed downloads.
struct Window {
    qint64 downloads = 0;
    qint64 buyers = 0;
};

// Units sold under one label on each side of the live day; products that share a label are added
// together.
struct ProductUnits {
    QString name;
    qint64 before = 0;
    qint64 after = 0;
};

// Returns a sentence with its own leading space, or nothing, so it can follow a finished sentence
// either way.
QString quoteOf(const Rows<VersionLocalization>& localizations)
{
    if (localizations.empty())
        return {};
    // The en-US text wins; otherwise the first row is used, which exists because of the check
    // above.
    auto chosen = std::find_if(localizations.cbegin(), localizations.cend(),
                               [](const auto& row) { return row->locale == QLatin1String("en-US"); });
    if (chosen == localizations.cend())
        chosen = localizations.cbegin();
    const QString text = whatsNewQuote((*chosen)->whatsNew);
    if (text.isEmpty())
        return {};
    return QStringLiteral(" Its What's New says: “") + text + QStringLiteral("”");
}

// events must not be empty, as constLast() is read without a check. It is taken by value because
// it is sorted here.
std::optional<Suggestion> releasePurchases(QList<ReleaseEvent> events, const Rows<SalesRow>& rows,
                                           const QHash<QString, Rows<VersionLocalization>>& localizations,
                                           const icu::Locale& locale)
{
    // When two releases share a live day, the one later in the given list counts as the latest.
    std::stable_sort(events.begin(), events.end(),
                     [](const ReleaseEvent& a, const ReleaseEvent& b) { return a.liveDay < b.liveDay; });
    const ReleaseEvent& latest = events.constLast();
    if (latest.afterDays < 7 || latest.windowDays < 7)
        return std::nullopt;

    // Both ends are inclusive, and the live day belongs to the after side. With 7 days each and a
    // live day on the 15th, before runs from the 8th to the 14th and after from the 15th to the
    // 21st.
    const QString beforeStart = shiftDay(latest.liveDay, -latest.windowDays);
    const QString afterEnd = shiftDay(latest.liveDay, latest.afterDays - 1);
    Window before;
    Window after;
    QList<ProductUnits> products;
    for (const auto& row : rows) {
        const bool isBefore = row->day >= beforeStart && row->day < latest.liveDay;
        const bool isAfter = row->day >= latest.liveDay && row->day <= afterEnd;
        if (!isBefore && !isAfter)
            continue;
        Window& window = isBefore ? before : after;
        if (row->productType.text().startsWith(QLatin1Char('1')) || row->productType == QLatin1String("F1"))
            window.downloads += row->units + row->refundUnits;
        // Paid app sales are left out because there the download is itself the purchase. Buyers
        // are added before the name check, so unnamed sales still count in the totals.
        if (revenueSource(row->productType.text()) != RevenueSource::paidApp && row->proceeds > 0) {
            window.buyers += row->grossUnits();
            const QString& name = row->productLabel();
            // A row with neither a name nor an identifier buys nothing that can be named.
            if (name.isEmpty())
                continue;
            auto product = std::find_if(products.begin(), products.end(),
                                        [&](const ProductUnits& p) { return p.name == name; });
            if (product == products.end()) {
                products.append({name, 0, 0});
                // Appending can move the list's storage, so the iterator is taken afresh.
                product = products.end() - 1;
            }
            (isBefore ? product->before : product->after) += row->grossUnits();
        }
    }
    // Small samples are dropped, which also keeps the divisions below from dividing by zero. The
    // buyers after the release have no minimum, since none at all is the strongest drop.
    if (before.downloads < 30 || after.downloads < 30 || before.buyers < 5)
        return std::nullopt;
    const double dB = double(before.downloads);
    const double dA = double(after.downloads);
    // Two-proportion z-test with a pooled rate. With 20 buyers before and 8 after, each from 200
    // downloads, p is 0.07 and the variance 0.000651.
    const double p = double(before.buyers + after.buyers) / (dB + dA);
    const double variance = (1 / dB + 1 / dA) * p * (1 - p);
    // If buyers outnumber downloads overall, p passes 1 and the variance turns negative; the
    // square root below needs it positive.
    if (!(variance > 0))
        return std::nullopt;
    const double rB = double(before.buyers) / dB;
    const double rA = double(after.buyers) / dA;
    // The rate must fall by at least a quarter and by more than two standard errors. In the
    // example 0.10 falls to 0.04, about -2.35 errors, and passes; 12 buyers after would give about
    // -1.47 and be rejected.
    if (!(rB * 0.75 >= rA && (rA - rB) / std::sqrt(variance) < -2))
        return std::nullopt;

    const QString previous = events.size() > 1 ? events.at(events.size() - 2).version : QStringLiteral("the version before");
    // Ranked by units sold before the release, so a product that sold only afterwards comes last
    // and the best seller reflects what people used to buy.
    std::stable_sort(products.begin(), products.end(),
                     [](const ProductUnits& a, const ProductUnits& b) { return a.before > b.before; });
    const QString bestSelling = products.isEmpty() ? QStringLiteral("your purchase") : products.first().name;
    const QString& v = latest.version;

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::monetize;
    suggestion.key = QStringLiteral("monetize.releasePurchases");
    suggestion.title = QStringLiteral("Fewer downloaders buy since ") + v;
    suggestion.detail = QStringLiteral("Before ") + v + QStringLiteral(", ") + compactDecimal(rB * 100, locale)
                        + QStringLiteral(" of every 100 people who downloaded bought something; since it went live on ")
                        + screenDate(latest.liveDay, currentTime(), locale) + QStringLiteral(", ") + compactDecimal(rA * 100, locale)
                        + QStringLiteral(". That's at the same time as the release; it may also be who downloads now "
                                         "(another country or source).")
                        + quoteOf(localizations.value(latest.id));
    suggestion.next = QStringLiteral("Look at what ") + v
                      + QStringLiteral(" changed around buying, and change it back if it got harder.");
    suggestion.steps = QStringList{
        QStringLiteral("Open ") + v + QStringLiteral(" as a new user and go to where people buy (the purchase screen, "
                                                     "or wherever ")
            + bestSelling + QStringLiteral(" is offered)."),
        QStringLiteral("Compare it with ") + previous
            + QStringLiteral(": the price shown, what's included, when the offer appears, how many steps it takes."),
        QStringLiteral("If something changed, change it back or fix it in the next version. Quillfen compares after "
                       "that version goes live."),
    };
    suggestion.alternative = QStringLiteral("If nothing changed around buying, look at who downloads now: the country "
                                            "and source tiles in Acquisition show it.");
    Comparison comparison{QStringLiteral("Before ") + v, QStringLiteral("Since ") + v, {}};
    comparison.metrics.append(percentMetric(QStringLiteral("Downloads that bought something"), rB, rA, true, locale));
    // With a single product its row would largely repeat the overall figure. Each product is
    // divided by all downloads of its side, so the rows compare directly with one another.
    if (products.size() >= 2) {
        for (qsizetype i = 0; i < std::min<qsizetype>(3, products.size()); ++i) {
            const ProductUnits& product = products.at(i);
            comparison.metrics.append(countMetric(product.name + QStringLiteral(": buyers per 100 downloads"),
                                                  double(product.before) * 100 / dB, double(product.after) * 100 / dA,
                                                  true, locale));
        }
    }
    suggestion.comparison = comparison;
    // The ratio lies between 0 and 0.75 here, so the score runs from 2.75 up to 5 when nobody buys
    // any more; the example gives 3.8.
    suggestion.score = (1 - rA / rB) * 3 + 2;
    return suggestion;
}

} // namespace

QMap<QString, Suggestion> suggestReleasePurchases(const QList<ReleaseEvent>& events, const Rows<SalesRow>& sales,
                                                  const Rows<VersionLocalization>& localizations,
                                                  const icu::Locale& locale)
{
    const QHash<QString, QList<ReleaseEvent>> byApp = eventsByApp(events);
    const QHash<QString, Rows<SalesRow>> salesByApp = salesRowsByApp(sales);
    const QHash<QString, Rows<VersionLocalization>> byVersion = localizationsByVersion(localizations);
    QMap<QString, Suggestion> result;
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        // releasePurchases relies on this check. An app without sales needs none: its empty rows
        // fail the download minimum.
        if (app->isEmpty())
            continue;
        if (auto suggestion = releasePurchases(*app, salesByApp.value(app.key()), byVersion, locale))
            result.insert(app.key(), std::move(*suggestion));
    }
    return result;
}

} // namespace Brain
} // namespace qf
