/*
 * Tests the tab for an app's next version both as a lone page built from the dashboard's state and
 * inside a shown dashboard, where the note editor takes real focus and key presses. Tests of the
 * tab publish a Derived value first, because what the page shows depends on it, then find widgets
 * by object name or type. Note tests type into the editor and read the result through a second
 * container opened on the store's file, so they prove what was written and not only what is in
 * memory. Publishing again to a live dashboard shows which widgets must survive new data and which
 * must be replaced.
 */
#include "DiffFixtures.h"
#include "dashboard/support/DashboardFixture.h"

#include "dashboard/nextversion/NextVersionTab.h"
#include "dashboard/nextversion/ReleaseNoteEditor.h"
#include "dashboard/nextversion/VersionDiffView.h"
#include "ui/widgets/PlainLabel.h"

#include <QApplication>
#include <QLayout>
#include <QTest>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Shared by the published data and the page under test, so that both speak of the same app.
const QString appID = QStringLiteral("101");

// Only the key tells one suggestion from another here; the title just follows it, as in "Fix
// reviews.problem".
Suggestion listingSuggestion(const QString& key)
{
    Suggestion s;
    s.key = key;
    s.title = QStringLiteral("Fix ") + key;
    return s;
}

// Fills all three maps under the same app, so the page has a version, a diff and one stray text to
// show. A test that wants the stray block gone clears strays before it publishes. The default diff
// is made anew for each call, so a caller may change its copy freely.
Derived withVersion(const QString& version, const QString& id, const Brain::VersionDiff& diff = test::sampleDiff())
{
    Derived d;
    d.nextVersion.insert(appID, NextVersion{version, QStringLiteral("draft"), id});
    d.versionDiffs.insert(appID, diff);
    d.strays.insert(appID, {Brain::Stray{{QStringLiteral("German")}, QStringLiteral("Subtitle"), false, QStringLiteral("a space")}});
    return d;
}

class NextVersionTabTest : public test::DashboardFixture
{
protected:
    // Builds a new page on each call, so a test calls it again after a publish. The height comes
    // from the layout for the given width, because wrapped texts make the height depend on the
    // width. Events run before the page is returned, so that widths read by the tests are those of
    // the finished layout.
    std::unique_ptr<QWidget> page(int width = 900)
    {
        std::unique_ptr<QWidget> widget(nextVersionTab(state(), appID));
        widget->resize(width, widget->layout()->totalHeightForWidth(width));
        widget->show();
        QCoreApplication::processEvents();
        return widget;
    }

    // Searches the whole subtree and returns null when the name is absent, which the tests use to
    // show that a block was not built.
    static QWidget* find(QWidget* in, const char* name) { return in->findChild<QWidget*>(QString::fromLatin1(name)); }

    // The app's Next version tab shown in the dashboard, focused on its note editor.
    ReleaseNoteEdit* openNoteEditor(const Derived& d)
    {
        storeApp(appID, QStringLiteral("Photo Fix"));
        showDashboard();
        publish(d);
        state().setPlace(SidebarItem::app(appID), AppTab::nextVersion);
        QCoreApplication::processEvents();
        // A widget has keyboard focus only in an active window, so the window is activated before
        // the editor asks for focus. Without this, the checks of focus and of saving on a focus
        // change would mean nothing.
        view->activateWindow();
        // This can't be an ASSERT, since that only works in functions returning void. For the same
        // reason a missing editor is returned as null and each caller asserts on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        auto* edit = view->findChild<ReleaseNoteEdit*>();
        if (edit) {
            edit->setFocus();
            QCoreApplication::processEvents();
        }
        return edit;
    }

    // Gives each saved note as "versionID=text". A note with empty text still shows up, as "v24=",
    // so an emptied note can be told from a missing one. The list is sorted because the order of a
    // fetch is not relied on.
    QStringList storedNotes()
    {
        const auto other = ModelContainer::open(home.file(QStringLiteral("Quillfen.store")));
        QStringList notes;
        for (const auto& note : other->makeContext()->fetch<ReleaseNote>())
            notes.append(note->versionID + u'=' + note->text);
        notes.sort();
        return notes;
    }
};

