#pragma once

#include "insight/Navigation.h"
#include "overview/Binding.h"
#include "overview/OverviewInputs.h"
#include "overview/PortfolioOrder.h"

#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QVBoxLayout;

namespace qf {

class AppsTable;
class BriefCard;
class HeadlineLabel;
class HoverKey;
class PeriodPill;
class PlainLabel;
class TileGrid;
class OverviewSeenState;
class Settings;

// The all-apps page the dashboard shows for its Portfolio entry: the roll-up of the chosen
// period and what is new since the previous visit, or an empty state while nothing has sold.
// The sort order and the scroll position belong to the dashboard, so they survive the page.
class OverviewView : public QScrollArea
{
    Q_OBJECT

public:
    using Open = std::function<void(const Destination&)>;

    OverviewView(Binding<PortfolioOrder> order, Binding<double> scrollY, QMap<Period, PortfolioOverview> overviews,
                 Rows<TrackedApp> apps, QList<Finding> findings, QHash<QString, Lifetime> lifetime, Goals milestones,
                 QHash<QString, int> newSuggestions, QHash<QString, QList<Brain::FixResult>> results,
                 Rows<CustomerReview> reviews, QMap<QString, SuggestionProgressEntry> progress,
                 std::optional<QString> dayWhy, QList<VersionMoment> moments, QMap<QString, QString> analyticsOff,
                 bool demo, Open open, QWidget* parent = nullptr);
    ~OverviewView() override;

    // New data while the page is shown; what this visit has seen stays as it was.
    void setInputs(OverviewInputs inputs);
    const OverviewInputs& inputs() const { return m_in; }

    // The period shown, kept under "portfolioPeriod"; months when unset or unreadable.
    Period period() const { return m_period; }
    void setPeriod(Period period);

    // The page's own state for this visit.
    const OverviewSeenState& seen() const { return *m_seen; }

    const PortfolioDaily& daily() const { return m_daily; }
    const std::optional<QString>& latest() const { return m_latest; }

    // True while the page shows the roll-up, false for the empty state.
    bool showsPage() const;
    // The column of sections; null while the empty state shows.
    QWidget* page() const { return m_page; }
    // True while the page for new data is made out of sight, a part per turn of the event loop;
    // the page shown stays until the new one is whole and takes its place.
    bool makingNextPage() const { return m_next != nullptr; }
    BriefCard* brief() const { return m_brief; }
    PlainLabel* titleRow() const { return m_titleRow; }
    PeriodPill* pill() const { return m_pill; }
    HeadlineLabel* headline() const { return m_headline; }
    // Everything under the header: the tiles and the sections; null while the empty state shows.
    QWidget* sections() const { return m_sections; }
    TileGrid* tileGrid() const { return m_tiles; }

    Binding<PortfolioOrder>& order() { return m_order; }
    const Open& open() const { return m_open; }
    HoverKey* hoveredSlice() const { return m_hoveredSlice; }
    HoverKey* hoveredRow() const { return m_hoveredRow; }
    HoverKey* hoveredFlag() const { return m_hoveredFlag; }

    // Every KPI tile is at least this high; one whose footnote wraps grows, and its row with it.
    static constexpr int tileHeight = 116;

signals:
    // After the stored markers were read for a visit.
    void seenLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    // The page for new data, made over several turns while the page shown stays.
    void buildInTurns();
    void makeNextPart();
    void showNextPage();
    // Makes the rest of the next page now and shows it, before the page is changed otherwise.
    void finishNextPage();
    void dropNextPage();
    void forgetParts();
    QWidget* newPage() const;
    // Takes the page out; returns the scroll position it had.
    int takeOutContent();
    void placePage();
    // Sets the scroll position again once the new content has its height.
    void keepScroll(int value);
    void buildSections(QVBoxLayout* column);
    // The title row, the brief and the headline.
    QWidget* makeHeader();
    // The tiles and the sections of the period.
    QWidget* makeSections();
    // The tiles and the table's first rows (all for a negative count).
    QWidget* makeSectionsTop(int rows);
    void addLowerSections(QVBoxLayout* column);
    QWidget* makeTiles();
    // The period's rows in the chosen ranking; the first `count` of them when it isn't negative.
    void showTableRows(int count = -1);
    // Shows another period on the page as it stands: the header and the sections that don't
    // depend on the period stay, the tiles are new and the table keeps the rows of apps that stay.
    void switchPeriod();
    // Shows the period's tiles and rows again.
    void replaceSections();
    BriefCard* makeBrief() const;
    // Tells the brief again after the seen state changed.
    void refreshBrief();
    // Brings the scroll bar's range up to the content before a position is set.
    void settleRange();
    void restoreScroll();
    void loadSeen();
    void dataChanged(const std::optional<QString>& oldLatest, const QStringList& oldReached);

    Binding<PortfolioOrder> m_order;
    Binding<double> m_scrollY;
    OverviewInputs m_in;
    Open m_open;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<OverviewSeenState> m_seen;
    Period m_period = Period::months;
    PortfolioDaily m_daily;
    std::optional<QString> m_latest;
    HoverKey* m_hoveredSlice;
    HoverKey* m_hoveredRow;
    HoverKey* m_hoveredFlag;
    QWidget* m_body = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_next = nullptr; // the page being made for new data
    QList<std::function<void()>> m_nextParts;
    QTimer* m_nextPart;
    BriefCard* m_brief = nullptr;
    PlainLabel* m_titleRow = nullptr;
    PeriodPill* m_pill = nullptr;
    HeadlineLabel* m_headline = nullptr;
    QWidget* m_sections = nullptr;
    TileGrid* m_tiles = nullptr;
    QWidget* m_tilesHolder = nullptr;
    AppsTable* m_appsTable = nullptr;
    bool m_restoring = false;
    bool m_visitStarted = false;
    bool m_seenLoaded = false; // the visit's markers are read; changes of the data move them on
};

} // namespace qf
