/*
 * Fills in the main window's menu bar: the updates item is left out of a demo, while the Help menu
 * is added either way. The window is the context of each connection, so a handler goes when the
 * window does. The application menu, found by object name, must exist before this runs.
 */
#include "app/AppCommands.h"

#include "app/SupportLinks.h"
#include "ui/widgets/PlainText.h"

#include <QAction>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace qf {
namespace {

// The package manager updates the program; the item says where updates come from.
void addUpdatesCommand(QMainWindow& window)
{
    QMenu* appMenu = window.menuBar()->findChild<QMenu*>(QStringLiteral("appMenu"));
    // Without a menu of that name only this item is left out; addAppCommands still goes on to
    // build Help.
    if (!appMenu)
        return;
    // For an empty menu value(0) gives null, and inserting before null appends. With entries A and
    // B the order becomes updates, separator, A, B, since both inserts go before A.
    QAction* first = appMenu->actions().value(0);
    auto* updates = new QAction(QStringLiteral("Check for Updates…"), appMenu);
    updates->setObjectName(QStringLiteral("checkForUpdatesAction"));
    updates->setMenuRole(QAction::NoRole);
    appMenu->insertAction(first, updates);
    appMenu->insertSeparator(first);
    QObject::connect(updates, &QAction::triggered, &window, [&window] {
        QMessageBox* box =
            plainMessageBox(QMessageBox::Information, QStringLiteral("Quillfen"),
                            QStringLiteral("Updates to Quillfen come from your system's package manager."),
                            QMessageBox::Ok, &window);
        box->setObjectName(QStringLiteral("updatesMessage"));
        // open() returns at once, so the box outlives this handler and has to free itself on
        // closing.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

} // namespace

void addAppCommands(QMainWindow& window, bool demo)
{
    if (!demo)
        addUpdatesCommand(window);

    QMenu* help = window.menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* mail = help->addAction(QStringLiteral("Email Support…"));
    mail->setObjectName(QStringLiteral("emailSupportAction"));
    QObject::connect(mail, &QAction::triggered, &window, [] { QDesktopServices::openUrl(supportMailURL()); });
    QAction* website = help->addAction(QStringLiteral("Quillfen Website"));
    website->setObjectName(QStringLiteral("websiteAction"));
    QObject::connect(website, &QAction::triggered, &window,
                     [] { QDesktopServices::openUrl(productWebsiteURL()); });
}

} // namespace qf
