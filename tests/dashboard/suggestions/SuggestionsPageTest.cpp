/*
 * Drives one app's Suggestions tab through real widgets. Tests publish a Derived value, build an
 * AppPage over a DashboardState, click buttons found by object name and read back cards, labels,
 * clipboard and state; three of them build SuggestionCards alone, with no page. start() makes the
 * controller and the state, so it has to come before anything that reads the state, and showApp()
 * before any lookup on the page. Hiding a card or publishing a value replaces the widgets, so
 * cards are looked up again by card key: Apple ID, bar, rule key, as in 101|a.
 */
#include "dashboard/support/DashboardFixture.h"

#include "assistant/SuggestionPrompt.h"
#include "dashboard/AppPage.h"
#include "dashboard/suggestions/CardActions.h"
#include "dashboard/suggestions/SuggestionCard.h"
#include "dashboard/suggestions/SearchWordsView.h"
#include "dashboard/suggestions/SuggestionsPage.h"
#include "EvidenceFixtures.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVariantAnimation>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <memory>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Literal card keys further down, such as 101|a and 202|a, repeat these two IDs, so a change here
// has to be made there too.
const QString appID = QStringLiteral("101");
const QString otherID = QStringLiteral("202");

// With no draft set, the page puts this suggestion in the to-do group as a bare SuggestionCard. An
// empty title is built from the key: a becomes Fix a.
Suggestion suggestion(const QString& key, const QString& title = {})
{
    Suggestion s;
    s.kind = Suggestion::Kind::listing;
    s.key = key;
    s.title = title.isEmpty() ? QStringLiteral("Fix ") + key : title;
    s.detail = QStringLiteral("Why it matters.");
    s.next = QStringLiteral("What to do next.");
    return s;
}

// The draft status is what moves a suggestion out of the to-do group and into a DraftCardRow that
// starts folded. Its version and state match the NextVersion that derived() enters.
Suggestion addressed(const QString& key, const QString& title = {})
{
    Suggestion s = suggestion(key, title);
    s.draft = Brain::DraftStatus{QStringLiteral("2.2"), QStringLiteral("draft"), 0, 1, {}};
    return s;
}

// The app page of one app over its own dashboard state, without the rest of the screen.
class SuggestionsPageTest : public test::DashboardFixture
{
protected:
    // The page is built over the state and the state over the controller, so each goes before what
    // it stands on, and the base class comes last.
    void TearDown() override
    {
        m_page.reset();
        m_state.reset();
        DashboardFixture::TearDown();
    }

    DashboardState& state() { return *m_state; }

    // The value is published first, so the state is made over a controller that already holds it.
    // No DashboardView is made here, so publish() has no rows to wait for.
    void start(const Derived& d)
    {
        startController(false);
        publish(d);
        m_state = std::make_unique<DashboardState>(*controller);
    }

    // The old page goes before the place changes, so it cannot react to the move to another app.
    // The tab is set before the new page is built, which therefore opens on Suggestions.
    void showApp(const QString& app)
    {
        m_page.reset();
        state().setPlace(SidebarItem::app(app), AppTab::suggestions);
        m_page = std::make_unique<AppPage>(state(), app);
        m_page->resize(1300, 800);
        m_page->show();
        QCoreApplication::processEvents();
    }

    // The app's findings as both detected and shown, with a version in preparation.
    static Derived derived(const QList<Finding>& findings)
    {
        // Nothing is filtered here: a test that starts with hidden suggestions fills dismissed
        // itself and calls applyDismissals(). The next version is entered for 101 alone, so 202
        // and 303 have none.
        Derived d;
        d.findings = findings;
        d.detected = findings;
        d.nextVersion.insert(appID, NextVersion{QStringLiteral("2.2"), QStringLiteral("draft"), QStringLiteral("v22")});
        return d;
    }

    // The dashboard showing the app's Suggestions tab.
    void openTab(const Derived& d, const QString& app = appID)
    {
        start(d);
        showApp(app);
    }

    // Searches afresh on each call, because a new value or a change of tab puts another
    // SuggestionsPage in place.
    SuggestionsPage* shownPage() const { return m_page->findChild<SuggestionsPage*>(); }

    // Keys come in the order of the widget tree, and the tests compare whole lists, so the order
    // of the cards is checked too.
    QStringList cardKeys() const
    {
        QStringList keys;
        for (const SuggestionCard* card : shownPage()->findChildren<SuggestionCard*>())
            keys.append(card->cardKey());
        return keys;
    }

