/*
 * Drives the two-step setup flow through its widgets against a fake App Store Connect server and
 * checks the resulting page, problem lines, stored credentials and saved data. A typical test
 * prepares the server's answers, builds a view with makeView(), enters the key, Issuer ID and
 * vendor number with fill(), and presses the button with connectAndWait(). Step 1 leads to the
 * analytics page, and the flow connects the controller only when that second step ends. Successive
 * views share the fixture's controller, so a test that needs a fresh one resets it first. Work
 * that finishes later is awaited with spinUntil().
 */
#include "KeyFiles.h"
#include "LiveApps.h"
#include "UrlRecorder.h"

#include "app/RootView.h"
#include "connect/ASCError.h"
#include "demo/DemoEntryBlock.h"
#include "platform/Settings.h"
#include "setup/ConnectForm.h"
#include "setup/KeyFileDrop.h"
#include "setup/SetupState.h"
#include "setup/SetupView.h"
#include "setup/StartBlocks.h"
#include "setup/StartInput.h"
#include "setup/StartPage.h"
#include "setup/TurnOnAnalyticsView.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "ui/widgets/HoverButton.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::FakeAppStoreConnect;
using test::LiveApp;
using test::Reply;

// These sentences are compared with the form's text in full, so a change of wording there has to
// be made here too.
const QString kKeyRejected = QStringLiteral("Apple didn't accept this key. The Key ID must match the file name, and "
                                            "the Issuer ID must come from the same Team Keys page.");
const QString kVendorNotOnAccount = QStringLiteral("That vendor number isn't on this account.");
const QString kRoleCantReadSales =
    QStringLiteral("This key's role can't read sales. Make a new key with the Sales and Reports access.");

class SetupFlowTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The sleeper then returns at once, so the client's
        // pauses cost the tests no real time, and the apps check succeeds with an empty list
        // unless a test registers another answer.
        ControllerFixture::SetUp();
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
        server.on(QStringLiteral("/v1/apps?limit=1")).reply(200, server.document({}));
    }
    void TearDown() override
    {
        // The view was built on *controller, so it goes before the base fixture is torn down. The
        // empty function then takes the test sleeper out again for later tests.
        view.reset();
        ASCClient::setSleeperForTesting({});
        ControllerFixture::TearDown();
    }

    SetupView& makeView(bool withCancel = false, bool demo = false)
    {
        // An existing controller is kept, so `demo` has an effect only when there is none yet.
        // Calling makeView() twice gives a new form on the same controller.
        if (!controller)
            startController(demo);
        // Left empty, the function tells SetupView that there is nothing to cancel to; the tests
        // below expect no Cancel button then.
        std::function<void()> onCancel;
        if (withCancel)
            onCancel = [this] { ++cancelled; };
        view = std::make_unique<SetupView>(*controller, onCancel);
        view->resize(1100, 900);
        view->show();
        return *view;
    }

    // The server's key in a file of the given name.
    QString keyFile(const QString& name)
    {
        // Only the name varies between calls; the content is the server's valid key, so tests can
        // tell what the form takes from the name and what from the file.
        const QString path = dir.filePath(name);
        test::writeFile(path, server.credentials().p8.toUtf8());
        return path;
    }

    template <class T> T* child(const char* name) const
    {
        // Finds a descendant by both type and object name, and gives null when there is none.
        // Tests use the null to prove that a widget was not built.
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    bool shows(const char* name) const
    {
        const auto* widget = child<QWidget>(name);
        // Visibility is judged relative to the view, so a widget inside a hidden row counts as
        // hidden. A missing widget counts as hidden too.
        return widget && widget->isVisibleTo(view.get());
    }
    QString problemUnder(const char* name) const
    {
        const auto* problem = child<StartProblem>(name);
        // An empty result means no problem is showing there, whether the line is missing, hidden
        // or without text.
        return problem && problem->isVisibleTo(view.get()) ? problem->text() : QString();
    }
    HoverButton* connectButton() const { return child<HoverButton>("connectButton"); }

    // Fills the form with the server's key, its Issuer ID (or the one given) and vendor number.
    void fill(const std::optional<QString>& issuer = std::nullopt, const std::optional<QString>& vendor = std::nullopt)
    {
        // The Key ID is not typed: the form reads it from the file name, AuthKey_<Key ID>.p8.
        child<KeyFileDrop>("keyFileDrop")->readKeyFile(keyFile(QStringLiteral("AuthKey_%1.p8").arg(server.credentials().keyID)));
        child<StartInput>("issuerInput")->setText(issuer.value_or(server.credentials().issuerID));
        child<StartInput>("vendorInput")->setText(vendor.value_or(server.credentials().vendorNumber));
    }

    // Presses "Connect" and waits for the check to end.
    void connectAndWait()
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. Requiring an
        // enabled button first keeps a click that does nothing from looking like a check that has
        // ended.
        ASSERT_TRUE(connectButton()->isEnabled());
        connectButton()->click();
        ASSERT_TRUE(test::spinUntil([this] { return !view->state().checking(); }));
    }

    QString salesPath() const
    {
        // The target is written as it is requested, with the brackets percent-encoded:
        // filter%5Bfrequency%5D is filter[frequency]. The report asked for is the one from three
        // days before today, so the path has to be built on the day of the run.
        return QStringLiteral("/v1/salesReports?filter%5Bfrequency%5D=DAILY&filter%5BreportType%5D=SALES"
                              "&filter%5BreportSubType%5D=SUMMARY&filter%5BvendorNumber%5D=") +
               server.credentials().vendorNumber + QStringLiteral("&filter%5BreportDate%5D=") +
               shiftDay(todayKey(), -3);
    }

    void storeOtherTeam(const QString& issuer)
    {
        // Leaves behind what an earlier connection would have: the team's Issuer ID in the
        // settings and one tracked app in the database. Call it before the check, which compares
        // the stored Issuer ID with the entered one.
        settings->setValue(QStringLiteral("dataIssuerID"), issuer);
        settings->sync();
        context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
        context->save();
    }

    QTemporaryDir dir;
    FakeAppStoreConnect server;
    std::unique_ptr<SetupView> view;
    // Counts the runs of the callback that makeView(true) hands to the view.
    int cancelled = 0;
};

