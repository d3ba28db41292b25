/*
 * Checks the panel that lists what could go into an app's next version, from picking the fixable
 * suggestions to the header, rows and click behaviour. Suggestions are built with or without a
 * draft status, turned into widgets by the fixture, and read back through object names, so
 * renaming a child widget breaks the lookups here. The hover tests send enter and leave events by
 * hand and wait for the row's scale to settle; one compares grabbed pixels to judge how sharp the
 * text is. Reduced motion is a global switch and has to be put back after use.
 */
#include "dashboard/support/DashboardFixture.h"
#include "support/Screenshot.h"

#include "dashboard/nextversion/FlatRowButton.h"
#include "dashboard/nextversion/NextVersionPanel.h"
#include "dashboard/nextversion/StatusGlyph.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QEnterEvent>
#include <QHash>
#include <QLayout>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Findings, stored apps and the keys of open draft cards are all matched by this id.
const QString appID = QStringLiteral("101");

// `leftOf` is the number of things left, then the total: {1, 2} means one of two is still to do.
// Without it the suggestion has no draft status at all, which is not the same as nothing done.
Suggestion suggestion(const QString& key, std::optional<std::pair<int, int>> leftOf = std::nullopt)
{
    Suggestion s;
    s.key = key;
    s.title = QStringLiteral("Fix ") + key;
    if (leftOf)
        s.draft = Brain::DraftStatus{QStringLiteral("2.4"), QStringLiteral("draft"), leftOf->first, leftOf->second, {}};
    return s;
}

