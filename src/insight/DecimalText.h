#pragma once

#include <QStringView>

#include <optional>

namespace qf {

// A number written with a point as decimal mark, an optional sign and exponent, nothing before
// or after it ("+1.5", "-2", "3e2"), whatever the user's locale; nothing for any other text.
std::optional<double> readDecimal(QStringView text);

} // namespace qf
