#pragma once

#include "derived/DerivedCaches.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qf {

class ASCClient;
class ModelContext;
class Settings;

// Positions in the versions list of the live version and of the version in preparation.
struct ChosenVersions
{
    std::optional<qsizetype> live;
    std::optional<qsizetype> inPreparation;
};

// Live: the live-state version with the greatest "createdDate" text. In preparation: of the
// versions not in a finished state, the one with the greatest "createdDate" text beyond the
// live one's (beyond "" without a live version). Dates are compared as plain text; on equal
// texts the earlier element wins.
ChosenVersions chooseVersions(const QList<QJsonObject>& versions);

// Turns the app's versions page into AppVersion rows and reads store-page texts and links
// (every version, or only the chosen ones), the screenshot and preview counts of the chosen
// versions when `withAssets`, then the app's infos (fetchAppInfos). Rows go into `context`
// unsaved. The two listing caches are read once and written back whole on every exit, the
// error exit included; a failed localizations page or app-info request is then rethrown.
// Failed screenshot or preview requests are ignored.
void fetchListings(const QString& appleID, const QList<QJsonObject>& versions, const ASCClient& client,
                   ModelContext& context, Settings& settings, bool chosenVersionsOnly, bool withAssets);

} // namespace qf