TEST_F(SetupFlowTest, ConnectWaitsForACompleteFormAndTheKeyIDLineFollowsTheFile)
{
    makeView();
    EXPECT_FALSE(connectButton()->isEnabled());
    EXPECT_FALSE(shows("compactKeyID"));
    EXPECT_FALSE(shows("keyIDInputBox"));

    auto* drop = child<KeyFileDrop>("keyFileDrop");
    drop->readKeyFile(keyFile(QStringLiteral("AuthKey_ABCDE12345.p8")));
    EXPECT_TRUE(shows("compactKeyID"));
    EXPECT_EQ(child<QLabel>("compactKeyIDText")->text(), QStringLiteral("ABCDE12345"));
    // The key and its ID are there, but the Issuer ID and vendor number are still empty.
    EXPECT_FALSE(connectButton()->isEnabled());

    child<HoverButton>("editKeyIDButton")->click();
    EXPECT_FALSE(shows("compactKeyID"));
    EXPECT_TRUE(shows("keyIDInputBox"));
    EXPECT_EQ(child<StartInput>("keyIDInput")->text(), QStringLiteral("ABCDE12345"));

    // A new file replaces the Key ID even while its input is open for editing, and folds the row
    // back to the compact line.
    drop->readKeyFile(keyFile(QStringLiteral("AuthKey_ZYXWV98765.p8")));
    EXPECT_TRUE(shows("compactKeyID"));
    EXPECT_EQ(child<QLabel>("compactKeyIDText")->text(), QStringLiteral("ZYXWV98765"));

    child<StartInput>("issuerInput")->setText(QStringLiteral("57246542-96FE-1A63-E053-0824D011072A"));
    EXPECT_FALSE(connectButton()->isEnabled());
    child<StartInput>("vendorInput")->setText(QStringLiteral("85012345"));
    EXPECT_TRUE(connectButton()->isEnabled());

    // A file that is no key hides the Key ID row again.
    const QString notAKey = dir.filePath(QStringLiteral("AuthKey_QQQQQ11111.p8"));
    // The name has the right form and carries a Key ID, so it is the content alone that makes the
    // form turn the file down.
    test::writeFile(notAKey, "hello\n");
    drop->readKeyFile(notAKey);
    EXPECT_FALSE(shows("compactKeyID"));
    EXPECT_FALSE(shows("keyIDInputBox"));
    EXPECT_FALSE(connectButton()->isEnabled());

    // Under another name the key gives no Key ID: the input shows with its hint until one is typed.
    makeView();
    child<KeyFileDrop>("keyFileDrop")->readKeyFile(keyFile(QStringLiteral("my key.p8")));
    EXPECT_TRUE(shows("keyIDInputBox"));
    EXPECT_TRUE(child<StartInput>("keyIDInput")->text().isEmpty());
    // Nine characters are too few, so the input stays open without its check. The tenth, in the
    // next value, completes the ID and folds the row.
    child<StartInput>("keyIDInput")->setText(QStringLiteral("2X9R4HXF3"));
    EXPECT_TRUE(shows("keyIDInputBox"));
    EXPECT_FALSE(child<StartInput>("keyIDInput")->isOk());
    child<StartInput>("keyIDInput")->setText(QStringLiteral("2X9R4HXF34"));
    EXPECT_EQ(view->state().keyID(), QStringLiteral("2X9R4HXF34"));
    EXPECT_TRUE(shows("compactKeyID"));
}

