#pragma once

#include "insight/Navigation.h"
#include "insight/PortfolioOverview.h"
#include "platform/Locale.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/DonutLegend.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <unicode/locid.h>

// The small pieces every section of the overview is drawn from.

namespace qf {

class HoverKey;

using OpenDestination = std::function<void(const Destination&)>;

// One slice of the share-of-proceeds tile. An empty id is the slice that gathers the other apps.
struct ShareSlice
{
    QString id;
    QString name;
    double value = 0; // proceeds in the period's base currency
    ColorRef color = PaletteColor::teal;
};

// The content with 18 points around it on the fill, in a rounded card with a hairline border.
CardFrame* cardStyle(QWidget* content, ColorRef fill = PaletteColor::surface);

// A section's title over its subtitle.
QWidget* sectionTitle(const QString& title, const QString& subtitle);

// A KPI tile's title, with an information button when there is an explanation.
QWidget* tileLabel(const QString& title, const std::optional<QString>& explanation = std::nullopt);

struct ChangeNote
{
    QString text;
    PaletteColor color = PaletteColor::teal;

    friend bool operator==(const ChangeNote&, const ChangeNote&) = default;
};

// The signed percent change from a positive previous value, "New" when only the current one is
// above 0, else nothing; teal unless the value fell.
std::optional<ChangeNote> changeNote(double previous, double current, const icu::Locale& locale = userLocale());

// The texts of a rolling figure, each frame written by the same formatter as the final text:
// an amount in the base currency with the given decimals, or a whole count.
std::function<QString(double)> moneyFormat(const QString& base, int places, const icu::Locale& locale = userLocale());
std::function<QString(double)> countFormat(const icu::Locale& locale = userLocale());

// The change as a share of a positive previous value, which the note shows as a signed percent;
// none when the note says something else.
std::optional<double> changeRatio(double previous, double current);

// The change note, or "No change" in grey, and "vs <previous period>".
struct ChangeLine
{
    ChangeNote note;
    QString versus;

    friend bool operator==(const ChangeLine&, const ChangeLine&) = default;
};

ChangeLine changeLine(double previous, double current, const QString& previousLabel,
                      const icu::Locale& locale = userLocale());

// A share-tile legend row: the app's icon (or a dot of the slice's colour for the gathered
// slice), the name, the amount and the share. It takes part in the page's slice highlight, and
// a click opens the app on its Lifetime tab.
class SliceLegendRow : public DonutLegendRow
{
    Q_OBJECT

public:
    SliceLegendRow(const ShareSlice& slice, const PortfolioOverview& overview,
                   const std::function<QString(double)>& shareText, const Rows<TrackedApp>& apps, HoverKey* hovered,
                   OpenDestination open, const icu::Locale& locale = userLocale(), QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_appleID;
    OpenDestination m_open;
};

SliceLegendRow* legendRow(const ShareSlice& slice, const PortfolioOverview& overview,
                          const std::function<QString(double)>& shareText, const Rows<TrackedApp>& apps,
                          HoverKey* hovered, OpenDestination open, const icu::Locale& locale = userLocale());

// Opens the app of the first slice with that name on its Lifetime tab; nothing for the gathered
// slice or an unknown name.
void openSlice(const QString& name, const QList<ShareSlice>& slices, const OpenDestination& open);

struct AppCaption
{
    std::shared_ptr<const TrackedApp> app;
    QString caption;
};

// One lifting tile per app: its large icon, its name on at most two lines and the caption. A
// click opens the app on the tab.
// A tile's caption that wraps only after a " · ": each count stays with its word, so that
// "14 suggestions · 14 new" never leaves "new" alone on a line.
QString wrapsBetweenParts(const QString& caption);

QList<QWidget*> appTiles(const QList<AppCaption>& entries, AppTab tab, ColorRef captionColor,
                         const OpenDestination& open);

} // namespace qf
