#pragma once

#include "connect/ASCClient.h"

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <QCoro/QCoroTask>

// The screenshot and preview counts of one version localization, read live.
namespace qf::MCP {

// {"screenshots <display type>": count, "previews <preview type>": count} from the first page of
// each set list, read one after the other on a worker. Throws what the first failed read threw;
// the preview read is then not made.
QCoro::Task<QJsonObject> listingAssets(QString localizationID, ASCClient client);

// The number of linkage objects in resource.relationships[name].data; 0 for any other shape.
qint64 relationshipCount(const QJsonObject& resource, QStringView name);

} // namespace qf::MCP
