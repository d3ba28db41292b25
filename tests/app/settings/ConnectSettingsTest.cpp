// The App Store Connect pane over a real controller, settings file and the in-memory keyring.

#include "app/settings/ConnectSettings.h"
#include "app/settings/ConnectStatus.h"
#include "dashboard/SyncProgressBar.h"
#include "setup/ConnectForm.h"
#include "setup/SetupView.h"
#include "setup/TurnOnSheet.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace qf {
namespace {

using namespace test;

// The keyring in memory, counting its reads, in place of the process's store while it lives.
class CountingStore final : public SecretStore
{
public:
    std::optional<QByteArray> read() override
    {
        // Counted before the inner store is asked, so a read that finds nothing counts as well.
        ++reads;
        return m_inner.read();
    }
    void write(const QByteArray& secret) override { m_inner.write(secret); }
    void remove() override { m_inner.remove(); }

    // Atomic, so the count holds even if a read comes from another thread.
    std::atomic<int> reads = 0;

private:
    // Starts out empty and apart from the store it replaces, so a key has to be saved after the
    // swap to be found here.
    MemorySecretStore m_inner;
};

class ConnectSettingsTest : public ControllerFixture
{
protected:
    // A controller with the key saved and connected.
    SyncController& connectedController()
    {
        // Saved first, so that the key is already there for whatever reads the keyring once the
        // controller is connected.
        key().save();
        SyncController& sync = startController();
        // Sets the state directly, without going through the connect flow.
        sync.setConnected(true);
        return sync;
    }

    // The pane as the Settings window shows it.
    std::unique_ptr<ConnectSettings> makePane(SyncController& sync)
    {
        auto pane = std::make_unique<ConnectSettings>(sync);
        pane->resize(520, 520);
        pane->show();
        // Delivers the events that showing has posted, so the pane can be read and clicked
        // straight away.
        QCoreApplication::sendPostedEvents();
        return pane;
    }

    static void click(QAbstractButton* button)
    {
        // A failed assertion returns from this helper only; the test that called it goes on.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(button->isEnabled());
        // A real mouse click at the button's centre, which needs the button to be visible and
        // enabled, as asserted above.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::sendPostedEvents();
    }

    // Runs the deletions the closed dialogs asked for, which an event loop would run on return.
    static bool closes(const std::function<QObject*()>& dialog)
    {
        // Takes a function and not a pointer, so that the dialog is asked for afresh on each turn;
        // a pointer kept from before would dangle once the dialog is deleted. The result is false
        // if the dialog never goes.
        return spinUntil([&] {
            // Deferred deletions are left waiting by a plain sendPostedEvents() outside an event
            // loop, so they are asked for by their type.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog() == nullptr;
        });
    }

