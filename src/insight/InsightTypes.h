#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// The value types shared by the measurements. They refer to each other (a release event holds
// splits, funnel rows, product sales and a swing), so they live together.

namespace qf {

// Stored rows as a context fetches them.
template <class T>
using Rows = std::vector<std::shared_ptr<T>>;

// A count per day key ("yyyy-MM-dd"); a missing day counts 0.
using DayTable = QHash<QString, qint64>;

// One measure over a window before a day and the window after it.
template <class T>
struct BeforeAfter {
    T before{};
    T after{};

    friend bool operator==(const BeforeAfter&, const BeforeAfter&) = default;
};

// The kind of money a product earns; the raw value is also its label.
enum class RevenueSource { oneTime, subscriptions, paidApp };

QString rawValue(RevenueSource source);
std::optional<RevenueSource> revenueSourceFromRawValue(QStringView text);
// Declaration order.
const QList<RevenueSource>& allRevenueSources();
size_t qHash(RevenueSource source, size_t seed = 0) noexcept;

// The outcome of a before-and-after comparison; the raw value is its display title.
enum class Verdict { improved, worse, noClearChange, tooEarly, notEnoughData, overlapping };

QString rawValue(Verdict verdict);
std::optional<Verdict> verdictFromRawValue(QStringView text);
size_t qHash(Verdict verdict, size_t seed = 0) noexcept;

// How unusual a release's change in daily first-time downloads is against the app's own
// week-to-week movements, and what the change looked like inside the after window.
struct Swing {
    enum class Shape { sustained, fading, spike };

    qint64 beaten = 0;
    qint64 of = 0;
    Shape shape = Shape::sustained;
    QStringList peakDays;

    friend bool operator==(const Swing&, const Swing&) = default;
};

QString rawValue(Swing::Shape shape);
std::optional<Swing::Shape> swingShapeFromRawValue(QStringView text);
size_t qHash(Swing::Shape shape, size_t seed = 0) noexcept;

// One traffic source or territory of a release: downloads per day and share of the window.
struct Split {
    QString key;
    BeforeAfter<double> perDay;
    BeforeAfter<double> share;

    friend bool operator==(const Split&, const Split&) = default;
};

// One row of a release's funnel, per day before and after.
struct FunnelStep {
    QString name;
    BeforeAfter<double> perDay;

    friend bool operator==(const FunnelStep&, const FunnelStep&) = default;
};

// Units, refunds and converted proceeds of one product over a run of days. Identified by id.
struct ProductSales {
    QString id;
    QString name;
    RevenueSource source = RevenueSource::paidApp;
    qint64 units = 0;
    qint64 refunds = 0;
    double proceeds = 0;
    // Currencies of its amounts that found no rate, sorted: `proceeds` leaves those amounts out and
    // is not the product's whole.
    QStringList unconverted = {};

    bool leavesOut() const { return !unconverted.isEmpty(); }
    // Something left out and nothing of it converted: no figure to show.
    bool noneConverted() const { return leavesOut() && proceeds == 0; }

    friend bool operator==(const ProductSales&, const ProductSales&) = default;
};

// Converted proceeds of one revenue source over the before window and the after window so far.
struct RevenueTotals {
    RevenueSource source = RevenueSource::paidApp;
    double before = 0;
    double after = 0;

    friend bool operator==(const RevenueTotals&, const RevenueTotals&) = default;
};

// One sold app version measured against the weeks before it went live.
struct ReleaseEvent {
    QString id;
    QString appleID;
    QString appName;
    QString version;
    QString liveDay;
    QString change;
    double beforePerDay = 0;
    double afterPerDay = 0;
    qint64 beforeTotal = 0;
    qint64 afterTotal = 0;
    int windowDays = 7;
    int afterDays = 0;
    Verdict verdict = Verdict::notEnoughData;
    QString note;
    // Made before the first day of the stored sales and first sold on it: the version was already
    // on sale where the data begins, so its live day is no launch and nothing is known before it.
    bool dataStart = false;

    std::optional<BeforeAfter<double>> search;
    std::optional<BeforeAfter<double>> conversion;
    std::optional<BeforeAfter<double>> proceeds;
    QStringList unconverted;
    Verdict money = Verdict::notEnoughData;
    QList<FunnelStep> funnel;
    QList<RevenueTotals> revenue;
    QList<BeforeAfter<ProductSales>> products;
    QList<Split> sources;
    std::optional<Swing> swing;
    std::optional<QString> previousVersion;
    std::optional<QString> previousID;
    QStringList locales;
    QStringList keywordLocales;
    QStringList descriptionLocales;
    QStringList addedLocales;
    qint64 nameChanges = 0;
    qint64 subtitleChanges = 0;
    BeforeAfter<qint64> installs;
    QList<Split> countries;

    friend bool operator==(const ReleaseEvent&, const ReleaseEvent&) = default;
};

// An app's prices and sales by country, per one-time in-app product.
struct Markets {
    struct NextPrice {
        QString day;
        double price = 0;

        friend bool operator==(const NextPrice&, const NextPrice&) = default;
    };

    struct Row {
        QString country;
        qint64 downloads = 0;
        qint64 sales = 0;
        std::optional<double> price;
        std::optional<QString> currency;
        std::optional<double> proceeds;
        std::optional<QString> priceSince;
        std::optional<NextPrice> next;

        friend bool operator==(const Row&, const Row&) = default;
    };

    struct Product {
        QString name;
        QList<Row> rows;

        friend bool operator==(const Product&, const Product&) = default;
    };

    QList<Product> products;

    friend bool operator==(const Markets&, const Markets&) = default;
};

} // namespace qf