TEST_F(SetupFlowTest, EachProblemShowsWhereItPointsAndAnEditClearsIt)
{
    // Each row pairs the answers to the two requests of the check with the one place where the
    // problem must show. The message is left empty where the wording belongs to the client, and
    // the test then asks only for some text.
    const struct
    {
        const char* label;
        Reply apps;
        Reply sales;
        const char* where;
        QString message; // empty: the client's own sentence
    } cases[] = {
        {"401 to the apps", Reply(401), Reply(404), "keyProblem", kKeyRejected},
        {"vendor refused", Reply(200, server.document({})), Reply(400, R"({"detail": "Invalid Vendor number"})"),
         "vendorProblem", kVendorNotOnAccount},
        {"403 to the report", Reply(200, server.document({})), Reply(403, "{}"), "keyProblem", kRoleCantReadSales},
        {"500", Reply(500), Reply(404), "connectionProblem", QString()},
    };
    makeView();
    fill();
    for (const auto& c : cases) {
        server.on(QStringLiteral("/v1/apps?limit=1")).reply(c.apps);
        server.on(salesPath()).reply(c.sales);
        connectAndWait();
        EXPECT_FALSE(view->state().analytics()) << c.label;
        const QString shown = problemUnder(c.where);
        if (c.message.isEmpty())
            EXPECT_FALSE(shown.isEmpty()) << c.label;
        else
            EXPECT_EQ(shown, c.message) << c.label;
        // Counting over all four places shows that the problem of the previous row is gone and
        // that the new one isn't repeated elsewhere.
        int problems = 0;
        for (const char* where : {"keyProblem", "issuerProblem", "vendorProblem", "connectionProblem"})
            problems += problemUnder(where).isEmpty() ? 0 : 1;
        EXPECT_EQ(problems, 1) << c.label;
    }

    // An edit clears the problem and keeps every field.
    child<StartInput>("vendorInput")->setText(QStringLiteral("85012346"));
    EXPECT_TRUE(problemUnder("connectionProblem").isEmpty());
    EXPECT_EQ(view->state().issuerID(), server.credentials().issuerID);
    EXPECT_EQ(view->state().keyID(), server.credentials().keyID);
    EXPECT_EQ(view->state().p8(), server.credentials().p8);

    // Digits of another script pass the form; the check refuses them before any request.
    server.clearRequests();
    // These are the Arabic-Indic digits for 85012345. The requests were cleared just before, so an
    // empty list afterwards proves that the refusal came from the form's side, without asking the
    // server.
    child<StartInput>("vendorInput")->setText(QStringLiteral("٨٥٠١٢٣٤٥"));
    connectAndWait();
    EXPECT_EQ(problemUnder("vendorProblem"), kVendorNotOnAccount);
    EXPECT_TRUE(server.requests().isEmpty());
    // The problem stands under the vendor number, yet an edit of the Issuer ID clears it too.
    child<StartInput>("issuerInput")->setText(server.credentials().issuerID.toUpper());
    EXPECT_TRUE(problemUnder("vendorProblem").isEmpty());
}

