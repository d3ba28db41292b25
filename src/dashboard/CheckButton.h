#pragma once

#include "dashboard/ToolbarButton.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>

class QTimer;

namespace qf {

class DashboardState;
class SyncController;

// True while a full sync, a quick check of every app or a check of one app runs.
bool checkBusy(const SyncController& sync);

// What the Check button does and why, for the place shown.
QString checkHelp(const DashboardState& state, const icu::Locale& locale, const icu::TimeZone& zone);
QString checkHelp(const DashboardState& state); // the user's locale and time zone

// Asks again at once for what can change between full syncs: the selected app's listing, or on
// the portfolio every app's versions, listings and reviews. Its arrow turns while a check runs.
class CheckButton : public ToolbarButton
{
    Q_OBJECT

public:
    CheckButton(DashboardState& state, QWidget* parent = nullptr);

    void refresh();
    // Whether the arrow turns now: busy, and motion not reduced.
    bool turning() const;
    qreal iconAngle() const override;

private:
    void check();

    DashboardState& m_state;
    QTimer* m_frames;
};

} // namespace qf
