/*
 * Checks day keys, which are dates written as yyyy-MM-dd, and the two ways to work with them.
 * Plain arithmetic reads keys leniently and counts days from 1970-01-01, while a strict formatter
 * turns a key into the UTC instant of Pacific midnight and back. The tests hold the two against
 * each other, against QDate and against fixed numbers. Some change the process's time zone or
 * ICU's default locale first, since neither may alter a result.
 */
#include "store/DayKey.h"

#include "platform/Locale.h"
#include "support/ProcessZone.h"

#include <QDate>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <vector>

namespace qf {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

QString icuToQString(const icu::UnicodeString& text)
{
    // Both libraries store UTF-16, so the buffer can be read as QChars. The length is passed
    // because getBuffer() does not promise a terminating null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

using test::ProcessZone;

// ICU's process-wide default locale, the only way a user's locale could leak into a formatter.
class IcuDefaultLocale
{
public:
    // The old default is saved before it is replaced, so the destructor can put it back.
    // Formatters meant to see the new default must be built after this object.
    explicit IcuDefaultLocale(const char* name) : m_previous(icu::Locale::getDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~IcuDefaultLocale()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_previous, status);
    }
    // A copy would restore the locale a second time, at the end of its own life, so copying is
    // ruled out.
    IcuDefaultLocale(const IcuDefaultLocale&) = delete;
    IcuDefaultLocale& operator=(const IcuDefaultLocale&) = delete;

private:
    icu::Locale m_previous;
};

TEST(DayKeyTest, DayNumbersOfKeys)
{
    // Day 0 is the epoch and earlier days are negative. A missing day counts as 0, the day before
    // the first: "2024-03" gives 19782, the number of 29 February. In the same way month 0 of 2024
    // is December 2023, so "2024-00-01" is 31 days before 19723.
    const struct
    {
        const char* key;
        qint64 number;
    } cases[] = {
        {"1970-01-01", 0},
        {"1969-12-31", -1},
        {"2024-02-29", 19782},
        {"2024-03-01", 19783},
        {"2000-03-01", 11017},
        {"1900-03-01", -25508},
        {"0001-01-01", -719162},
        {"0000-03-01", -719468},
        // Lenient reading: any width, leading zeros, missing and out-of-range fields roll over.
        {"2024-3-1", 19783},
        {"002024-03-01", 19783},
        {"2024-02-30", 19783},
        {"2024-03-00", 19782},
        {"2024-03", 19782},
        {"2023-13-01", 19723},
        {"2024-00-01", 19692},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(dayNumber(QString::fromLatin1(c.key)), c.number);
    }
}

TEST(DayKeyTest, ShiftDayMovesAndNormalises)
{
    // A shift of 0 still rewrites the key in normal form, so "2024-02-30" becomes "2024-03-01".
    // The February cases cover the century rule: 2000 is a leap year and 1900 is not.
    const struct
    {
        const char* key;
        qint64 days;
        const char* expected;
    } cases[] = {
        {"2024-02-28", 1, "2024-02-29"},
        {"2024-03-01", -1, "2024-02-29"},
        {"2023-02-28", 1, "2023-03-01"},
        {"2023-12-31", 1, "2024-01-01"},
        {"2000-02-28", 1, "2000-02-29"},
        {"1900-02-28", 1, "1900-03-01"},
        {"2024-01-01", 366, "2025-01-01"},
        {"1970-01-01", -1, "1969-12-31"},
        {"2024-3-5", 0, "2024-03-05"},
        {"2024-03-00", 0, "2024-02-29"},
        {"2024-02-30", 0, "2024-03-01"},
        {"2024-03", 0, "2024-02-29"},
        {"2024-10-10", 0, "2024-10-10"},
        // Years are written without padding.
        {"0999-12-31", 0, "999-12-31"},
        {"1000-01-01", -1, "999-12-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(shiftDay(QString::fromLatin1(c.key), c.days), QString::fromLatin1(c.expected));
    }
}

TEST(DayKeyTest, CivilDatesBeforeTheEpochAndYearZero)
{
    // Day -719468 is 1 March of year 0. Going back 366 days crosses that year's 29 February and
    // lands on 1 March of year -1, and going back 146097 days, a full 400-year cycle, lands on the
    // same date in year -400.
    const struct
    {
        qint64 number;
        CivilDate date;
    } cases[] = {
        {-1, {1969, 12, 31}},        {-719162, {1, 1, 1}},
        {-719163, {0, 12, 31}},      {-719469, {0, 2, 29}}, // year 0 is a leap year
        {-719468 - 366, {-1, 3, 1}}, {-719468 - 146097, {-400, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(civilDate(c.number), c.date);
    }
}

TEST(DayKeyTest, EveryDayFrom1600To2400RoundTrips)
{
    // QDate is an independent proleptic Gregorian reference.
    QDate reference(1600, 1, 1);
    // The span holds century years of both kinds: 1600, 2000 and 2400 have a 29 February, while
    // 1700, 1800 and 1900 do not.
    const QDate last(2400, 12, 31);
    QString key = QStringLiteral("1600-01-01");
    qint64 number = dayNumber(key);
    // The difference of two Julian day numbers is the count of days since the epoch, found without
    // the code under test.
    ASSERT_EQ(number, reference.toJulianDay() - QDate(1970, 1, 1).toJulianDay());
    // The reference, the number and the key each advance by their own means, so an error in one
    // shows on the day it happens. ASSERT stops there instead of failing on every later day.
    for (; reference <= last; reference = reference.addDays(1), ++number) {
        ASSERT_EQ(key, reference.toString(QStringLiteral("yyyy-MM-dd")));
        ASSERT_EQ(dayNumber(key), number) << key.toStdString();
        const CivilDate expected{reference.year(), reference.month(), reference.day()};
        ASSERT_EQ(civilDate(number), expected) << key.toStdString();
        key = shiftDay(key, 1);
    }
    EXPECT_EQ(key, QStringLiteral("2401-01-01"));
}

TEST(DayKeyTest, MalformedKeysGiveTheInvalidValue)
{
    // Lenient reading has limits: signs, spaces, trailing text, a fourth field and digits other
    // than ASCII are refused, as are values too large for 64 bits.
    const char16_t* cases[] = {
        u"2024/01/05",
        u"2024-01-05x",
        u" 2024-01-05",
        u"+2024-01-05",
        u"2024-01-05-",
        u"-2024-01-05",
        u"2024-01-05-07",
        u"\uFF12\uFF10\uFF12\uFF14-01-05", // full-width digits
        u"\u0662\u0660\u0662\u0664-01-05", // Arabic-Indic digits
        u"99999999999999999999-01-01",
        u"2024-99999999999999999999-01",
        u"2024-01-99999999999999999999",
        // Each field fits in 64 bits but the day number does not.
        u"9223372036854775807-01-01",
        u"2024-9223372036854775807-01",
    };
    for (const char16_t* key : cases) {
        const QString text = QString::fromUtf16(key);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(dayNumber(text), kInvalidDayNumber);
        // An unreadable key cannot be shifted, and the result is an empty string, not a date.
        EXPECT_EQ(shiftDay(text, 1), QString());
        EXPECT_FALSE(dayFormatter().parse(text).has_value());
    }
}

TEST(DayKeyTest, ArithmeticIsDefinedAtTheSixtyFourBitLimits)
{
    // The numbers sit at both ends of the range, where careless arithmetic would overflow. The
    // dates are too remote to list, so only the ranges of month and day are checked.
    for (const qint64 n : {kMin, kMin + 1, qint64(-1), qint64(0), kMax - 1, kMax}) {
        SCOPED_TRACE(n);
        const CivilDate date = civilDate(n);
        EXPECT_GE(date.month, 1);
        EXPECT_LE(date.month, 12);
        EXPECT_GE(date.day, 1);
        EXPECT_LE(date.day, 31);
    }

    // The largest day number has a key that reads back to it.
    const QString last = shiftDay(u"1970-01-01", kMax);
    EXPECT_EQ(dayNumber(last), kMax);
    EXPECT_EQ(shiftDay(last, 0), last);

    // Sums beyond the limits saturate instead of wrapping round to the other end.
    EXPECT_EQ(shiftDay(u"2024-01-01", kMax), last);
    // The last day is already at the limit, so one more day leaves it unchanged.
    EXPECT_EQ(shiftDay(last, 1), last);
    // 1969-12-31 is day -1, so adding kMin would pass the lower limit. It stops there and gives
    // the same key as day 0 plus kMin.
    EXPECT_EQ(shiftDay(u"1969-12-31", kMin), shiftDay(u"1970-01-01", kMin));
    // The minus sign shows a year far in the past, where a wrapped sum would give one far ahead.
    // Keys with a leading minus are not readable, so this one is compared as text only.
    EXPECT_TRUE(shiftDay(u"1969-12-31", kMin).startsWith(u'-'));

    // A day field close to the limit is still a day number.
    const qint64 far = dayNumber(u"0-0-9223372036854775807");
    // Year 0 and month 0 put the start before the epoch, so the huge day field is added to a
    // negative number and the sum still fits.
    EXPECT_NE(far, kInvalidDayNumber);
    EXPECT_EQ(dayNumber(shiftDay(u"0-0-9223372036854775807", 0)), far);
}

TEST(DayKeyTest, ParsingIsStrict)
{
    // Several of these, such as "2024-02-30" and "2024-1-05", are fine for the lenient arithmetic.
    // The formatter refuses them instead of rolling over.
    const char* rejected[] = {
        "2024/01/05", "2024-02-30", "2024-01-05xyz", "2023-02-29", "2024-13-01", "2024-00-10",
        "2024-01-00", "2024-1-05",  " 2024-01-05",   "2024-01-5 ", "",           "0000-01-01",
    };
    for (const char* key : rejected) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(dayFormatter().parse(QString::fromLatin1(key)).has_value());
    }

    // Pacific midnight is 08:00 UTC in winter and 07:00 in summer. On 10 March 2024 the clocks
    // change only after midnight, so that day still starts at 08:00. The 1582 date lies in the gap
    // of the historical calendar switch, so it parses only with Gregorian rules carried back, and
    // its odd offset is Los Angeles local mean time.
    const struct
    {
        const char* key;
        QDateTime midnight;
    } accepted[] = {
        {"2024-01-05", utc(2024, 1, 5, 8, 0)},
        {"2024-02-29", utc(2024, 2, 29, 8, 0)},
        // Either side of the spring clock change.
        {"2024-03-10", utc(2024, 3, 10, 8, 0)},
        {"2024-03-11", utc(2024, 3, 11, 7, 0)},
        {"1582-10-10", QDateTime(QDate(1582, 10, 10), QTime(7, 52, 58), Qt::UTC)},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.key);
        const std::optional<QDateTime> parsed = dayFormatter().parse(QString::fromLatin1(c.key));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.midnight);
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
        EXPECT_EQ(dayFormatter().format(*parsed), QString::fromLatin1(c.key));
        // One millisecond earlier must fall on the previous day, which proves that the parsed
        // instant is the very start of its day.
        EXPECT_EQ(dayFormatter().format(parsed->addMSecs(-1)), shiftDay(QString::fromLatin1(c.key), -1));
    }
}

TEST(DayKeyTest, TodayAndYesterdayFollowThePacificCalendarWhateverTheLocalZone)
{
    const ProcessZone tokyo("Asia/Tokyo");
    // Confirms that Qt and, below, ICU really see the Tokyo zone. Otherwise the test could pass
    // without having tried anything.
    ASSERT_EQ(QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 9 * 3600);
    icu::UnicodeString defaultId;
    std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())->getID(defaultId);
    ASSERT_TRUE(defaultId == icu::UnicodeString(u"Asia/Tokyo"));