// Goes through three states: nothing checked, a check that left only a suggestion about reviews,
// and a check that also left one about the listing. Only the last brings the panel in place of the
// empty state.
TEST_F(NextVersionTabTest, WithoutAVersionThePanelOrTheEmptyState)
{
    makeDashboard();
    publish(Derived());
    auto widget = page();
    EXPECT_NE(find(widget.get(), "noVersionEmptyState"), nullptr);
    EXPECT_EQ(find(widget.get(), "listingFreshness"), nullptr);
    EXPECT_EQ(find(widget.get(), "releaseNoteSection"), nullptr);

    controller->setCheckedAt({{appID, QDateTime(QDate(2025, 3, 5), QTime(22, 41), Qt::UTC)}});
    Derived d;
    d.findings = {Finding{appID, {listingSuggestion(QStringLiteral("reviews.problem"))}}};
    publish(d);
    widget = page();
    EXPECT_NE(find(widget.get(), "noVersionEmptyState"), nullptr);
    auto* fresh = widget->findChild<PlainLabel*>(QStringLiteral("listingFreshness"));
    ASSERT_NE(fresh, nullptr);
    // Only the start is compared, because the time that follows depends on the locale and zone of
    // the machine; the text as a whole has its own test with both fixed.
    EXPECT_TRUE(fresh->text().startsWith(QStringLiteral("Listing read at ")));

    // The reviews suggestion stays in the list, so the panel that now appears is due to the added
    // listing suggestion alone.
    d.findings.first().suggestions.append(listingSuggestion(QStringLiteral("listing.searchWords")));
    publish(d);
    widget = page();
    EXPECT_EQ(find(widget.get(), "noVersionEmptyState"), nullptr);
    ASSERT_NE(find(widget.get(), "nextVersionPanel"), nullptr);
    EXPECT_NE(find(widget.get(), "nextVersionStart"), nullptr);
}

// The check time is set as in the test above, so the line is absent because of the demo and not
// for want of a check.
TEST_F(NextVersionTabTest, ADemoShowsNoFreshnessLine)
{
    makeDashboard(true);
    controller->setCheckedAt({{appID, QDateTime(QDate(2025, 3, 5), QTime(22, 41), Qt::UTC)}});
    publish(Derived());
    const auto widget = page();
    EXPECT_EQ(find(widget.get(), "listingFreshness"), nullptr);
}

TEST(ListingFreshnessTextTest, ShortTimeInTheLocaleAndZone)
{
    // New York is five hours behind UTC on this day, so 20:41:30 reads 3:41 PM and the seconds are
    // dropped. The narrow no-break space before PM is part of the locale's own time format.
    const std::unique_ptr<icu::TimeZone> newYork(icu::TimeZone::createTimeZone("America/New_York"));
    EXPECT_EQ(listingFreshnessText(QDateTime(QDate(2025, 3, 5), QTime(20, 41, 30), Qt::UTC), icu::Locale("en_US"), *newYork),
              QStringLiteral("Listing read at 3:41\u202fPM \u00b7 the refresh button at the top right reads it again"));
}

