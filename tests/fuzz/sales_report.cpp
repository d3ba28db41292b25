// parseSalesReport over arbitrary bytes. The bytes form and the decoded-text form insert the same
// rows; their units add up to those of the lines a plain reading of the text keeps; saved, the
// rows read back from the store as they were inserted.
#include "FuzzStore.h"

#include "store/ReportEntities.h"
#include "sync/ReportTable.h"
#include "sync/SalesReports.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

const QString kDay = QStringLiteral("2025-01-10");
const QSet<QString> kAppIDs = {QStringLiteral("100"), QStringLiteral("200")};
const QHash<QString, QString> kSkuToApp = {{QStringLiteral("quill.sku"), QStringLiteral("100")}};

using RowValues = std::tuple<QString, QString, QString, QString, QString, qint64, QByteArray, QString, QString, qint64,
                             QByteArray, QString>;

// Doubles by their bits, so that equal sums compare equal even when they are not numbers; every
// NaN is one value, as the store keeps none of their bits.
QByteArray bitsOf(double value)
{
    if (std::isnan(value))
        value = std::numeric_limits<double>::quiet_NaN();
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

std::vector<RowValues> valuesOf(const std::vector<std::shared_ptr<qf::SalesRow>>& rows)
{
    std::vector<RowValues> values;
    for (const auto& r : rows)
        values.emplace_back(r->appleID, r->day, r->version, r->productType, r->currency, r->units, bitsOf(r->proceeds),
                            r->product, r->productName, r->refundUnits, bitsOf(r->refundProceeds), r->country);
    std::sort(values.begin(), values.end());
    return values;
}

// The units of the lines the reader keeps, from the text split by hand: the header is the first
// non-empty line, the needed columns must be there, a line too short for any found column is
// skipped, and a line counts when its app is one of ours or its parent's SKU names one.
// Nothing when the sum could leave 64 bits, where the reader's sums stop at the limit.
std::optional<qint64> expectedUnits(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith(u'\r'))
            lines[i].chop(1);
    }
    lines.removeAll(QString());
    if (lines.isEmpty())
        return 0;
    const QStringList header = lines.takeFirst().split(u'\t');
    const auto at = [&](const char* name) { return header.indexOf(QLatin1String(name)); };
    const qsizetype app = at("Apple Identifier"), units = at("Units"), parent = at("Parent Identifier");
    const std::vector<qsizetype> columns = {app, units, at("Product Type Identifier"), at("Version"),
                                            at("Developer Proceeds"), at("Currency of Proceeds"), parent,
                                            at("Title"), at("Country Code")};
    if (std::any_of(columns.begin(), columns.begin() + 6, [](qsizetype c) { return c < 0; }))
        return 0;
    const qsizetype highest = *std::max_element(columns.begin(), columns.end());

    __int128 sum = 0;
    __int128 magnitude = 0;
    for (const QString& line : std::as_const(lines)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() <= highest)
            continue;
        const bool ours = kAppIDs.contains(fields[app]) || (parent >= 0 && kSkuToApp.contains(fields[parent]));
        if (!ours)
            continue;
        const qint64 n = qf::readWholeNumber(QStringView(fields[units])).value_or(0);
        sum += n;
        magnitude += n < 0 ? -__int128(n) : __int128(n);
    }
    if (magnitude > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(sum);
}

// Prints both sides before the check fails, so that a finding shows what differed.
bool sameRows(const std::vector<RowValues>& got, const std::vector<RowValues>& expected)
{
    if (got == expected)
        return true;
    const auto print = [](const char* side, const std::vector<RowValues>& rows) {
        for (const RowValues& r : rows) {
            const QStringList texts = {std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r),
                                       std::get<4>(r), std::get<7>(r), std::get<8>(r), std::get<11>(r)};
            std::fprintf(stderr, "%s: %s | units %lld | refunds %lld | proceeds %s\n", side,
                         texts.join(QStringLiteral(" | ")).toUtf8().constData(), std::get<5>(r), std::get<9>(r),
                         std::get<6>(r).toHex().constData());
        }
    };
    print("got", got);
    print("expected", expected);
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::fuzz::Store& store = qf::fuzz::store();
    const QByteArray bytes = qf::fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(bytes);

    qf::parseSalesReport(QByteArrayView(bytes), kDay, kAppIDs, kSkuToApp, *store.scratch);
    const auto rows = store.scratch->fetch(qf::Query<qf::SalesRow>());
    store.scratch->rollback();
    const std::vector<RowValues> inserted = valuesOf(rows);

    qint64 units = 0;
    bool pinned = false;
    for (const auto& row : rows) {
        QF_FUZZ_CHECK(row->refundUnits >= 0);
        pinned = pinned || __builtin_add_overflow(units, row->units, &units);
    }
    if (const std::optional<qint64> expected = expectedUnits(text); expected && !pinned)
        QF_FUZZ_CHECK(units == *expected);

    qf::parseSalesReport(QStringView(text), kDay, kAppIDs, kSkuToApp, *store.scratch);
    QF_FUZZ_CHECK(sameRows(valuesOf(store.scratch->fetch(qf::Query<qf::SalesRow>())), inserted));
    store.scratch->rollback();

    if (qf::fuzz::throughStore(data, size)) {
        qf::parseSalesReport(QByteArrayView(bytes), kDay, kAppIDs, kSkuToApp, *store.writer);
        store.writer->save();
        QF_FUZZ_CHECK(sameRows(valuesOf(store.reader->fetch(qf::Query<qf::SalesRow>())), inserted));
        qf::fuzz::finish<qf::SalesRow>(*store.writer);
    }
    return 0;
}