    // No label gives an empty string, so an empty result stands for a page without the hidden
    // line.
    QString hiddenText() const
    {
        const auto* label = shownPage()->findChild<PlainLabel*>(QStringLiteral("hiddenCount"));
        return label ? label->text() : QString();
    }

    // Takes the first match in the widget tree, so with several cards on the page pass the card to
    // get its own button. Null when nothing has that name, which click() reports as a failure.
    static QAbstractButton* button(QWidget* in, const char* name)
    {
        return in->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Clicks and lets the queued action and the page it rebuilds run.
    static void click(QAbstractButton* button)
    {
        // A failed assertion here returns from click() only: the test is marked as failed and
        // carries on.
        ASSERT_TRUE(button);
        button->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Null when no card on the page has this key. The pointer is good only until the page is next
    // rebuilt.
    SuggestionCard* cardOf(const QString& cardKey) const
    {
        for (SuggestionCard* card : shownPage()->findChildren<SuggestionCard*>()) {
            if (card->cardKey() == cardKey)
                return card;
        }
        return nullptr;
    }

    // Declared before the page, which is built over it, so that even without TearDown() the page
    // would be destroyed first.
    std::unique_ptr<DashboardState> m_state;
    std::unique_ptr<AppPage> m_page;
};

TEST_F(SuggestionsPageTest, ActionsMoveBetweenRowAndColumnAtNinehundredPoints)
{
    start(derived({}));
    // The width in the state decides the layout, not the card's own size, which stays untouched:
    // 899 is the last width with the actions in a row, 900 the first with a column.
    state().setDetailWidth(899);
    SuggestionCard card(state(), suggestion(QStringLiteral("listing.ipad")), appID, PaletteColor::coral);
    EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("actionsRow")));
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("actionsColumn")));
    ASSERT_TRUE(card.actions());
    EXPECT_TRUE(card.actions()->inRow());
    // The row sits under the body, inside its column.
    EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("cardBody"))->findChild<CardActions*>());

    card.actions()->copyPrompt();
    EXPECT_EQ(button(&card, "copyPrompt")->text(), QStringLiteral("Copied"));

    state().setDetailWidth(900);
    // The replaced actions are removed by a deferred delete. Until it runs, the lookups below
    // could still find the old row and count two CardActions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("actionsRow")));
    EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("actionsColumn")));
    EXPECT_FALSE(card.actions()->inRow());
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("cardBody"))->findChild<CardActions*>());
    EXPECT_EQ(card.findChildren<CardActions*>().size(), 1);
    // The card copied its prompt, whichever way its actions stand: across 900 and back.
    EXPECT_EQ(button(&card, "copyPrompt")->text(), QStringLiteral("Copied"));
    state().setDetailWidth(899);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.actions()->inRow());
    EXPECT_EQ(button(&card, "copyPrompt")->text(), QStringLiteral("Copied"));
}

TEST_F(SuggestionsPageTest, OnlyTheFlashedCardHasTheTealBorder)
{
    start(derived({}));
    SuggestionCard first(state(), suggestion(QStringLiteral("a")), appID, PaletteColor::coral);
    SuggestionCard second(state(), suggestion(QStringLiteral("b")), appID, PaletteColor::coral);
    SuggestionCard otherApp(state(), suggestion(QStringLiteral("a")), otherID, PaletteColor::coral);
    // This is 101|a: second differs in the rule key and otherApp, 202|a, only in the app, so both
    // halves of the key have to match.
    state().setFlashCard(appID + QStringLiteral("|a"));

    // The pixel just inside the left edge, halfway down: the full teal only on a 2-point border.
    const auto edge = [](SuggestionCard& card) {
        // Fixes the height at 300 so that y = 150 is halfway. grab() paints the card without it
        // being shown.
        card.resize(500, 300);
        return card.grab().toImage().pixelColor(1, 150);
    };
    const QColor teal = Palette::teal();
    EXPECT_TRUE(first.flashed());
    EXPECT_EQ(edge(first).rgb(), teal.rgb());
    for (SuggestionCard* card : {&second, &otherApp}) {
        EXPECT_FALSE(card->flashed());
        EXPECT_NE(edge(*card).rgb(), teal.rgb());
    }
}

