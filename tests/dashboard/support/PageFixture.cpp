/*
 * Prepares a fixed moment and stored rows for the app pages' tests, or fills the store with the
 * demo account and shows the dashboard over it.
 */
#include "PageFixture.h"

#include "demo/DemoData.h"
#include "demo/DemoTables.h"
#include "store/ReportEntities.h"
#include "sync/Recompute.h"

#include <QCoreApplication>

#include <QTimeZone>

namespace qf::test {

void PageFixture::SetUp()
{
    DashboardFixture::SetUp();
    clock.set(now());
}

QDateTime PageFixture::now()
{
    // Noon Pacific in June is 19:00 UTC, already 04:00 on 16 June in Tokyo.
    return QDateTime(QDate(2025, 6, 15), QTime(12, 0), QTimeZone(QByteArrayLiteral("America/Los_Angeles"))).toUTC();
}

const icu::Locale& PageFixture::locale()
{
    static const icu::Locale us("en_US");
    return us;
}

std::shared_ptr<TrackedApp> PageFixture::storeApp(const QString& appleID, const QString& name,
                                                  std::optional<bool> monetized)
{
    auto app = DashboardFixture::storeApp(appleID, name);
    // The base helper has already saved the app, so the flag needs a save of its own.
    app->monetized = monetized;
    context->save();
    return app;
}

void PageFixture::showDemoDashboard()
{
    generateDemoData(*context);
    computation = derivedComputation(demoListingCaches);
    // The rows and the computation come before the start, and the view after it.
    startDemo(DemoStart{demoSuggestionRecords(), false, demoAnalyticsStates()});
    view = std::make_unique<DashboardView>(*controller);
    view->resize(1400, 900);
    view->show();
    QCoreApplication::processEvents();
}

void PageFixture::storeRatingSnapshot(const QString& appleID, const QString& day, double average, qint64 count)
{
    context->insert(std::make_shared<RatingSnapshot>(appleID, day, average, count));
    context->save();
}

} // namespace qf::test