// A value Apple just refused loses its check until it is edited, and no problem line moves
// "Connect" from under the pointer.
TEST_F(SetupFlowTest, ARefusedValueShowsTheRefusalUntilEditedAndConnectStaysPut)
{
    const struct
    {
        const char* label;
        Reply apps;
        Reply sales;
        bool issuerRefused;
        bool vendorRefused;
    } cases[] = {
        {"key and Issuer ID refused", Reply(401), Reply(404), true, false},
        {"vendor refused", Reply(200, server.document({})), Reply(400, R"({"detail": "Invalid Vendor number"})"), false,
         true},
        {"the role can't read sales", Reply(200, server.document({})), Reply(403, "{}"), false, false},
        {"Apple's trouble", Reply(500), Reply(404), false, false},
    };
    makeView();
    fill();
    auto* issuer = child<StartInput>("issuerInput");
    auto* vendor = child<StartInput>("vendorInput");
    // Layout changes are carried out through posted events. They are delivered before the position
    // is read, or the button would be measured where it stood before a problem line appeared or
    // went.
    const auto settled = [this] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return connectButton()->mapTo(view.get(), QPoint());
    };
    // Taken before any check, with no problem showing, this is the position that the later ones
    // must equal.
    const QPoint connectAt = settled();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server.on(QStringLiteral("/v1/apps?limit=1")).reply(c.apps);
        server.on(salesPath()).reply(c.sales);
        connectAndWait();
        EXPECT_EQ(settled(), connectAt);
        EXPECT_EQ(issuer->isRejected(), c.issuerRefused);
        EXPECT_EQ(issuer->isOk(), !c.issuerRefused);
        EXPECT_EQ(vendor->isRejected(), c.vendorRefused);
        EXPECT_EQ(vendor->isOk(), !c.vendorRefused);
        // A press again without an edit keeps the refusal.
        if (c.issuerRefused || c.vendorRefused) {
            connectAndWait();
            EXPECT_EQ(issuer->isRejected(), c.issuerRefused);
            EXPECT_EQ(vendor->isRejected(), c.vendorRefused);
        }
        // Any edit takes the problem and the refusal away, and the line with them.
        StartInput* edited = c.vendorRefused ? vendor : issuer;
        const QString value = edited->text();
        // Adds a character and takes it away again. The field ends with the very value that was
        // refused, and it counts as fine once more: the refusal lasts until an edit, not for as
        // long as the value is the same.
        edited->setText(value + QStringLiteral("0"));
        edited->setText(value);
        EXPECT_FALSE(issuer->isRejected());
        EXPECT_FALSE(vendor->isRejected());
        EXPECT_TRUE(issuer->isOk());
        EXPECT_TRUE(vendor->isOk());
        EXPECT_EQ(settled(), connectAt);
    }
}

// At the form's narrowest, the Issuer ID field shows a whole UUID with its check beside it.
TEST_F(SetupFlowTest, TheIssuerFieldShowsAWholeUuidAtTheNarrowestForm)
{
    makeView();
    view->resize(SetupView::kMinimumWidth, 900);
    fill(QStringLiteral("57246542-96FE-1A63-E053-0824D011072A"));
    // Lets the layout settle at the new width before the field is measured.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    auto* issuer = child<StartInput>("issuerInput");
    // The check takes room beside the text, so the width means something only while it is showing.
    ASSERT_TRUE(issuer->isOk());
    auto* field = issuer->findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    // The line edit keeps two pixels each side and a cursor's width.
    const int needed = QFontMetrics(field->font()).horizontalAdvance(field->text()) + 2 * 2 + 1;
    EXPECT_LE(needed, field->contentsRect().width());
}

