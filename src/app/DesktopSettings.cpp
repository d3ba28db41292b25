/*
 * Reads two desktop settings over D-Bus once at construction, then keeps them current through the
 * portal's change signal. Both routes unwrap the value and pass it to the same setters, which
 * cache it. The scheme reaches the theme only while following is on, whereas the animation setting
 * always goes on to Motion.
 */
#include "app/DesktopSettings.h"

#include "ui/theme/Motion.h"
#include "ui/theme/Theme.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace qf {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");
// A portal that hangs must not hold the first window up for long.
constexpr int kReadTimeoutMs = 2000;

// The portal wraps its answer in a variant, older ones in two.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopSettings::DesktopSettings(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    // A failed read leaves the member's default; following is still off here, so the theme is
    // untouched.
    if (const std::optional<QVariant> scheme = read(kAppearance, kColorScheme))
        setScheme(*scheme);
    if (const std::optional<QVariant> animations = read(kInterfaceGroup, kAnimations))
        setAnimations(*animations);
    // Runs even when the read failed, so Motion starts from a known state.
    Motion::setReduced(!m_animations);
    if (m_bus.isConnected()) {
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant)));
    }
}

DesktopSettings& DesktopSettings::instance()
{
    // Never deleted, so its destructor does not run during static teardown at exit.
    static DesktopSettings* settings = new DesktopSettings(QDBusConnection::sessionBus());
    return *settings;
}

std::optional<QVariant> DesktopSettings::read(const QString& group, const QString& key) const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call.setArguments({group, key});
    // Blocks the calling thread; with two reads, construction can wait up to about 4 seconds.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kReadTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrap(reply.arguments().first());
}

void DesktopSettings::setScheme(const QVariant& value)
{
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // Only 1 selects dark; 0, 2 or a value that is no number gives light.
    m_prefersDark = ok && scheme == 1;
    if (m_following)
        Theme::instance().setDark(m_prefersDark);
}

void DesktopSettings::setAnimations(const QVariant& value)
{
    // Anything but a real bool counts as animations on.
    m_animations = value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

void DesktopSettings::setFollowing(bool following)
{
    // Turning this off leaves the theme as it stands; m_prefersDark is still updated, so turning
    // it on again applies the latest scheme.
    m_following = following;
    if (m_following)
        Theme::instance().setDark(m_prefersDark);
}

void DesktopSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal reports other groups and keys too; those are ignored.
    if (group == kAppearance && key == kColorScheme) {
        setScheme(unwrap(value.variant()));
    } else if (group == kInterfaceGroup && key == kAnimations) {
        setAnimations(unwrap(value.variant()));
        Motion::setReduced(!m_animations);
    }
}

} // namespace qf
