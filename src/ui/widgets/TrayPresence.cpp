/*
 * Answers from a test's override when one is set, even if it is false, and otherwise asks the
 * system on each call.
 */
#include "ui/widgets/TrayPresence.h"

#include <QSystemTrayIcon>

namespace qf {

namespace {

std::optional<bool>& testAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

} // namespace

bool trayShown()
{
    if (testAnswer())
        return *testAnswer();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void setTrayShownForTesting(std::optional<bool> shown)
{
    testAnswer() = shown;
}

} // namespace qf
