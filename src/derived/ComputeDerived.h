#pragma once

#include "derived/Derived.h"
#include "derived/DerivedCaches.h"
#include "insight/InsightTypes.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace qf {

class ModelContext;
class Settings;

// Every stored row the computation reads, one list per entity type, all read in one snapshot of
// the store.
struct DerivedInputs
{
    std::shared_ptr<const Rows<SalesRow>> sales;
    std::shared_ptr<const Rows<DailyEngagement>> engagement;
    std::shared_ptr<const Rows<DailyBreakdown>> breakdowns;
    std::shared_ptr<const Rows<FXRate>> rates;
    std::shared_ptr<const Rows<TrackedApp>> apps;
    std::shared_ptr<const Rows<AppVersion>> versions;
    std::shared_ptr<const Rows<VersionLocalization>> localizations;
    std::shared_ptr<const Rows<AppInfoSnapshot>> snapshots;
    std::shared_ptr<const Rows<SubscriptionDay>> subscriptionDays;
    std::shared_ptr<const Rows<SubscriptionEvent>> subscriptionEvents;
    std::shared_ptr<const Rows<RatingSnapshot>> ratings;
    std::shared_ptr<const Rows<CustomerReview>> reviews;
    std::shared_ptr<const Rows<SuggestionRecord>> records; // objects of the context: the purge removes some
    // False when a read failed: that list is empty, and the run then writes nothing.
    bool complete = true;
};

// Reads every list inside one read snapshot of `context`, which ends before this returns.
// `afterFirstFetch` runs right after the first list is read.
DerivedInputs fetchDerivedInputs(ModelContext& context, const std::function<void()>& afterFirstFetch = {});

// The stages after the reads, at the instant `now`. A demo value reads its seven listing caches
// from `demoTables` (seven empty tables without one) and writes no settings; so does an
// incomplete run.
// `editFindings`, for tests, changes the assembled findings before the closing stages.
void runDerivedStages(Derived& value, const DerivedInputs& inputs, ModelContext& context, Settings& settings,
                      const DemoCacheSource& demoTables, const QDateTime& now,
                      const std::function<void(QList<Finding>&)>& editFindings = {});

struct DerivedRunOptions
{
    DemoCacheSource demoTables;
    std::function<void()> afterFirstFetch; // for tests
    std::function<void(QList<Finding>&)> editFindings = {}; // for tests
};

// Fills `value`, a copy of the published value with its base currency and analytics state set,
// from the whole store and the settings' caches. Reads the clock once. Never throws for
// unreadable rows: they count as none.
void computeDerived(Derived& value, ModelContext& context, Settings& settings, const DerivedRunOptions& options = {});

} // namespace qf
