/*
 * Converts the measurement enums to their texts and back, and hashes them, all from one constant
 * table per enum. Enum to text indexes the table by the enum's number, while text to enum searches
 * it, so each table needs one row per case, in declaration order.
 */
#include "insight/InsightTypes.h"

#include <array>

namespace qf {

namespace {

// The match is exact and case-sensitive: "spike" finds its shape, while "Spike" or an empty text
// gives nullopt, which callers must handle.
template <class Enum, std::size_t N>
std::optional<Enum> fromRaw(QStringView text, const std::array<std::pair<Enum, QStringView>, N>& table)
{
    for (const auto& [value, raw] : table) {
        if (text == raw)
            return value;
    }
    return std::nullopt;
}

constexpr std::array<std::pair<RevenueSource, QStringView>, 3> kRevenueSources{{
    {RevenueSource::oneTime, u"One-time purchases"},
    {RevenueSource::subscriptions, u"Subscriptions"},
    {RevenueSource::paidApp, u"Paid app"},
}};

// These texts are both shown and parsed. Rewording one means a text written with the old wording
// no longer reads back as a verdict.
constexpr std::array<std::pair<Verdict, QStringView>, 6> kVerdicts{{
    {Verdict::improved, u"Increase observed"},
    {Verdict::worse, u"Decrease observed"},
    {Verdict::noClearChange, u"No clear change"},
    {Verdict::tooEarly, u"Too early"},
    {Verdict::notEnoughData, u"Not enough data"},
    {Verdict::overlapping, u"Can't separate"},
}};

constexpr std::array<std::pair<Swing::Shape, QStringView>, 3> kShapes{{
    {Swing::Shape::sustained, u"sustained"},
    {Swing::Shape::fading, u"fading"},
    {Swing::Shape::spike, u"spike"},
}};

} // namespace

QString rawValue(RevenueSource source)
{
    return kRevenueSources[static_cast<std::size_t>(source)].second.toString();
}

std::optional<RevenueSource> revenueSourceFromRawValue(QStringView text)
{
    return fromRaw(text, kRevenueSources);
}

const QList<RevenueSource>& allRevenueSources()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<RevenueSource> all{RevenueSource::oneTime, RevenueSource::subscriptions,
                                          RevenueSource::paidApp};
    return all;
}

size_t qHash(RevenueSource source, size_t seed) noexcept
{
    // Hashes the text from the table, so the row order matters here too. The leading :: picks Qt's
    // string hash over this namespace's overloads.
    return ::qHash(kRevenueSources[static_cast<std::size_t>(source)].second, seed);
}

QString rawValue(Verdict verdict)
{
    return kVerdicts[static_cast<std::size_t>(verdict)].second.toString();
}

std::optional<Verdict> verdictFromRawValue(QStringView text)
{
    return fromRaw(text, kVerdicts);
}

size_t qHash(Verdict verdict, size_t seed) noexcept
{
    return ::qHash(kVerdicts[static_cast<std::size_t>(verdict)].second, seed);
}

QString rawValue(Swing::Shape shape)
{
    return kShapes[static_cast<std::size_t>(shape)].second.toString();
}

std::optional<Swing::Shape> swingShapeFromRawValue(QStringView text)
{
    return fromRaw(text, kShapes);
}

size_t qHash(Swing::Shape shape, size_t seed) noexcept
{
    return ::qHash(kShapes[static_cast<std::size_t>(shape)].second, seed);
}

} // namespace qf
