#pragma once

#include "demo/OpeningSheet.h"
#include "demo/Relaunch.h"
#include "ui/widgets/HoverButton.h"

#include <QPointer>
#include <QWidget>

namespace qf {

class PlainLabel;
class WelcomePreview;

// Opens the demo in a new copy of the application: shows the opening sheet over `control`'s
// window, asks the next start for a demo, and relaunches. When that fails the request is taken
// back, the sheet closes and `showFailure` gets "Couldn't open the demo: <reason>". Gives the
// sheet.
OpeningSheet* enterDemo(QWidget* control, const std::function<void(const QString& message)>& showFailure,
                        const Relaunch& relaunch = relaunchApp);

// The way into the demo: the welcome preview, "Open the demo" under it, and room for the
// message of a failed attempt. Only for a run that is no demo (SyncController::demo() false).
class DemoEntryBlock : public QWidget
{
    Q_OBJECT

public:
    explicit DemoEntryBlock(QWidget* parent = nullptr, Relaunch relaunch = relaunchApp);

    WelcomePreview* preview() const { return m_preview; }
    HoverButton* openButton() const { return m_open; }
    PlainLabel* failureLabel() const { return m_failure; }
    OpeningSheet* sheet() const { return m_sheet; }

private:
    void open();

    Relaunch m_relaunch;
    WelcomePreview* m_preview = nullptr;
    HoverButton* m_open = nullptr;
    PlainLabel* m_failure = nullptr;
    QPointer<OpeningSheet> m_sheet;
};

} // namespace qf
