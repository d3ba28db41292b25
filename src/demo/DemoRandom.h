#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// The numeric toolkit of the demo generator. Every draw takes the generator state by reference:
// a generation starts its own state at kDemoSeed, so two generations give the same data.
// Operands are combined in a fixed order on doubles and 64-bit integers only (this library is
// built without floating-point contraction), so the data comes out bit for bit the same on every
// machine and build type.

namespace qf {

inline constexpr quint64 kDemoSeed = 42;

// One generator step; the top 53 bits of the new state as a fraction in [0, 1).
double demoUniform(quint64& state);

// One step, then the value scaled by a factor in [0.7, 1.3), rounded half away from zero; 0 when
// that is not positive. Always exactly one step, also for a value of 0.
qint64 demoJitter(double value, quint64& state);

struct TerritoryWeight
{
    QString territory;
    double weight = 0;
};
using TerritoryWeights = QList<TerritoryWeight>;

// Spreads `total` over the weights (which need not add up to 1) by cumulative rounding with
// `offset` as the rounding threshold; the last entry takes what is left, so the parts always add
// up to `total`. One part per weight, in order; nothing for no weights.
QList<qint64> splitByWeights(qint64 total, const TerritoryWeights& weights, double offset);

// The parts of the demand curve, each a pure function of the day key or its distance from today.
double demoWeekdayWeight(QStringView day); // weekend days sell more, Mondays less
double demoSeasonWeight(QStringView day);  // the Christmas season
double demoTrend(qint64 daysAgo);          // 0.75 a year ago, rising towards 1.0
double demoLaunchBump(qint64 daysAgo);     // the launch spike 113 to 120 days ago

// The demand multiplier of one day: ((trend × weekday) × season) × bump, the bump only when
// `launchBump` is set.
double demoDemandFactor(QStringView day, qint64 daysAgo, bool launchBump);

// One released version of a demo app, in the table's order (each app's versions oldest first).
struct DemoVersion
{
    QString appleID;
    QString version;
    qint64 daysAgo = 0; // released that many days before today
    QString whatsNew;
};

// The newest version of the app already released `daysAgo` days before today; empty when there is
// none.
QString demoVersionAt(QStringView appleID, qint64 daysAgo, const QList<DemoVersion>& versions);

} // namespace qf
