#pragma once

#include "insight/LifetimeTypes.h"
#include "platform/Locale.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/Donut.h"

#include <QString>
#include <QStringList>

#include <vector>

#include <unicode/locid.h>

class QWidget;

namespace qf {

class HoverKey;

// What the proceeds-by-channel card shows of channel proceeds in the currency base.
struct ChannelCardModel
{
    double total = 0;
    QString title;      // "Proceeds by channel[, <code>] · since <short date>"
    QString center;     // the compact total
    QString centerFull; // "<total as money> in total"
    std::vector<DonutSlice> slices;
};

// besideDays: the other days its page shows with it, whose years it takes: with one of another
// year, its own date shows the year too.
ChannelCardModel proceedsByChannelModel(const Channels& channels, const QString& base,
                                        const icu::Locale& locale = userLocale(), const QStringList& besideDays = {});

// A download source's symbol in 14 × 14, tinted, as the lead mark of its legend row.
QWidget* sourceLegendIcon(const QString& source, ColorRef colour);

// The whole card in the metric card frame: header, donut of every channel and the legend of the
// five largest. Hovering a slice or a row sets hovered.
QWidget* proceedsByChannelCard(const Channels& channels, const QString& base, HoverKey* hovered,
                               const icu::Locale& locale = userLocale(), const QStringList& besideDays = {});

} // namespace qf
