#pragma once

#include <QMap>
#include <QString>

#include <stop_token>

namespace qf {

class ModelContext;
class Settings;

// Bundle identifier of a referring app → its App Store name; empty when the lookup found no
// such app. Entries are only ever added.
using ReferrerNames = QMap<QString, QString>;

// "referrerNames" as stored; empty when absent or not a text → text dictionary.
ReferrerNames readReferrerNames(const Settings& settings);

// The public lookup address of one bundle identifier, escaped as a strict query value.
QString referrerLookupAddress(const QString& bundleID);

// Looks up, one after another, the name of every referring app of the stored referrer rows that
// "referrerNames" doesn't know yet, then stores "referrerNames" (always, also unchanged).
// Apple's own apps ("com.apple." identifiers) are never looked up. A failed lookup or an answer
// of another shape leaves the id out, to be tried again next time. Never throws; a stop ends
// the lookups and keeps what was found.
void resolveReferrerNames(ModelContext& context, Settings& settings, std::stop_token stop = {});

} // namespace qf
