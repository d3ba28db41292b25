#pragma once

#include <QString>

#include <array>
#include <optional>

namespace qf {

// The panes of the Settings window, in the order of its list.
enum class Pane { general, connect, notifications, assistants, support, about };

inline constexpr std::array<Pane, 6> allPanes{Pane::general, Pane::connect, Pane::notifications,
                                              Pane::assistants, Pane::support, Pane::about};

// The pane's title, shown in the list and as the window title.
QString rawValue(Pane pane);
// Only a title spelt exactly makes a pane.
std::optional<Pane> paneFromRaw(const QString& raw);

} // namespace qf
