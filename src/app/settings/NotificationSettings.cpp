/*
 * Builds the pane from switches that load their stored value when made and write each later change
 * through SettingsNotifier. The main switch also drives showKindsEnabled(), which disables and
 * fades the section of kinds without touching their settings. The section's opacity lives in its
 * graphics effect, which both showKindsEnabled() and kindsOpacity() fetch and cast, so the effect
 * must be installed before either runs and must stay of that type.
 */
#include "app/settings/NotificationSettings.h"

#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsNotifier.h"
#include "app/settings/SwitchRow.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace qf {

namespace {

// The key is both the setting's name and the row's object name; the title is what the user reads.
struct Kind
{
    const char* key;
    const char* title;
};

// The digest reads an absent kind as on.
constexpr Kind kKinds[] = {
    {"notify.review", "Low reviews (1–3★)"},
    {"notify.version", "A version approved or rejected"},
    {"notify.crash", "A jump in crashes"},
    {"notify.money", "Refunds, failed payments and price cancellations"},
    {"notify.result", "Results of what you addressed"},
    {"notify.day", "A day far outside the usual"},
};

SwitchRow* storedSwitchRow(const QString& key, const QString& title, bool fallback)
{
    auto* row = new SwitchRow(title);
    row->setObjectName(key);
    // Set before the connection below, so that showing the stored value doesn't write it back.
    row->setChecked(storedSwitch(key, fallback));
    QObject::connect(row, &QCheckBox::toggled, row,
                     [key](bool on) { SettingsNotifier::instance().write(key, on); });
    return row;
}

} // namespace

NotificationSettings::NotificationSettings(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    SettingsSection* digest = form->addSection(
        {}, QStringLiteral("At most one a day, while Quillfen runs. Nothing leaves your computer."));
    // The digest is off until the user turns it on, while the kinds below default to on; turning
    // it on for the first time therefore covers all of them.
    m_notify = storedSwitchRow(QStringLiteral("notify"),
                               QStringLiteral("A daily notification when something needs you"), false);
    digest->addRow(m_notify);

    m_kindsSection = form->addSection(QStringLiteral("Tell me about"));
    m_kindsSection->setObjectName(QStringLiteral("kinds"));
    for (const Kind& kind : kKinds) {
        // Titles hold characters outside Latin-1, such as the star, so they need decoding as
        // UTF-8.
        SwitchRow* row = storedSwitchRow(QString::fromLatin1(kind.key), QString::fromUtf8(kind.title), true);
        m_kinds << row;
        m_kindsSection->addRow(row);
    }
    // The section takes ownership of the effect.
    m_kindsSection->setGraphicsEffect(new QGraphicsOpacityEffect(m_kindsSection));
    // toggled fires only on a change, so the state at opening has to be applied by hand.
    showKindsEnabled(m_notify->isChecked());
    connect(m_notify, &QCheckBox::toggled, this, &NotificationSettings::showKindsEnabled);
}

void NotificationSettings::showKindsEnabled(bool enabled)
{
    // The kinds keep their own values while the digest is off.
    m_kindsSection->setEnabled(enabled);
    static_cast<QGraphicsOpacityEffect*>(m_kindsSection->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.4);
}

qreal NotificationSettings::kindsOpacity() const
{
    return static_cast<QGraphicsOpacityEffect*>(m_kindsSection->graphicsEffect())->opacity();
}

} // namespace qf
