#pragma once

#include "insight/LifetimeTypes.h"
#include "platform/Locale.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/Donut.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <unicode/locid.h>
#include <utility>
#include <vector>

class QWidget;

namespace qf {

class HoverKey;

using CountList = std::vector<std::pair<QString, qint64>>;

// A donut card of downloads: its title, every slice, the compact and the full total.
struct DownloadsDonut
{
    QString title;
    std::vector<DonutSlice> slices;
    QString center;     // the compact total
    QString centerFull; // "<total> downloads in total"
};

// What the section on where downloads and proceeds come from shows of an app's whole life. A
// card is present only when its data is.
struct SourcesModel
{
    CountList sources;     // positive counts, largest first
    CountList countries;   // the same, by territory code
    qint64 otherCount = 0; // the countries from the fifth on
    QString sinceText;     // "since <first analytics day>", or empty
    QStringList sinceDays; // every "since" day of the section, which take their years together

    std::optional<DownloadsDonut> bySource;
    std::optional<DownloadsDonut> byCountry;
    std::optional<Channels> channels;

    struct Devices
    {
        qint64 total = 0;
        QList<DeviceShares::Share> shares;
        QString period; // the days the shares were summed over
    };
    std::optional<Devices> devices;

    struct Named
    {
        QString period;
        QList<Referrers::Entry> list;
    };
    std::optional<Named> referrers;
};

// Nothing when the app has no source, country, device, referrer or channel to show.
std::optional<SourcesModel> sourcesModel(const Lifetime& lifetime, const icu::Locale& locale = userLocale());

// The leading mark of a By country legend row: the flag of the first country named key, else a
// dot of the slice colour.
QWidget* countryLegendMark(const QString& key, ColorRef colour, const CountList& countries,
                           const icu::Locale& locale = userLocale());

// The caption and the grid of cards, or nothing. Money is in base; hovering a slice or a legend
// row sets hovered.
QWidget* sourcesSection(const Lifetime& lifetime, const QString& base, HoverKey* hovered,
                        const icu::Locale& locale = userLocale());

} // namespace qf
