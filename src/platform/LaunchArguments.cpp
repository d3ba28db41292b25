/*
 * Finds a launch argument by case-sensitive comparison; the process's own list needs an existing
 * QCoreApplication.
 */
#include "platform/LaunchArguments.h"

#include <QCoreApplication>

namespace qf {

bool hasLaunchArgument(const QStringList& arguments, const QString& name)
{
    return arguments.contains(name);
}

bool hasLaunchArgument(const QString& name)
{
    return hasLaunchArgument(QCoreApplication::arguments(), name);
}

} // namespace qf