    // Clears what the status is worked out from, and leaves the connection, the key and the
    // analytics state alone.
    static void setIdle(SyncController& sync)
    {
        sync.setSyncing(false);
        sync.setShowProgress(false);
        sync.setSyncProgress(std::nullopt);
        sync.setFailure(std::nullopt);
        sync.setLastSyncedAt(std::nullopt);
        // This time has no empty value, so a date before any real one stands for no quick check.
        sync.setLastQuick(distantPast());
    }
};

TEST_F(ConnectSettingsTest, StatusFollowsTheFirstRuleThatApplies)
{
    SyncController& sync = startController();
    const icu::Locale locale("en_US");
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    struct Case
    {
        const char* what;
        // Run on an idle controller, so it sets only what its own case is about.
        std::function<void()> set;
        // The text, the dot's colour, whether the progress bar shows and the failure's words, if
        // there are any.
        ConnectStatus expected;
    };
    // The cases follow the order of the rules: a running sync goes before a failure, and a failure
    // before the last update. The percentage is cut and not rounded, so 0.429 gives 42%, and 15:41
    // UTC reads as 3:41 PM.
    const Case cases[] = {
        {"syncing with the bar: the truncated percentage and the phase",
         [&] {
             sync.setSyncing(true);
             sync.setShowProgress(true);
             sync.phase(1, QStringLiteral("Sales"), 0.8225); // 0.429 of the whole by the default weights
         },
         {QStringLiteral("42% · Sales"), PaletteColor::inkSecondary, true, std::nullopt}},
        {"syncing before the bar shows",
         [&] { sync.setSyncing(true); },
         {QStringLiteral("Syncing…"), PaletteColor::inkSecondary, false, std::nullopt}},
        {"a failure while the next sync runs is not shown",
         [&] {
             sync.setSyncing(true);
             sync.setFailure(QStringLiteral("Stopped at Sales: timed out."));
         },
         {QStringLiteral("Syncing…"), PaletteColor::inkSecondary, false, std::nullopt}},
        {"a failure, not syncing",
         [&] { sync.setFailure(QStringLiteral("Stopped at Sales: timed out.")); },
         {QStringLiteral("Last sync failed"), PaletteColor::coral, false,
          QStringLiteral("Stopped at Sales: timed out.")}},
        {"connected, never synced, no quick check",
         [] {},
         {QStringLiteral("Connected"), PaletteColor::teal, false, std::nullopt}},
        {"last update today at 15:41",
         [&] { sync.setLastSyncedAt(QDateTime(QDate(2025, 3, 5), QTime(15, 41), Qt::UTC)); },
         {QStringLiteral("Connected · updated 3:41\u202FPM"), PaletteColor::teal, false, std::nullopt}},
        {"a quick check later than the full sync counts",
         [&] {
             // The full sync is four days older than the quick check, so a status that looked at
             // the full sync alone would not give 3:41 PM.
             sync.setLastSyncedAt(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
             sync.setLastQuick(QDateTime(QDate(2025, 3, 5), QTime(15, 41), Qt::UTC));
         },
         {QStringLiteral("Connected · updated 3:41\u202FPM"), PaletteColor::teal, false, std::nullopt}},
    };
    for (const Case& c : cases) {
        // Without this a case would inherit the one before it: the sync left running by the third
        // would hide the failure of the fourth.
        setIdle(sync);
        c.set();
        // The time comes from the harness's clock, so "today" doesn't depend on the day the test
        // runs.
        EXPECT_EQ(connectStatus(sync, locale, *utc, clock.now()), c.expected) << c.what;
    }
    setIdle(sync);
}

TEST_F(ConnectSettingsTest, AnalyticsLineCountsTheThreeWords)
{
    using State = QMap<QString, QString>;
    // No apps at all gives no line, which isn't the same as the empty line of the last case below,
    // where there are apps but no known word.
    EXPECT_EQ(analyticsLine({}), std::nullopt);
    const struct
    {
        // Each app's id with its word: "on", "requested" or "off".
        State state;
        // The flag is true just where some app is off, which is when there is something to turn
        // on.
        AnalyticsLine line;
    } cases[] = {
        {{{"1", "on"}, {"2", "on"}, {"3", "off"}}, {QStringLiteral("On for 2 apps · off for 1 app"), true}},
        {{{"1", "requested"}}, {QStringLiteral("waiting for Apple: 1"), false}},
        {{{"1", "on"}, {"2", "requested"}, {"3", "off"}, {"4", "off"}},
         {QStringLiteral("On for 1 app · waiting for Apple: 1 · off for 2 apps"), true}},
        {{{"1", "unknown"}, {"2", "On"}}, {QString(), false}},
    };
    // Words are matched exactly: "unknown" and the capitalised "On" are counted nowhere. A part
    // with no apps is left out, and "app" turns to "apps" from two on.
    for (const auto& c : cases)
        EXPECT_EQ(analyticsLine(c.state), c.line) << c.line.text.toStdString();

    // The pane shows it, and "Turn on…" opens the turn-on sheet over the window.
    SyncController& sync = connectedController();
    const auto pane = makePane(sync);
    // No analytics state has been set yet, so the pane shows this text in place of a count.
    EXPECT_EQ(pane->analyticsText()->text(), QStringLiteral("Known after the next sync"));
    EXPECT_FALSE(pane->turnOnButton()->isVisible());
    // The pane that is already showing takes up the new state by itself.
    sync.setAnalyticsState({{"1", "on"}, {"2", "on"}, {"3", "off"}});
    EXPECT_EQ(pane->analyticsText()->text(), QStringLiteral("On for 2 apps · off for 1 app"));
    click(pane->turnOnButton());
    ASSERT_NE(pane->turnOnSheet(), nullptr);
    EXPECT_TRUE(pane->turnOnSheet()->isVisible());
    EXPECT_EQ(pane->turnOnSheet()->windowModality(), Qt::WindowModal);
    QTest::keyClick(pane->turnOnSheet(), Qt::Key_Escape);
    // Waits until the sheet is really deleted, so that the pane no longer holds one when the test
    // goes on.
    EXPECT_TRUE(closes([&] { return pane->turnOnSheet(); }));
    sync.setAnalyticsState({{"1", "requested"}});
    EXPECT_EQ(pane->analyticsText()->text(), QStringLiteral("waiting for Apple: 1"));
    // With the only app waiting and none off, the button goes again.
    EXPECT_FALSE(pane->turnOnButton()->isVisible());
}

TEST_F(ConnectSettingsTest, ShowsTheStoredKeyOnlyWhenConnectedAndReadable)
{
    // The argument starts the controller on demo data, and the pane then shows that message in
    // place of any key.
    startController(true);
    const auto demo = makePane(*controller);
    EXPECT_EQ(demo->shown(), ConnectSettings::Shown::demo);
    EXPECT_EQ(demo->message()->text(), QStringLiteral("Demo data · sync is off"));

    SyncController& sync = startController();
    // Connected, but with no key in the keyring: the flag alone isn't enough to show a key.
    sync.setConnected(true);
    const auto noKey = makePane(sync);
    EXPECT_EQ(noKey->shown(), ConnectSettings::Shown::notConnected);
    EXPECT_EQ(noKey->message()->text(), QStringLiteral("Not connected. Open Quillfen to connect."));

    key().save();
    // Now the other way round: the key is stored but the controller isn't connected, which isn't
    // enough either.
    sync.setConnected(false);
    const auto notConnected = makePane(sync);
    EXPECT_EQ(notConnected->shown(), ConnectSettings::Shown::notConnected);
    // The pane made while disconnected is kept, to show that it changes over by itself.
    sync.setConnected(true);
    EXPECT_EQ(notConnected->shown(), ConnectSettings::Shown::connected) << "the key is read again on connecting";
    EXPECT_EQ(notConnected->keyIDText()->text(), QStringLiteral("ABCDE12345"));
    EXPECT_EQ(notConnected->issuerIDText()->text(), QStringLiteral("team-A"));
    EXPECT_TRUE(notConnected->keyIDText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // As plain text, an id with markup in it would be shown as it is written.
    EXPECT_EQ(notConnected->keyIDText()->textFormat(), Qt::PlainText);
}

TEST_F(ConnectSettingsTest, ProgressUpdatesTheStatusInPlaceWithoutReadingTheKeyring)
{
    // Kept so that the last line of the test can put it back, as the store is shared by the whole
    // process.
    const std::shared_ptr<SecretStore> memory = secretStore();
    const auto counting = std::make_shared<CountingStore>();
    // Swapped before the key is saved, so that the key goes into the counting store.
    setSecretStoreForTesting(counting);
    SyncController& sync = connectedController();
    // Taken after the set-up, so that reads made while starting and connecting don't count against
    // the pane.
    const int before = counting->reads;
    const auto pane = makePane(sync);
    EXPECT_EQ(counting->reads, before + 1) << "read once, when the pane is made";
    EXPECT_EQ(pane->statusText()->text(), QStringLiteral("Connected"));
    EXPECT_EQ(pane->statusDot()->color(), PaletteColor::teal);
    EXPECT_FALSE(pane->progressBar()->isVisible());
    EXPECT_FALSE(pane->failureText()->isVisible());
    // Remembered to compare with later: a pane that rebuilt its contents on progress would have a
    // new label.
    PlainLabel* status = pane->statusText();

    sync.setSyncing(true);
    EXPECT_EQ(status->text(), QStringLiteral("Syncing…"));
    EXPECT_EQ(pane->statusDot()->color(), PaletteColor::inkSecondary);
    sync.setShowProgress(true);
    // A hundred reports, the last at 0.99 of the phase, stand for the stream of them in a real
    // sync; one keyring read for each would show in the count.
    for (int i = 0; i < 100; ++i)
        sync.phase(1, QStringLiteral("Sales"), i / 100.0);
    EXPECT_EQ(pane->statusText(), status) << "the same pane, not a new one";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(status->text(), QStringLiteral("49% · Sales"));
    EXPECT_TRUE(pane->progressBar()->isVisible());
    EXPECT_EQ(pane->progressBar()->width(), 160);
    // The bar gets the controller's exact fraction, while the text shows only whole percents.
    EXPECT_EQ(pane->progressBar()->percent(), sync.overallProgress());
    // Neither button waits for the sync.
    EXPECT_TRUE(pane->replaceButton()->isEnabled());
    EXPECT_TRUE(pane->disconnectButton()->isEnabled());
    EXPECT_EQ(counting->reads, before + 1);

    // The sync is ended before the failure is set, because a failure isn't shown while a sync
    // runs.
    sync.setShowProgress(false);
    sync.setSyncing(false);
    sync.setFailure(QStringLiteral("Stopped at Sales: timed out."));
    EXPECT_EQ(status->text(), QStringLiteral("Last sync failed"));
    EXPECT_EQ(pane->statusDot()->color(), PaletteColor::coral);
    EXPECT_FALSE(pane->progressBar()->isVisible());
    EXPECT_TRUE(pane->failureText()->isVisible());
    EXPECT_EQ(pane->failureText()->text(), QStringLiteral("Stopped at Sales: timed out."));
    EXPECT_EQ(counting->reads, before + 1);
    setIdle(sync);
    // Otherwise whatever runs later in this process would go on using the counting store.
    setSecretStoreForTesting(memory);
}

TEST_F(ConnectSettingsTest, DisconnectRemovesTheKeyOrSaysWhyNot)
{
    SyncController& sync = connectedController();
    // A text of the test's own, so that it can be seen to stay when disconnecting fails and to
    // change when it succeeds.
    sync.setStatus(QStringLiteral("Synced at 3:41 PM"));
    const auto pane = makePane(sync);
    ASSERT_EQ(pane->shown(), ConnectSettings::Shown::connected);

    // "Cancel" leaves everything as it was.
    click(pane->disconnectButton());
    ASSERT_NE(pane->confirmDialog(), nullptr);
    QMessageBox* confirm = pane->confirmDialog();
    EXPECT_EQ(confirm->text(), QStringLiteral("Disconnect App Store Connect?"));
    EXPECT_EQ(confirm->informativeText(),
              QStringLiteral("The key is removed from this computer and syncing stops. Your stored data stays. To "
                             "connect again you'll need the .p8 key file."));
    // The buttons are found by their object names, so these are part of what the dialog has to
    // keep.
    EXPECT_EQ(confirm->buttonRole(confirm->findChild<QAbstractButton*>(QStringLiteral("confirmDisconnect"))),
              QMessageBox::DestructiveRole);
    click(confirm->findChild<QAbstractButton*>(QStringLiteral("cancelDisconnect")));
    EXPECT_TRUE(closes([&] { return pane->confirmDialog(); }));
    // Both sides are checked: the key in the keyring here, and the controller's own flag on the
    // next line.
    EXPECT_TRUE(Credentials::load().has_value());
    EXPECT_TRUE(sync.connected());

    // A keyring that refuses: the alert with its words, and nothing else changes.
    memoryStore()->setFailure(QStringLiteral("the <b>keyring</b> is locked"));
    // The store now fails with words that contain markup, and this second try goes as far as
    // confirming.
    click(pane->disconnectButton());
    click(pane->confirmDialog()->findChild<QAbstractButton*>(QStringLiteral("confirmDisconnect")));
    ASSERT_NE(pane->errorDialog(), nullptr);
    QMessageBox* alert = pane->errorDialog();
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn’t disconnect"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Couldn't remove the App Store Connect key from the keyring "
                                                       "(the <b>keyring</b> is locked)."));
    // Qt gives the label this object name. As plain text it shows the <b> in the keyring's words
    // as characters; as rich text it would swallow them.
    EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat(), Qt::PlainText);
    // Asserted because front() on an empty list is undefined.
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("OK"));
    // Lifted before anything reads or removes the key again, so that the last try can succeed.
    memoryStore()->setFailure(std::nullopt);
    click(alert->buttons().front());
    EXPECT_TRUE(closes([&] { return pane->errorDialog(); }));
    EXPECT_TRUE(sync.connected());
    EXPECT_EQ(pane->shown(), ConnectSettings::Shown::connected);
    EXPECT_EQ(pane->keyIDText()->text(), QStringLiteral("ABCDE12345"));
    EXPECT_EQ(sync.status(), QStringLiteral("Synced at 3:41 PM"));

    // Removed: not connected, and a running sync goes on.
    sync.setSyncing(true);
    // The sync is marked as running first, to show below that removing the key doesn't end it.
    click(pane->disconnectButton());
    click(pane->confirmDialog()->findChild<QAbstractButton*>(QStringLiteral("confirmDisconnect")));
    // Success is silent: no alert follows the confirmation this time.
    EXPECT_EQ(pane->errorDialog(), nullptr);
    EXPECT_FALSE(Credentials::load().has_value());
    EXPECT_FALSE(sync.connected());
    EXPECT_EQ(sync.status(), QStringLiteral("Not connected"));
    EXPECT_TRUE(sync.syncing());
    EXPECT_EQ(pane->shown(), ConnectSettings::Shown::notConnected);
    EXPECT_EQ(pane->message()->text(), QStringLiteral("Not connected. Open Quillfen to connect."));
    // Leaves no sync marked as running for the fixture's tear-down.
    sync.setSyncing(false);
}