// The diff names an unchanged field but has no changed field and no added or removed language.
// Unchanged names alone must not bring up the diff card; a sentence takes its place.
TEST_F(NextVersionTabTest, AVersionWithoutChangesSaysSo)
{
    makeDashboard();
    Brain::VersionDiff none;
    none.languages = 3;
    none.unchanged = {QStringLiteral("Name")};
    publish(withVersion(QStringLiteral("2.4"), QStringLiteral("v24"), none));
    const auto widget = page();
    EXPECT_EQ(find(widget.get(), "versionDiff"), nullptr);
    auto* label = widget->findChild<PlainLabel*>(QStringLiteral("noDiffChange"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("No change on the store page yet, against the live version."));
}

TEST_F(NextVersionTabTest, NarrowBlocksAndAFullWidthDiff)
{
    makeDashboard();
    publish(withVersion(QStringLiteral("2.4"), QStringLiteral("v24")));
    // Wider than the limit of the text blocks, so that the page can tell them apart: stray and
    // note blocks stop at 820 while the diff uses all 1400.
    const auto widget = page(1400);
    EXPECT_EQ(find(widget.get(), "strayCheck")->width(), 820);
    EXPECT_EQ(find(widget.get(), "releaseNoteSection")->width(), 820);
    EXPECT_EQ(find(widget.get(), "versionDiff")->width(), 1400);
    // The expected sentence is made from a copy of the stray in withVersion, so the two must be
    // changed together.
    EXPECT_EQ(widget->findChild<PlainLabel*>(QStringLiteral("straySentence"))->text(),
              (Brain::Stray{{QStringLiteral("German")}, QStringLiteral("Subtitle"), false, QStringLiteral("a space")}.sentence()));
    EXPECT_EQ(widget->findChild<PlainLabel*>(QStringLiteral("strayAdvice"))->text(),
              QStringLiteral("App Store Connect keeps them as typed. Remove them on each language's page of 2.4, then submit."));
    EXPECT_EQ(widget->findChild<PlainLabel*>(QStringLiteral("releaseNoteHint"))->text(),
              QStringLiteral("Only for you; it shows on the 2.4 Summary once it's live."));
    EXPECT_EQ(widget->findChild<ReleaseNoteEdit*>()->placeholderText(),
              QStringLiteral("What's in 2.4 beyond the store page? New features, fixes\u2026"));
    // Nothing has clicked the header, so the tab itself must hand the card over already open.
    EXPECT_TRUE(widget->findChild<VersionDiffView*>()->isOpen());
}

TEST_F(NextVersionTabTest, TypingCreatesOneNoteAndAFocusChangeSavesIt)
{
    ReleaseNoteEdit* edit = openNoteEditor(withVersion(QStringLiteral("2.4"), QStringLiteral("v24")));
    ASSERT_NE(edit, nullptr);
    // The first letter alone creates the note. The test then holds on to that object: if later
    // typing made another one, the held text would stay at "N" and the count would rise to two.
    QTest::keyClicks(edit, QStringLiteral("N"));
    ASSERT_EQ(state().notes().size(), 1u);
    const std::shared_ptr<ReleaseNote> note = state().notes().front();
    EXPECT_EQ(note->versionID, QStringLiteral("v24"));
    QTest::keyClicks(edit, QStringLiteral("ew icons"));
    ASSERT_EQ(state().notes().size(), 1u);
    EXPECT_EQ(note->text, QStringLiteral("New icons"));

    // Losing focus must save at once. The store is read after one round of events, with no wait
    // for the delayed save.
    edit->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(storedNotes(), QStringList{QStringLiteral("v24=New icons")});

    // Clearing keeps the note, with nothing in it; typing goes to the store within half a second.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // The limit is well above the half second, to leave room for a slow machine; the wait ends as
    // soon as the store matches.
    EXPECT_TRUE(test::spinUntil([&] { return storedNotes() == QStringList{QStringLiteral("v24=")}; }, 2000));
}

TEST_F(NextVersionTabTest, TwoVersionsKeepTwoNotes)
{
    ReleaseNoteEdit* edit = openNoteEditor(withVersion(QStringLiteral("2.4"), QStringLiteral("v24")));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("first"));
    // The text "first" has not been saved by the test itself when the version changes, yet it is
    // expected in the store at the end. Switching versions must therefore not drop typing that is
    // still waiting to be saved.
    publish(withVersion(QStringLiteral("2.5"), QStringLiteral("v25")));
    // The editor is looked up again because the one for 2.4 may be gone after the publish.
    edit = view->findChild<ReleaseNoteEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->versionID(), QStringLiteral("v25"));
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("second"));
    // Saves without the delay, so the store can be read on the next line.
    edit->saveNow();
    EXPECT_EQ(storedNotes(), (QStringList{QStringLiteral("v24=first"), QStringLiteral("v25=second")}));
}

TEST_F(NextVersionTabTest, QuittingRightAfterTypingSaves)
{
    ReleaseNoteEdit* edit = openNoteEditor(withVersion(QStringLiteral("2.4"), QStringLiteral("v24")));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("quick"));
    // The signal is raised by name on the application object, so the quit handlers run while the
    // test goes on. A direct connection runs them before the call returns, and no events are
    // processed in between, so only those handlers can have saved the text.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(storedNotes(), QStringList{QStringLiteral("v24=quick")});
}

