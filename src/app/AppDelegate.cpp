/*
 * The constructor applies the stored appearance at once, then ties willTerminate to the
 * application's aboutToQuit.
 */
#include "app/AppDelegate.h"

#include "app/Appearance.h"
#include "demo/DemoSession.h"
#include "platform/Settings.h"

#include <QCoreApplication>

namespace qf {

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
    applyAppearance(Settings().string(QStringLiteral("appearance")));
    // With no application object yet nothing is connected, and willTerminate runs only if called
    // directly.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
}

void AppDelegate::willTerminate()
{
    if (isDemoInstance())
        restoreDemoBackup();
}

} // namespace qf
