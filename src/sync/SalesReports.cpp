/*
 * Turns daily sales summaries into SalesRow objects, one for each combination of app, version,
 * product type, currency, product and country in a day's report. The fetch walks the days, has
 * each report's bytes parsed and saves the context after each day. Both parse overloads wrap their
 * input in a reader and run the same template, which replaces fields by small numbers, sums lines
 * per group and inserts the rows at the end. During a parse the caches and product slots hold
 * views into the report, so its buffer must stay unchanged until the parse returns.
 */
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
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qf {

namespace {

// The ids of the apps earlier fetches were run for, as a list of strings. It decides whether the
// next fetch may take the short window.
const QString kSalesAppIDsKey = QStringLiteral("salesAppIDs");

// Every text a report's rows are grouped by and stored with, once, by number: group keys stay
// small, and rows share their strings.
class ReportTexts
{
public:
    // Numbers count up from 0 in order of first sight and never change, so they can index the
    // vector here and the product slots in parseSummary.
    int idOf(const QString& text)
    {
        const auto found = m_ids.constFind(text);
        if (found != m_ids.cend())
            return *found;
        const int id = int(m_texts.size());
        m_texts.push_back(text);
        m_ids.insert(text, id);
        return id;
    }
    // The number must come from idOf. The reference holds only until idOf adds another text, which
    // may move the vector's strings.
    const QString& text(int id) const { return m_texts[size_t(id)]; }
    int size() const { return int(m_texts.size()); }

private:
    QHash<QString, int> m_ids;
    std::vector<QString> m_texts;
};

QString textOf(QStringView field)
{
    return field.toString();
}

// The bytes are decoded here, field by field; the overload above only copies. The template picks
// the right one by its view type.
QString textOf(QByteArrayView field)
{
    return decodeReportField(field);
}

bool sameText(QStringView a, QStringView b)
{
    return a == b;
}

// Fields are a few bytes long: a plain loop beats a call to the general comparison.
bool sameText(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The decoded text's reader with the byte reader's way of handing out fields.
class TextLines
{
public:
    explicit TextLines(QStringView text)
        : m_reader(text)
    {
    }
    bool hasHeader() const { return m_reader.hasHeader(); }
    std::optional<qsizetype> column(QStringView name) const { return m_reader.column(name); }
    // Refills the same list for each line, so fields taken earlier remain valid as views into the
    // text, but their positions now belong to the new line.
    bool next() { return m_reader.next(m_fields); }
    qsizetype fieldCount() const { return m_fields.size(); }
    QStringView field(qsizetype i) const { return m_fields[i]; }

private:
    SalesSummaryReader m_reader;
    QList<QStringView> m_fields;
};

// One column's fields as numbers from `read`, which sees each distinct field once as text.
// Lines of a report come in runs, so the field of the line before is tried first.
template <class View>
class ColumnIDs
{
public:
    explicit ColumnIDs(std::function<int(const QString&)> read)
        : m_read(std::move(read))
    {
    }

    // Checks the last field, then the map, and calls m_read only for a field not seen before.
    // Different spellings may get the same number, as "usd" and "USD" do in the currency column.
    int idOf(View raw)
    {
        if (m_hasLast && sameText(raw, m_last))
            return m_lastID;
        auto found = m_ids.constFind(raw);
        if (found == m_ids.cend())
            found = m_ids.insert(raw, m_read(textOf(raw)));
        m_last = raw;
        m_lastID = *found;
        m_hasLast = true;
        return m_lastID;
    }

    // Real numbers start at 0, so -1 cannot clash with one. It is cached like the others, so a
    // parent that matches nothing is looked up only once.
    static constexpr int kNone = -1;

private:
    std::function<int(const QString&)> m_read;
    // Keys are views compared by content; they own nothing and rely on the report's buffer.
    QHash<View, int> m_ids;
    View m_last;
    int m_lastID = kNone;
    // A default view equals an empty field, so without this flag an empty first field would match
    // m_last and get kNone without being read.
    bool m_hasLast = false;
};

// Codes such as "USD" and "US" usually come in their normal form already.
bool isUpperAsciiCode(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

// A space or lower-case letter fails the quick test, so " usd " is trimmed and raised to "USD". An
// empty text passes it and is returned as is.
QString normalCurrency(const QString& text)
{
    return isUpperAsciiCode(text) ? text : text.trimmed().toUpper();
}

// Only the case is changed; white space around a country code stays part of the text.
QString normalCountry(const QString& text)
{
    return isUpperAsciiCode(text) ? text : text.toUpper();
}

// All six numbers come from the same ReportTexts, so equal numbers mean equal texts and the
// strings need not be compared. For an item sold inside an app, app is the parent's number and
// product the item's own.
struct GroupKey
{
    int app;
    int version;
    int productType;
    int currency;
    int product;
    int country;

    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

// Declared beside the key so that QHash finds it by argument-dependent lookup.
size_t qHash(const GroupKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.app, key.version, key.productType, key.currency, key.product, key.country);
}

// Refunds are counted in both pairs. A line of -2 units at 0.70 changes units by -2 and proceeds
// by -1.40, and also refundUnits by +2 and refundProceeds by -1.40.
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
    // A sum can overflow only when both numbers have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// The minimum has no positive counterpart in 64 bits, so it becomes the maximum, one short of its
// true magnitude.
qint64 saturatingNegate(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
}

// Kept in a vector indexed by text number, so slots at the numbers of other texts simply stay
// unused.
template <class View>
struct ProductSlot
{
    enum class Account : quint8 { Unknown, In, Out };
    Account account = Account::Unknown; // whether the product's own id is one of the account's apps
    View title;                         // from the last line used
};

// The order carries meaning: AppleIdentifier to Currency are required, and Parent, Title and
// Country may be missing. The names array in parseSummary must follow the same order.
enum Column { AppleIdentifier, Units, ProductType, Version, DeveloperProceeds, Currency, Parent, Title, Country, ColumnCount };

// Both report forms go through here: the decoded text, and the bytes as downloaded, which are
// never decoded whole.
template <class Reader, class View>
void parseSummary(Reader& reader, const QString& day, const QSet<QString>& appIDs,
                  const QHash<QString, QString>& skuToApp, ModelContext& context)
{
    if (!reader.hasHeader())
        return;

    static const std::array<QString, ColumnCount> names = {
        QStringLiteral("Apple Identifier"), QStringLiteral("Units"), QStringLiteral("Product Type Identifier"),
        QStringLiteral("Version"), QStringLiteral("Developer Proceeds"), QStringLiteral("Currency of Proceeds"),
        QStringLiteral("Parent Identifier"), QStringLiteral("Title"), QStringLiteral("Country Code")};
    std::array<std::optional<qsizetype>, ColumnCount> found;
    for (int c = 0; c < ColumnCount; ++c)
        found[c] = reader.column(names[c]);
    // One missing required column ends the parse with no rows inserted.
    for (int c = AppleIdentifier; c <= Currency; ++c) {
        if (!found[c])
            return;
    }
    std::array<qsizetype, ColumnCount> at{};
    qsizetype highest = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        // A missing optional column gets position 0, which leaves highest unchanged but points at
        // some other column. Its entry in found must therefore be checked before the field is
        // read.
        at[c] = found[c].value_or(0);
        highest = std::max(highest, at[c]);
    }
    const bool hasParent = found[Parent].has_value();

    ReportTexts texts;
    const auto plain = [&texts](const QString& text) { return texts.idOf(text); };
    ColumnIDs<View> products(plain);
    ColumnIDs<View> versions(plain);
    ColumnIDs<View> productTypes(plain);
    ColumnIDs<View> currencies([&texts](const QString& text) { return texts.idOf(normalCurrency(text)); });
    ColumnIDs<View> countries([&texts](const QString& text) { return texts.idOf(normalCountry(text)); });
    // The parent field holds an SKU, not an app id, so it is translated through skuToApp first.
    ColumnIDs<View> appOfParent([&](const QString& parent) {
        const auto sku = skuToApp.constFind(parent);
        return sku == skuToApp.cend() ? ColumnIDs<View>::kNone : texts.idOf(*sku);
    });
    const int noCountry = texts.idOf(QStringLiteral(""));

    // Each product's account check and title live here, so the set of app ids is searched once per
    // product rather than once per line.
    std::vector<ProductSlot<View>> productSlots; // by product id
    QHash<GroupKey, qsizetype> groupIndex;
    // Holds the groups in order of first sight, which is also the order the rows are inserted in.
    // Groups are referred to by index because growing the vector moves them.
    std::vector<std::pair<GroupKey, GroupTotals>> groups;
    qsizetype lastGroup = -1;

    while (reader.next()) {
        // A line needs to reach the furthest column used, not match the header's length. With
        // highest at 20, a line of 21 fields or more is read.
        if (reader.fieldCount() <= highest)
            continue;
        const auto field = [&reader, &at](Column column) { return reader.field(at[column]); };
        const int product = products.idOf(field(AppleIdentifier));
        // The product's number is already in texts, so growing to the number of texts always makes
        // room for it. It also covers the other numbers given out so far, which saves some
        // resizes.
        if (size_t(product) >= productSlots.size())
            productSlots.resize(size_t(texts.size()));
        ProductSlot<View>& slot = productSlots[size_t(product)];
        if (slot.account == ProductSlot<View>::Account::Unknown) {
            slot.account = appIDs.contains(texts.text(product)) ? ProductSlot<View>::Account::In
                                                                 : ProductSlot<View>::Account::Out;
        }
        int app = product;
        // A product that is not itself one of the account's apps is booked to its parent's app.
        // Without a parent column or a known SKU the line is dropped before it can create a group
        // or change a title.
        if (slot.account == ProductSlot<View>::Account::Out) {
            if (!hasParent)
                continue;
            app = appOfParent.idOf(field(Parent));
            if (app == ColumnIDs<View>::kNone)
                continue;
        }

        const GroupKey key{
            app,
            versions.idOf(field(Version)),
            productTypes.idOf(field(ProductType)),
            currencies.idOf(field(Currency)),
            product,
            found[Country] ? countries.idOf(field(Country)) : noCountry,
        };
        // Only the view is stored; it is decoded after the loop, once per product, however many
        // lines name it.
        slot.title = found[Title] ? field(Title) : View();

        // Lines of one group tend to follow each other, so comparing with the last group often
        // avoids hashing the key.
        if (lastGroup < 0 || !(groups[size_t(lastGroup)].first == key)) {
            const auto known = groupIndex.constFind(key);
            if (known != groupIndex.cend()) {
                lastGroup = *known;
            } else {
                lastGroup = qsizetype(groups.size());
                groups.push_back({key, {}});
                groupIndex.insert(key, lastGroup);
            }
        }

        // An unreadable number counts as 0, so the line adds nothing to the totals, though its
        // group still yields a row.
        const qint64 units = readWholeNumber(field(Units)).value_or(0);
        const double price = readDecimalNumber(field(DeveloperProceeds)).value_or(0);
        GroupTotals& totals = groups[size_t(lastGroup)].second;
        totals.units = saturatingAdd(totals.units, units);
        // The proceeds column is a price per unit, so it is multiplied by the units. Negative
        // units make the product negative for a positive price.
        totals.proceeds += price * double(units);
        if (units < 0) {
            totals.refundUnits = saturatingAdd(totals.refundUnits, saturatingNegate(units));
            totals.refundProceeds += price * double(units);
        }
    }

    // Groups of the same product share one decoded title instead of decoding it for each row.
    QHash<int, QString> titles; // by product id
    for (const auto& [key, totals] : groups) {
        auto title = titles.constFind(key.product);
        if (title == titles.cend())
            title = titles.insert(key.product, textOf(productSlots[size_t(key.product)].title));
        auto row = std::make_shared<SalesRow>(texts.text(key.app), day, texts.text(key.version),
                                              texts.text(key.productType), texts.text(key.currency), totals.units,
                                              totals.proceeds);
        row->product = texts.text(key.product);
        row->productName = *title;
        row->refundUnits = totals.refundUnits;
        row->refundProceeds = totals.refundProceeds;
        row->country = texts.text(key.country);
        context.insert(std::move(row));
    }
}

} // namespace

// For a report already decoded to text; the reader hands out views into it, which the inserted
// rows no longer need.
void parseSalesReport(QStringView text, const QString& day, const QSet<QString>& appIDs,
                      const QHash<QString, QString>& skuToApp, ModelContext& context)
{
    TextLines reader(text);
    parseSummary<TextLines, QStringView>(reader, day, appIDs, skuToApp, context);
}

// Reads the report as downloaded and decodes only the header and the distinct fields it needs as
// text.
void parseSalesReport(QByteArrayView report, const QString& day, const QSet<QString>& appIDs,
                      const QHash<QString, QString>& skuToApp, ModelContext& context)
{
    SalesSummaryByteReader reader(report);
    parseSummary<SalesSummaryByteReader, QByteArrayView>(reader, day, appIDs, skuToApp, context);
}

void fetchSalesReports(const QSet<QString>& appIDs, const QHash<QString, QString>& skuToApp,
                       const ASCClient& client, ModelContext& context, Settings& settings,
                       const ProgressCallback& progress)
{
    QSet<QString> stored;
    for (const QVariant& id : settings.list(kSalesAppIDsKey).value_or(QVariantList())) {
        // Entries that are not strings are ignored, which can only make the stored set smaller and
        // the window longer.
        if (id.typeId() == QMetaType::QString)
            stored.insert(id.toString());
    }

    // An app whose sales were never read over a whole window needs the whole window.
    const std::optional<QString> latest = stored.contains(appIDs) ? latestDay(&SalesRow::day, context) : std::nullopt;

    // One buffer serves every day's report.
    QByteArray report;
    // The callback returns true whatever happens to a day, so a day without a report does not stop
    // the walk.
    walkReportDays(latest, [&](const QString& day, double fraction) {
        if (progress)
            progress(1, QStringLiteral("Sales · ") + dayLabel(day), fraction);
        // The buffer can be reused for the next day because the parse has finished by then and its
        // rows hold strings of their own.
        if (client.salesReportBytes(QStringLiteral("SALES"), QStringLiteral("SUMMARY"), QStringLiteral("DAILY"),
                                    std::nullopt, day, report))
            parseSalesReport(report, day, appIDs, skuToApp, context);
        context.save();
        return true;
    });

    // Joined with the ids already stored, so a call for fewer apps does not forget the others.
    // This comes after the walk: if the program ends midway, a new app is still unlisted and gets
    // the whole window next time.
    stored.unite(appIDs);
    QVariantList ids;
    ids.reserve(stored.size());
    for (const QString& id : stored)
        ids.append(id);
    settings.setValue(kSalesAppIDsKey, ids);
    settings.sync();
}

} // namespace qf
