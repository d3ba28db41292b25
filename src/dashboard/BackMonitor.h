#pragma once

#include <QObject>
#include <functional>

namespace qf {

// Steps through the place history from anywhere in the application: the mouse's back and
// forward buttons, and horizontal swipes where the platform delivers them. Installed on the
// application as an event filter for as long as it lives.
class BackMonitor : public QObject
{
    Q_OBJECT

public:
    // `navigate(true)` steps back, `navigate(false)` forward.
    explicit BackMonitor(std::function<void(bool back)> navigate, QObject* parent = nullptr);
    ~BackMonitor() override;

    // False when there is no application to watch.
    bool installed() const { return m_installed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> m_navigate;
    bool m_installed = false;
};

} // namespace qf
