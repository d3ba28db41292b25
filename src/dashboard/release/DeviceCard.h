#pragma once

#include "insight/LifetimeTypes.h"
#include "platform/Locale.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/Donut.h"

#include <QList>
#include <QString>

#include <vector>

#include <unicode/locid.h>

class QWidget;

namespace qf {

class HoverKey;

// What the device card shows of a split of downloads by device.
struct DeviceCardModel
{
    QString title;                  // "Downloads by device · <period>"
    std::vector<DonutSlice> slices; // every device; "Desktop" reads "Mac"
    QString center;                 // the compact total
    QString centerFull;             // "<total> downloads in total"
};

DeviceCardModel deviceCardModel(qint64 total, const QList<DeviceShares::Share>& shares, const QString& period,
                                const icu::Locale& locale = userLocale());

// The symbol of a device as the card names it, matched exactly; several devices for any other.
Symbol deviceIcon(const QString& name);

// The device's symbol in 14 × 14, tinted, as the lead mark of its legend row.
QWidget* deviceLegendIcon(const QString& name, ColorRef colour);

// The whole card: header, donut and the legend of the first five devices, in the metric card
// frame. Hovering a slice or a row sets hovered.
QWidget* deviceCard(qint64 total, const QList<DeviceShares::Share>& shares, const QString& period,
                    HoverKey* hovered, const icu::Locale& locale = userLocale());

} // namespace qf
