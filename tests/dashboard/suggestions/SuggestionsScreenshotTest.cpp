/*
 * Renders SuggestionsPage in light and dark at several widths and saves a picture of each; the
 * tests make no checks of their own on the page's content. A test fills a Derived value, hands it
 * to start(), which makes the controller and the state, and then gives shoot() a function that
 * builds the page. page() reads the findings the controller holds at that moment, so it works only
 * after start(). Open or flashed cards are set on the state between the two and so apply to the
 * pictures that follow.
 */
#include "CardFixtures.h"
#include "dashboard/support/DashboardFixture.h"
#include "dashboard/support/DemoDerived.h"
#include "dashboard/support/PageHost.h"

#include "dashboard/suggestions/SuggestionCard.h"
#include "dashboard/suggestions/SuggestionsPage.h"
#include "demo/DemoData.h"

#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

const QString appID = QStringLiteral("101");

// Detail and next step stay the same whatever the kind, so cards differ by title and by what a
// test adds.
Suggestion plain(const QString& key, const QString& title, Suggestion::Kind kind)
{
    Suggestion s;
    s.kind = kind;
    s.key = key;
    s.title = title;
    s.detail = QStringLiteral("Reviews from the last 30 days mention crashes when sharing a split.");
    s.next = QStringLiteral("Reply to the two newest reviews and say when the fix ships.");
    return s;
}

class SuggestionsScreenshotTest : public test::DashboardFixture
{
protected:
    // The state is built over the controller, so it goes before the base class tears down.
    void TearDown() override
    {
        m_state.reset();
        DashboardFixture::TearDown();
    }

    DashboardState& state() { return *m_state; }

    void start(const Derived& d, bool demo = false)
    {
        startController(demo);
        publish(d);
        m_state = std::make_unique<DashboardState>(*controller);
    }

    // Two widths in two looks make four pictures. make() runs once for each, because its widget
    // goes into a host that lasts for one round only, so it has to return a new widget every time.
    void shoot(const std::function<QWidget*()>& make, const QString& name, std::initializer_list<int> widths,
               const std::function<void()>& prepare = {})
    {
        test::inLightAndDark([&](const QString& look) {
            for (const int width : widths) {
                // Set before prepare() and make(), so that the page is built for this width
                // instead of being switched over afterwards.
                state().setDetailWidth(width);
                if (prepare)
                    prepare();
                test::PageHost host(make());
                host.show();
                test::fitToWidth(host, width);
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
            }
        });
    }