QString textOf(QWidget* parent, const char* name)
{
    auto* label = parent->findChild<PlainLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// The status icon of a row: the icon set's symbol, or the drawn glyph, with its colour.
QString iconOf(QWidget* row)
{
    // Two unrelated widget classes share this object name, so the class found decides how the icon
    // is described. A row without the icon falls through both casts and gives "none".
    QWidget* icon = row->findChild<QWidget*>(QStringLiteral("draftStatusIcon"));
    if (auto* symbol = qobject_cast<SymbolIcon*>(icon))
        return symbol->symbol() == Symbol::checkCircle ? QStringLiteral("check") : QStringLiteral("other symbol");
    auto* glyph = qobject_cast<StatusGlyph*>(icon);
    if (!glyph)
        return QStringLiteral("none");
    // Only teal is told apart; a glyph in another colour is reported as secondary.
    const QString colour = glyph->color() == PaletteColor::teal ? QStringLiteral(" teal") : QStringLiteral(" secondary");
    return (glyph->kind() == StatusGlyph::Kind::halfCircle ? QStringLiteral("half") : QStringLiteral("dashed")) + colour;
}

class NextVersionPanelTest : public test::DashboardFixture
{
protected:
    void SetUp() override
    {
        // The base class sets up first, and the dashboard is made before a test body asks for
        // `state()`.
        DashboardFixture::SetUp();
        makeDashboard();
    }

    std::unique_ptr<QWidget> summary(const std::optional<NextVersion>& version, const QList<Suggestion>& fixable)
    {
        // The count comes from the same list as the rows, so header and rows can't disagree. The
        // new widget has no parent here, so the unique_ptr owns it.
        std::unique_ptr<QWidget> widget(nextVersionSummary(state(), version, addressedCount(fixable), fixable, appID));
        widget->resize(700, widget->sizeHint().height());
        return widget;
    }

    static Derived withFinding(QList<Suggestion> suggestions)
    {
        // The other app's finding comes first and has a listing suggestion of its own. Code that
        // took the first finding without looking at the app would therefore be caught.
        Derived d;
        d.findings = {Finding{QStringLiteral("other"), {suggestion(QStringLiteral("listing.ipad"))}},
                      Finding{appID, std::move(suggestions)}};
        return d;
    }
};

TEST_F(NextVersionPanelTest, AVersionInPreparationShowsHowFarItGoes)
{
    // One suggestion for each state: nothing left of 1, one left of 2, and 3 left of 3. Only the
    // first counts as addressed, hence "1 of 3".
    const QList<Suggestion> fixable{suggestion(QStringLiteral("listing.ipad"), std::pair{0, 1}),
                                    suggestion(QStringLiteral("listing.preview"), std::pair{1, 2}),
                                    suggestion(QStringLiteral("localization.missing"), std::pair{3, 3})};
    const auto widget = summary(NextVersion{QStringLiteral("2.4"), QStringLiteral("draft"), QStringLiteral("v1")}, fixable);
    EXPECT_EQ(textOf(widget.get(), "nextVersionHeader"), QStringLiteral("Next version: 2.4 \u00b7 draft \u00b7 1 of 3 addressed"));
    QWidget* track = widget->findChild<QWidget*>(QStringLiteral("addressedTrack"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->size(), QSize(320, 6));
    // The fill is painted: a third of the track's width is teal, the rest is not.
    const QImage image = track->grab().toImage();
    // A grab is in device pixels, so positions are scaled by the ratio before they are read.
    // Height 3 is the middle of the 6 high track.
    const qreal ratio = image.devicePixelRatio();
    const auto teal = [&](int x) { return image.pixelColor(int(x * ratio), int(3 * ratio)) == Palette::teal(); };
    // A third of 320 is about 107: 50 and 100 lie in the fill, 115 and 250 beyond it.
    EXPECT_TRUE(teal(50));
    EXPECT_TRUE(teal(100));
    EXPECT_FALSE(teal(115));
    EXPECT_FALSE(teal(250));

    const auto rows = widget->findChildren<FlatRowButton*>(QStringLiteral("nextVersionRow"));
    ASSERT_EQ(rows.size(), 3);
    const QStringList expected[] = {{QStringLiteral("check"), QStringLiteral("addressed")},
                                    {QStringLiteral("half teal"), QStringLiteral("1 of 2 done")},
                                    {QStringLiteral("dashed secondary"), QStringLiteral("still open")}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((QStringList{iconOf(rows[i]), textOf(rows[i], "nextVersionRowStatus")}), expected[i]) << i;
        EXPECT_EQ(rows[i]->toolTip(), QStringLiteral("Open this suggestion in Suggestions"));
        EXPECT_EQ(textOf(rows[i], "nextVersionRowTitle"), fixable[i].title);
    }
    // With a version already under way there is no hint on how to start one.
    EXPECT_EQ(textOf(widget.get(), "nextVersionStart"), QStringLiteral("<none>"));
}

TEST_F(NextVersionPanelTest, WithoutAVersionItSaysHowToStartOne)
{
    storeApp(appID, QStringLiteral("Photo & Co"));
    storeApp(QStringLiteral("202"), QStringLiteral("Other"));
    // The hint takes the app's name from the state's apps, so they have to be set before the
    // widget is built. The second app makes sure the name is looked up by id.
    state().setApps(context->fetch<TrackedApp>());
    const auto widget = summary(std::nullopt, {suggestion(QStringLiteral("listing.searchWords"))});
    EXPECT_EQ(textOf(widget.get(), "nextVersionHeader"),
              QStringLiteral("No version in preparation \u00b7 1 thing could go into your next one"));
    EXPECT_EQ(widget->findChild<QWidget*>(QStringLiteral("addressedTrack")), nullptr);
    auto* row = widget->findChild<FlatRowButton*>(QStringLiteral("nextVersionRow"));
    EXPECT_EQ(iconOf(row), QStringLiteral("dashed secondary"));
    EXPECT_EQ(textOf(row, "nextVersionRowStatus"), QString());
    EXPECT_EQ(textOf(widget.get(), "nextVersionStart"),
              QStringLiteral("Start a new version in App Store Connect \u203a Photo & Co (the + next to the platform); "
                             "Quillfen checks it at each sync."));

    // A second suggestion changes "1 thing" to "2 things".
    const auto two = summary(std::nullopt, {suggestion(QStringLiteral("listing.ipad")), suggestion(QStringLiteral("listing.preview"))});
    EXPECT_EQ(textOf(two.get(), "nextVersionHeader"),
              QStringLiteral("No version in preparation \u00b7 2 things could go into your next one"));
}

TEST_F(NextVersionPanelTest, AnAppMissingFromTheAppsIsYourApp)
{
    // No app has been stored, so the id finds no name and the general wording steps in.
    const auto widget = summary(std::nullopt, {suggestion(QStringLiteral("listing.ipad"))});
    EXPECT_TRUE(textOf(widget.get(), "nextVersionStart").contains(QStringLiteral("\u203a your app (the + ")));
}

TEST_F(NextVersionPanelTest, ARowOpensItsSuggestion)
{
    // The first is addressed and the second half done, because a click treats them differently:
    // only the addressed one also has its card opened.
    const QList<Suggestion> fixable{suggestion(QStringLiteral("listing.ipad"), std::pair{0, 1}),
                                    suggestion(QStringLiteral("listing.preview"), std::pair{1, 2})};
    const auto widget = summary(NextVersion{QStringLiteral("2.4"), QStringLiteral("draft"), QStringLiteral("v1")}, fixable);
    widget->show();
    const auto rows = widget->findChildren<FlatRowButton*>(QStringLiteral("nextVersionRow"));
    // An entry from elsewhere is put in beforehand to show that a click adds to the set and
    // doesn't replace it.
    state().setOpenDraftCards({QStringLiteral("9|listing.x")});

    QTest::mouseClick(rows[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(state().tab(), AppTab::suggestions);
    EXPECT_EQ(state().focusCard(), QStringLiteral("listing.preview"));
    // A suggestion with work left is brought into focus, but its key isn't added to the open
    // cards.
    EXPECT_EQ(state().openDraftCards(), QSet<QString>{QStringLiteral("9|listing.x")});

    // Back to the first tab, or the next check of the tab would pass even if the click did
    // nothing.
    state().setTab(AppTab::nextVersion);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(state().tab(), AppTab::suggestions);
    EXPECT_EQ(state().focusCard(), QStringLiteral("listing.ipad"));
    // The key joins app and suggestion with a bar: "101|listing.ipad".
    EXPECT_EQ(state().openDraftCards(), (QSet<QString>{QStringLiteral("9|listing.x"), appID + QStringLiteral("|listing.ipad")}));
}

TEST_F(NextVersionPanelTest, RowsGrowFromTheirLeadingEdgeWhileHovered)
{
    const auto widget = summary(std::nullopt, {suggestion(QStringLiteral("listing.ipad"))});
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    auto* row = widget->findChild<FlatRowButton*>(QStringLiteral("nextVersionRow"));
    ASSERT_TRUE(row);
    // The events go straight to the row, so the test doesn't depend on where the real pointer is.
    const auto pointer = [row](bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), row->mapToGlobal(QPointF(2, 2)));
            QCoreApplication::sendEvent(row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(row, &leave);
        }
    };
    pointer(true);
    // Growing is animated, so the scale is polled for up to three seconds and compared with a
    // tolerance.
    EXPECT_TRUE(test::spinUntil([row] { return qFuzzyCompare(row->currentScale(), 1.06); }, 3000));
    pointer(false);
    EXPECT_TRUE(test::spinUntil([row] { return qFuzzyCompare(row->currentScale(), 1.0); }, 3000));

    // Under reduced motion nothing grows.
    Motion::setReduced(true);
    // The row is back at 1.0 by now, so a scale above that could only come from this new hover.
    pointer(true);
    EXPECT_DOUBLE_EQ(row->currentScale(), 1.0);
    // The setting outlives the test; left on, it would keep the rows of the hover test below from
    // growing.
    Motion::setReduced(false);
}

// How crisp the text in the area is: of the pixels the text marks, the share drawn in (nearly)
// full ink. A bitmap of the text scaled up spreads each edge over more pixels, so the share drops.
double crispness(const QImage& image, const QRect& area)
{
    // Counts how often each grey occurs; both the background and the ink are then found from the
    // counts, so no colours need to be passed in.
    QHash<int, int> greys;
    // The last row and column belong to a QRect, hence `<=`.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++greys[qGray(image.pixel(x, y))];
    // The most common grey is the background; the farthest from it, the ink.
    int background = 0;
    // A grey that doesn't occur counts as 0, so the starting value gives way to the first grey
    // found.
    for (auto it = greys.cbegin(); it != greys.cend(); ++it)
        if (it.value() > greys.value(background))
            background = it.key();
    // This is a distance from the background, not a grey, so light text on dark works as well as
    // dark on light.
    int ink = 0;
    for (auto it = greys.cbegin(); it != greys.cend(); ++it)
        ink = std::max(ink, std::abs(it.key() - background));
    int marked = 0;
    int solid = 0;
    for (auto it = greys.cbegin(); it != greys.cend(); ++it) {
        // With a background of 240 and the darkest pixel at 40, the ink distance is 200: greys
        // more than 40 away count as marked, more than 160 away as solid. An evenly coloured area
        // has distance 0, and the lower bound of 1 avoids dividing by it.
        const double depth = double(std::abs(it.key() - background)) / std::max(ink, 1);
        marked += depth > 0.2 ? it.value() : 0;
        solid += depth > 0.8 ? it.value() : 0;
    }
    // 60 solid pixels among 100 marked give 0.6. An area without text gives 0.
    return marked > 0 ? double(solid) / marked : 0;
}

// A row grown under the pointer draws its text anew at the larger size, as sharp as at rest.
TEST_F(NextVersionPanelTest, AHoveredRowsTextStaysSharp)
{
    const auto widget = summary(std::nullopt, {suggestion(QStringLiteral("listing.ipad"))});
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    auto* row = widget->findChild<FlatRowButton*>(QStringLiteral("nextVersionRow"));
    ASSERT_TRUE(row);
    auto* title = row->findChild<QWidget*>(QStringLiteral("nextVersionRowTitle"));
    ASSERT_TRUE(title);
    // Without the keyboard's focus ring round the row.
    row->clearFocus();
    // The title at rest and grown 6 % from the row's leading edge, with a pixel around.
    const QRect rest(title->mapTo(widget.get(), QPoint()), title->size());
    // The row grows from its left edge and vertical middle, so the title's grown place is worked
    // out from this rectangle: a title 20 from the edge moves to 20 × 1.06 = 21.2.
    const QRect rowRect(row->mapTo(widget.get(), QPoint()), row->size());
    const qreal grown = 1.06;
    // Covers the title in both sizes, so the two pictures are measured over the same area. It is
    // rounded outwards, widened by a pixel and then cut to the widget, so no pixel outside the
    // picture is read.
    const QRect area = rest.united(QRectF(rowRect.left() + (rest.left() - rowRect.left()) * grown,
                                          rowRect.center().y() + (rest.top() - rowRect.center().y()) * grown,
                                          rest.width() * grown, rest.height() * grown)
                                       .toAlignedRect())
                           .adjusted(-1, -1, 1, 1)
                           .intersected(widget->rect());

    // Has to be grabbed before the enter event, while the row is still at its normal size.
    const QImage before = widget->grab().toImage();
    test::saveScreenshot(*widget, QStringLiteral("rest"));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), row->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(row, &enter);
    ASSERT_TRUE(test::spinUntil([row] { return qFuzzyCompare(row->currentScale(), 1.06); }, 3000));
    const QImage during = widget->grab().toImage();
    test::saveScreenshot(*widget, QStringLiteral("hovered"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);

    // Without growth both pictures would be the same and the comparison of sharpness would pass
    // without showing anything.
    EXPECT_NE(before.copy(area), during.copy(area)) << "the row didn't grow";
    const double atRest = crispness(before, area);
    const double hovered = crispness(during, area);
    // A floor for the reference: if no text were found at rest, 0 ≥ 0.7 × 0 would hold.
    EXPECT_GT(atRest, 0.2);
    // Text drawn at the larger size keeps most of its solid stems (some fall across pixels at
    // the new size); a bitmap of it scaled up keeps about half.
    EXPECT_GE(hovered, 0.7 * atRest) << "edges at rest " << atRest << ", hovered " << hovered;
}

TEST_F(NextVersionPanelTest, FixableSuggestionsAreTheListingOnesOfTheAppsFirstFinding)
{
    // Keys starting with "listing." or "localization." are kept in their order, and the review one
    // drops out.
    const Derived d = withFinding({suggestion(QStringLiteral("listing.ipad"), std::pair{0, 3}),
                                   suggestion(QStringLiteral("reviews.problem")),
                                   suggestion(QStringLiteral("listing.preview"), std::pair{2, 3}),
                                   suggestion(QStringLiteral("localization.missing"))});
    const QList<Suggestion> fixable = fixableSuggestions(d.findings, appID);
    QStringList keys;
    for (const Suggestion& s : fixable)
        keys.append(s.key);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("listing.ipad"), QStringLiteral("listing.preview"), QStringLiteral("localization.missing")}));
    // Only the first has nothing left. The last has no draft status, which doesn't count as
    // addressed.
    EXPECT_EQ(addressedCount(fixable), 1);

    // The panel finds the suggestions itself from the published data, so publishing comes first.
    publish(d);
    std::unique_ptr<QWidget> panel(nextVersionPanel(state(), appID));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChildren<FlatRowButton*>(QStringLiteral("nextVersionRow")).size(), 3);
    EXPECT_EQ(panel->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
}