    // 23:30 Pacific on 9 March 2024 (PST), already 10 March in Tokyo.
    const QDateTime lateEvening = utc(2024, 3, 10, 7, 30);
    EXPECT_EQ(todayKey(lateEvening), QStringLiteral("2024-03-09"));
    // 00:30 Pacific on 11 March 2024 (PDT); 24 hours earlier is still 9 March.
    const QDateTime afterChange = utc(2024, 3, 11, 7, 30);
    // 10 March had only 23 hours, so yesterday has to come from the calendar date and not from
    // subtracting 24 hours.
    EXPECT_EQ(yesterdayKey(afterChange), QStringLiteral("2024-03-10"));

    // A formatter built while the process is in Tokyo must not take that zone either.
    const DayFormatter fresh;
    EXPECT_EQ(fresh.format(lateEvening), QStringLiteral("2024-03-09"));
    EXPECT_EQ(fresh.parse(u"2024-03-09"), utc(2024, 3, 9, 8, 0));
}

TEST(DayKeyTest, KeysAgreeWithTheArithmeticHourByHourThroughALeapYear)
{
    // Steps through 8784 hours, with both clock changes and the leap day among them. The
    // quarter-past start keeps the instants off midnight itself.
    for (QDateTime now = utc(2024, 1, 1, 0, 15); now < utc(2025, 1, 1, 0, 0); now = now.addSecs(3600)) {
        const QString today = todayKey(now);
        ASSERT_EQ(yesterdayKey(now), shiftDay(today, -1)) << now.toString(Qt::ISODate).toStdString();
        const std::optional<QDateTime> start = dayFormatter().parse(today);
        const std::optional<QDateTime> end = dayFormatter().parse(shiftDay(today, 1));
        ASSERT_TRUE(start && end);
        // A day includes its first instant and excludes the start of the next, hence the two
        // different comparisons.
        ASSERT_LE(*start, now);
        ASSERT_GT(*end, now);
    }
    EXPECT_EQ(todayKey().size(), 10);
    EXPECT_EQ(yesterdayKey(), shiftDay(todayKey(), -1));
}

