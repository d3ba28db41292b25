/*
 * Builds the whole Support pane in its constructor: one section with the address and the user's
 * details, then a second one with the web site. The shorter constructor gathers the details itself
 * and hands them to the longer one, which does the work. The same details text feeds the prepared
 * mail, the line on screen and the copy button, so the three agree.
 */
#include "app/settings/SupportSettings.h"

#include "app/SupportLinks.h"
#include "app/settings/PaneRows.h"
#include "app/settings/SettingsForm.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QDesktopServices>
#include <QVBoxLayout>

namespace qf {

SupportSettings::SupportSettings(const std::optional<QString>& mailApp, QWidget* parent)
    : SupportSettings(mailApp, supportDiagnostics(), parent)
{
}

SupportSettings::SupportSettings(const std::optional<QString>& mailApp, const QString& diagnostics,
                                 QWidget* parent)
    : QWidget(parent), m_copy(new CopyButtons(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    SettingsSection* contact = form->addSection(
        {}, QStringLiteral("Use Gmail or another web mail? Copy the address and your details into a new message."));
    const QString address = supportEmailAddress();
    auto* email = new PaneTextRow(QStringLiteral("Email us"));
    email->addLine(address, PaletteColor::inkSecondary);
    email->addButton(m_copy->make(QStringLiteral("address"), address));
    if (mailApp) {
        m_openMail = paneButton(QStringLiteral("Open in ") + *mailApp + QStringLiteral("…"));
        m_openMail->setObjectName(QStringLiteral("openMail"));
        const QUrl message = supportMailURL(address, diagnostics);
        // The lambda keeps its own copy of the message, because the local is gone by the time the
        // button is clicked.
        connect(m_openMail, &QAbstractButton::clicked, this, [message] { QDesktopServices::openUrl(message); });
        email->addButton(m_openMail);
    }
    contact->addRow(email);

    auto* details = new PaneTextRow(QStringLiteral("Your details"));
    // Only the shown copy is joined into one line: "A\nB" reads "A · B" here, while the copy
    // button below still gets the text with its line break.
    m_details = details->addLine(QString(diagnostics).replace(QLatin1Char('\n'), QStringLiteral(" · ")),
                                 PaletteColor::inkSecondary);
    details->addButton(m_copy->make(QStringLiteral("details"), diagnostics));
    contact->addRow(details);

    auto* website = new PaneTextRow(QStringLiteral("Website"));
    // Just the host is shown; the button opens the full address.
    m_website = website->addLine(productWebsiteURL().host(), PaletteColor::inkSecondary);
    m_openWebsite = paneButton(QStringLiteral("Open…"));
    m_openWebsite->setObjectName(QStringLiteral("openWebsite"));
    connect(m_openWebsite, &QAbstractButton::clicked, this, [] { QDesktopServices::openUrl(productWebsiteURL()); });
    website->addButton(m_openWebsite);
    form->addSection()->addRow(website);
}

} // namespace qf
