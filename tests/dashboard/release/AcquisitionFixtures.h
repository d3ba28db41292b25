#pragma once

#include "derived/Derived.h"
#include "insight/InsightTypes.h"

#include <QList>
#include <QString>

#include <unicode/locid.h>

namespace qf::test {

inline const icu::Locale kAcquisitionLocale("en_US");

// A release with every row of the Acquisition tab: journey, search, keyword changes, a summary
// sentence, four download sources and three countries.
ReleaseEvent acquisitionRelease();

// The same release's device split and named referrers in d, keyed by its id.
Derived acquisitionDerived(const ReleaseEvent& event);

// A release without analytics: no search, funnel, sources or countries.
ReleaseEvent bareRelease();

Split split(const QString& key, double perDayBefore, double perDayAfter, double shareBefore = 0,
            double shareAfter = 0);

// A device split of the named devices, in order.
QList<DeviceShares::Share> devices(const QList<std::pair<QString, double>>& shares);

} // namespace qf::test
