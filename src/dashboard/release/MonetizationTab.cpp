/*
 * Builds the widgets that compare an app's money before and after one release. MonetizationTab
 * keeps a copy of the release and one hover key. Each rebuild empties its column, then asks
 * showsFreeAppState whether to fill it with the single empty state or with the list from
 * monetizationSections. That list is put together from a MonetizationModel and the derived data
 * held by the sync controller, looked up again on each call. The column's layout then makes the
 * widgets children of the tab.
 */
#include "dashboard/release/MonetizationTab.h"

#include "dashboard/DashboardState.h"
#include "dashboard/release/MetricCard.h"
#include "dashboard/release/ProceedsByChannelCard.h"
#include "dashboard/release/ProductsSection.h"
#include "dashboard/release/RevenueSourcesSection.h"
#include "dashboard/release/SliceHover.h"
#include "dashboard/release/SubscriptionsSection.h"
#include "sync/SyncController.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kSectionSpacing = 24;
// Least column widths of the two grids: the channel card, a donut beside its legend, asks for 260
// where the money cards ask for 200.
constexpr int kCardColumn = 200;
constexpr int kChannelColumn = 260;

// The name is read as Latin-1, so a caller has to keep to that, as the plain literals below do.
PlainLabel* sentence(const QString& text, const char* name)
{
    auto* label = new PlainLabel(text, FontRole::text);
    label->setObjectName(QLatin1String(name));
    label->setColor(PaletteColor::inkSecondary);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The hover key is made once here rather than in rebuild, so the sections of every rebuild are
// handed the same one.
MonetizationTab::MonetizationTab(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale,
                                 QWidget* parent)
    : QWidget(parent), m_state(state), m_event(event), m_locale(locale), m_column(new QVBoxLayout(this)),
      m_hovered(sliceHoverKey(state, this))
{
    setObjectName(QStringLiteral("monetizationTab"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSectionSpacing);
    // The signal only tells of later changes, so the first fill is the direct call that follows.
    // With the tab as receiver, the connection ends when the tab is destroyed.
    connect(&state, &DashboardState::appsChanged, this, &MonetizationTab::rebuild);
    rebuild();
}

// For an app known not to be monetized, proceeds of 0 before and 0 after with no unconverted sales
// give the empty state; 0 before and 5 after give the sections. The apps are read from the state
// each time, while m_event stays the copy taken at construction.
void MonetizationTab::rebuild()
{
    // The code below only appends, so without this step the old sections would stay above the new
    // ones.
    retireLayoutContents(m_column);
    if (showsFreeAppState(m_state.apps(), m_event)) {
        m_column->addWidget(freeAppState());
        return;
    }
    for (QWidget* section : monetizationSections(m_state, m_event, m_hovered, m_locale))
        m_column->addWidget(section);
}

QWidget* monetizationTab(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale, QWidget* parent)
{
    return new MonetizationTab(state, event, locale, parent);
}

QWidget* freeAppState(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("freeAppState"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 48, 0, 0);
    column->addWidget(new EmptyState(
        QStringLiteral("Free app \u00b7 nothing on sale"), Symbol::coins,
        QStringLiteral("This app has no approved in-app purchase or subscription, so there's no money to compare "
                       "between releases. Add one in App Store Connect and this tab fills after the next sync.")));
    return holder;
}

QList<QWidget*> monetizationCards(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    QList<QWidget*> views;
    for (const ReleaseCard& card : monetizationCardModels(event, base, locale))
        views.append(releaseCardView(card));
    return views;
}

// Only the channel card uses hovered. The caller has to place the returned widgets in a layout or
// delete them, since the sentences, for one, are made without a parent. The first two entries do
// not depend on any condition, so the list is never empty.
QList<QWidget*> monetizationSections(DashboardState& state, const ReleaseEvent& event, HoverKey* hovered,
                                     const icu::Locale& locale)
{
    const Derived& d = state.sync().d();
    // The model finds channels by the release's id but the twelve-month products by the app's
    // Apple ID, so that last list does not depend on which release is shown.
    const MonetizationModel model = monetizationModel(event, d, locale);
    QList<QWidget*> sections;
    // 1. The windows compared.
    sections.append(sentence(model.compared, "monetizationCompared"));
    // 2. The money cards and revenue per install; the grid stays, empty, without them.
    sections.append(cardGrid(kCardColumn, monetizationCards(event, d.base, locale), "monetizationCards"));
    // 3. Proceeds by channel, one column wide.
    if (model.channels)
        sections.append(cardGrid(kChannelColumn, {proceedsByChannelCard(*model.channels, d.base, hovered, locale)},
                                 "channelGrid"));
    // 4. Revenue by kind of sale.
    if (model.revenueSources)
        sections.append(revenueSourcesSection(*model.revenueSources));
    // 5. Subscriptions, when the release has rows.
    if (const auto rows = d.subscriptions.constFind(event.id); rows != d.subscriptions.cend() && !rows->isEmpty())
        sections.append(subscriptionsSection(state, *rows, event, nullptr, locale));
    // 6. Products around the release.
    if (model.releaseProducts) {
        // Both product lists come from productsSection, so each gets its own object name
        // afterwards to tell them apart.
        sections.append(productsSection(*model.releaseProducts));
        sections.last()->setObjectName(QStringLiteral("releaseProducts"));
    }
    // 7. Nothing to compare yet.
    if (model.noLiveDays)
        sections.append(sentence(QStringLiteral("No live days in the sales data yet, so there is nothing to compare."),
                                 "noLiveDays"));
    // 8. Products over the last twelve months, or why they wait.
    if (model.productsPending)
        sections.append(sentence(QStringLiteral("Sync once to see sales per product: the stored sales predate it and "
                                                "don't say which product sold."),
                                 "productsPending"));
    else if (model.allProducts) {
        // An app with no stored products leaves allProducts unset, and then neither the sentence
        // nor the list appears.
        sections.append(productsSection(*model.allProducts));
        sections.last()->setObjectName(QStringLiteral("allProducts"));
    }
    return sections;
}

} // namespace qf
