/*
 * Drives the tray item through the controller it follows: the tests set news, status and progress
 * on a SyncController, let the event loop run, and read the menu back as lines of text. Clicks are
 * checked by two counters and by the place the controller is asked to open. The glyph tests
 * measure the icon's shape on its grid and look for the dot's colour in the finished images. The
 * last test saves pictures of both.
 */
#include "app/ChartSailGlyph.h"
#include "app/TrayItem.h"
#include "app/TrayMenuModel.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"
#include "ui/theme/Palette.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace qf {
namespace {

// The two optional values decide where a click leads: neither gives the overview, an app alone
// gives that app with no tab chosen, and both give the app on that tab.
NewsItem news(const QString& id, const QString& text, std::optional<QString> appleID = {},
              std::optional<AppTab> tab = {})
{
    NewsItem item;
    item.id = id;
    item.text = text;
    item.appleID = std::move(appleID);
    item.tab = tab;
    return item;
}

// The tray refers to the controller and its callbacks write to the counters, so it is declared
// after them: it is built last and destroyed first.
class TrayTest : public ::testing::Test
{
protected:
    // Leaving out the second list makes the attention items the whole news. Seen news is set up by
    // passing an empty attention list and a filled second one. The derived values are copied,
    // changed and set back, so the rest of them stay as they were, and the event loop runs so that
    // the menu catches up before it is read.
    void setAttention(const QList<NewsItem>& attention, const QList<NewsItem>& all = {})
    {
        Derived d = sync.d();
        d.attention = attention;
        d.news = all.isEmpty() ? attention : all;
        sync.setD(d);
        QCoreApplication::processEvents();
    }

    // The menu as lines: "text", "(text)" when disabled, "—" for a separator.
    QStringList lines() const
    {
        QStringList out;
        for (const QAction* action : tray.menu()->actions())
            out.push_back(action->isSeparator() ? QStringLiteral("—")
                          : action->isEnabled() ? action->text()
                                                : QLatin1Char('(') + action->text() + QLatin1Char(')'));
        return out;
    }

    // Compares the action's raw text, in which an ampersand is doubled, so such an item must be
    // asked for as "Tips && Tricks". Returns null when nothing matches.
    QAction* action(const QString& text) const
    {
        for (QAction* a : tray.menu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    test::TempHome home;
    SyncController sync;
    int shown = 0;
    int quits = 0;
    TrayItem tray{sync, [this] { ++shown; }, [this] { ++quits; }};
};

TEST_F(TrayTest, NewsBlockAndDotFollowAttention)
{
    sync.setStatus(QStringLiteral("Synced at 3:04 PM"));
    // Seen news alone: nothing above the status line, no dot.
    setAttention({}, {news(QStringLiteral("n0"), QStringLiteral("Old news"))});
    // Without attention items the heading and its separator are missing too, and the status line
    // comes first.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("(Synced at 3:04 PM)"), QStringLiteral("Open Quillfen"),
                                    QStringLiteral("Full sync now"), QStringLiteral("—"),
                                    QStringLiteral("Quit Quillfen")}));
    EXPECT_FALSE(tray.showsDot());

    QList<NewsItem> five;
    for (int i = 1; i <= 5; ++i)
        five.push_back(news(QStringLiteral("n%1").arg(i), QStringLiteral("News %1").arg(i)));
    setAttention(five);
    // Of five items the first three are shown, between a disabled heading and a separator, so the
    // status line is the sixth entry.
    EXPECT_EQ(lines().mid(0, 6), (QStringList{QStringLiteral("(Since you last looked)"), QStringLiteral("News 1"),
                                              QStringLiteral("News 2"), QStringLiteral("News 3"), QStringLiteral("—"),
                                              QStringLiteral("(Synced at 3:04 PM)")}));
    EXPECT_TRUE(tray.showsDot());

    // Outside text shows as written.
    setAttention({news(QStringLiteral("t"), QStringLiteral("Tips & Tricks"))});
    // Entry 0 is the heading. A menu takes a single "&" as the mark of a shortcut letter, so the
    // action doubles it, while the model below keeps the text as written.
    EXPECT_EQ(tray.menu()->actions().at(1)->text(), QStringLiteral("Tips && Tricks"));
    TrayMenuModel model(sync, {}, {});
    EXPECT_EQ(model.entries().at(1).text, QStringLiteral("Tips & Tricks"));
}

