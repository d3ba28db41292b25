#include "app/RootView.h"

#include "setup/SetupView.h"
#include "sync/SyncController.h"
#include "ui/widgets/PageLifecycle.h"

#include <QVBoxLayout>

namespace qf {

RootPage chooseRootPage(bool storeFailed, bool connected, bool demo, bool firstRun)
{
    if (storeFailed)
        return RootPage::storeError;
    if (connected)
        return RootPage::dashboard;
    if (demo && !firstRun)
        return RootPage::dashboard;
    return RootPage::setup;
}

RootView::RootView(SyncController& controller, bool storeFailed, bool firstRun, PageFactory makePage,
                   QWidget* parent)
    : QWidget(parent), m_controller(controller), m_storeFailed(storeFailed), m_firstRun(firstRun),
      m_makePage(std::move(makePage))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&controller, &SyncController::connectedChanged, this, &RootView::refresh);
    connect(&controller, &SyncController::keyringLockedChanged, this, &RootView::refresh);
    refresh();
}

void RootView::refresh()
{
    // A locked keyring may well hold the key: the user's data stays in view, saying so.
    const RootPage page = chooseRootPage(m_storeFailed, m_controller.connected() || m_controller.keyringLocked(),
                                         m_controller.demo(), m_firstRun);
    if (m_widget && page == m_page)
        return;
    m_page = page;
    // The old page may be the sender of the change (the setup flow connecting), so it goes
    // once the event that changed it is over.
    retireWidget(m_widget);
    m_widget = page == RootPage::setup ? new SetupView(m_controller, {}, this) : m_makePage(page, this);
    // A page of fixed size sits in the middle of a larger window.
    layout()->addWidget(m_widget);
    static_cast<QVBoxLayout*>(layout())->setAlignment(m_widget, page == RootPage::storeError ? Qt::AlignCenter
                                                                                             : Qt::Alignment());
    // The dashboard titles the window by its selection; the other pages by the application, as
    // the window opens. A title left from the dashboard would name a page no longer shown.
    if (page != RootPage::dashboard && window() != this)
        window()->setWindowTitle(QStringLiteral("Quillfen"));
    updateGeometry();
}

} // namespace qf
