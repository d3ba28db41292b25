/*
 * Assembles a page from three parts in one column: a line naming the compared windows, the usage
 * cards and the usage table. It only looks up the picked release's figures and passes them on.
 */
#include "dashboard/release/UsageTab.h"

#include "dashboard/DashboardState.h"
#include "dashboard/release/UsageCards.h"
#include "dashboard/release/UsageTable.h"
#include "insight/ReleaseTexts.h"
#include "sync/SyncController.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

namespace qf {

QWidget* usageTab(DashboardState& state, const ReleaseEvent& picked, const QList<ReleaseEvent>& events,
                  QWidget* parent)
{
    const Derived& d = state.sync().d();
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("usageTab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    auto* compared = new PlainLabel(picked.version + QStringLiteral(" \u00B7 ") + comparedText(picked),
                                    FontRole::text);
    compared->setObjectName(QStringLiteral("usageCompared"));
    compared->setColor(PaletteColor::inkSecondary);
    compared->setWordWrap(true);
    column->addWidget(compared);

    // A release without an entry gets a default comparison here, so the cards are still created.
    const UsageComparison comparison = d.usageCompare.value(picked.id);
    const auto week = d.firstWeek.constFind(picked.id);
    // A missing first-week entry is passed as none, so the card can tell it from an entry that is
    // still waiting for its result.
    column->addWidget(usageCards(comparison.before, comparison.after,
                                 week != d.firstWeek.cend() ? std::optional<FirstWeek>(*week) : std::nullopt,
                                 picked.windowDays, kAnalyticsNote));

    // Null when none of the releases has usage, and the page then ends with the cards.
    if (QWidget* table = usageTable(state, picked.appleID, events, picked.id))
        column->addWidget(table);
    return page;
}

} // namespace qf
