#pragma once

#include <QString>

#include <vector>

namespace qf {

// The regional-indicator symbols of the code's capital letters A to Z, in order; every other
// character is skipped. A pair of them shows as the territory's flag in a colour emoji font.
// Callers upper-case the code first and join the symbols into one text.
std::vector<char32_t> territoryFlag(const QString& code);

} // namespace qf
