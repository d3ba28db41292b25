/*
 * Maps each pane to its title and back, with rawValue() as the single source of the words.
 */
#include "app/settings/Pane.h"

namespace qf {

QString rawValue(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("General");
    case Pane::connect:
        return QStringLiteral("App Store Connect");
    case Pane::notifications:
        return QStringLiteral("Notifications");
    case Pane::assistants:
        return QStringLiteral("AI Assistants");
    case Pane::support:
        return QStringLiteral("Support");
    case Pane::about:
        break;
    }
    return QStringLiteral("About");
}

std::optional<Pane> paneFromRaw(const QString& raw)
{
    // Compares with the titles themselves, so a renamed pane needs no change here; "about" in
    // lower case gives nothing.
    for (const Pane pane : allPanes) {
        if (rawValue(pane) == raw)
            return pane;
    }
    return std::nullopt;
}

} // namespace qf
