#pragma once

#include "insight/SubscriptionRows.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QString>
#include <QStringList>

#include <vector>

// The colours of chart slices, download sources and changes. They are palette roles, resolved
// when painting, so they follow the appearance.

namespace qf {

// Slices and sources take their colours from here by position: teal, coral, inkSecondary, slate.
const std::vector<ColorRef>& chartPalette();

// Anything without a palette position: an "Other" slice, an unknown source.
const ColorRef& otherSliceColor();

// "App Store search", "Web referrer", "App referrer", "App Store browse", in palette order.
const QStringList& sourceOrder();

// The source's palette colour, by its exact name; otherSliceColor for any other name.
ColorRef sourceColor(const QString& source);

// Magnifying glass, globe, app window, compass; the question mark for any other name.
Symbol sourceIcon(const QString& source);

// The colour at index modulo the number of colours; colours is never empty.
ColorRef cycledColor(int index, const std::vector<ColorRef>& colours);

// Ink inside a 5 % band (or when both values are 0); else teal for a change the good way and
// rust for the other.
ColorRef changeColor(const SubscriptionRow& row);

} // namespace qf