TEST_F(SetupFlowTest, AnotherTeamsDataIsErasedOnlyWhenTheUserAgrees)
{
    storeOtherTeam(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // The app is off by default in LiveApp, so step 2 will have something to list and will wait
    // for the user instead of finishing by itself.
    test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha")}});
    makeView();
    fill();

    connectAndWait();
    ASSERT_NE(view->eraseDialog(), nullptr);
    EXPECT_EQ(view->eraseDialog()->text(), QStringLiteral("This is a different App Store Connect team"));
    view->eraseDialog()->findChild<QPushButton*>(QStringLiteral("cancelEraseButton"))->click();
    QCoreApplication::processEvents();
    // Cancelling leaves the flow on step 1 with the stored app still there, and the same form can
    // be sent again.
    EXPECT_FALSE(view->state().askErase());
    EXPECT_FALSE(view->state().analytics());
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("connectPage"));
    EXPECT_EQ(context->count(Query<TrackedApp>()), 1);

    connectAndWait();
    ASSERT_TRUE(test::spinUntil([this] { return view->eraseDialog() != nullptr; }));
    view->eraseDialog()->findChild<QPushButton*>(QStringLiteral("eraseButton"))->click();
    // Agreeing only records the decision and moves on to step 2. The controller isn't connected
    // until that step ends, here through "Skip for now".
    EXPECT_TRUE(view->state().erase());
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("analyticsPage"));
    EXPECT_FALSE(controller->connected());

    auto* analytics = view->findChild<TurnOnAnalyticsView*>();
    ASSERT_TRUE(test::spinUntil([&] { return analytics->state().off().has_value(); }));
    analytics->findChild<HoverButton*>(QStringLiteral("skipButton"))->click();
    EXPECT_TRUE(controller->connected());
    // The controller can be idle before its first run has begun, so the test also waits for the
    // pipeline to have run.
    ASSERT_TRUE(test::spinUntil([this] { return test::idle(*controller) && pipeline.runs() > 0; }));
    // A new context reads the store itself, not the objects that `context` still holds from
    // storeOtherTeam().
    EXPECT_EQ(container->makeContext()->count(Query<TrackedApp>()), 0);
    EXPECT_EQ(Settings().string(QStringLiteral("dataIssuerID")), server.credentials().issuerID);
    EXPECT_EQ(Credentials::load(), server.credentials());
}

TEST_F(SetupFlowTest, TheSameTeamInOtherLetterCaseIsNotAskedAbout)
{
    // The same Issuer ID in capitals stands for the same team, so the flow must go to step 2 with
    // no dialog and nothing marked for erasing.
    storeOtherTeam(server.credentials().issuerID.toUpper());
    test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha")}});
    makeView();
    fill();
    connectAndWait();
    EXPECT_EQ(view->eraseDialog(), nullptr);
    EXPECT_TRUE(view->state().analytics());
    EXPECT_FALSE(view->state().erase());
}

// Records, as each fade picture shows, whether a click at the new page's button would pass
// through it.
class FadePictureWatch : public QObject
{
public:
    // Install the watch before the page changes, since it learns of a picture only through the
    // events that add and show it. The view must outlive its use here.
    explicit FadePictureWatch(QWidget* view) : m_view(view) { view->installEventFilter(this); }
    QList<bool> passesClicks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child is announced before it is constructed as a widget: watch every one.
        if (watched == m_view && event->type() == QEvent::ChildAdded) {
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        } else if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("fadePicture")) {
            // The cast holds by now: the object has its name and is being shown, so it is fully
            // built as a widget.
            auto* picture = static_cast<QWidget*>(watched);
            // childAt() passes over widgets that are transparent to the mouse, so it finds the
            // picture only if the picture would take the click. The geometry is already in the
            // view's coordinates, because only direct children of the view are watched.
            QWidget* under = m_view->childAt(picture->geometry().center());
            passesClicks.append(under != picture);
        }
        // The filter only looks on; returning true would swallow the event.
        return false;
    }

private:
    QWidget* m_view;
};

TEST_F(SetupFlowTest, TheLeavingPagesPictureLetsClicksThrough)
{
    test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha"), false}});
    makeView();
    FadePictureWatch watch(view.get());
    fill();
    connectAndWait();
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("analyticsPage"));
    // One entry, and it is true: a single picture was shown in the change of page, and a click
    // went through it.
    EXPECT_EQ(watch.passesClicks, QList<bool>{true});
}

TEST_F(SetupFlowTest, StepTwoConnectsByItselfWhenNothingIsOffOrWhenSkipped)
{
    for (const bool anyOff : {false, true}) {
        // The pass before left saved credentials and a connected controller. Both are removed, so
        // that makeView() starts this pass from a disconnected state.
        Credentials::remove();
        controller.reset();
        // In the first pass anyOff is false, so the app is on and step 2 ends by itself. In the
        // second the app is off, and the flow waits until it is skipped.
        test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha"), !anyOff}});
        makeView();
        fill();
        connectAndWait();
        EXPECT_EQ(view->page()->objectName(), QStringLiteral("analyticsPage"));
        if (anyOff) {
            auto* analytics = view->findChild<TurnOnAnalyticsView*>();
            ASSERT_TRUE(test::spinUntil([&] { return analytics->state().off().has_value(); }));
            EXPECT_FALSE(controller->connected());
            EXPECT_EQ(analytics->state().skipLabel(), QStringLiteral("Skip for now"));
            analytics->findChild<HoverButton*>(QStringLiteral("skipButton"))->click();
        }
        ASSERT_TRUE(test::spinUntil([this] { return controller->connected(); })) << anyOff;
        EXPECT_EQ(Credentials::load(), server.credentials());
        // Lets the work that follows a connection finish before the next pass drops the
        // controller.
        ASSERT_TRUE(test::spinUntil([this] { return test::idle(*controller); }));
    }
}