TEST_F(SuggestionsPageTest, TheHighlightFadesWhenTheFlashEnds)
{
    start(derived({}));
    SuggestionCard card(state(), suggestion(QStringLiteral("a")), appID, PaletteColor::coral);
    card.resize(500, 300);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Taken before any flash, as the colour that both passes must return to.
    const QRgb rest = card.grab().toImage().pixelColor(1, 150).rgb();
    // With reduced motion the amount drops from 1 to 0 at once; otherwise it goes through the
    // fade.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        Motion::setReduced(reduced);
        state().setFlashCard(appID + QStringLiteral("|a"));
        EXPECT_DOUBLE_EQ(card.flashAmount(), 1.0);
        state().setFlashCard(std::nullopt);
        if (!reduced) {
            // It fades over 0.6 s from the full highlight, and ends on the card's own border.
            EXPECT_EQ(card.flashFade()->state(), QAbstractAnimation::Running);
            EXPECT_EQ(card.flashFade()->duration(), Animation::fadeOutMs);
            EXPECT_GT(card.flashAmount(), 0.9);
            // Jumps to the end of the fade rather than waiting for it.
            card.flashFade()->setCurrentTime(Animation::fadeOutMs);
        }
        EXPECT_DOUBLE_EQ(card.flashAmount(), 0.0);
        EXPECT_EQ(card.grab().toImage().pixelColor(1, 150).rgb(), rest);
    }
    // The setting is global and the last pass left it on, so later tests would run without fades.
    Motion::setReduced(false);
}

TEST_F(SuggestionsPageTest, HidingRemovesTheCardAndShowAgainBringsBackThisAppsOnly)
{
    const Finding mine{appID, {suggestion(QStringLiteral("a")), suggestion(QStringLiteral("b"))}};
    const Finding other{otherID, {suggestion(QStringLiteral("a"))}};
    openTab(derived({mine, other}));
    EXPECT_EQ(cardKeys(), QStringList({QStringLiteral("101|a"), QStringLiteral("101|b")}));
    EXPECT_TRUE(hiddenText().isEmpty());

    click(button(cardOf(QStringLiteral("101|a")), "hideForApp"));
    EXPECT_EQ(cardKeys(), QStringList{QStringLiteral("101|b")});
    EXPECT_EQ(hiddenText(), QStringLiteral("1 suggestion hidden"));

    // The last one shown: the hidden line stays alone, with no empty state.
    click(button(cardOf(QStringLiteral("101|b")), "hideForApp"));
    EXPECT_TRUE(cardKeys().isEmpty());
    EXPECT_EQ(hiddenText(), QStringLiteral("2 suggestions hidden"));
    EXPECT_FALSE(shownPage()->findChild<QWidget*>(QStringLiteral("suggestionsEmptyState")));

    // The same rule of another app is still shown there.
    showApp(otherID);
    EXPECT_EQ(cardKeys(), QStringList{QStringLiteral("202|a")});
    // Hidden as well, so that the last check can prove that Show again on 101 clears only the keys
    // of 101.
    click(button(cardOf(QStringLiteral("202|a")), "hideForApp"));
    showApp(appID);

    click(button(shownPage(), "showAgain"));
    EXPECT_EQ(cardKeys(), QStringList({QStringLiteral("101|a"), QStringLiteral("101|b")}));
    EXPECT_FALSE(shownPage()->findChild<QWidget*>(QStringLiteral("hiddenSuggestionsLine")));
    EXPECT_EQ(controller->d().dismissed, QSet<QString>{QStringLiteral("202|a")});
}

TEST_F(SuggestionsPageTest, CopiesThePromptWithTheAppsNameOrItsAppleID)
{
    storeApp(appID, QStringLiteral("Photo Fix"));
    const Suggestion ipad = suggestion(QStringLiteral("listing.ipad"));
    const Suggestion words = suggestion(QStringLiteral("listing.searchWords"));
    openTab(derived({Finding{appID, {ipad}}, Finding{QStringLiteral("303"), {words}}}));

    QAbstractButton* copy = button(shownPage(), "copyPrompt");
    // Overwrites whatever the clipboard held, so the check passes only if the click wrote to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("left over"));
    click(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), suggestionPrompt(ipad, QStringLiteral("Photo Fix")));
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));

    // Leaving the tab and coming back builds new actions.
    state().setTab(AppTab::nextVersion);
    state().setTab(AppTab::suggestions);
    QCoreApplication::processEvents();
    EXPECT_EQ(button(shownPage(), "copyPrompt")->text(), QStringLiteral("Copy prompt for AI"));

    // An app missing from the store is named by its Apple ID.
    showApp(QStringLiteral("303"));
    click(button(shownPage(), "copyPrompt"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), suggestionPrompt(words, QStringLiteral("303")));
}