TEST(DayKeyTest, FormattingIgnoresTheUsersDigitsAndCalendar)
{
    const QDateTime instant = utc(2024, 3, 10, 7, 30);
    // These locales bring other digits or other year counts. The Japanese calendar, for one,
    // writes 2024 as year 6 of its era.
    for (const char* name : {"ar_EG", "th_TH_TH", "fa_IR", "ja_JP@calendar=japanese"}) {
        SCOPED_TRACE(name);
        // Must come before the formatter below is built, so that the formatter has the chance to
        // pick up this default.
        const IcuDefaultLocale user(name);

        // What a formatter following the user would write: other digits or another year.
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat local(icu::UnicodeString(u"yyyy-MM-dd"), icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status));
        icu::UnicodeString localText;
        // UDate is a count of milliseconds since the epoch, as Qt's value is, so a cast is enough.
        local.format(static_cast<UDate>(instant.toMSecsSinceEpoch()), localText);
        EXPECT_NE(icuToQString(localText), QStringLiteral("2024-03-09"));

        const DayFormatter fresh;
        EXPECT_EQ(fresh.format(instant), QStringLiteral("2024-03-09"));
        EXPECT_EQ(fresh.parse(u"2024-03-09"), utc(2024, 3, 9, 8, 0));
    }
}