// A publish must leave the editor alone while the rest of the page changes: same object, same
// focus, same cursor, same undo history. Setting the text again would put the cursor elsewhere and
// clear the undo history, even if the text were equal.
TEST_F(NextVersionTabTest, NewDataWhileTypingKeepsTheEditor)
{
    ReleaseNoteEdit* edit = openNoteEditor(withVersion(QStringLiteral("2.4"), QStringLiteral("v24")));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("hello world"));
    QTextCursor cursor = edit->textCursor();
    // Position 5 is just after "hello", so the comma typed after the publish gives "hello, world"
    // only if the cursor stayed there.
    cursor.setPosition(5);
    edit->setTextCursor(cursor);

    Derived d = withVersion(QStringLiteral("2.4"), QStringLiteral("v24"));
    // Without strays the new page differs visibly from the old one, which proves that the publish
    // reached the tab.
    d.strays.clear();
    publish(d);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->findChild<ReleaseNoteEdit*>(), edit);
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("strayCheck")), nullptr);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->textCursor().position(), 5);
    QTest::keyClicks(edit, QStringLiteral(","));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("hello, world"));
    EXPECT_TRUE(edit->document()->isUndoAvailable());
}

TEST_F(NextVersionTabTest, NewDataKeepsWhatTheDiffCardHasOpen)
{
    storeApp(appID, QStringLiteral("Photo Fix"));
    showDashboard();
    publish(withVersion(QStringLiteral("2.4"), QStringLiteral("v24")));
    state().setPlace(SidebarItem::app(appID), AppTab::nextVersion);
    QCoreApplication::processEvents();
    auto* diff = view->findChild<VersionDiffView*>();
    ASSERT_NE(diff, nullptr);
    // Position 3 is the row of the sample diff that has lines to unfold.
    diff->toggleRow(3);
    Brain::VersionDiff changed = test::sampleDiff();
    // Changes the diff without moving any row, so position 3 still means the same row. The empty
    // unchanged text below then proves that the kept card took the new diff.
    changed.unchanged.clear();
    publish(withVersion(QStringLiteral("2.4"), QStringLiteral("v24"), changed));
    ASSERT_EQ(view->findChild<VersionDiffView*>(), diff);
    EXPECT_EQ(diff->openRows(), QSet<int>{3});
    EXPECT_TRUE(diff->rows().unchangedText().isEmpty());
    // Another version is another card.
    publish(withVersion(QStringLiteral("2.5"), QStringLiteral("v25")));
    EXPECT_TRUE(view->findChild<VersionDiffView*>()->openRows().isEmpty());
}

TEST_F(NextVersionTabTest, TheEditorGrowsWithItsLinesUpToTwelve)
{
    makeDashboard();
    publish(withVersion(QStringLiteral("2.4"), QStringLiteral("v24")));
    const auto widget = page();
    auto* edit = widget->findChild<ReleaseNoteEdit*>();
    EXPECT_EQ(edit->shownLines(), 1);
    const int oneLine = edit->height();
    edit->setPlainText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(edit->shownLines(), 3);
    // Three lines need not be three times as high, since the height may include space around the
    // text that does not grow with it.
    EXPECT_GT(edit->height(), oneLine * 2);
    // Twenty line ends make 21 lines, the last one empty, which is past the limit.
    edit->setPlainText(QStringLiteral("line\n").repeated(20));
    EXPECT_EQ(edit->shownLines(), ReleaseNoteEdit::maxLines);
}

// While empty the field shows its whole prompt, wrapped and grown to hold it, as it holds text.
TEST_F(NextVersionTabTest, AnEmptyEditorShowsItsWholePrompt)
{
    makeDashboard();
    ReleaseNoteEdit edit(state(), QStringLiteral("v24"));
    edit.setPrompt(QStringLiteral("What else happened around Dec 18, 2025?"));
    // Narrow enough to make the prompt wrap; the height is left as it was, for the editor to
    // settle.
    edit.resize(120, edit.height());
    edit.show();
    QCoreApplication::processEvents();
    // Measures the prompt with the editor's own font and text width, in a box so tall that only
    // the width limits it.
    const QRect wrapped = edit.fontMetrics().boundingRect(QRect(0, 0, edit.viewport()->width(), 10000),
                                                          Qt::TextWordWrap, edit.placeholderText());
    // The measured height may miss a whole number of line spacings by a little, so the quotient is
    // rounded and not cut off.
    const int promptLines = int(std::lround(double(wrapped.height()) / edit.fontMetrics().lineSpacing()));
    // Guards the test itself: with a prompt of one line, the next check would pass without any
    // wrapping.
    EXPECT_GE(promptLines, 2);
    EXPECT_EQ(edit.shownLines(), promptLines);
    edit.setPlainText(QStringLiteral("x"));
    EXPECT_EQ(edit.shownLines(), 1) << "typed text takes the prompt's place";
}

} // namespace
} // namespace qf