TEST_F(ConnectSettingsTest, ReplaceKeyShowsTheConnectFlowThatCancelCloses)
{
    SyncController& sync = connectedController();
    // A running sync must not keep the key from being replaced; click() asserts that the button is
    // enabled.
    sync.setSyncing(true);
    const auto pane = makePane(sync);
    click(pane->replaceButton());
    QDialog* dialog = pane->replaceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The dialog belongs to the pane's window, which is the one that its window modality blocks.
    EXPECT_EQ(dialog->parentWidget(), pane->window());
    // As tall as it asks (780), unless the screen is shorter: the emulated screen's 800 less a
    // title bar's 40.
    EXPECT_EQ(pane->window()->screen()->availableGeometry().size(), QSize(800, 800));
    // 800 less 40 is 760, which is under the 780 asked for, so the screen decides here.
    EXPECT_EQ(dialog->height(), 760);
    EXPECT_GE(dialog->width(), 980);
    auto* setup = dialog->findChild<SetupView*>();
    ASSERT_NE(setup, nullptr);
    // The caption that counts the steps has no place when only the key is replaced.
    EXPECT_EQ(setup->findChild<QLabel*>(QStringLiteral("stepCaption")), nullptr);
    click(setup->findChild<HoverButton*>(QStringLiteral("cancelButton")));
    EXPECT_TRUE(closes([&] { return pane->replaceDialog(); }));
    // Compares the whole stored key with the one saved at the start, so a changed part would show
    // too.
    EXPECT_EQ(Credentials::load(), key()) << "nothing saved";
    EXPECT_TRUE(sync.connected());
    EXPECT_EQ(pane->keyIDText()->text(), QStringLiteral("ABCDE12345"));
    sync.setSyncing(false);
}

