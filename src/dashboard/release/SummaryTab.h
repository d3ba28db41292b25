#pragma once

#include "insight/InsightTypes.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"

#include <QList>
#include <QWidget>

#include <optional>

#include <unicode/locid.h>

namespace qf {

class DashboardState;

// The first release tab: whether first-time downloads changed after the picked release went
// live and how sure that is, its key figures, the days around the live day beside the next step
// and the user's note, what the release addressed, its store-page changes and the app's top
// suggestion. Built from the published value; it writes only the hovered day and, through
// "See all", the tab.
class SummaryTab : public QWidget
{
    Q_OBJECT

public:
    // events are the app's, for the reviews written while this release was the newest.
    SummaryTab(DashboardState& state, const ReleaseEvent& event, const std::optional<Finding>& finding,
               const QList<ReleaseEvent>& events, const icu::Locale& locale = userLocale(),
               QWidget* parent = nullptr);
};

// The verdict's symbol and title in its colour, on a capsule of that colour.
QWidget* verdictPill(Verdict verdict);

} // namespace qf