TEST_F(SetupFlowTest, AFailedSaveBringsBackStepOneWithTheFormFilled)
{
    test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha"), true}});
    // The check itself will succeed, and the app is on, so step 2 ends by itself and the failure
    // comes only when the credentials are saved.
    memoryStore()->setFailure(QStringLiteral("The keyring is locked."));
    makeView();
    fill();
    connectAndWait();
    // Both are awaited together: leaving step 2 isn't enough, the reason must be there as well.
    ASSERT_TRUE(test::spinUntil([this] { return !view->state().analytics() && view->state().problem(); }));
    EXPECT_FALSE(controller->connected());
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("connectPage"));
    EXPECT_FALSE(problemUnder("connectionProblem").isEmpty());
    EXPECT_EQ(view->state().credentials(), server.credentials());

    memoryStore()->setFailure(std::nullopt);
    server.clearRequests();
    connectAndWait();
    // With the earlier requests cleared, this shows that a second press runs the check against the
    // server again and doesn't rely on the first success.
    EXPECT_FALSE(server.requests(QStringLiteral("/v1/apps?limit=1")).isEmpty());
    ASSERT_TRUE(test::spinUntil([this] { return controller->connected(); }));
}

TEST_F(SetupFlowTest, ADemoPretendsTheCheckAndConnectsOnlyWhenStepTwoEnds)
{
    // Started here and not by makeView(), because the analytics state has to be set before the
    // view is built.
    startController(true);
    controller->setAnalyticsState({{QStringLiteral("7"), QStringLiteral("off")}});
    makeView();
    fill();
    QElapsedTimer timer;
    timer.start();
    connectButton()->click();
    // Read straight after the click, with no events processed, so the button has to change at
    // once.
    EXPECT_EQ(connectButton()->text(), QStringLiteral("Checking with Apple…"));
    EXPECT_FALSE(connectButton()->isEnabled());
    ASSERT_TRUE(test::spinUntil([this] { return view->state().analytics(); }));
    // The pretended check must last about a second, long enough for its label to be seen. Only a
    // lower bound is tested, so a slow machine doesn't fail it.
    EXPECT_GE(timer.elapsed(), 950);
    EXPECT_TRUE(server.requests().isEmpty());

    auto* analytics = view->findChild<TurnOnAnalyticsView*>();
    ASSERT_NE(analytics, nullptr);
    // The list comes from the state set on the controller above: app 7 is off, and both fields of
    // its entry read "7".
    EXPECT_EQ(analytics->state().off(), std::optional<QList<OffApp>>(QList<OffApp>{{QStringLiteral("7"), QStringLiteral("7")}}));
    EXPECT_FALSE(controller->connected());
    analytics->findChild<HoverButton*>(QStringLiteral("skipButton"))->click();
    EXPECT_TRUE(controller->connected());
    // A demo ends up connected without saving any credentials.
    EXPECT_FALSE(Credentials::load());
}

TEST_F(SetupFlowTest, TheSettingsSheetsFlowHasNoCaptionsAndCancelTouchesNothing)
{
    makeView(true);
    EXPECT_EQ(child<QLabel>("stepCaption"), nullptr);
    fill();
    child<HoverButton>("cancelButton")->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(Credentials::load());
    EXPECT_FALSE(Settings().contains(QStringLiteral("dataIssuerID")));

    // The callback only counts, so the view is still there after Cancel and the same form can go
    // on to connect.
    test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha"), true}});
    connectAndWait();
    EXPECT_EQ(child<QLabel>("stepCaption"), nullptr);
    // The callback runs when the connection is made as well as on Cancel, so the count goes from 1
    // to 2.
    ASSERT_TRUE(test::spinUntil([this] { return cancelled == 2; }));
    EXPECT_TRUE(controller->connected());
}

