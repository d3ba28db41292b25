#pragma once

#include "insight/Milestones.h"
#include "overview/OverviewPieces.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <unicode/locid.h>

// The overview's key figures: Proceeds, MRR, first-time downloads, revenue per download and
// the share of proceeds.

namespace qf {

class Donut;
class HoverKey;
class PlainLabel;

struct TileInputs
{
    Rows<TrackedApp> apps; // for the share tile's icons
    QList<Milestone> next; // the portfolio's goals ahead; the first one's progress is shown
    HoverKey* hoveredSlice = nullptr;
    OpenDestination open;
    icu::Locale locale = userLocale();
};

// "leaves out …" over "<amount> more to reach <goal>", each only when it applies.
QString proceedsFootnote(const PortfolioOverview& overview, const QList<Milestone>& next,
                         const icu::Locale& locale = userLocale());

// "12 paying", with " · +3 new, −1 cancelled" once anyone joined or left, under "leaves out …"
// when the monthly proceeds leave sales out.
QString subscriberFootnote(const PortfolioOverview::Subscriptions& subscriptions,
                           const icu::Locale& locale = userLocale());

// The currencies of the period's sales that no app row could convert, ascending.
QStringList unconvertedSales(const PortfolioOverview& overview);

// "leaves out …" when some sales have no rate, over "ranges from <least> to <most> by app" over
// the revenue per download of the apps' converted proceeds (apps with nothing converted left
// out); empty without apps.
QString revenueRange(const PortfolioOverview& overview, const icu::Locale& locale = userLocale());

// Revenue per download over the same apps as its range: the converted proceeds of the apps that
// converted any, over their downloads. None when apps sold and none of them converted anything.
std::optional<double> revenuePerDownload(const PortfolioOverview& overview);
// The previous period's figure to set it against, only when both periods leave out the same
// currencies and the same apps: else the two would compare different parts of the portfolio.
std::optional<double> previousRevenuePerDownload(const PortfolioOverview& overview);

// The apps with proceeds, largest first: three slices of their own, the rest as one.
QList<ShareSlice> shareSlices(const PortfolioOverview& overview);

// A value's share of the total: "<1%" for a sliver, else the whole percent.
QString shareText(double value, double total, const icu::Locale& locale = userLocale());

// The tiles in order, each exactly the overview's tile height inside its card. The share tile
// spans two columns and is left out while no proceeds converted.
QList<QWidget*> kpiTiles(const PortfolioOverview& overview, const TileInputs& in);

// The numbers the tiles under `holder` show now, by tile and figure, and a roll of the new
// tiles' numbers from those of the tiles they replace.
QHash<QString, double> tileNumbers(const QWidget* holder);
void rollTileNumbers(const QWidget* holder, const QHash<QString, double>& before);

// The donut and legend of who brought the proceeds in. Its title names the hovered slice.
class ShareTile : public QWidget
{
    Q_OBJECT

public:
    ShareTile(const PortfolioOverview& overview, const TileInputs& in, QWidget* parent = nullptr);

    const QList<ShareSlice>& slices() const { return m_slices; }
    PlainLabel* title() const { return m_title; }
    Donut* donut() const { return m_donut; }

private:
    void hoverChanged();

    QList<ShareSlice> m_slices;
    QString m_base;
    QStringList m_leftOut; // currencies of the sales the shares leave out
    icu::Locale m_locale;
    HoverKey* m_hovered;
    PlainLabel* m_title;
    Donut* m_donut;
};

} // namespace qf
