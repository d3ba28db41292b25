#pragma once

#include "setup/AnalyticsCheck.h"

#include <QList>
#include <QString>

namespace qf {

// The text as a bash $'…' literal that reads back exactly as given. It never holds a line
// break, so a value can end neither the literal, nor its line, nor the here-document it is in.
QString bashLiteral(const QString& text);

// The one-paste terminal command that saves the analytics script in a fresh private folder,
// runs it with bash and removes the folder again. The script asks for the user's Admin key
// file and creates the analytics report requests of the given apps with it; the key never
// reaches us. Apps whose id is not all ASCII digits are left out: ids go into a URL path and a
// JSON body.
QString analyticsCommand(const QString& issuerID, const QList<OffApp>& apps);

} // namespace qf
