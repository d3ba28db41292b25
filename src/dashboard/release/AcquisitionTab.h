#pragma once

#include "dashboard/release/AcquisitionModel.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/Donut.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <unicode/locid.h>

namespace qf {

class DashboardState;
class HoverKey;

// The Acquisition tab of a release: how people found and downloaded the app in the days after
// it went live, against the days before. Built from the published value; hovering a donut,
// a source row or a device writes the dashboard's hovered slice and restyles, never rebuilds.
QWidget* acquisitionTab(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale = userLocale(),
                        QWidget* parent = nullptr);

// The same page from its model, highlighting through hovered.
QWidget* acquisitionTab(const AcquisitionTabModel& model, HoverKey* hovered, const icu::Locale& locale = userLocale());

// "Search impressions a day" and "Listing changes in <version>" in a grid of columns at least
// 200 wide.
QWidget* acquisitionCards(const AcquisitionTabModel& model);
QWidget* listingChangesCard(const ListingCardTexts& listing);

// "Before" or "After": an 84-point donut of the sources' shares over its caption.
QWidget* shareDonut(const QString& label, std::vector<DonutSlice> slices, HoverKey* hovered);

// One row of a split table: name, before → after a day, change, shares. With an icon the name
// leads with it in colour; the row highlights through hovered, and with none it never dims.
struct SplitRowLook
{
    std::optional<Symbol> icon;
    ColorRef colour = PaletteColor::teal;
};

// Rows whose four columns line up, 16 apart, 4 between rows.
class SplitTable : public QWidget
{
    Q_OBJECT

public:
    SplitTable(const QList<SplitRowTexts>& rows, const std::function<SplitRowLook(const QString& key)>& look,
               HoverKey* hovered, QWidget* parent = nullptr);

    // The rows' highlight wrappers, in order.
    const QList<QWidget*>& rows() const { return m_rows; }

private:
    QList<QWidget*> m_rows;
};

// The device card and the named-referrers card, each when its entry exists, in a grid of
// columns at least 256 wide; null with neither.
QWidget* releaseDeviceAndReferrerCards(const AcquisitionTabModel& model, HoverKey* hovered,
                                       const icu::Locale& locale = userLocale());

} // namespace qf