TEST_F(SuggestionsPageTest, WhatTheUserDidOnTheCardsSurvivesANewPublishedValue)
{
    // Three cards, one for each thing to be kept: an open draft row, an unfolded language list and
    // a copied prompt.
    Suggestion words = suggestion(QStringLiteral("listing.searchWords"));
    words.search = test::sevenLanguages();
    const Finding finding{appID, {addressed(QStringLiteral("listing.ipad")), words,
                                  suggestion(QStringLiteral("reviews.reply"))}};
    openTab(derived({finding}));
    const auto cardWith = [this](const QString& ruleKey) { return cardOf(appID + u'|' + ruleKey); };
    click(button(cardWith(QStringLiteral("reviews.reply")), "copyPrompt"));
    // The toggle belongs to the evidence, so the evidence has to be built before the toggle can be
    // clicked.
    cardWith(QStringLiteral("listing.searchWords"))->buildEvidence();
    click(button(cardWith(QStringLiteral("listing.searchWords")), "toggle"));
    click(button(shownPage(), "foldedDraftLabel"));
    const auto expectKept = [&](bool kept) {
        SuggestionCard* copied = cardWith(QStringLiteral("reviews.reply"));
        SuggestionCard* languages = cardWith(QStringLiteral("listing.searchWords"));
        ASSERT_TRUE(copied && languages);
        languages->buildEvidence();
        EXPECT_EQ(button(copied, "copyPrompt")->text(),
                  kept ? QStringLiteral("Copied") : QStringLiteral("Copy prompt for AI"));
        // Other cards copied nothing.
        EXPECT_EQ(button(languages, "copyPrompt")->text(), QStringLiteral("Copy prompt for AI"));
        EXPECT_EQ(button(languages, "toggle")->text(),
                  kept ? QStringLiteral("Show fewer") : QStringLiteral("Show all 7 languages"));
        EXPECT_EQ(languages->findChild<SearchWordsView*>()->model().shownRows().size(), kept ? 7 : 6);
    };
    expectKept(true);

    // The next sync's value, with the same suggestions now dated: a page of new widgets.
    const QPointer<SuggestionsPage> before = shownPage();
    Derived next = derived({finding});
    next.progress.insert(appID + QStringLiteral("|reviews.reply"),
                         SuggestionProgressEntry{Suggestion::Progress::open, QDateTime::currentDateTimeUtc().addDays(-3)});
    publish(next);
    // The QPointer is null by now if the old page was deleted, where a raw pointer might equal a
    // new page at the same address.
    ASSERT_NE(shownPage(), before.data());
    expectKept(true);
    // The opened addressed card stays open: its card key lives in the dashboard's state.
    auto* draftRow = qobject_cast<DraftCardRow*>(shownPage()->rowFor(QStringLiteral("listing.ipad")));
    ASSERT_TRUE(draftRow);
    EXPECT_TRUE(draftRow->isOpen());

    // The copy is the card's, whichever way its actions stand, for the next value too.
    state().setDetailWidth(899);
    EXPECT_EQ(button(cardWith(QStringLiteral("reviews.reply")), "copyPrompt")->text(), QStringLiteral("Copied"));
    publish(next);
    EXPECT_EQ(button(cardWith(QStringLiteral("reviews.reply")), "copyPrompt")->text(), QStringLiteral("Copied"));
    state().setDetailWidth(1200);

    // Leaving the tab and coming back builds the cards anew.
    state().setTab(AppTab::nextVersion);
    state().setTab(AppTab::suggestions);
    QCoreApplication::processEvents();
    // The copied label and the unfolded list last from value to value but end with the visit to
    // the tab.
    expectKept(false);
}

TEST_F(SuggestionsPageTest, OneDismissalBuildsThePageOnce)
{
    openTab(derived({Finding{appID, {suggestion(QStringLiteral("a")), suggestion(QStringLiteral("b"))}}}));
    // Each build puts a new content widget into the page's scroll area.
    struct Builds : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The name is read as the child arrives, so the count depends on the content widget
            // being named before it is put in.
            if (event->type() == QEvent::ChildAdded &&
                static_cast<QChildEvent*>(event)->child()->objectName() == QStringLiteral("appPageContent"))
                ++count;
            return false;
        }
    } builds;
    // Installed after openTab(), so the first build is not counted. The viewport is watched
    // because QScrollArea makes its widget a child of it.
    m_page->scrollArea()->viewport()->installEventFilter(&builds);
    click(button(cardOf(QStringLiteral("101|a")), "hideForApp"));
    EXPECT_EQ(cardKeys(), QStringList{QStringLiteral("101|b")});
    EXPECT_EQ(builds.count, 1);
}

