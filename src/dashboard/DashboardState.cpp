/*
 * Holds what the dashboard shows and shares, and tells listeners when it changes. Store rows
 * notify on every set, while the plain fields go through assign(), which stays silent for an equal
 * value. Selection and tab move together in setPlace(), which also feeds the history. The sidebar
 * order is kept in the settings and not in a field. Signals go out after the value is stored, so a
 * listener can read the new state straight away.
 */
#include "dashboard/DashboardState.h"

#include "platform/Settings.h"
#include "sync/SyncController.h"
#include "ui/theme/Motion.h"

#include <QCoreApplication>
#include <QTimer>

namespace qf {

DashboardState::DashboardState(SyncController& sync, QObject* parent)
    : QObject(parent), m_sync(sync), m_settings(std::make_unique<Settings>())
{
    // The process ends without destroying the dashboard: markers waiting for a pause go to the
    // write queue, which the end of the process drains.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DashboardState::flushSeen);
}

// Both calls need the fields, which are still alive here: members are destroyed only after this
// body ends.
DashboardState::~DashboardState()
{
    flushSeen();
    removeBackMonitor();
}

ModelContext* DashboardState::context() const
{
    return m_sync.mainContext();
}

bool DashboardState::reduceMotion() const
{
    return Motion::reduced();
}

// The store rows notify on every set: a refresh may change rows in place.
void DashboardState::setApps(Rows<TrackedApp> apps)
{
    m_apps = std::move(apps);
    emit appsChanged();
}

void DashboardState::setNotes(Rows<ReleaseNote> notes)
{
    m_notes = std::move(notes);
    emit notesChanged();
}

void DashboardState::setReviews(Rows<CustomerReview> reviews)
{
    m_reviews = std::move(reviews);
    emit reviewsChanged();
}

void DashboardState::setRatingSnapshots(Rows<RatingSnapshot> snapshots)
{
    m_ratingSnapshots = std::move(snapshots);
    emit ratingSnapshotsChanged();
}

void DashboardState::setCountryRatings(Rows<DailyBreakdown> rows)
{
    m_countryRatings = std::move(rows);
    emit countryRatingsChanged();
}

void DashboardState::setReadingRows(bool reading)
{
    // Only a step from true to false ends a read, so passing false twice emits rowsRead once. The
    // field is set first, and a listener that asks readingRows() gets false. The start of a read
    // sends no signal.
    const bool ended = m_readingRows && !reading;
    m_readingRows = reading;
    if (ended)
        emit rowsRead();
}

// With a new selection and a new tab, listeners hear of the destination first, then the selection,
// then the tab, and each of them already reads both new values. Two separate sets would let the
// history see a place in between that nobody chose.
void DashboardState::setPlace(const std::optional<SidebarItem>& selection, AppTab tab)
{
    const bool selectionMoved = selection != m_selection;
    const bool tabMoved = tab != m_tab;
    if (!selectionMoved && !tabMoved)
        return;
    // Has to be taken before the assignments below, because currentDestination() describes the
    // place as it stands when called.
    const std::optional<Destination> previous = currentDestination();
    m_selection = selection;
    m_tab = tab;
    // Both fields hold their new values before anyone hears of either.
    if (currentDestination() != previous) {
        // The place left behind is recorded before the signals of the move, so their listeners run
        // after the history step.
        recordHistory(previous);
        emit currentDestinationChanged();
    } else if (m_navigating) {
        // A step that lands where it started is over all the same.
        setNavigating(false);
    }
    if (selectionMoved)
        emit selectionChanged();
    if (tabMoved)
        emit tabChanged();
}

// As with the setters below, an equal value ends the call in assign(). A listener that writes the
// same value back therefore starts no endless round of signals.
void DashboardState::setPicked(const QMap<QString, QString>& picked)
{
    assign(m_picked, picked, &DashboardState::pickedChanged);
}

void DashboardState::setTurningOnAnalytics(bool on)
{
    assign(m_turningOnAnalytics, on, &DashboardState::turningOnAnalyticsChanged);
}

void DashboardState::setMarketsSheet(const std::optional<QString>& appleID)
{
    assign(m_marketsSheet, appleID, &DashboardState::marketsSheetChanged);
}

void DashboardState::setMarketProduct(const QMap<QString, QString>& products)
{
    assign(m_marketProduct, products, &DashboardState::marketProductChanged);
}

void DashboardState::setHoveredBar(const std::optional<QDateTime>& at)
{
    assign(m_hoveredBar, at, &DashboardState::hoveredBarChanged);
}

void DashboardState::setHoveredDay(const std::optional<QDateTime>& at)
{
    assign(m_hoveredDay, at, &DashboardState::hoveredDayChanged);
}

void DashboardState::setStripDay(const std::optional<QDateTime>& at)
{
    assign(m_stripDay, at, &DashboardState::stripDayChanged);
}

void DashboardState::setPeriods(const QMap<QString, Period>& periods)
{
    assign(m_periods, periods, &DashboardState::periodsChanged);
}

void DashboardState::setHovered(const std::optional<QString>& hovered)
{
    assign(m_hovered, hovered, &DashboardState::hoveredChanged);
}

void DashboardState::setHoveredSlice(const std::optional<QString>& slice)
{
    assign(m_hoveredSlice, slice, &DashboardState::hoveredSliceChanged);
}

void DashboardState::setOpenDraftCards(const QSet<QString>& cards)
{
    assign(m_openDraftCards, cards, &DashboardState::openDraftCardsChanged);
}

void DashboardState::setReviewSheet(const std::optional<ReviewSheet::Target>& target)
{
    assign(m_reviewSheet, target, &DashboardState::reviewSheetChanged);
}

void DashboardState::setFocusCard(const std::optional<QString>& ruleKey)
{
    assign(m_focusCard, ruleKey, &DashboardState::focusCardChanged);
}

void DashboardState::setFlashCard(const std::optional<QString>& card)
{
    assign(m_flashCard, card, &DashboardState::flashCardChanged);
}

void DashboardState::setDetailWidth(double width)
{
    assign(m_detailWidth, width, &DashboardState::detailWidthChanged);
}

void DashboardState::setAppSeen(const News::AppSeen& seen)
{
    assign(m_appSeen, seen, &DashboardState::appSeenChanged);
}

// Read from the settings on every call. A missing word and one that appOrderFromRawValue() does
// not know both give the order by name.
AppOrder DashboardState::order() const
{
    const std::optional<QString> stored = m_settings->string(QStringLiteral("sidebarOrder"));
    return stored ? appOrderFromRawValue(*stored).value_or(AppOrder::name) : AppOrder::name;
}

void DashboardState::setOrder(AppOrder order)
{
    // Compares the stored word and not order(). With nothing stored, order() already gives name,
    // yet choosing name still writes the word and notifies.
    if (m_settings->string(QStringLiteral("sidebarOrder")) == rawValue(order))
        return;
    m_settings->setValue(QStringLiteral("sidebarOrder"), rawValue(order));
    m_settings->sync();
    emit orderChanged();
}

void DashboardState::setSortHovered(bool hovered)
{
    assign(m_sortHovered, hovered, &DashboardState::sortHoveredChanged);
}

// Private, so views can read the flag but not set it. setPlace() lowers it when a step leaves the
// destination unchanged.
void DashboardState::setNavigating(bool navigating)
{
    assign(m_navigating, navigating, &DashboardState::navigatingChanged);
}

void DashboardState::setPortfolioOrder(const PortfolioOrder& order)
{
    assign(m_portfolioOrder, order, &DashboardState::portfolioOrderChanged);
}

void DashboardState::setPortfolioScroll(double y)
{
    assign(m_portfolioScroll, y, &DashboardState::portfolioScrollChanged);
}

} // namespace qf
