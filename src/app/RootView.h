#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace qf {

class SyncController;

// Which screen fills the main window.
enum class RootPage { storeError, dashboard, setup };

// The first rule that applies: a failed store, a connected account, a demo not started as a
// first run, else the setup flow.
RootPage chooseRootPage(bool storeFailed, bool connected, bool demo, bool firstRun);

// The main window's content. It follows the controller's connection at once. The setup flow
// is its own; the other pages come from the factory.
class RootView : public QWidget
{
    Q_OBJECT

public:
    using PageFactory = std::function<QWidget*(RootPage page, QWidget* parent)>;

    RootView(SyncController& controller, bool storeFailed, bool firstRun, PageFactory makePage,
             QWidget* parent = nullptr);

    RootPage page() const { return m_page; }
    QWidget* pageWidget() const { return m_widget; }

private:
    void refresh();

    SyncController& m_controller;
    bool m_storeFailed;
    bool m_firstRun;
    PageFactory m_makePage;
    RootPage m_page = RootPage::setup;
    QPointer<QWidget> m_widget;
};

} // namespace qf
