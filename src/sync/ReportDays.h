#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qf {

// Walks the days of a daily-report window, oldest first, ending yesterday. With a latest stored
// day that parses, the window starts three days before it so late corrections are read again;
// otherwise it is the 364 days before today.
//
// Days are walked as day keys rather than 24-hour steps of an instant, so the clock changes
// neither skip nor repeat a day. "Now" is read again before each day, so a walk that runs past
// midnight also reads the day that just ended.
//
// `day` gets the key and the fraction of the window done (0 for the first day, below 1 after);
// it returns false to stop the walk. The result is true when the walk reached its end.
bool walkReportDays(const std::optional<QString>& latestDay,
                    const std::function<bool(const QString& day, double fraction)>& day);

} // namespace qf
