#pragma once

#include "derived/DerivedCaches.h"

#include <QMap>
#include <QString>

#include <stop_token>

namespace qf {

class ModelContext;
class Settings;

// "referrerNames" entries are only ever added; readReferrerNames reads them.

// The public lookup address of one bundle identifier, escaped as a strict query value.
QString referrerLookupAddress(const QString& bundleID);

// Looks up, one after another, the name of every referring app of the stored referrer rows that
// "referrerNames" doesn't know yet, then stores "referrerNames" (always, also unchanged).
// Apple's own apps ("com.apple." identifiers) are never looked up. A failed lookup or an answer
// of another shape leaves the id out, to be tried again next time. Never throws; a stop ends
// the lookups and keeps what was found.
void resolveReferrerNames(ModelContext& context, Settings& settings, std::stop_token stop = {});

} // namespace qf
