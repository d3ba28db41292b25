/*
 * Gives dashboard tests rows in the store, a controller with or without a DashboardView, and a way
 * to publish values and wait until the widgets have caught up. Waiting covers the view's
 * background reads only when a view was made.
 */
#include "DashboardFixture.h"

#include "store/ReportEntities.h"

#include <QCoreApplication>

namespace qf::test {

// The view is built over the controller, so it has to go first.
void DashboardFixture::TearDown()
{
    view.reset();
    ControllerFixture::TearDown();
}

// The second identifier follows from the first: 101 gives com.example.101.
std::shared_ptr<TrackedApp> DashboardFixture::storeApp(const QString& appleID, const QString& name,
                                                       std::optional<QByteArray> iconData)
{
    auto app = std::make_shared<TrackedApp>(appleID, QStringLiteral("com.example.") + appleID, name);
    app->iconData = std::move(iconData);
    context->insert(app);
    context->save();
    return app;
}

std::shared_ptr<CustomerReview> DashboardFixture::storeReview(const QString& reviewID, const QString& appleID,
                                                              const QString& day, int rating, const QString& territory)
{
    auto review = std::make_shared<CustomerReview>(reviewID, appleID, day, rating, territory,
                                                   QStringLiteral("Title ") + reviewID, QStringLiteral("Body"));
    context->insert(review);
    context->save();
    return review;
}

void DashboardFixture::storeCountryRating(const QString& appleID, const QString& day, const QString& metric,
                                          const QString& territory, qint64 count)
{
    context->insert(std::make_shared<DailyBreakdown>(appleID, day, metric, territory, count));
    context->save();
}

DashboardView& DashboardFixture::makeDashboard(bool demo)
{
    startController(demo);
    view = std::make_unique<DashboardView>(*controller);
    return *view;
}

DashboardView& DashboardFixture::showDashboard(bool demo, QSize size)
{
    makeDashboard(demo);
    view->resize(size);
    view->show();
    QCoreApplication::processEvents();
    return *view;
}

void DashboardFixture::publish(const Derived& value)
{
    controller->setD(value);
    waitForRows();
    // Replaced pages and sections go once the event loop has them.
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletes queued when no event loop is running, so they are
    // sent by hand; otherwise lookups could still find the old widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DashboardFixture::saved()
{
    state().contextSaved();
    waitForRows();
}

void DashboardFixture::waitForRows()
{
    // The rows come in from a worker thread.
    if (view) {
        // A timeout fails the test but does not stop it, since this is an EXPECT.
        EXPECT_TRUE(spinUntil([this] { return !view->queries().reading(); }));
    }
}

} // namespace qf::test
