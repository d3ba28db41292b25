#include "demo/DemoRates.h"

#include "demo/DemoRandom.h"
#include "fx/RateTable.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <QDate>

#include <algorithm>
#include <memory>

namespace qf {

namespace {

constexpr quint64 kRatesSeed = 1999;

// Ten-thousandths of a euro per dollar: a walk of at most two steps a day within these bounds.
constexpr qint64 kStart = 9200;
constexpr qint64 kLow = 8900;
constexpr qint64 kHigh = 9500;

} // namespace

void addDemoRates(ModelContext& context, const QStringList& days)
{
    if (days.isEmpty())
        return;
    quint64 state = kRatesSeed;
    qint64 level = kStart;
    const QString last = days.constLast();
    for (QString day = shiftDay(days.constFirst(), -(FX::kLookBackDays - 1)); !day.isEmpty() && day <= last;
         day = shiftDay(day, 1)) {
        // The reference rates are published on working days only; the last day always has one,
        // so that the demo's one refresh finds them current and the demo reads the same with or
        // without the rate service.
        if (QDate::fromString(day, Qt::ISODate).dayOfWeek() > 5 && day != last)
            continue;
        level = std::clamp<qint64>(level + qint64(demoUniform(state) * 5) - 2, kLow, kHigh);
        const double eurosPerDollar = double(level) / 10000;
        context.insert(std::make_shared<FXRate>(QStringLiteral("USD"), QStringLiteral("EUR"), day, eurosPerDollar));
        context.insert(
            std::make_shared<FXRate>(QStringLiteral("EUR"), QStringLiteral("USD"), day, 10000 / double(level)));
    }
}

} // namespace qf
