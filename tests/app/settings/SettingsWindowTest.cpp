// The Settings window and its General and Notifications panes over a real controller, settings
// file and autostart folder in temporary homes.

#include "XdgFolders.h"
#include "app/DesktopSettings.h"
#include "connect/Credentials.h"
#include "app/SettingsWindow.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/LoginItem.h"
#include "app/settings/NotificationSettings.h"
#include "app/settings/SegmentedPicker.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SwitchRow.h"
#include "dashboard/SidebarRow.h"
#include "fx/BaseCurrency.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/SymbolIcon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qf {
namespace {

using namespace test;

// Each test gets a fresh controller fixture and its own XDG folders. The tests click real widgets
// and then look at the outcome from outside, through stored() for settings and LoginItem for the
// autostart entry, so a pane that only changes its own display does not pass.
class SettingsWindowTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first because the settings object used below has to exist by then.
        ControllerFixture::SetUp();
        // Without a stored currency the picker has to fall back to its default, which the currency
        // test relies on. The sync() makes the removal visible to other Settings objects.
        settings->remove(QStringLiteral("baseCurrency"));
        settings->sync();
    }

    // Sends a real mouse click to the middle of the button, so a disabled button ignores it as it
    // would for a user. Posted events are delivered before returning, so callers can check the
    // result at once. A null button fails the test but ends only this helper, not the calling
    // test.
    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::sendPostedEvents();
    }

    // Reads through a new Settings object, so the answer comes from what was stored and not from a
    // pane's memory. No value means the key was never written, which is not the same as a stored
    // false.
    static std::optional<QVariant> stored(const QString& key)
    {
        const Settings read;
        return read.contains(key) ? std::optional(read.value(key)) : std::nullopt;
    }

    // As a member it is constructed before SetUp() runs, so the temporary folders are in place
    // before any controller or pane looks for them.
    XdgFolders xdg;
};

TEST_F(SettingsWindowTest, ListsThePanesInOrderAndIsTitledAfterTheChosenOne)
{
    QStringList titles;
    for (const Pane pane : allPanes)
        titles << rawValue(pane);
    // The order counts as well as the names, since these strings are both the list's labels and
    // the window titles.
    EXPECT_EQ(titles, QStringList({"General", "App Store Connect", "Notifications", "AI Assistants", "Support", "About"}));
    for (const QString& title : titles)
        EXPECT_EQ(paneFromRaw(title).has_value(), true) << title.toStdString();
    // The lookup is exact: "General" is a pane, "general" is not.
    EXPECT_EQ(paneFromRaw(QStringLiteral("general")), std::nullopt);
    EXPECT_EQ(paneFromRaw(QStringLiteral("Sepia")), std::nullopt);

    SettingsWindow window(startController());
    window.show();
    EXPECT_EQ(window.size(), QSize(740, 520));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General"));
    EXPECT_NE(qobject_cast<GeneralSettings*>(window.view()->paneWidget()), nullptr);
    EXPECT_GE(window.findChild<QWidget*>(QStringLiteral("paneList"))->width(), 220);
    for (const Pane pane : allPanes) {
        click(window.view()->row(pane));
        EXPECT_EQ(window.windowTitle(), rawValue(pane));
        // All rows are checked after each click, so a row that keeps its selection when another is
        // chosen is caught too.
        for (const Pane other : allPanes)
            EXPECT_EQ(window.view()->row(other)->selected(), other == pane);
    }
}

TEST_F(SettingsWindowTest, TheBellFollowsTheDigestSwitchAtOnce)
{
    SettingsWindow window(startController());
    window.show();
    SymbolIcon* bell = window.view()->notificationsIcon();
    // Nothing is stored under "notify" yet, and a missing value counts as off.
    EXPECT_EQ(bell->symbol(), Symbol::bellSlash);
    click(window.view()->row(Pane::notifications));
    auto* pane = qobject_cast<NotificationSettings*>(window.view()->paneWidget());
    ASSERT_NE(pane, nullptr);
    click(pane->mainSwitch());
    EXPECT_EQ(stored(QStringLiteral("notify")), QVariant(true));
    EXPECT_EQ(bell->symbol(), Symbol::bell);
    // The icon must change without the pane being rebuilt; the same pane pointer is used again for
    // the next click.
    EXPECT_EQ(window.view()->paneWidget(), pane) << "still on the same pane";
    click(pane->mainSwitch());
    EXPECT_EQ(bell->symbol(), Symbol::bellSlash);
}

