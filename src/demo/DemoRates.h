#pragma once

#include <QStringList>

// Made-up daily exchange rates between the demo's two currencies, stored as the rate cache a
// rate refresh fills, so that the demo's money converts the same on every machine, with or
// without the rate service.

namespace qf {

class ModelContext;

// Euros per dollar for base USD and dollars per euro for base EUR, on every working day from
// nine days before the first of `days` (ascending day keys) and on the last of them, so that
// every day's sales find a rate within the conversion's look-back. Draws from a generator state
// of its own, so the rest of the demo data comes out as it does without rates.
void addDemoRates(ModelContext& context, const QStringList& days);

} // namespace qf
