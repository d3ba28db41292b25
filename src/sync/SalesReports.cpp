#include "sync/SalesReports.h"

#include "connect/ASCClient.h"
#include "platform/Settings.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "sync/ReportDays.h"
#include "sync/ReportTable.h"
#include "sync/SyncText.h"

#include <QVariantList>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qf {

namespace {

const QString kSalesAppIDsKey = QStringLiteral("salesAppIDs");

// Group keys point into the report text, the caller's maps or the normalised-text cache, all
// of which outlive the grouping.
struct GroupKey
{
    QStringView app;
    QStringView version;
    QStringView productType;
    QStringView currency;
    QStringView product;
    QStringView country;

    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

size_t qHash(const GroupKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.app, key.version, key.productType, key.currency, key.product, key.country);
}

struct GroupTotals
{
    qint64 units = 0;
    double proceeds = 0;
    qint64 refundUnits = 0;
    double refundProceeds = 0;
};

// A report made to overflow 64 bits pins at the limit instead of wrapping.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingNegate(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
}

// Reports repeat a handful of currencies, countries and names on thousands of lines; each
// distinct text is converted once.
class TextCache
{
public:
    template <class Make>
    QStringView get(QStringView raw, Make make)
    {
        auto found = m_texts.constFind(raw);
        if (found == m_texts.cend())
            found = m_texts.insert(raw, make(raw));
        // The QString's characters stay where they are when the hash grows.
        return *found;
    }

private:
    QHash<QStringView, QString> m_texts;
};

// Codes such as "USD" and "US" usually come in their normal form already and skip the cache.
bool isUpperAsciiCode(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

struct ProductSlot
{
    bool inAccount = false; // the product's own id is one of the account's apps
    QStringView title;      // from the last line used
};

enum Column { AppleIdentifier, Units, ProductType, Version, DeveloperProceeds, Currency, Parent, Title, Country, ColumnCount };

} // namespace

void parseSalesReport(QStringView text, const QString& day, const QSet<QString>& appIDs,
                      const QHash<QString, QString>& skuToApp, ModelContext& context)
{
    SalesSummaryReader reader(text);
    if (!reader.hasHeader())
        return;

    static const std::array<QString, ColumnCount> names = {
        QStringLiteral("Apple Identifier"), QStringLiteral("Units"), QStringLiteral("Product Type Identifier"),
        QStringLiteral("Version"), QStringLiteral("Developer Proceeds"), QStringLiteral("Currency of Proceeds"),
        QStringLiteral("Parent Identifier"), QStringLiteral("Title"), QStringLiteral("Country Code")};
    std::array<std::optional<qsizetype>, ColumnCount> found;
    for (int c = 0; c < ColumnCount; ++c)
        found[c] = reader.column(names[c]);
    for (int c = AppleIdentifier; c <= Currency; ++c) {
        if (!found[c])
            return;
    }
    std::array<qsizetype, ColumnCount> at{};
    qsizetype highest = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        at[c] = found[c].value_or(0);
        highest = std::max(highest, at[c]);
    }
    const bool hasParent = found[Parent].has_value();

    QHash<QStringView, ProductSlot> products;
    QHash<QStringView, std::optional<QStringView>> appOfParent; // nothing: no app has that SKU
    TextCache currencies;
    TextCache countries;
    QHash<GroupKey, GroupTotals> groups;
    const auto currencyOf = [&](QStringView raw) {
        return isUpperAsciiCode(raw) ? raw
                                     : currencies.get(raw, [](QStringView r) { return r.trimmed().toString().toUpper(); });
    };
    const auto countryOf = [&](QStringView raw) {
        return isUpperAsciiCode(raw) ? raw : countries.get(raw, [](QStringView r) { return r.toString().toUpper(); });
    };

    QList<QStringView> fields;
    while (reader.next(fields)) {
        if (fields.size() <= highest)
            continue;
        const QStringView product = fields[at[AppleIdentifier]];

        auto slot = products.find(product);
        if (slot == products.end())
            slot = products.insert(product, {appIDs.contains(product.toString()), {}});
        QStringView app;
        if (slot->inAccount) {
            app = product;
        } else if (hasParent) {
            const QStringView parent = fields[at[Parent]];
            auto viaParent = appOfParent.constFind(parent);
            if (viaParent == appOfParent.cend()) {
                const auto sku = skuToApp.constFind(parent.toString());
                viaParent = appOfParent.insert(
                    parent, sku == skuToApp.cend() ? std::nullopt : std::optional<QStringView>(*sku));
            }
            if (!viaParent->has_value())
                continue;
            app = **viaParent;
        } else {
            continue;
        }

        const GroupKey key{
            app,
            fields[at[Version]],
            fields[at[ProductType]],
            currencyOf(fields[at[Currency]]),
            product,
            found[Country] ? countryOf(fields[at[Country]]) : QStringView(u""),
        };
        slot->title = found[Title] ? fields[at[Title]] : QStringView(u"");

        const qint64 units = readWholeNumber(fields[at[Units]]).value_or(0);
        const double price = readDecimalNumber(fields[at[DeveloperProceeds]]).value_or(0);
        GroupTotals& totals = groups[key];
        totals.units = saturatingAdd(totals.units, units);
        totals.proceeds += price * double(units);
        if (units < 0) {
            totals.refundUnits = saturatingAdd(totals.refundUnits, saturatingNegate(units));
            totals.refundProceeds += price * double(units);
        }
    }

    // Rows of one report share their repeated texts.
    QHash<QStringView, QString> shared;
    const auto owned = [&shared](QStringView view) -> QString {
        auto found = shared.constFind(view);
        if (found == shared.cend())
            found = shared.insert(view, view.toString());
        return *found;
    };
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const GroupKey& key = it.key();
        const GroupTotals& totals = it.value();
        auto row = std::make_shared<SalesRow>(owned(key.app), day, owned(key.version), owned(key.productType),
                                              owned(key.currency), totals.units, totals.proceeds);
        row->product = owned(key.product);
        row->productName = owned(products.value(key.product).title);
        row->refundUnits = totals.refundUnits;
        row->refundProceeds = totals.refundProceeds;
        row->country = owned(key.country);
        context.insert(std::move(row));
    }
}

void fetchSalesReports(const QSet<QString>& appIDs, const QHash<QString, QString>& skuToApp,
                       const ASCClient& client, ModelContext& context, Settings& settings,
                       const ProgressCallback& progress)
{
    QSet<QString> stored;
    for (const QVariant& id : settings.list(kSalesAppIDsKey).value_or(QVariantList())) {
        if (id.typeId() == QMetaType::QString)
            stored.insert(id.toString());
    }

    // An app whose sales were never read over a whole window needs the whole window.
    const std::optional<QString> latest = stored.contains(appIDs) ? latestDay(&SalesRow::day, context) : std::nullopt;

    walkReportDays(latest, [&](const QString& day, double fraction) {
        if (progress)
            progress(1, QStringLiteral("Sales · ") + dayLabel(day), fraction);
        const std::optional<QString> report =
            client.salesReport(QStringLiteral("SALES"), QStringLiteral("SUMMARY"), QStringLiteral("DAILY"),
                               std::nullopt, day);
        if (report)
            parseSalesReport(*report, day, appIDs, skuToApp, context);
        context.save();
        return true;
    });

    stored.unite(appIDs);
    QVariantList ids;
    ids.reserve(stored.size());
    for (const QString& id : stored)
        ids.append(id);
    settings.setValue(kSalesAppIDsKey, ids);
    settings.sync();
}

} // namespace qf
