// dayNumber, shiftDay and the strict day parser over arbitrary text. A key that parses gives
// itself back; a key dayNumber reads shifts to the day number it names, and back to its normal form.
#include "FuzzSupport.h"

#include "store/DayKey.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qint64 days = input.ConsumeIntegral<qint64>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString key = QString::fromUtf8(rest.data(), qsizetype(rest.size()));

    if (const std::optional<QDateTime> start = qf::dayFormatter().parse(key)) {
        QF_FUZZ_CHECK(qf::dayFormatter().format(*start) == key);
        // shiftDay writes years below 1000 without their leading zeros.
        if (!key.startsWith(u'0'))
            QF_FUZZ_CHECK(qf::shiftDay(key, 0) == key);
    }

    const qint64 number = qf::dayNumber(key);
    const QString shifted = qf::shiftDay(key, days);
    if (number == qf::kInvalidDayNumber) {
        QF_FUZZ_CHECK(shifted.isEmpty());
        return 0;
    }
    const QString normal = qf::shiftDay(key, 0);
    if (!normal.startsWith(u'-'))
        QF_FUZZ_CHECK(qf::dayNumber(normal) == number);
    // Keys before year 0 come out with a leading "-", which no reader of day keys takes.
    qint64 target = 0;
    if (!__builtin_add_overflow(number, days, &target) && !shifted.startsWith(u'-')) {
        QF_FUZZ_CHECK(qf::dayNumber(shifted) == target);
        QF_FUZZ_CHECK(qf::shiftDay(shifted, -days) == normal || days == std::numeric_limits<qint64>::min());
    }
    return 0;
}
