#pragma once

#include "insight/Suggestion.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace qf::Brain {

// Per app, "listing.secondaryCategory" when its categories (primary, secondary; "" for one not
// set) name a primary category and no secondary one.
QMap<QString, Suggestion> suggestSecondaryCategory(const QMap<QString, QStringList>& categoriesByApp,
                                                   const QMap<QString, QString>& appNames);

} // namespace qf::Brain
