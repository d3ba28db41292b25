#pragma once

#include "demo/OpeningSheet.h"
#include "demo/Relaunch.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace qf {


// The strip along the top of the dashboard in a demo instance (isDemoInstance()): the numbers
// are made up, and "Leave demo" opens the user's own copy again.
class DemoBanner : public QWidget
{
    Q_OBJECT

public:
    explicit DemoBanner(QWidget* parent = nullptr, Relaunch relaunch = relaunchApp);

    // True once the user asked to leave; never false again.
    bool leaving() const { return m_leaving; }
    QPushButton* leaveButton() const { return m_leave; }
    OpeningSheet* sheet() const { return m_sheet; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void leave();

    Relaunch m_relaunch;
    bool m_leaving = false;
    QPushButton* m_leave = nullptr;
    QPointer<OpeningSheet> m_sheet;
};

} // namespace qf
