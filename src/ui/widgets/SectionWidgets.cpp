/*
 * Builds the small parts sections share: header rows and change badges. A badge is made in two
 * steps: changeBadge decides the texts and flags as plain data that can be compared, then
 * changeBadgeViews turns that data into labels. The labels are created without a parent, so the
 * caller must place them in a layout or delete them.
 */
#include "ui/widgets/SectionWidgets.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QBoxLayout>

namespace qf {
namespace {

constexpr int kHeaderIconSize = 16;

} // namespace

SymbolIcon* accentIcon(Symbol symbol, int size)
{
    return new SymbolIcon(symbol, size, PaletteColor::teal);
}

void SectionHeader::addTo(QBoxLayout* row) const
{
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(title, 0, Qt::AlignVCenter);
    if (info) {
        row->addStretch(1);
        row->addWidget(info, 0, Qt::AlignVCenter);
    }
}

SectionHeader sectionHeader(Symbol symbol, const QString& title, const std::optional<QString>& info)
{
    SectionHeader header;
    header.icon = accentIcon(symbol, kHeaderIconSize);
    header.title = new PlainLabel(title, FontRole::detail);
    header.title->setColor(PaletteColor::inkSecondary);
    if (info)
        header.info = new InfoButton(*info);
    return header;
}

ChangeBadge changeBadge(const QString& newText, bool lowerIsBetter, const std::function<QString(double)>& format,
                        double oldValue, double newValue, const icu::Locale& locale)
{
    ChangeBadge badge;
    // An old value of 0 or below gives no percent change to show, so the badge falls back to
    // newText and carries no "from" text.
    if (oldValue > 0) {
        badge.badge = signedPercentChange(oldValue, newValue, locale);
        badge.from = QStringLiteral("from ") + format(oldValue);
    } else if (newValue > 0) {
        badge.badge = newText;
    } else {
        return badge;
    }
    // Equal values count as good either way. With lowerIsBetter, 80 to 100 gives 100 <= 80, which
    // is false, so the badge is rust.
    badge.good = lowerIsBetter ? newValue <= oldValue : newValue >= oldValue;
    badge.neutral = showsNoChange(oldValue, newValue, locale);
    return badge;
}

ChangeBadge moneyChangeBadge(const QString& newText, bool lowerIsBetter, const QString& code, double oldValue,
                             double newValue, const icu::Locale& locale)
{
    // Capturing by reference works because changeBadge calls the formatter before it returns and
    // doesn't keep it.
    return changeBadge(
        newText, lowerIsBetter, [&](double amount) { return moneyText(amount, code, locale); }, oldValue, newValue,
        locale);
}

PaletteColor changeSignColor(bool good, bool neutral)
{
    if (neutral)
        return PaletteColor::inkSecondary;
    return good ? PaletteColor::teal : PaletteColor::rust;
}

ChangeBadgeViews changeBadgeViews(const ChangeBadge& badge)
{
    ChangeBadgeViews views;
    if (badge.badge) {
        views.badge = new PlainLabel(*badge.badge, FontRole::text);
        // Changing a copy of the label's font keeps its family and size and touches the weight
        // alone.
        QFont f = views.badge->font();
        f.setWeight(QFont::DemiBold);
        views.badge->setFont(f);
        views.badge->setColor(changeSignColor(badge.good, badge.neutral));
    }
    if (badge.from) {
        views.from = new PlainLabel(*badge.from, FontRole::detail);
        views.from->setColor(PaletteColor::inkSecondary);
    }
    return views;
}

} // namespace qf
