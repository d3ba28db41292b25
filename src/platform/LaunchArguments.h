#pragma once

#include <QString>
#include <QStringList>

namespace qf {

// Whether one whole element of `arguments` equals `name`: "-demox" and "--demo" are not "-demo".
bool hasLaunchArgument(const QStringList& arguments, const QString& name);

// The same over this process's arguments (QCoreApplication::arguments()).
bool hasLaunchArgument(const QString& name);

} // namespace qf
