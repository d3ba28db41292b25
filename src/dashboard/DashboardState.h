#pragma once

#include "overview/PortfolioOrder.h"
#include "dashboard/sheets/ReviewSheet.h"
#include "insight/AppOrder.h"
#include "insight/ChartBuckets.h"
#include "insight/InsightTypes.h"
#include "insight/Navigation.h"
#include "insight/News.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QTimer;

namespace qf {

class ModelContext;
class Settings;
class SyncController;

// The places left behind, oldest first, and the places left by going back, most recent last.
struct History
{
    QList<Destination> back;
    QList<Destination> forward;

    friend bool operator==(const History&, const History&) = default;
};

// Everything the dashboard of one main window remembers while it lives: its store rows, the
// place shown with its history, and what the tab pages and sheets share. It holds no widgets,
// so the views and the tests drive the same object. Each field notifies only on a real change.
class DashboardState : public QObject
{
    Q_OBJECT

public:
    static constexpr int historyLimit = 50;
    static constexpr int seenSaveDelayMs = 300;

    DashboardState(SyncController& sync, QObject* parent = nullptr);
    ~DashboardState() override;

    // 1–3: what the screen works in.
    ModelContext* context() const;
    SyncController& sync() const { return m_sync; }
    bool reduceMotion() const;

    // 4–8: the store rows, set by DashboardQueries.
    const Rows<TrackedApp>& apps() const { return m_apps; }
    void setApps(Rows<TrackedApp> apps);
    const Rows<ReleaseNote>& notes() const { return m_notes; }
    void setNotes(Rows<ReleaseNote> notes);
    const Rows<CustomerReview>& reviews() const { return m_reviews; }
    void setReviews(Rows<CustomerReview> reviews);
    const Rows<RatingSnapshot>& ratingSnapshots() const { return m_ratingSnapshots; }
    void setRatingSnapshots(Rows<RatingSnapshot> snapshots);
    const Rows<DailyBreakdown>& countryRatings() const { return m_countryRatings; }
    void setCountryRatings(Rows<DailyBreakdown> rows);
    // The rows are being read again after a new value or a save; pages built for the new value
    // wait for them, so that each is built once.
    bool readingRows() const { return m_readingRows; }
    void setReadingRows(bool reading);

    // 9–10: the place. Every change of either goes through setPlace.
    const std::optional<SidebarItem>& selection() const { return m_selection; }
    void setSelection(const std::optional<SidebarItem>& selection) { setPlace(selection, m_tab); }
    AppTab tab() const { return m_tab; }
    void setTab(AppTab tab) { setPlace(m_selection, tab); }
    // Changes selection and tab as one step, so that the history sees one change of place.
    void setPlace(const std::optional<SidebarItem>& selection, AppTab tab);

    // 11–25: what the tab pages and the sheets share.
    const QMap<QString, QString>& picked() const { return m_picked; }
    void setPicked(const QMap<QString, QString>& picked);
    bool turningOnAnalytics() const { return m_turningOnAnalytics; }
    void setTurningOnAnalytics(bool on);
    const std::optional<QString>& marketsSheet() const { return m_marketsSheet; }
    void setMarketsSheet(const std::optional<QString>& appleID);
    const QMap<QString, QString>& marketProduct() const { return m_marketProduct; }
    void setMarketProduct(const QMap<QString, QString>& products);
    const std::optional<QDateTime>& hoveredBar() const { return m_hoveredBar; }
    void setHoveredBar(const std::optional<QDateTime>& at);
    const std::optional<QDateTime>& hoveredDay() const { return m_hoveredDay; }
    void setHoveredDay(const std::optional<QDateTime>& at);
    const std::optional<QDateTime>& stripDay() const { return m_stripDay; }
    void setStripDay(const std::optional<QDateTime>& at);
    const QMap<QString, Period>& periods() const { return m_periods; }
    void setPeriods(const QMap<QString, Period>& periods);
    const std::optional<QString>& hovered() const { return m_hovered; }
    void setHovered(const std::optional<QString>& hovered);
    const std::optional<QString>& hoveredSlice() const { return m_hoveredSlice; }
    void setHoveredSlice(const std::optional<QString>& slice);
    const QSet<QString>& openDraftCards() const { return m_openDraftCards; }
    void setOpenDraftCards(const QSet<QString>& cards);
    const std::optional<ReviewSheet::Target>& reviewSheet() const { return m_reviewSheet; }
    void setReviewSheet(const std::optional<ReviewSheet::Target>& target);
    const std::optional<QString>& focusCard() const { return m_focusCard; }
    void setFocusCard(const std::optional<QString>& ruleKey);
    const std::optional<QString>& flashCard() const { return m_flashCard; }
    void setFlashCard(const std::optional<QString>& card);
    double detailWidth() const { return m_detailWidth; }
    void setDetailWidth(double width);

