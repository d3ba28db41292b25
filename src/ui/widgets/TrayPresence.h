#pragma once

#include <optional>

namespace qf {

// Whether the desktop shows a tray, where the tray item lives. Some desktops have none; texts
// that point at the tray say what happens instead there.
bool trayShown();

// Tests decide the answer; nullopt asks the desktop again.
void setTrayShownForTesting(std::optional<bool> shown);

} // namespace qf
