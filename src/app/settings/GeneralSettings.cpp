/*
 * Builds the pane once, in the constructor, and from then on reacts to the user. Each control is
 * given its present value before its signal is connected, so filling the pane changes nothing.
 * Choices for appearance and currency are written through SettingsNotifier and then acted on, by
 * applying the look or refreshing the rates. The login switch goes through LoginItem instead,
 * which is asked again when a change fails.
 */
#include "app/settings/GeneralSettings.h"

#include "app/Appearance.h"
#include "app/DesktopSettings.h"
#include "app/settings/LoginItem.h"
#include "app/settings/SegmentedPicker.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsNotifier.h"
#include "app/settings/SwitchRow.h"
#include "fx/BaseCurrency.h"
#include "platform/Settings.h"
#include "sync/SyncController.h"
#include "ui/widgets/PlainLabel.h"

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>

namespace qf {

// Empty when ICU can't open the list. An error midway ends the loop with the codes gathered so
// far, and the enumeration is still closed.
QStringList commonCurrencyCodes()
{
    QStringList codes;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration* all = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
    if (U_FAILURE(status))
        return codes;
    int32_t length = 0;
    // ICU owns the returned characters and may reuse them at the next step, so each code is copied
    // at once.
    while (const char* code = uenum_next(all, &length, &status)) {
        if (U_FAILURE(status))
            break;
        codes << QString::fromLatin1(code, length);
    }
    uenum_close(all);
    return codes;
}

// The controller and the desktop settings are kept by reference and pointer, not owned, so both
// must outlive the pane.
GeneralSettings::GeneralSettings(SyncController& sync, const QString& executable, DesktopSettings* desktop,
                                 QWidget* parent)
    : QWidget(parent), m_sync(sync), m_executable(executable), m_desktop(desktop)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    const bool demo = sync.demo();
    const Settings settings;

    if (!demo) {
        m_launchAtLogin = new SwitchRow(QStringLiteral("Launch at login"));
        m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
        // Set before connecting, because toggled also fires for changes made by code and would
        // write the login entry while the pane is being built.
        m_launchAtLogin->setChecked(LoginItem::enabled(m_executable));
        connect(m_launchAtLogin, &QCheckBox::toggled, this, &GeneralSettings::setLaunchAtLogin);
        form->addSection()->addRow(m_launchAtLogin);
    }

    m_appearance = new SegmentedPicker({rawValue(Appearance::system), rawValue(Appearance::light),
                                        rawValue(Appearance::dark)});
    m_appearance->setObjectName(QStringLiteral("appearance"));
    const std::optional<QString> stored = settings.string(QStringLiteral("appearance"));
    // A missing value and one that names no known appearance both end up as the system choice.
    const std::optional<Appearance> chosen = stored ? appearanceFromRaw(*stored) : std::nullopt;
    m_appearance->setCurrent(rawValue(chosen.value_or(Appearance::system)));
    connect(m_appearance, &SegmentedPicker::picked, this, &GeneralSettings::pickAppearance);
    form->addSection()->addRow(labeledRow(QStringLiteral("Appearance"), m_appearance));

    m_currency = new QComboBox;
    m_currency->setObjectName(QStringLiteral("baseCurrency"));
    QStringList codes = commonCurrencyCodes();
    // Shown, never written, until the user picks a code.
    m_base = preferredBaseCurrency(settings);
    // The base currency may be outside ICU's common list. It is then added at the end, since
    // setCurrentText on a list that can't be edited ignores a text it doesn't hold, and the box
    // would show the first code instead.
    if (!codes.contains(m_base))
        codes << m_base;
    m_currency->addItems(codes);
    m_currency->setCurrentText(m_base);
    m_currency->setMaxVisibleItems(16);
    // textActivated fires only for a choice by the user, not when code changes the current entry.
    connect(m_currency, &QComboBox::textActivated, this, &GeneralSettings::pickCurrency);
    form->addSection({}, QStringLiteral("Proceeds in other currencies are converted at that day's central-bank "
                                        "reference rate, so totals are approximate."))
        ->addRow(labeledRow(QStringLiteral("Show revenue in"), m_currency));

    if (!demo) {
        auto* updates = new PlainLabel(QStringLiteral("Updates to Quillfen come from your system's package manager. "
                                                      "They keep your data and settings."),
                                       FontRole::detail);
        updates->setObjectName(QStringLiteral("updates"));
        updates->setColor(PaletteColor::inkSecondary);
        updates->setWordWrap(true);
        form->addSection(QStringLiteral("Updates"))->addRow(updates);
    }
}

// On failure the switch is set back from the entry itself. Its signals are blocked for that, as
// the change would otherwise call this method again and retry the write.
void GeneralSettings::setLaunchAtLogin(bool on)
{
    if (LoginItem::setEnabled(on, m_executable))
        return;
    // Nothing to tell: the switch shows what the entry now says.
    const QSignalBlocker blocker(m_launchAtLogin);
    m_launchAtLogin->setChecked(LoginItem::enabled(m_executable));
}

// The choice is the raw value of an Appearance, the same form the constructor reads back. It is
// applied at once, with the given desktop settings if there are any.
void GeneralSettings::pickAppearance(const QString& choice)
{
    SettingsNotifier::instance().write(QStringLiteral("appearance"), choice);
    if (m_desktop)
        applyAppearance(choice, *m_desktop);
    else
        applyAppearance(choice);
}

void GeneralSettings::pickCurrency(const QString& code)
{
    // Picking the entry already shown still fires the signal. Returning here saves a needless
    // write and refresh, and leaves a currency that was only shown by default unwritten.
    if (code == m_base)
        return;
    m_base = code;
    SettingsNotifier::instance().write(QStringLiteral("baseCurrency"), code);
    // Not awaited: it runs on when the pane is left.
    QCoro::Task<> refresh = m_sync.refreshRates();
}

} // namespace qf
