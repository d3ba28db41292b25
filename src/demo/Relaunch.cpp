#include "demo/Relaunch.h"

#include "demo/HandOver.h"
#include "platform/ProcessLaunch.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>

#include <variant>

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

void relaunchApp(RelaunchFailure onFailure)
{
    if (relaunchInProgress())
        return;
    const QByteArray program =
        hooks.program.isEmpty() ? QFile::encodeName(QCoreApplication::applicationFilePath()) : hooks.program;
    const std::variant<pid_t, QString> launched = launchNewInstance(program);
    if (const QString* failure = std::get_if<QString>(&launched))
        current = new HandOver(*failure, std::move(onFailure));
    else
        current = new HandOver(std::get<pid_t>(launched), std::move(onFailure), hooks.timeout);
}

void quitForNewInstance()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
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
