#pragma once

#include "platform/Locale.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QString>

#include <functional>
#include <optional>

#include <unicode/locid.h>

class QBoxLayout;
class QWidget;

namespace qf {

class InfoButton;
class PlainLabel;
class SymbolIcon;

// A symbol in the accent teal, in a square of size points.
SymbolIcon* accentIcon(Symbol symbol, int size);

// The items of a section's header row: a 16-point teal symbol, the title in the detail font
// and secondary ink as given, and with info a stretch and an InfoButton at the trailing edge.
struct SectionHeader
{
    SymbolIcon* icon = nullptr;
    PlainLabel* title = nullptr;
    InfoButton* info = nullptr;

    // Adds the items to the caller's row; without info nothing follows the title.
    void addTo(QBoxLayout* row) const;
};

SectionHeader sectionHeader(Symbol symbol, const QString& title, const std::optional<QString>& info = std::nullopt);

// A change from old to new: the signed percent change when old is above 0, newText when only
// new is, else nothing; and "from <old>" when old is above 0.
struct ChangeBadge
{
    std::optional<QString> badge;
    bool good = true; // teal, else rust
    std::optional<QString> from;
    bool neutral = false; // reads +0%: secondary ink whichever way it moved

    friend bool operator==(const ChangeBadge&, const ChangeBadge&) = default;
};

ChangeBadge changeBadge(const QString& newText, bool lowerIsBetter, const std::function<QString(double)>& format,
                        double oldValue, double newValue, const icu::Locale& locale = userLocale());

// changeBadge with the old amount shown as money in the currency.
ChangeBadge moneyChangeBadge(const QString& newText, bool lowerIsBetter, const QString& code, double oldValue,
                             double newValue, const icu::Locale& locale = userLocale());

// The badge in semibold text, teal or rust, and the "from" text in detail and secondary ink;
// each null when absent. The caller's layout places them.
struct ChangeBadgeViews
{
    PlainLabel* badge = nullptr;
    PlainLabel* from = nullptr;
};

ChangeBadgeViews changeBadgeViews(const ChangeBadge& badge);

// The colour of a change's sign: teal the good way, rust the bad way, secondary ink when it
// reads +0% and so moved neither way a reader can see.
PaletteColor changeSignColor(bool good, bool neutral);

} // namespace qf
