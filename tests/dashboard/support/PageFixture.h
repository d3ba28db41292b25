#pragma once

#include "DashboardFixture.h"
#include "support/ProcessZone.h"

#include <QDateTime>
#include <optional>

#include <unicode/locid.h>

namespace qf::test {

// The fixture of the app pages' tests: the clock at 2025-06-15 12:00 Pacific, US English, and
// the process in Tokyo's zone, so that a day read in the machine's zone instead of Pacific
// time shows as the wrong day.
class PageFixture : public DashboardFixture
{
protected:
    void SetUp() override;

    static QDateTime now();
    static const icu::Locale& locale();

    using DashboardFixture::storeApp;
    // A stored app whose money flag is as given (absent: never learned).
    std::shared_ptr<TrackedApp> storeApp(const QString& appleID, const QString& name, std::optional<bool> monetized);
    void storeRatingSnapshot(const QString& appleID, const QString& day, double average, qint64 count);
    // The dashboard over the demo account as the demo runs it: the generated store and the demo's
    // own tables for the computation, shown at 1400 × 900.
    void showDemoDashboard();

    ProcessZone zone{"Asia/Tokyo"};
};

} // namespace qf::test
