// The appearance against a fake settings portal on a private bus.

#include "app/Appearance.h"
#include "app/DesktopSettings.h"
#include "app/MainWindow.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace qf {
namespace {

using namespace test;

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");

// The desktop portal's Settings.Read, answering a variant in a variant as the portal does.
class FakePortal : public QDBusVirtualObject
{
public:
    // An unset field is answered with a NotFound error. Set both before servePortal(), since from
    // then on the portal's thread may read them.
    std::optional<uint> scheme;
    std::optional<bool> animations;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message to QtDBus, which answers the caller with an error of
        // its own.
        if (message.member() != QLatin1String("Read") || message.arguments().size() != 2)
            return false;
        const QString group = message.arguments().at(0).toString();
        const QString key = message.arguments().at(1).toString();
        QVariant value;
        if (group == kAppearance && key == QLatin1String("color-scheme") && scheme)
            value = QVariant::fromValue(*scheme);
        else if (group == kInterfaceGroup && key == QLatin1String("enable-animations") && animations)
            value = QVariant::fromValue(*animations);
        // The error reply counts as handling the message, so this returns true; false would make
        // QtDBus send a second reply.
        if (!value.isValid()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        // The value is wrapped here and once more in the reply, so a scheme of 1 travels as a
        // variant holding a variant holding 1.
        const QVariant inner = QVariant::fromValue(QDBusVariant(value));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
};

// Gives each test a private bus. A test sets the portal's fields, calls servePortal() and then
// reader(); leaving out servePortal() stands for a desktop without a portal.
class AppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With --nofork the daemon stays this process's child, so TearDown() can terminate it. It
        // prints its address to standard output, where the first line is read below.
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
            GTEST_SKIP() << "no dbus-daemon to run a private bus";
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The portal answers on a thread of its own, since the reader waits for it on this one.
        portalThread.start();
        portal.moveToThread(&portalThread);
        Theme::instance().setDark(false);
        Motion::setReduced(false);
    }

    void TearDown() override
    {
        // The reader goes before the connection it uses. Connections are kept by name, so both
        // must be dropped here, or the next connectToBus with the same name would return the old
        // one instead of reaching the new daemon.
        desktop.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("qf-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("qf-portal"));
        portalThread.quit();
        // A QThread must not be destroyed while it runs, so the wait has to finish before the
        // fixture goes away.
        portalThread.wait();
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
        Theme::instance().setDark(false);
        Motion::setReduced(false);
    }

    void servePortal()
    {
        // The object is registered before the service name, so a client that finds the name also
        // finds something answering at the path.
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("qf-portal"));
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // Replaces any earlier reader; the reference holds until the next call or TearDown().
    DesktopSettings& reader()
    {
        desktop = std::make_unique<DesktopSettings>(QDBusConnection::connectToBus(address, QStringLiteral("qf-client")));
        return *desktop;
    }

    void changeSetting(const QString& group, const QString& key, const QVariant& value)
    {
        // Sent over the connection that owns the portal's service name, so servePortal() must have
        // run. The value is wrapped once here, unlike the twice-wrapped answer to Read.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal.setArguments({group, key, QVariant::fromValue(QDBusVariant(value))});
        ASSERT_TRUE(QDBusConnection(QStringLiteral("qf-portal")).send(signal));
    }

    TempHome home; // the main window keeps its place in the settings file
    QProcess daemon;
    QString address;
    QThread portalThread;
    FakePortal portal;
    std::unique_ptr<DesktopSettings> desktop;
};

// A missing or unknown word such as "Sepia" follows the desktop just as "System" does. Of the
// schemes tried, 1 means dark, while 0, 2 and no portal at all mean light.
TEST_F(AppearanceTest, TheStoredChoiceOrTheDesktopDecides)
{
    const struct
    {
        std::optional<QString> appearance;
        std::optional<uint> portal; // none: no portal on the bus
        bool dark;
    } cases[] = {
        {std::nullopt, 1u, true},
        {QStringLiteral("System"), 1u, true},
        {QStringLiteral("Sepia"), 1u, true},
        {QStringLiteral("Dark"), 2u, true},
        {QStringLiteral("Light"), 1u, false},
        {QStringLiteral("System"), std::nullopt, false},
        {QStringLiteral("System"), 0u, false},
        {QStringLiteral("System"), 2u, false},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh bus, as a portal served for an earlier row would still answer in
        // the row that expects none. The scheme left in the portal object does no harm there,
        // because nothing serves it.
        TearDown();
        SetUp();
        if (c.portal) {
            portal.scheme = c.portal;
            servePortal();
        }
        // Starting from the opposite appearance means a row passes when applyAppearance really
        // sets the theme, not when it leaves it alone.
        Theme::instance().setDark(!c.dark);
        applyAppearance(c.appearance, reader());
        EXPECT_EQ(Theme::instance().dark(), c.dark)
            << c.appearance.value_or(QStringLiteral("(missing)")).toStdString() << " " << c.portal.value_or(99);
    }
}

TEST_F(AppearanceTest, DarkIsDrawnFromTheFirstWindowOn)
{
    // The desktop asks for the opposite here, so a dark window can come from the stored choice
    // alone. The appearance is applied before the window is built, which is the order under test.
    portal.scheme = 2;
    servePortal();
    applyAppearance(QStringLiteral("Dark"), reader());
    MainWindow window(new QWidget);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.palette().color(QPalette::Window), Theme::makePalette(true).color(QPalette::Window));
    saveScreenshot(window, QStringLiteral("first-window-dark"));
}

