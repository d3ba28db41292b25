#include "dashboard/lifetime/LifetimePage.h"

#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/LifetimeCards.h"
#include "dashboard/lifetime/MilestonesSection.h"
#include "dashboard/lifetime/PricesSection.h"
#include "dashboard/lifetime/RatingsSection.h"
#include "dashboard/lifetime/ReleasesList.h"
#include "dashboard/lifetime/SourcesSection.h"
#include "dashboard/lifetime/WholeAppChart.h"
#include "dashboard/nextversion/NextVersionPanel.h"
#include "dashboard/release/SliceHover.h"
#include "platform/Clock.h"
#include "sync/SyncController.h"
#include "ui/widgets/DeferredSections.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace qf {

namespace {

constexpr int kSectionSpacing = 24;
constexpr int kHeadlineWidth = 820;

QWidget* noSalesEmptyState()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("lifetimeEmptyState"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 48, 0, 0);
    column->addWidget(new EmptyState(QStringLiteral("No sales in the data yet"), Symbol::chartLineUp,
                                     QStringLiteral("The whole-app picture fills from the first day the app appears "
                                                    "in daily sales.")));
    return holder;
}

} // namespace

QWidget* lifetimeHeadlineView(const LifetimeHeadline& headline, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("lifetimeHeadline"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* first = new PlainLabel(headline.first, FontRole::display);
    first->setObjectName(QStringLiteral("lifetimeFirstSentence"));
    first->setWordWrap(true);
    first->setMaximumWidth(kHeadlineWidth);
    // In a row of its own, so that its height is measured at the width it is given.
    auto* firstRow = new QHBoxLayout;
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->addWidget(first, 1);
    firstRow->addStretch(0);
    column->addLayout(firstRow);
    auto* effect = new PlainLabel(headline.effect, FontRole::text);
    effect->setObjectName(QStringLiteral("lifetimeEffectSentence"));
    effect->setColor(PaletteColor::inkSecondary);
    effect->setWordWrap(true);
    column->addWidget(effect);
    return view;
}

LifetimePage::LifetimePage(DashboardState& state, const QString& appleID, const QList<ReleaseEvent>& events,
                           const icu::Locale& locale, QWidget* parent, Build build)
    : QWidget(parent), m_state(state), m_appleID(appleID), m_events(events), m_locale(locale),
      m_column(new QVBoxLayout(this)), m_hovered(sliceHoverKey(state, this)),
      m_later(new DeferredSections(this, m_column))
{
    setObjectName(QStringLiteral("tabPage"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSectionSpacing);
    // A new derived value or view state makes the dashboard build a new page; the stored rows
    // read here change on their own.
    for (auto changed : {&DashboardState::appsChanged, &DashboardState::reviewsChanged,
                         &DashboardState::ratingSnapshotsChanged, &DashboardState::countryRatingsChanged})
        connect(&state, changed, this, &LifetimePage::rowsChanged);
    connect(&state, &DashboardState::rowsRead, this, [this] {
        // Posted: rows read for a new value come just before the dashboard builds its page anew
        // for that value, in a call posted before this one, which retires this page.
        if (std::exchange(m_rowsChangedInRead, false))
            QMetaObject::invokeMethod(this, &LifetimePage::rowsChanged, Qt::QueuedConnection);
    });
    rebuild(build);
}

void LifetimePage::rowsChanged()
{
    // A whole page takes tens of milliseconds: none is built for nothing.
    if (m_state.readingRows()) {
        m_rowsChangedInRead = true;
        return;
    }
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    rebuild(Build::whole);
}

void LifetimePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_stale, false))
        rebuild(Build::whole);
}

bool LifetimePage::complete() const
{
    return !m_later->pending();
}

void LifetimePage::rebuild(Build build)
{
    m_later->clear();
    retireLayoutContents(m_column);
    m_model = lifetimeModel(m_state.sync().d(), m_state.apps(), m_appleID, m_events, currentTime(), m_locale);
    if (!m_model.lifetime) {
        m_column->addWidget(noSalesEmptyState());
        return;
    }
    addSections(m_model, build);
}

void LifetimePage::addSections(const LifetimeModel& model, Build build)
{
    // The sections in their order on the page.
    // 1. The opening sentences.
    m_column->addWidget(lifetimeHeadlineView(model.headline));
    // 2. The next-version panel, which decides itself whether anything is open for a version.
    if (QWidget* panel = nextVersionPanel(m_state, m_appleID))
        m_column->addWidget(panel);
    // 3. The key-figure cards.
    const Lifetime& lifetime = *model.lifetime;
    m_column->addWidget(lifetimeCardsGrid(lifetimeCards(lifetime, model.showsMoney, model.money, m_locale)));
    // 4. The whole-app chart.
    m_column->addWidget(new WholeAppChart(m_state, m_appleID, *model.lifetime, model.events,
                                          model.formatMoney.value_or(MoneyFormat()), m_locale));
    // The sections below; the first screen rarely reaches past the chart. Each takes what it
    // shows from the value this page was made from.
    const Derived& d = m_state.sync().d();
    // 5. Where downloads and proceeds come from.
    m_later->add([this, base = d.base] { return sourcesSection(*m_model.lifetime, base, m_hovered, m_locale); });
    // 6. Prices by country, when the app has prices.
    if (lifetime.markets)
        m_later->add([this] { return new PricesSection(m_state, m_appleID, *m_model.lifetime->markets, m_locale); });
    // 7. Ratings and reviews.
    m_later->add([this] { return ratingsSection(m_state, m_appleID, m_locale); });
    // 8. Milestones, when a goal is left to show.
    const auto goals = d.appMilestones.constFind(m_appleID);
    m_later->add([this, goals = goals == d.appMilestones.cend() ? std::nullopt : std::optional<Goals>(*goals)]()
                     -> QWidget* {
        if (const std::optional<MilestonesModel> milestones = milestonesModel(goals, m_model.showsMoney, m_locale))
            return milestonesSection(*milestones);
        return nullptr;
    });
    // 9. The releases list.
    m_later->add([this, allEvents = d.events] {
        return releasesList(m_state, m_appleID,
                            releaseRows(m_appleID, m_model.events, m_model.formatMoney, allEvents, m_state.reviews(),
                                        m_locale));
    });
    if (build == Build::whole)
        m_later->makeAll();
}

} // namespace qf
