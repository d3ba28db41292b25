/*
 * Keeps the current hand-over and the hooks that can replace its program, timeout and quit.
 * relaunchApp starts a HandOver, which later calls either quitForNewInstance or the failure
 * callback and then deletes itself; the QPointer turns null on its own at that moment.
 */
#include "demo/Relaunch.h"

#include "demo/HandOver.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>

namespace qf {

namespace {

RelaunchHooks hooks;
QPointer<HandOver> current;

} // namespace

void setRelaunchHooksForTesting(RelaunchHooks testHooks)
{
    hooks = std::move(testHooks);
}

bool relaunchInProgress()
{
    return current && current->active();
}

bool handOverExistsForTesting()
{
    return !current.isNull();
}

void relaunchApp(RelaunchFailure onFailure)
{
    // A hand-over that has ended but still waits for its deletion doesn't block a new one.
    if (relaunchInProgress())
        return;
    const QByteArray program =
        hooks.program.isEmpty() ? QFile::encodeName(QCoreApplication::applicationFilePath()) : hooks.program;
    current = new HandOver(std::move(onFailure), hooks.timeout);
    current->launch(program);
}

void quitForNewInstance()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        // done() rather than reject() or close(), which a dialog can override to stay open, as the
        // opening sheet does.
        if (dialog && dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            dialog->done(QDialog::Rejected);
    }
    // Queued, so that the quit runs after the current event and no nested loop holds it up.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (hooks.quit)
                hooks.quit();
            else
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

} // namespace qf