TEST_F(TrayTest, StatusLineShowsProgressAndFullSyncWaitsForTheRunningOne)
{
    sync.setSyncing(true);
    sync.setPhaseStarted({QDateTime::currentDateTimeUtc()});
    sync.setSyncProgress(SyncProgress{1, QStringLiteral("Sales"), 0.5});
    sync.setShowProgress(true);
    QCoreApplication::processEvents();
    // Makes sure the controller really reports progress; otherwise the next comparison could pass
    // with an ordinary status. The rest of the wording is left to the controller.
    ASSERT_TRUE(sync.menuStatus().startsWith(QStringLiteral("Syncing · "))) << sync.menuStatus().toStdString();
    EXPECT_EQ(lines().first(), QLatin1Char('(') + sync.menuStatus() + QLatin1Char(')'));
    EXPECT_FALSE(action(QStringLiteral("Full sync now"))->isEnabled());

    // The item has to come back once the sync ends, without the tray being rebuilt by the test.
    sync.setSyncing(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(action(QStringLiteral("Full sync now"))->isEnabled());
    action(QStringLiteral("Open Quillfen"))->trigger();
    action(QStringLiteral("Quit Quillfen"))->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(TrayTest, NewsClicksRequestTheirPlaceAndShowTheWindow)
{
    // Pairs a news item with the place its click must ask for.
    struct Case
    {
        NewsItem item;
        Destination place;
    };
    const QString app = QStringLiteral("42");
    const Case cases[] = {
        {news(QStringLiteral("a"), QStringLiteral("Portfolio news")), {SidebarItem::overview(), std::nullopt}},
        {news(QStringLiteral("b"), QStringLiteral("Usage news"), app, AppTab::usage), {SidebarItem::app(app), AppTab::usage}},
        {news(QStringLiteral("c"), QStringLiteral("App news"), app), {SidebarItem::app(app), std::nullopt}},
    };
    for (const Case& c : cases) {
        // Cleared so that a request left by the case before can't pass for this one's.
        sync.setOpenRequest(std::nullopt);
        setAttention({c.item});
        // The counter runs on through the cases, so each click is measured against its value just
        // before.
        const int before = shown;
        action(c.item.text)->trigger();
        EXPECT_EQ(sync.openRequest(), c.place) << c.item.text.toStdString();
        EXPECT_EQ(shown, before + 1);
    }
}

TEST(ChartSailGlyphTest, PartsSitOnTheirGrid)
{
    // A rectangle of 18 by 16 is the grid's own size, so the path comes out unscaled and the
    // numbers below are grid units.
    const QPainterPath path = ChartSailGlyph::path(QRectF(0, 0, 18, 16));
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    const QList<QPolygonF> parts = path.toSubpathPolygons();
    // Stops here on a different count, since the loop below reads six parts by index.
    ASSERT_EQ(parts.size(), 6);
    // Bounds as x, y, width and height, in the order the path adds its parts. Reordering the
    // drawing means reordering these.
    const QRectF expected[] = {{2, 7, 2.2, 3.5},   {5, 4.8, 2.2, 5.7},     {8, 2.5, 2.2, 8},
                               {11, 0.8, 1.2, 10.6}, {12.9, 2.2, 3.5, 8.3}, {0.8, 11.6, 16.4, 3.2}};
    for (int i = 0; i < 6; ++i) {
        const QRectF bounds = parts[i].boundingRect();
        EXPECT_NEAR(bounds.x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(bounds.y(), expected[i].y(), 1e-9) << i;
        EXPECT_NEAR(bounds.width(), expected[i].width(), 1e-9) << i;
        EXPECT_NEAR(bounds.height(), expected[i].height(), 1e-9) << i;
    }
    // Stretched: x by width / 18, y by height / 16.
    const QRectF wide = ChartSailGlyph::path(QRectF(0, 0, 36, 8)).toSubpathPolygons().at(2).boundingRect();
    // The third part has x 8 and height 8 on the grid: 8 × 36 / 18 = 16 and 8 × 8 / 16 = 4.
    EXPECT_NEAR(wide.x(), 16, 1e-9);
    EXPECT_NEAR(wide.height(), 4, 1e-9);
}

// Looks only at the top left 12 by 10 pixels and stops at the first match. A channel may differ by
// up to 7, so a slightly blended pixel still counts.
bool hasCoral(const QImage& image)
{
    const QColor coral = Palette::color(PaletteColor::coral, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - coral.red()) < 8 && qAbs(c.green() - coral.green()) < 8 &&
                qAbs(c.blue() - coral.blue()) < 8)
                return true;
        }
    return false;
}

TEST(ChartSailGlyphTest, ImagesAreDoubleSizeAndOnlyOneHasTheDot)
{
    const QImage& plain = menuBarImage(false);
    const QImage& dotted = menuBarImage(true);
    EXPECT_EQ(plain.size(), QSize(36, 32));
    EXPECT_EQ(dotted.size(), QSize(36, 32));
    // The same address for the same argument shows that the image is kept and not drawn again on
    // each call.
    EXPECT_EQ(&menuBarImage(true), &dotted);
    EXPECT_FALSE(hasCoral(plain));
    EXPECT_TRUE(hasCoral(dotted));
}

TEST_F(TrayTest, Screenshots)
{
    setAttention({news(QStringLiteral("1"), QStringLiteral("Weather Log 2.4 is live in the App Store")),
                  news(QStringLiteral("2"), QStringLiteral("3 new reviews of Tips & Tricks")),
                  news(QStringLiteral("3"), QStringLiteral("Proceeds passed $1,000 this month"))});
    sync.setStatus(QStringLiteral("Synced at 3:04 PM"));
    QCoreApplication::processEvents();
    test::inLightAndDark([&](const QString& look) {
        QWidget icons;
        auto* layout = new QHBoxLayout(&icons);
        for (const bool dot : {false, true}) {
            // At four times the tray's size, so that the dot and the tile's edge can be judged.
            auto* label = new QLabel;
            // 72 by 64 doubled is 144 by 128, four times the 36 by 32 image along each side.
            label->setPixmap(QPixmap::fromImage(menuBarImage(dot).scaled(QSize(72, 64) * 2, Qt::KeepAspectRatio,
                                                                         Qt::SmoothTransformation)));
            layout->addWidget(label);
        }
        icons.adjustSize();
        test::saveScreenshot(icons, QStringLiteral("images-") + look);
        QMenu* menu = tray.menu();
        // One menu serves both appearances, so it is given the application's current palette and
        // measured again on each pass.
        menu->setPalette(QApplication::palette());
        menu->adjustSize();
        test::saveScreenshot(*menu, QStringLiteral("menu-") + look);
    });
}

} // namespace
} // namespace qf