TEST_F(NextVersionPanelTest, NoPanelWithoutAListingSuggestion)
{
    // The other app still has a listing suggestion here, and it must not bring up a panel for this
    // one.
    publish(withFinding({suggestion(QStringLiteral("reviews.problem")), suggestion(QStringLiteral("money.priceTest"))}));
    EXPECT_EQ(nextVersionPanel(state(), appID), nullptr);
    publish(Derived());
    // With no findings at all the result is again a null pointer rather than an empty widget, so
    // callers have to check it.
    EXPECT_EQ(nextVersionPanel(state(), appID), nullptr);
}

TEST(DraftStatusTextTest, ByHowMuchIsLeft)
{
    // Takes what is left and the total, while the text tells what is done: 1 left of 4 reads "3 of
    // 4 done".
    const auto status = [](int left, int of) {
        return draftStatusText(Brain::DraftStatus{QStringLiteral("2.4"), QStringLiteral("draft"), left, of, {}});
    };
    EXPECT_EQ(draftStatusText(std::nullopt), QString());
    EXPECT_EQ(status(0, 4), QStringLiteral("addressed"));
    EXPECT_EQ(status(1, 4), QStringLiteral("3 of 4 done"));
    EXPECT_EQ(status(4, 4), QStringLiteral("still open"));
    // More left than the total would give a negative number done, so it reads as still open.
    EXPECT_EQ(status(5, 4), QStringLiteral("still open"));
}

} // namespace
} // namespace qf