TEST_F(SettingsWindowTest, ChoosingGeneralAgainReadsTheLoginEntryAgain)
{
    SettingsWindow window(startController());
    window.show();
    auto* general = qobject_cast<GeneralSettings*>(window.view()->paneWidget());
    ASSERT_NE(general, nullptr);
    EXPECT_FALSE(general->launchAtLogin()->isChecked());
    click(window.view()->row(Pane::notifications));
    // The entry is changed behind the window's back while another pane is showing. It names the
    // running program, since the window's own General pane was given no other path.
    ASSERT_TRUE(LoginItem::setEnabled(true, QCoreApplication::applicationFilePath()));
    click(window.view()->row(Pane::general));
    // Fetched again because choosing another pane replaced the widget; the earlier pointer must
    // not be used any more.
    general = qobject_cast<GeneralSettings*>(window.view()->paneWidget());
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->launchAtLogin()->isChecked());
}

TEST_F(SettingsWindowTest, LaunchAtLoginWritesOrRemovesTheEntry)
{
    const QString self = QStringLiteral("/opt/q/quillfen");
    // An explicit path keeps the entry independent of where the test program lies.
    GeneralSettings pane(startController(), self);
    click(pane.launchAtLogin());
    EXPECT_TRUE(pane.launchAtLogin()->isChecked());
    EXPECT_TRUE(LoginItem::enabled(self));
    click(pane.launchAtLogin());
    EXPECT_FALSE(pane.launchAtLogin()->isChecked());
    EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));

    // A path no entry can carry, and a folder that refuses the entry, both settle off quietly.
    GeneralSettings unwritable(*controller, QStringLiteral("/opt/a\nb/quillfen"));
    // The newline makes setEnabled() fail, so the switch has to turn itself back off after the
    // click.
    click(unwritable.launchAtLogin());
    EXPECT_FALSE(unwritable.launchAtLogin()->isChecked());
    EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));

    // A read-only folder refuses only others than root; a file where the folder belongs refuses all.
    const QString autostart = QFileInfo(LoginItem::entryPath()).absolutePath();
    for (const bool readOnly : {true, false}) {
        // Root may write into a folder whatever its permission bits say, so the read-only round
        // would prove nothing there.
        if (readOnly && ::geteuid() == 0)
            continue;
        // Clears whatever stands at the path, a folder or a plain file, so that each round sets up
        // its own obstacle.
        QDir(autostart).removeRecursively();
        QFile::remove(autostart);
        if (readOnly) {
            ASSERT_TRUE(QDir().mkpath(autostart));
            // Reading and entering stay allowed and only writing is refused, so looking for the
            // entry works while creating it fails.
            QFile::setPermissions(autostart, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            // Opening for writing creates an empty file at the folder's path, and no folder can
            // then be made there.
            QFile blocker(autostart);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        GeneralSettings refused(*controller, self);
        // Counted before the click: an error label or message box added to the pane would raise
        // the number.
        const int widgets = int(refused.findChildren<QWidget*>().size());
        click(refused.launchAtLogin());
        EXPECT_FALSE(refused.launchAtLogin()->isChecked()) << readOnly;
        EXPECT_EQ(refused.findChildren<QWidget*>().size(), widgets) << "no message";
        EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
        // Gives back write access before the next round and before the temporary folders are
        // cleared away.
        QFile::setPermissions(autostart, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(SettingsWindowTest, ADemoShowsOnlyAppearanceAndCurrency)
{
    startController(true);
    GeneralSettings demo(*controller, QStringLiteral("/opt/q/quillfen"));
    // A demo has no such switch at all, so callers of launchAtLogin() must expect null.
    EXPECT_EQ(demo.launchAtLogin(), nullptr);
    EXPECT_EQ(demo.findChild<QWidget*>(QStringLiteral("updates")), nullptr);
    EXPECT_EQ(demo.findChildren<SettingsSection*>().size(), 2);

    GeneralSettings real(startController(), QStringLiteral("/opt/q/quillfen"));
    EXPECT_NE(real.launchAtLogin(), nullptr);
    EXPECT_NE(real.findChild<QWidget*>(QStringLiteral("updates")), nullptr);
    // The two sections beyond the demo's two are the login switch and the updates.
    EXPECT_EQ(real.findChildren<SettingsSection*>().size(), 4);
}

TEST_F(SettingsWindowTest, TheCurrencyPickerShowsWithoutWritingAndRefreshesOncePerChange)
{
    // A dollar sale, so that a euro base needs rates.
    context->insert(std::make_shared<SalesRow>("100", "2025-03-01", "1.0", "1", "USD", 1, 0.7));
    context->save();
    // Both answers stand ready before the controller starts, so a request is served whenever it
    // comes.
    rateService.on("/v2/currencies").reply(200, FakeRateService::currencies({"EUR", "USD"}));
    rateService.on("/v2/rates").reply(200, FakeRateService::rates({{"2025-03-04", "USD", 1.08}}, "EUR"));
    GeneralSettings pane(startController(), QStringLiteral("/opt/q/quillfen"));
    QComboBox* picker = pane.currency();
    // The size of the common list. A stored code that is not in it adds one more, as the 158
    // further down shows.
    EXPECT_EQ(picker->count(), 157);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("AED"));
    EXPECT_EQ(picker->currentText(), preferredBaseCurrency(Settings()));
    // The default depends on the system's locale, so the fixed code is expected only under the C
    // locale.
    if (QLocale::system().name() == QLatin1String("C")) {
        EXPECT_EQ(picker->currentText(), QStringLiteral("USD"));
    }
    EXPECT_EQ(stored(QStringLiteral("baseCurrency")), std::nullopt) << "shown, not written";

    // Starting the controller may already have asked for rates, so the test counts from here and
    // not from zero.
    const qsizetype before = rateService.requests("/v2/rates").size();
    // The signal is emitted directly because QComboBox sends textActivated only for a user's
    // choice, not when code sets the current text.
    picker->textActivated(QStringLiteral("EUR"));
    EXPECT_EQ(stored(QStringLiteral("baseCurrency")), QVariant(QStringLiteral("EUR")));
    ASSERT_TRUE(spinUntil([&] { return rateService.requests("/v2/rates").size() == before + 1; }));
    // Waits until the first refresh is completely done, so that none of its work can be mistaken
    // for an answer to the repeated choice.
    EXPECT_TRUE(spinUntil([&] { return controller->rates().has_value() && idle(*controller); }));
    picker->textActivated(QStringLiteral("EUR"));
    // A request that should not come cannot be waited for, so a wrong one gets 200 ms to show up.
    spinFor(200);
    EXPECT_EQ(rateService.requests("/v2/rates").size(), before + 1) << "the same code again does nothing";

    // A stored code outside the common list stays choosable.
    settings->setValue(QStringLiteral("baseCurrency"), QStringLiteral("XAU"));
    settings->sync();
    GeneralSettings again(*controller, QStringLiteral("/opt/q/quillfen"));
    EXPECT_EQ(again.currency()->count(), 158);
    EXPECT_EQ(again.currency()->currentText(), QStringLiteral("XAU"));
}

TEST_F(SettingsWindowTest, AnAppearanceAppliesToEveryWindowAtOnce)
{
    // A desktop without a settings portal, which asks for light.
    DesktopSettings desktop(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                          QStringLiteral("qf-no-portal")));
    GeneralSettings pane(startController(), QStringLiteral("/opt/q/quillfen"), &desktop);
    pane.show();
    // A plain window with no tie to the pane. It changes colour only if the palette is applied to
    // the whole application.
    QWidget other;
    other.show();
    EXPECT_EQ(pane.appearance()->current(), QStringLiteral("System"));

    click(pane.appearance()->button(QStringLiteral("Dark")));
    EXPECT_EQ(stored(QStringLiteral("appearance")), QVariant(QStringLiteral("Dark")));
    EXPECT_TRUE(Theme::instance().dark());
    // A fixed choice stops following the desktop, or the desktop's next change would override it.
    // Choosing "System" starts following again.
    EXPECT_FALSE(desktop.following());
    const QColor darkWindow = Theme::makePalette(true).color(QPalette::Window);
    EXPECT_EQ(other.palette().color(QPalette::Window), darkWindow);
    EXPECT_EQ(pane.palette().color(QPalette::Window), darkWindow);

    click(pane.appearance()->button(QStringLiteral("System")));
    EXPECT_EQ(stored(QStringLiteral("appearance")), QVariant(QStringLiteral("System")));
    EXPECT_TRUE(desktop.following());
    EXPECT_FALSE(Theme::instance().dark()) << "the desktop's light again";
    EXPECT_EQ(other.palette().color(QPalette::Window), Theme::makePalette(false).color(QPalette::Window));
    // The theme is one shared instance that outlives this test, so following ends before the local
    // desktop object goes.
    desktop.setFollowing(false);
    // Qt keeps a named bus connection for the whole process until it is disconnected by that name.
    QDBusConnection::disconnectFromBus(QStringLiteral("qf-no-portal"));
}

TEST_F(SettingsWindowTest, NotificationSwitchesStartFreshAndWriteAtOnce)
{
    NotificationSettings pane;
    pane.show();
    EXPECT_FALSE(pane.mainSwitch()->isChecked());
    ASSERT_EQ(pane.kindSwitches().size(), 6);
    QStringList keys;
    for (SwitchRow* kind : pane.kindSwitches()) {
        keys << kind->objectName();
        // Without a stored value a kind counts as on. It is disabled all the same while the main
        // switch is off, so its choice stays visible but cannot be changed.
        EXPECT_TRUE(kind->isChecked());
        EXPECT_FALSE(kind->isEnabled());
    }
    // The object names are also the settings keys, so renaming a switch would lose the stored
    // choice.
    EXPECT_EQ(keys, QStringList({"notify.review", "notify.version", "notify.crash", "notify.money", "notify.result",
                                 "notify.day"}));
    EXPECT_EQ(pane.kindSwitches().front()->text(), QStringLiteral("Low reviews (1–3★)"));
    EXPECT_DOUBLE_EQ(pane.kindsOpacity(), 0.4);

    click(pane.mainSwitch());
    EXPECT_TRUE(pane.kindSwitches().front()->isEnabled());
    EXPECT_DOUBLE_EQ(pane.kindsOpacity(), 1.0);
    // Index 2 is notify.crash in the order checked above.
    click(pane.kindSwitches().at(2));
    EXPECT_EQ(stored(QStringLiteral("notify.crash")), QVariant(false));
    EXPECT_EQ(stored(QStringLiteral("notify.review")), std::nullopt) << "untouched kinds stay unwritten";

    // Off and on again: the main switch only enables or disables the kinds and must not reset
    // them, so the crash kind stays off.
    click(pane.mainSwitch());
    click(pane.mainSwitch());
    EXPECT_FALSE(pane.kindSwitches().at(2)->isChecked());
    EXPECT_TRUE(pane.kindSwitches().at(1)->isChecked());
    EXPECT_EQ(stored(QStringLiteral("notify.crash")), QVariant(false));

    // A second pane over the same settings shows that the state comes from the stored values and
    // not from the first pane.
    NotificationSettings reopened;
    EXPECT_TRUE(reopened.mainSwitch()->isChecked());
    EXPECT_FALSE(reopened.kindSwitches().at(2)->isChecked());
}

// An Issuer ID being typed in Settings (the replace-key form) keeps it through Escape: the
// first Escape leaves the field, the next closes the form; Escape then closes Settings.
TEST_F(SettingsWindowTest, EscapeInAFieldBeingTypedLeavesTheFieldBeforeItClosesAnything)
{
    // The stored key, together with the connected state, puts the pane into the form that offers
    // to replace a key.
    key().save();
    SyncController& sync = startController();
    sync.setConnected(true);
    // Made with new and held by a QPointer because the window deletes itself when closed; the
    // pointer turning null is how the test sees that.
    QPointer<SettingsWindow> window = new SettingsWindow(sync);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    click(window->view()->row(Pane::connect));
    click(window->findChild<QAbstractButton*>(QStringLiteral("replaceKey")));
    QPointer<QDialog> form = window->findChild<QDialog*>(QStringLiteral("replaceKeyDialog"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The field can take the keyboard focus only in the active window.
    QApplication::setActiveWindow(form);
    auto* field = form->findChild<QWidget*>(QStringLiteral("issuerInput"))->findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("57246542-96fe"));
    // The text is read back from the field, so the later comparison does not depend on how the
    // field shapes what is typed.
    const QString typed = field->text();

    QTest::keyClick(field, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Stops here if the form is gone, since the next lines use both it and the field.
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible()) << "Escape in the field closed the form";
    EXPECT_EQ(field->text(), typed);
    EXPECT_FALSE(field->hasFocus());

    // Sent to the form itself now that the field has given up the focus.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] {
        // Outside a running event loop, processing events alone does not carry out deleteLater(),
        // so the deferred deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }));
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    // The saved key does not go away with the window, so it is removed for the tests that follow.
    Credentials::remove();
}

TEST_F(SettingsWindowTest, Screenshots)
{
    SyncController& sync = startController();
    SettingsWindow window(sync);
    window.show();
    // The callback runs once for each look, and the look's name becomes the end of the file name.
    // Both panes are chosen again each time, so every shot starts from a newly selected pane.
    inLightAndDark([&](const QString& look) {
        click(window.view()->row(Pane::general));
        saveScreenshot(window, QStringLiteral("general-") + look);
        click(window.view()->row(Pane::notifications));
        saveScreenshot(window, QStringLiteral("notifications-") + look);
    });
    click(window.view()->row(Pane::general));

    SettingsWindow demo(startController(true));
    demo.show();
    inLightAndDark([&](const QString& look) { saveScreenshot(demo, QStringLiteral("general-demo-") + look); });
}

} // namespace
} // namespace qf