TEST_F(SetupFlowTest, OnlyTheMainWindowsFlowOutsideADemoOffersTheDemo)
{
    makeView();
    const auto* entry = view->findChild<DemoEntryBlock*>();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisibleTo(view.get()));
    // It closes step 1, below the form's columns.
    const auto* fields = child<QWidget>("fields");
    // Both points are mapped to the view's coordinates, since the two widgets may have different
    // parents: the top of the entry must lie below the bottom edge of the fields.
    EXPECT_GT(entry->mapTo(view.get(), QPoint(0, 0)).y(), fields->mapTo(view.get(), QPoint(0, fields->height())).y());

    makeView(true);
    EXPECT_EQ(view->findChild<DemoEntryBlock*>(), nullptr);
    // makeView() would keep the existing controller and ignore `demo`, so it has to go first.
    controller.reset();
    makeView(false, true);
    EXPECT_EQ(view->findChild<DemoEntryBlock*>(), nullptr);
}

TEST_F(SetupFlowTest, TheMainWindowShowsTheDashboardOnceTheKeyIsConnected)
{
    startController();
    test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha"), true}});
    // The function makes the dashboard page as a plain named widget, so the test needs no real
    // dashboard to see the change of page.
    RootView root(*controller, false, false, [](RootPage, QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName(QStringLiteral("dashboard"));
        return page;
    });
    root.resize(1100, 900);
    root.show();
    ASSERT_EQ(root.page(), RootPage::setup);
    auto* setup = qobject_cast<SetupView*>(root.pageWidget());
    ASSERT_NE(setup, nullptr);
    EXPECT_NE(setup->findChild<DemoEntryBlock*>(), nullptr);

    // The fixture's fill() looks inside `view`, which is not set in this test, so the fields are
    // found and filled through the root's own page.
    setup->findChild<KeyFileDrop*>()->readKeyFile(keyFile(QStringLiteral("AuthKey_%1.p8").arg(server.credentials().keyID)));
    setup->findChild<StartInput*>(QStringLiteral("issuerInput"))->setText(server.credentials().issuerID);
    setup->findChild<StartInput*>(QStringLiteral("vendorInput"))->setText(server.credentials().vendorNumber);
    setup->findChild<HoverButton*>(QStringLiteral("connectButton"))->click();
    ASSERT_TRUE(test::spinUntil([&] { return root.page() == RootPage::dashboard; }));
    EXPECT_EQ(root.pageWidget()->objectName(), QStringLiteral("dashboard"));
    EXPECT_TRUE(controller->connected());
    // The old page may stay for a while after the new one has become current, so its removal is
    // awaited separately.
    ASSERT_TRUE(test::spinUntil([&] { return root.findChild<SetupView*>() == nullptr; }));
}

// Disconnected, the window shows the setup form under the application's name rather than the
// title the dashboard gave it.
TEST_F(SetupFlowTest, TheWindowIsTitledByWhatItShowsAfterADisconnect)
{
    startController();
    // Connected before the root view is built, so that it opens on the dashboard and not on the
    // form.
    controller->setConnected(true);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillfen"));
    auto* layout = new QVBoxLayout(&window);
    auto* root = new RootView(*controller, false, false, [](RootPage, QWidget* parent) {
        auto* page = new QWidget(parent);
        // Sets the title of the window around it, as a dashboard does. This works because the root
        // view is given the window as its parent when it is constructed.
        parent->window()->setWindowTitle(QStringLiteral("Portfolio"));
        return page;
    }, &window);
    layout->addWidget(root);
    ASSERT_EQ(root->page(), RootPage::dashboard);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Portfolio"));

    controller->setConnected(false);
    ASSERT_EQ(root->page(), RootPage::setup);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillfen"));
}

TEST_F(SetupFlowTest, TheMainWindowsFlowShowsItsCaptionsAndTheGuideLinks)
{
    makeView();
    const auto* caption = child<QLabel>("stepCaption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Step 1 of 2 · Connect"));
    EXPECT_EQ(child<HoverButton>("cancelButton"), nullptr);

    // The recorder has to exist before the clicks. The comparison covers the order too: the Team
    // Keys page first, then the payments page.
    test::UrlRecorder urls;
    child<HoverButton>("openTeamKeysButton")->click();
    child<HoverButton>("openPaymentsButton")->click();
    EXPECT_EQ(urls.opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://appstoreconnect.apple.com/access/integrations/api")),
                           QUrl(QStringLiteral("https://appstoreconnect.apple.com/itc/payments_and_financial_reports"))}));
}

} // namespace
} // namespace qf