TEST_F(SuggestionsPageTest, RowsAreFoundByRuleKeyInEitherGroupAndOpenAndFold)
{
    openTab(derived({Finding{appID, {addressed(QStringLiteral("listing.ipad")), suggestion(QStringLiteral("reviews.reply"))}}}));
    // This pointer stays good through the test: opening and folding change the row in place and do
    // not rebuild the page.
    SuggestionsPage* page = shownPage();
    auto* draftRow = qobject_cast<DraftCardRow*>(page->rowFor(QStringLiteral("listing.ipad")));
    ASSERT_TRUE(draftRow);
    EXPECT_TRUE(qobject_cast<SuggestionCard*>(page->rowFor(QStringLiteral("reviews.reply"))));
    EXPECT_EQ(m_page->cardFor(QStringLiteral("listing.ipad")), draftRow);
    EXPECT_EQ(m_page->cardFor(QStringLiteral("reviews.reply")), page->rowFor(QStringLiteral("reviews.reply")));
    EXPECT_FALSE(page->rowFor(QStringLiteral("nothing")));

    EXPECT_FALSE(draftRow->isOpen());
    click(button(draftRow, "foldedDraftLabel"));
    EXPECT_EQ(state().openDraftCards(), QSet<QString>{QStringLiteral("101|listing.ipad")});
    EXPECT_TRUE(draftRow->isOpen());
    auto* card = qobject_cast<SuggestionCard*>(draftRow->content());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->model().addressed->text, QStringLiteral("Addressed in 2.2 (draft): goes live with it."));

    click(button(card, "foldButton"));
    EXPECT_TRUE(state().openDraftCards().isEmpty());
    EXPECT_FALSE(draftRow->isOpen());
    EXPECT_EQ(page->rowFor(QStringLiteral("listing.ipad")), draftRow);
}

TEST_F(SuggestionsPageTest, TitlesShowLiterally)
{
    // Read as rich text this would show a bold x and lose its tags.
    const QString markup = QStringLiteral("<b>x</b>");
    openTab(derived({Finding{appID, {addressed(QStringLiteral("listing.ipad"), markup),
                                     suggestion(QStringLiteral("reviews.reply"), markup)}}}));
    for (const char* name : {"foldedDraftTitle", "cardTitle"}) {
        SCOPED_TRACE(name);
        const auto* label = shownPage()->findChild<PlainLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), markup);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

TEST_F(SuggestionsPageTest, HiddenOnlyThenShowAgainReturnsTheSuggestionToItsGroup)
{
    Derived d = derived({Finding{appID, {suggestion(QStringLiteral("reviews.reply"))}}});
    d.dismissed = {QStringLiteral("101|reviews.reply")};
    // derived() put the suggestion in findings as well, so this has to run after dismissed is set
    // to take it out.
    d.applyDismissals();
    openTab(d);
    EXPECT_TRUE(cardKeys().isEmpty());
    EXPECT_EQ(hiddenText(), QStringLiteral("1 suggestion hidden"));
    EXPECT_FALSE(shownPage()->findChild<QWidget*>(QStringLiteral("toDoHeader")));

    click(button(shownPage(), "showAgain"));
    EXPECT_EQ(cardKeys(), QStringList{QStringLiteral("101|reviews.reply")});
    EXPECT_TRUE(shownPage()->findChild<QWidget*>(QStringLiteral("toDoHeader")));
    EXPECT_TRUE(hiddenText().isEmpty());
}

TEST_F(SuggestionsPageTest, NothingAtAllShowsTheEmptyState)
{
    // The empty state needs an app with nothing found; when all is hidden, the hidden line stands
    // instead.
    openTab(derived({}));
    EXPECT_TRUE(shownPage()->findChild<QWidget*>(QStringLiteral("suggestionsEmptyState")));
    EXPECT_FALSE(shownPage()->findChild<QWidget*>(QStringLiteral("hiddenSuggestionsLine")));
}

} // namespace
} // namespace qf
