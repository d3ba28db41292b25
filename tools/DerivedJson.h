#pragma once

#include "derived/Derived.h"

#include <QJsonObject>

namespace qf {

// The derived value as one JSON object keyed by field name, for the developer harness. Fields of
// the derived data and the suggestions print in full; values of the measurements print what
// identifies them and their sizes. Maps are written with sorted keys, so that one value always
// gives one text.
QJsonObject derivedToJson(const Derived& d);

} // namespace qf