TEST_F(ConnectSettingsTest, Screenshots)
{
    SyncController& sync = connectedController();
    sync.setAnalyticsState({{"1", "on"}, {"2", "on"}, {"3", "off"}});
    // An hour before the harness's clock, so the time in the picture is the same on each run.
    sync.setLastSyncedAt(clock.now().addSecs(-3600));
    auto pane = makePane(sync);
    pane->resize(520, 520);
    saveScreenshot(*pane, QStringLiteral("connected-light"));

    // The theme is one object for the whole process, so it is set back to light at the end;
    // otherwise later tests would draw in the dark.
    Theme::instance().setDark(true);
    sync.setSyncing(true);
    sync.setShowProgress(true);
    sync.phase(2, QStringLiteral("Analytics"), 0.4);
    spinFor(600); // the bar slides to its fraction
    saveScreenshot(*pane, QStringLiteral("syncing-dark"));
    // Ends the sync and clears its progress, since the failure set next would be hidden behind a
    // running sync.
    setIdle(sync);
    // Long enough to show how the failure's text fits the pane's width of 520.
    sync.setFailure(QStringLiteral("Stopped at Sales: Apple's server didn't answer in time. Quillfen tries again "
                                   "within the hour."));
    saveScreenshot(*pane, QStringLiteral("failed-dark"));
    Theme::instance().setDark(false);
    setIdle(sync);
}

} // namespace
} // namespace qf