    // 26: the last look at each app.
    const News::AppSeen& appSeen() const { return m_appSeen; }
    void setAppSeen(const News::AppSeen& seen);

    // 27: the sidebar's order, remembered under "sidebarOrder"; a word naming no order reads as name.
    AppOrder order() const;
    void setOrder(AppOrder order);

    // 28–33.
    bool sortHovered() const { return m_sortHovered; }
    void setSortHovered(bool hovered);
    const History& history() const { return m_history; }
    bool navigating() const { return m_navigating; }
    // The installed back monitor, or null.
    QObject* backMonitor() const { return m_backMonitor; }
    const PortfolioOrder& portfolioOrder() const { return m_portfolioOrder; }
    void setPortfolioOrder(const PortfolioOrder& order);
    double portfolioScroll() const { return m_portfolioScroll; }
    void setPortfolioScroll(double y);

    // Places and history.
    QString itemTitle(const SidebarItem& item) const;
    QString destinationLabel(const Destination& destination) const;
    std::optional<Destination> currentDestination() const;
    void recordHistory(const std::optional<Destination>& previous);
    void navigate(bool back);
    bool canGoBack() const { return !m_history.back.isEmpty(); }
    bool canGoForward() const { return !m_history.forward.isEmpty(); }
    void installBackMonitor();
    void removeBackMonitor();
    void applyOpenRequest(const std::optional<Destination>& request);
    // The overview's and the news' way to a place: the item, and the tab when it has one.
    void openDestination(const Destination& destination);

    // The seen markers: the stored ones once, then a first look for every app without one.
    void seedSeenMarkers();
    void markSelectedAppSeen();
    // Writes changed markers now instead of after the short pause they wait for.
    void flushSeen();

    // A view saved through the main context (a release note, say): the store rows are read again.
    void contextSaved() { emit savedThroughContext(); }

    // True exactly when the app's analytics state word is "off".
    bool isAnalyticsOff(const QString& appleID) const;
    // Per app with suggestions: how many of them changed since the user's last look at it.
    QHash<QString, int> newSuggestions() const;

signals:
    void appsChanged();
    void notesChanged();
    void reviewsChanged();
    void ratingSnapshotsChanged();
    void countryRatingsChanged();
    void selectionChanged();
    void tabChanged();
    void pickedChanged();
    void turningOnAnalyticsChanged();
    void marketsSheetChanged();
    void marketProductChanged();
    void hoveredBarChanged();
    void hoveredDayChanged();
    void stripDayChanged();
    void periodsChanged();
    void hoveredChanged();
    void hoveredSliceChanged();
    void openDraftCardsChanged();
    void reviewSheetChanged();
    void focusCardChanged();
    void flashCardChanged();
    void detailWidthChanged();
    void appSeenChanged();
    void orderChanged();
    void sortHoveredChanged();
    void historyChanged();
    void navigatingChanged();
    void backMonitorChanged();
    void portfolioOrderChanged();
    void portfolioScrollChanged();
    // The place shown changed, whichever of its parts moved.
    void currentDestinationChanged();
    void savedThroughContext();
    // A read of the rows ended, whether or not anything in them changed.
    void rowsRead();

private:
    template <class T, class Signal>
    void assign(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }
    void setNavigating(bool navigating);
    void saveSeen();
    void writeSeen();

    SyncController& m_sync;
    std::unique_ptr<Settings> m_settings;

    Rows<TrackedApp> m_apps;
    Rows<ReleaseNote> m_notes;
    Rows<CustomerReview> m_reviews;
    Rows<RatingSnapshot> m_ratingSnapshots;
    Rows<DailyBreakdown> m_countryRatings;
    std::optional<SidebarItem> m_selection = SidebarItem::overview();
    AppTab m_tab = AppTab::lifetime;
    QMap<QString, QString> m_picked;
    bool m_turningOnAnalytics = false;
    std::optional<QString> m_marketsSheet;
    QMap<QString, QString> m_marketProduct;
    std::optional<QDateTime> m_hoveredBar;
    std::optional<QDateTime> m_hoveredDay;
    std::optional<QDateTime> m_stripDay;
    QMap<QString, Period> m_periods;
    std::optional<QString> m_hovered;
    std::optional<QString> m_hoveredSlice;
    QSet<QString> m_openDraftCards;
    std::optional<ReviewSheet::Target> m_reviewSheet;
    std::optional<QString> m_focusCard;
    std::optional<QString> m_flashCard;
    double m_detailWidth = 1200;
    News::AppSeen m_appSeen;
    bool m_sortHovered = false;
    History m_history;
    bool m_navigating = false;
    bool m_readingRows = false;
    QPointer<QObject> m_backMonitor;
    QTimer* m_seenSave = nullptr;
    PortfolioOrder m_portfolioOrder = defaultPortfolioOrder();
    double m_portfolioScroll = 0;
};

} // namespace qf