TEST(DayKeyTest, WeekCalendarTakesTheFirstWeekdayOfTheUsersLocale)
{
    // ICU functions do nothing when handed a status that already failed, so one variable serves
    // all calls and is checked once at the end.
    UErrorCode status = U_ZERO_ERROR;
    const auto german = makeWeekCalendar(icu::Locale("de_DE"));
    const auto american = makeWeekCalendar(icu::Locale("en_US"));
    EXPECT_EQ(german->getFirstDayOfWeek(status), UCAL_MONDAY);
    EXPECT_EQ(american->getFirstDayOfWeek(status), UCAL_SUNDAY);
    EXPECT_EQ(pacificCalendar().getFirstDayOfWeek(status), UCAL_SUNDAY);
    // The expected weekday depends on the machine's user, so it is worked out from the user's
    // locale instead of being written down.
    EXPECT_EQ(weekCalendar().getFirstDayOfWeek(status),
              makeWeekCalendar(userLocale())->getFirstDayOfWeek(status));

    // Still the Pacific calendar in every other respect.
    icu::UnicodeString id;
    german->getTimeZone().getID(id);
    EXPECT_TRUE(id == icu::UnicodeString(u"America/Los_Angeles"));
    EXPECT_STREQ(german->getType(), "gregorian");
    EXPECT_TRUE(U_SUCCESS(status));
}

TEST(DayKeyTest, SharedFormatterIsSafeAcrossThreads)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the counters need no lock.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 1500; ++i) {
                // Thread t takes the 1500 days from t * 1500 on, so the eight threads cover 12000
                // different days while sharing one formatter.
                const QString key = shiftDay(u"2020-01-01", t * 1500 + i);
                const std::optional<QDateTime> start = dayFormatter().parse(key);
                // Twelve hours after midnight is well inside the same day, even when a clock
                // change makes it 23 or 25 hours long.
                if (!start || dayFormatter().format(start->addSecs(12 * 3600)) != key)
                    ++failures[t];
            }
        });
    }
    // All threads must have ended before the counters are read, and a std::thread destroyed while
    // still joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
} // namespace qf
