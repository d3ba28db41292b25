/*
 * Checks the desktop notifier from both ends: the markup escaping as a plain function, and
 * DesktopNotifier over real D-Bus traffic. A bus test runs on a private dbus-daemon with two
 * connections, one carrying the fake service and one given to the notifier, so a post passes
 * through the daemon and its arguments can be read back from `notified`. Calls and answers arrive
 * asynchronously, so the tests wait for them before they compare. The last test uses a connection
 * name that was never opened and needs no daemon.
 */
#include "sync/Notifier.h"

#include "support/ControllerHarness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

TEST(NotificationMarkupTest, EscapesWhatAMarkupServerWouldRead)
{
    struct Case
    {
        QString text;
        QString escaped;
    };
    // Text that already looks escaped is escaped again, "&amp;" to "&amp;amp;", so that the user
    // reads what was typed. Quotes and line breaks pass unchanged.
    const Case cases[] = {
        {"Plain text, 5 stars", "Plain text, 5 stars"},
        {"<b>Bold</b> & more", "&lt;b&gt;Bold&lt;/b&gt; &amp; more"},
        {"&amp; stays literal", "&amp;amp; stays literal"},
        {"first line\nsecond \"line\" 'x'", "first line\nsecond \"line\" 'x'"},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(escapeNotificationMarkup(entry.text), entry.escaped) << entry.text.toStdString();
}

// The desktop's notification service as far as the notifier uses it: its capabilities, and
// Notify answering ids from 42 on.
class FakeNotificationServer : public QDBusVirtualObject
{
public:
    QStringList capabilities;
    QList<QVariantList> notified; // the arguments of each Notify call
    // Counted up after each answer, so the first Notify gets 42 and the second 43. Starting above
    // 0 keeps a real id apart from the 0 that a post replacing nothing sends.
    uint nextID = 42;

    QString introspect(const QString&) const override { return {}; }

    // Returning true only tells QtDBus that the message is dealt with, so the answer has to be
    // sent by hand first. False leaves other members to QtDBus.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QVariant(capabilities)));
            return true;
        }
        if (message.member() == QLatin1String("Notify")) {
            notified.append(message.arguments());
            connection.send(message.createReply(QVariant::fromValue(nextID++)));
            return true;
        }
        return false;
    }
};

// A bus of our own, so that no test reaches the user's desktop.
class PrivateBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // --nofork keeps the daemon as this process's own child, so that terminate() reaches it;
        // --print-address=1 puts the address on the standard output read below.
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
            GTEST_SKIP() << "no dbus-daemon to run a private bus";
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        QDBusConnection serverBus = QDBusConnection::connectToBus(address, QStringLiteral("qf-test-server"));
        ASSERT_TRUE(serverBus.isConnected());
        // The object is registered before the service name, so whoever finds the name finds the
        // object too.
        ASSERT_TRUE(serverBus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server));
        ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // A second connection name is needed: connecting again under the first would hand back the
        // server's own connection.
        clientBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("qf-test-client")));
        ASSERT_TRUE(clientBus->isConnected());
    }

    void TearDown() override
    {
        // Also runs after a skipped or failed SetUp, when clientBus may be null and the daemon not
        // running. The handle goes first because a connection stays open while a QDBusConnection
        // still refers to it.
        clientBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("qf-test-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("qf-test-server"));
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }

    QProcess daemon;
    FakeNotificationServer server;
    std::unique_ptr<QDBusConnection> clientBus;
};

// Posts as Quillfen with no icon, no actions and the server's own timeout; the second post
// under the same identifier replaces the first by the id the server gave it, another
// identifier doesn't.
TEST_F(PrivateBusTest, PostsThroughTheNotificationServiceAndReplacesItsLastOne)
{
    server.capabilities = {"body", "body-markup"};
    DesktopNotifier notifier(*clientBus);

    notifier.post("digest", "Quillfen: 2 things", "Rating <5> & \"more\"\nsecond line");
    ASSERT_TRUE(test::spinUntil([&] { return server.notified.size() == 1; }, 5000));
    // The server records the call before it answers, so the first wait doesn't prove that id 42
    // has reached the notifier.
    ASSERT_TRUE(test::spinUntil([&] { return notifier.shownID("digest").has_value(); }, 5000))
        << "the answer with the id came back";
    notifier.post("digest", "Quillfen", "next");
    notifier.post("other", "Quillfen", "elsewhere");
    ASSERT_TRUE(test::spinUntil([&] { return server.notified.size() == 3; }, 5000));

    const QVariantList& first = server.notified[0];
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(first[0].toString(), "Quillfen");
    EXPECT_EQ(first[1].toUInt(), 0u);
    EXPECT_EQ(first[2].toString(), "");
    EXPECT_EQ(first[3].toString(), "Quillfen: 2 things");
    EXPECT_EQ(first[4].toString(), "Rating &lt;5&gt; &amp; \"more\"\nsecond line");
    EXPECT_TRUE(first[5].toStringList().isEmpty());
    EXPECT_EQ(first[7].toInt(), -1);

    // "next" names 42, the id of the first "digest" post; "other" sends 0 and so replaces nothing.
    EXPECT_EQ(server.notified[1][1].toUInt(), 42u);
    EXPECT_EQ(server.notified[1][4].toString(), "next");
    EXPECT_EQ(server.notified[2][1].toUInt(), 0u);
}

TEST_F(PrivateBusTest, LeavesTheBodyAsItIsForAServerWithoutMarkup)
{
    server.capabilities = {"body"};
    DesktopNotifier notifier(*clientBus);
    notifier.post("digest", "Quillfen", "Rating <5> & more");
    ASSERT_TRUE(test::spinUntil([&] { return server.notified.size() == 1; }, 5000));
    EXPECT_EQ(server.notified[0][4].toString(), "Rating <5> & more");
}

TEST(DesktopNotifierTest, WithoutABusItSaysSoOnceAndShowsNothing)
{
    DesktopNotifier notifier(QDBusConnection(QStringLiteral("qf-no-such-connection")));
    // Two posts, one line of output: the second finds the missing bus already reported.
    testing::internal::CaptureStdout();
    notifier.post("digest", "Quillfen", "one");
    notifier.post("digest", "Quillfen", "two");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "Notifications: no session bus, so nothing is shown\n");
}

} // namespace
} // namespace qf
