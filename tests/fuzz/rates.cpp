// The rate service's currency list and rates answers over arbitrary bytes. Every rate kept can be
// cached as it stands: a currency code, a real day that gives itself back, a positive finite rate.
#include "FuzzSupport.h"

#include "fx/RateSync.h"
#include "store/DayKey.h"
#include "store/ReportEntities.h"

#include <cmath>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = qf::fuzz::bytes(data, size);
    try {
        qf::FX::decodeCurrencies(body);
    } catch (const std::runtime_error&) {
    }
    try {
        for (const auto& rate : qf::FX::decodeRates(body, QStringLiteral("EUR"))) {
            QF_FUZZ_CHECK(rate->base == QLatin1String("EUR") && rate->quote.size() == 3);
            QF_FUZZ_CHECK(qf::shiftDay(rate->day, 0) == rate->day);
            QF_FUZZ_CHECK(std::isfinite(rate->rate) && rate->rate > 0);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
