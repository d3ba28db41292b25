/*
 * Carries the demo request from one process to the next through the settings file: the starting
 * process consumes it, or the one that asked withdraws it when the relaunch fails. Whether this
 * process is a demo is then kept in one flag in memory.
 */
#include "demo/DemoSession.h"

#include "platform/InstanceSignals.h"
#include "platform/LaunchArguments.h"
#include "platform/Settings.h"

namespace qf {

namespace {

const QString kOpenDemo = QStringLiteral("openDemo");
const QString kDemoBackup = QStringLiteral("demoBackup");

bool demoInstance = false;

} // namespace

bool isDemoInstance()
{
    return demoInstance;
}

void setDemoInstanceForTesting(bool demo)
{
    demoInstance = demo;
}

bool launchedForScreenshots()
{
    static const bool screenshots = hasLaunchArgument(QStringLiteral("-screenshot"));
    return screenshots;
}

const QString& ownPIDString()
{
    static const QString pid = InstanceSignals::ownPid();
    return pid;
}

bool consumeOpenDemo(const QString& settingsFile)
{
    Settings settings(settingsFile);
    if (settings.boolean(kOpenDemo) != true)
        return false;
    // Removed and written out before the demo begins, so one request can't turn a later start into
    // a demo as well.
    settings.remove(kOpenDemo);
    settings.sync();
    demoInstance = true;
    return true;
}

void restoreDemoBackup(const QString& settingsFile)
{
    Settings settings(settingsFile);
    std::optional<QVariantMap> backup = settings.dictionary(kDemoBackup);
    if (!backup)
        return;
    // The backup replaces all settings, so a copy nested inside it would otherwise survive and be
    // restored again at the next call.
    backup->remove(kDemoBackup);
    settings.replaceAll(*backup);
}

void abandonOpenDemo(const QString& text, const std::function<void(const QString&)>& then,
                     const QString& settingsFile)
{
    {
        // The scope ends before the callback runs, so the callback finds the request already gone.
        Settings settings(settingsFile);
        settings.remove(kOpenDemo);
        settings.sync();
    }
    if (then)
        then(text);
}

} // namespace qf
