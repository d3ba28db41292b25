#pragma once

#include "derived/DerivedCaches.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace qf {

class ASCClient;
class ModelContext;
class Settings;

// The app infos of one app: the live categories and their history, AppInfoSnapshot rows when
// the live name or subtitle of a locale changed, and what is being prepared. Rows go into
// `context` unsaved; settings keys are set one by one as they change (the caller syncs them).
// Throws what ASCClient::getPage and the store throw; keys already set stay set.
void fetchAppInfos(const QString& appleID, const ASCClient& client, ModelContext& context, Settings& settings);

} // namespace qf
