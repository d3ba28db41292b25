/*
 * Leads from a click on the button to a second copy of the application. The order matters: the
 * sheet opens first, the request goes into the settings next, and only then does the relaunch run,
 * since the new process looks for the request as it starts. A failure travels back through one
 * callback chain, which withdraws the request before it closes the sheet and reports the reason.
 */
#include "demo/DemoEntryBlock.h"

#include "demo/DemoSession.h"
#include "demo/OpeningSheet.h"
#include "demo/WelcomePreview.h"
#include "platform/Settings.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

namespace qf {

OpeningSheet* enterDemo(QWidget* control, const std::function<void(const QString& message)>& showFailure,
                        const Relaunch& relaunch)
{
    auto* sheet = new OpeningSheet(QStringLiteral("Opening the demo…"), control ? control->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    {
        // The inner scope ends this settings object before the relaunch, so the request is written
        // out and no open copy is left behind.
        Settings settings;
        settings.setValue(QStringLiteral("openDemo"), true);
        settings.sync();
    }
    // The sheet deletes itself on closing, which may come before a failure is reported. The
    // guarded pointer is then null, and the message is still passed on.
    QPointer<OpeningSheet> guarded(sheet);
    relaunch([guarded, showFailure](const QString& text) {
        abandonOpenDemo(text, [guarded, showFailure](const QString& reason) {
            if (guarded)
                guarded->done(QDialog::Rejected);
            if (showFailure)
                showFailure(QStringLiteral("Couldn't open the demo: ") + reason);
        });
    });
    return sheet;
}

DemoEntryBlock::DemoEntryBlock(QWidget* parent, Relaunch relaunch)
    : QWidget(parent), m_relaunch(std::move(relaunch))
{
    setObjectName(QStringLiteral("demoEntry"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_preview = new WelcomePreview(this);
    column->addWidget(m_preview);

    // Bordered like the page's other secondary actions; Return stays with "Connect".
    m_open = new HoverButton(QStringLiteral("Open the demo"), this);
    m_open->setObjectName(QStringLiteral("openDemo"));
    m_open->setVariant(HoverButton::Variant::bordered);
    m_open->setAnchor(ScaleAnchor::leading);
    column->addWidget(m_open, 0, Qt::AlignLeading);
    connect(m_open, &QAbstractButton::clicked, this, &DemoEntryBlock::open);

    m_failure = new PlainLabel(QString(), FontRole::detail, this);
    m_failure->setObjectName(QStringLiteral("demoFailure"));
    m_failure->setColor(PaletteColor::rust);
    m_failure->setWordWrap(true);
    m_failure->hide();
    column->addWidget(m_failure);
}

// A new attempt first wipes the message of the last one, so that an old failure never stands under
// a running attempt.
void DemoEntryBlock::open()
{
    m_failure->clear();
    m_failure->hide();
    // The callback may outlive this widget; it then finds a null pointer and drops the message.
    QPointer<DemoEntryBlock> self(this);
    m_sheet = enterDemo(
        m_open,
        [self](const QString& message) {
            if (!self)
                return;
            self->m_failure->setText(message);
            self->m_failure->show();
        },
        m_relaunch);
}

} // namespace qf
