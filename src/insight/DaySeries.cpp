#include "insight/DaySeries.h"

#include "store/DayKey.h"

#include <unicode/timezone.h>

#include <algorithm>
#include <limits>

namespace qf {

QString dayKeyText(qint64 dayNumber)
{
    const CivilDate date = civilDate(dayNumber);
    if (date.year >= 1000 && date.year <= 9999) {
        // The common case without number-to-text conversions.
        char16_t text[10];
        qint64 year = date.year;
        for (int i = 3; i >= 0; --i) {
            text[i] = char16_t(u'0' + year % 10);
            year /= 10;
        }
        text[4] = u'-';
        text[5] = char16_t(u'0' + date.month / 10);
        text[6] = char16_t(u'0' + date.month % 10);
        text[7] = u'-';
        text[8] = char16_t(u'0' + date.day / 10);
        text[9] = char16_t(u'0' + date.day % 10);
        return QString(reinterpret_cast<const QChar*>(text), 10);
    }
    QString text = QString::number(date.year);
    text += date.month < 10 ? u"-0" : u"-";
    text += QString::number(date.month);
    text += date.day < 10 ? u"-0" : u"-";
    text += QString::number(date.day);
    return text;
}

std::optional<qint64> canonicalDayNumber(QStringView key)
{
    if (key.size() == 10) {
        const char16_t* c = reinterpret_cast<const char16_t*>(key.data());
        const auto digit = [c](int i) { return unsigned(c[i]) - unsigned(u'0'); };
        const unsigned d0 = digit(0), d1 = digit(1), d2 = digit(2), d3 = digit(3), d5 = digit(5), d6 = digit(6),
                       d8 = digit(8), d9 = digit(9);
        // Below '0' wraps around, so one test per digit covers both ends. The tests are
        // combined into one branch: a chain of unlikely exits makes the compiler treat the
        // arithmetic after it as cold and divide by the constants.
        const unsigned year = d0 * 1000 + d1 * 100 + d2 * 10 + d3;
        const unsigned month = d5 * 10 + d6;
        const unsigned day = d8 * 10 + d9;
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        static constexpr unsigned char kLengths[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const unsigned monthIndex = month <= 12 ? month : 0;
        const unsigned length = month == 2 && !leap ? 28u : unsigned(kLengths[monthIndex]);
        const bool bad = (c[4] != u'-') | (c[7] != u'-') | (d0 > 9) | (d1 > 9) | (d2 > 9) | (d3 > 9) |
                         (d5 > 9) | (d6 > 9) | (d8 > 9) | (d9 > 9) | (year < 1000) | (day < 1) | (day > length);
        if (__builtin_expect(bad, false))
            return std::nullopt;
        // Days since 1970-01-01, counting years from March so that the leap day comes last.
        static constexpr unsigned short kBeforeMonth[12] = {306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
        const unsigned y = month <= 2 ? year - 1 : year;
        const unsigned era = y / 400;
        const unsigned yearOfEra = y - era * 400;
        const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + kBeforeMonth[month - 1] + day - 1;
        return qint64(era) * 146097 + qint64(dayOfEra) - 719468;
    }
    // Years outside 1000…9999 are written without padding; only an exact round trip counts.
    const qint64 n = dayNumber(key);
    if (n == kInvalidDayNumber || dayKeyText(n) != key)
        return std::nullopt;
    return n;
}

std::optional<qint64> pacificDayNumber(const QDateTime& instant)
{
    if (!instant.isValid())
        return std::nullopt;
    // The day keys' calendar is proleptic Gregorian, so the day is the zone's local time in
    // whole days; only years written in four digits take this path, which formats nothing.
    constexpr qint64 kMillisPerDay = 86'400'000;
    constexpr qint64 kFirstPlainDay = -354'285; // 1000-01-01
    constexpr qint64 kLastPlainDay = 2'932'896; // 9999-12-31
    const qint64 millis = instant.toMSecsSinceEpoch();
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    pacificCalendar().getTimeZone().getOffset(UDate(millis), false, raw, dst, status);
    if (U_SUCCESS(status)) {
        const qint64 local = millis + raw + dst;
        const qint64 day = local / kMillisPerDay - (local % kMillisPerDay < 0 ? 1 : 0);
        if (day >= kFirstPlainDay && day <= kLastPlainDay)
            return day;
    }
    return canonicalDayNumber(dayFormatter().format(instant));
}

DayCounts::DayCounts(std::vector<std::pair<qint64, qint64>> entries)
{
    const auto byDay = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(entries.begin(), entries.end(), byDay))
        std::sort(entries.begin(), entries.end(), byDay);
    m_days.reserve(entries.size());
    m_values.reserve(entries.size());
    for (const auto& [day, value] : entries) {
        if (!m_days.empty() && m_days.back() == day) {
            m_values.back() = qint64(quint64(m_values.back()) + quint64(value));
            continue;
        }
        m_days.push_back(day);
        m_values.push_back(value);
    }
    if (m_days.empty())
        return;
    const quint64 span = quint64(m_days.back()) - quint64(m_days.front()) + 1;
    if (span > std::max<quint64>(8 * m_days.size(), 4096) || span > (quint64(1) << 22)) {
        m_running.resize(m_values.size() + 1, 0);
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_running[i + 1] = m_running[i] + quint64(m_values[i]);
        return;
    }
    // The dense totals say everything the entries say; the release assembly keeps hundreds of
    // these at once, so the entries are let go.
    m_first = m_days.front();
    m_dense.resize(std::size_t(span) + 1, 0);
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size_t(span); ++i) {
        quint64 total = m_dense[i];
        if (next < m_days.size() && m_days[next] == m_first + qint64(i))
            total += quint64(m_values[next++]);
        m_dense[i + 1] = total;
    }
    m_days = {};
    m_values = {};
}

quint64 DayCounts::sparseRunningBefore(qint64 day) const
{
    if (m_running.empty())
        return 0;
    const auto it = std::lower_bound(m_days.begin(), m_days.end(), day);
    return m_running[std::size_t(it - m_days.begin())];
}

DayCounts DayCounts::fromTable(const DayTable& table)
{
    std::vector<std::pair<qint64, qint64>> entries;
    entries.reserve(std::size_t(table.size()));
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (const std::optional<qint64> day = canonicalDayNumber(it.key()))
            entries.emplace_back(*day, it.value());
    }
    return DayCounts(std::move(entries));
}

qint64 DayCounts::sparseAt(qint64 day) const
{
    const auto it = std::lower_bound(m_days.begin(), m_days.end(), day);
    if (it == m_days.end() || *it != day)
        return 0;
    return m_values[std::size_t(it - m_days.begin())];
}

std::optional<qint64> DayCounts::firstPositiveDay() const
{
    for (std::size_t i = 0; i + 1 < m_dense.size(); ++i) {
        if (qint64(m_dense[i + 1] - m_dense[i]) >= 1)
            return m_first + qint64(i);
    }
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        if (m_values[i] >= 1)
            return m_days[i];
    }
    return std::nullopt;
}

bool plainTextLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Lift surrogates above the rest of the basic plane, where their scalars belong.
        if (x >= 0xD800)
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
        if (y >= 0xD800)
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace qf