    // A version group with one addressed card folded and one opened, two to-do cards of which
    // one is partly addressed, a result and two hidden suggestions.
    Derived allBlocks()
    {
        Suggestion ipad = plain(QStringLiteral("listing.ipad"), QStringLiteral("Add iPad screenshots"),
                                Suggestion::Kind::listing);
        ipad.draft = Brain::DraftStatus{QStringLiteral("2.2"), QStringLiteral("draft"), 0, 1, {}};
        Suggestion support = plain(QStringLiteral("listing.supportURL"), QStringLiteral("Point the support link at a "
                                                                                        "page that answers"),
                                   Suggestion::Kind::listing);
        // The same draft puts this card in the version group beside the iPad one.
        support.draft = ipad.draft;
        support.facts = QList<Brain::Fact>{{QStringLiteral("Support URL"), QStringLiteral("example.com/help"), true}};
        Suggestion missing = plain(QStringLiteral("localization.missing"), QStringLiteral("Translate the store page "
                                                                                          "where people already look"),
                                   Suggestion::Kind::localization);
        // This draft too is for 2.2 but covers only part of the suggestion, which keeps the card
        // in the to-do group, with steps still left.
        missing.draft = Brain::DraftStatus{QStringLiteral("2.2"), QStringLiteral("draft"), 3, 5,
                                           {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ja")}};
        missing.steps = QStringList{QStringLiteral("Add German, French and Japanese to 2.2."),
                                    QStringLiteral("Submit the version for review.")};
        Suggestion crash = plain(QStringLiteral("reviews.crash"), QStringLiteral("People write that sharing crashes"),
                                 Suggestion::Kind::reviews);
        crash.bestPractice = true;
        crash.reviews = QList<Brain::ReviewLine>{
            {1, QStringLiteral("Crashes on share"), QStringLiteral("Every time I share a split it closes."),
             QStringLiteral("Japan"), QStringLiteral("2025-04-05")}};
        Suggestion hidden = plain(QStringLiteral("money.price"), QStringLiteral("Hidden"), Suggestion::Kind::money);

        Derived d;
        // Only detected is filled. applyDismissals() derives findings from it once dismissed is
        // set: six suggestions less the two hidden leave four for the page.
        d.detected = {Finding{appID, {ipad, support, missing, crash, hidden,
                                      plain(QStringLiteral("monetize.tip"), QStringLiteral("Hidden too"),
                                            Suggestion::Kind::monetize)}}};
        d.dismissed = {QStringLiteral("101|money.price"), QStringLiteral("101|monetize.tip")};
        d.applyDismissals();
        d.progress.insert(QStringLiteral("101|reviews.crash"),
                          SuggestionProgressEntry{Suggestion::Progress::open, QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC)});
        d.nextVersion.insert(appID, NextVersion{QStringLiteral("2.2"), QStringLiteral("draft"), QStringLiteral("v22")});
        Brain::VersionDiff diff;
        diff.added = {QStringLiteral("de-DE"), QStringLiteral("fr-FR")};
        d.versionDiffs.insert(appID, diff);
        Brain::FixResult result;
        result.title = QStringLiteral("Fill the keyword field in German");
        result.day = QStringLiteral("2025-03-31");
        result.how = Brain::Resolution::addressed;
        result.version = QStringLiteral("2.1");
        result.line = QStringLiteral("Search impressions rose by a quarter in the four weeks after 2.1.");
        d.results.insert(appID, {result});
        return d;
    }

    QWidget* page(const QString& app = appID)
    {
        // Stays empty when the app has no finding, which is how the empty state is reached.
        std::optional<Finding> finding;
        for (const Finding& f : controller->d().findings) {
            if (f.appleID == app)
                finding = f;
        }
        return new SuggestionsPage(state(), app, finding);
    }

    std::unique_ptr<DashboardState> m_state;
};

TEST_F(SuggestionsScreenshotTest, AllFourBlocksWithAFoldedAndAnOpenedAddressedCard)
{
    storeApp(appID, QStringLiteral("Tip Split"));
    start(allBlocks());
    // Opens one of the two addressed cards; listing.ipad is not in the set and stays folded.
    state().setOpenDraftCards({QStringLiteral("101|listing.supportURL")});
    // 800 and 1100 lie on either side of 900, where the card actions change from a row to a
    // column, so both layouts are pictured.
    shoot([&] { return page(); }, QStringLiteral("all-blocks"), {800, 1100});
}

TEST_F(SuggestionsScreenshotTest, EmptyState)
{
    start(Derived());
    shoot([&] { return page(); }, QStringLiteral("empty"), {640, 1100});
}

TEST_F(SuggestionsScreenshotTest, FlashedCardWithEveryEvidence)
{
    Derived d;
    test::addFullFinding(d, appID, 2);
    start(d);
    // Needs the rule key exactly as addFullFinding() makes it, or no card would be highlighted.
    state().setFlashCard(QStringLiteral("101|listing.rule0"));
    shoot([&] { return page(); }, QStringLiteral("flashed"), {640, 1100});
}

TEST_F(SuggestionsScreenshotTest, DemoPhotoFixAndHabitGarden)
{
    const Derived d = test::demoDerived();
    start(d, true);
    for (const DemoApp& app : demoApps()) {
        if (app.name != QStringLiteral("Photo Fix") && app.name != QStringLiteral("Habit Garden"))
            continue;
        // Gives photo-fix and habit-garden, which keeps spaces out of the picture names.
        const QString name = QString(app.name).toLower().replace(u' ', u'-');
        shoot([&] { return page(app.appleID); }, name, {640, 1100});
    }
}

} // namespace
} // namespace qf