TEST_F(AppearanceTest, FollowsTheDesktopWhileSetToSystem)
{
    portal.scheme = 0;
    servePortal();
    applyAppearance(QStringLiteral("System"), reader());
    EXPECT_FALSE(Theme::instance().dark());
    // The signal arrives through the event loop, so the test spins until the theme turns instead
    // of checking at once.
    changeSetting(kAppearance, QStringLiteral("color-scheme"), QVariant::fromValue(1u));
    EXPECT_TRUE(spinUntil([] { return Theme::instance().dark(); }, 5000));

    // Each change waited for until the reader has taken it.
    applyAppearance(QStringLiteral("Light"), *desktop);
    EXPECT_FALSE(Theme::instance().dark());
    // The reader already holds dark from the step above. Going to 0 first makes the later wait for
    // dark prove that a new signal arrived; otherwise it would pass immediately.
    changeSetting(kAppearance, QStringLiteral("color-scheme"), QVariant::fromValue(0u));
    ASSERT_TRUE(spinUntil([&] { return !desktop->prefersDark(); }, 5000));
    changeSetting(kAppearance, QStringLiteral("color-scheme"), QVariant::fromValue(1u));
    ASSERT_TRUE(spinUntil([&] { return desktop->prefersDark(); }, 5000));
    EXPECT_FALSE(Theme::instance().dark()) << "a chosen appearance stays";
}

TEST_F(AppearanceTest, AnimationsOffReducesMotion)
{
    portal.animations = false;
    servePortal();
    // Creating the reader is enough to set Motion; applyAppearance takes no part in this test.
    reader();
    EXPECT_TRUE(Motion::reduced());
    changeSetting(kInterfaceGroup, QStringLiteral("enable-animations"), true);
    EXPECT_TRUE(spinUntil([] { return !Motion::reduced(); }, 5000));

    TearDown();
    SetUp();
    // The portal object outlives the restart and still holds false from the first half, so it must
    // be cleared to make the setting absent.
    portal.animations.reset();
    servePortal();
    reader();
    EXPECT_FALSE(Motion::reduced()) << "absent, motion stays on";
}

// Matching is case-sensitive: "dark" gives no appearance, and rawValue writes the capitalised word
// that appearanceFromRaw reads back.
TEST(AppearanceNameTest, OnlyTheThreeWordsMakeAnAppearance)
{
    EXPECT_EQ(appearanceFromRaw(QStringLiteral("System")), Appearance::system);
    EXPECT_EQ(appearanceFromRaw(QStringLiteral("Light")), Appearance::light);
    EXPECT_EQ(appearanceFromRaw(QStringLiteral("Dark")), Appearance::dark);
    EXPECT_EQ(appearanceFromRaw(QStringLiteral("dark")), std::nullopt);
    EXPECT_EQ(rawValue(Appearance::dark), QStringLiteral("Dark"));
}

} // namespace
} // namespace qf
