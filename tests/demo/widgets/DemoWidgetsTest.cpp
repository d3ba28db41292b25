/*
 * Drives the demo's widgets without starting another process: the way in, the banner that leads
 * out, the sheet shown meanwhile and the sample card. The banner and the entry block take a
 * relaunch function, and the tests pass one that keeps the failure handler, so they can play a
 * failed start whenever they like. Quitting goes through the process-wide relaunch hook, which
 * here only counts. The last test saves pictures of the widgets in both looks.
 */
#include "demo/DemoBanner.h"
#include "demo/DemoEntryBlock.h"
#include "demo/OpeningSheet.h"
#include "demo/WelcomePreview.h"
#include "platform/Settings.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/PlainLabel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

// A relaunch that records its failure handler and starts nothing.
struct RecordedRelaunch
{
    int calls = 0;
    RelaunchFailure onFailure;

    // The returned function points back at this record, so the button may be pressed only while
    // the record lives. Each press replaces the stored handler; onFailure belongs to the latest
    // one.
    Relaunch function()
    {
        return [this](RelaunchFailure handler) {
            ++calls;
            onFailure = std::move(handler);
        };
    }
};

class DemoWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // There is no program to start here; the hook that matters is the last, which turns a quit
        // into a count.
        setRelaunchHooksForTesting({QByteArray(), std::chrono::milliseconds(90'000), [this] { ++quits; }});
        window.resize(900, 600);
        window.show();
    }
    void TearDown() override { setRelaunchHooksForTesting({}); }

    // Sends Escape and a close request; the sheet must still be up.
    static void tryToDismiss(OpeningSheet& sheet)
    {
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCloseEvent close;
        // Delivered directly, as a window manager's close would arrive, and handled before the
        // call returns. The events processed next let anything it queued take effect before the
        // caller looks at the sheet.
        QCoreApplication::sendEvent(&sheet, &close);
        QCoreApplication::processEvents();
    }

    TempHome home;
    QWidget window;
    int quits = 0;
};

TEST_F(DemoWidgetsTest, LeavingShowsTheSheetAtOnceAndQuitsWhenTheNewCopyCantOpen)
{
    RecordedRelaunch relaunch;
    // The window owns the banner, so the test doesn't delete it.
    auto* banner = new DemoBanner(&window, relaunch.function());
    banner->show();
    EXPECT_FALSE(banner->leaving());

    banner->leaveButton()->click();
    EXPECT_TRUE(banner->leaving());
    EXPECT_EQ(relaunch.calls, 1);
    OpeningSheet* sheet = banner->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->title(), QStringLiteral("Opening Quillfen…"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // With both ends at 0 a progress bar shows that it is busy, not how far it has come.
    EXPECT_EQ(sheet->progress()->minimum(), 0);
    EXPECT_EQ(sheet->progress()->maximum(), 0);
    EXPECT_EQ(sheet->width(), 380);

    tryToDismiss(*sheet);
    EXPECT_TRUE(sheet->isVisible());

    // Whatever the reason, a demo that can't hand over ends.
    relaunch.onFailure(QStringLiteral("No such file or directory"));
    EXPECT_FALSE(sheet && sheet->isVisible());
    EXPECT_EQ(quits, 0); // queued behind the current event
    // The count is reached only once the event loop runs, so the test has to spin for it.
    EXPECT_TRUE(spinUntil([&] { return quits == 1; }, 2000));
}

TEST_F(DemoWidgetsTest, OpeningTheDemoAsksTheNextStartForItAndAFailureTakesThatBack)
{
    RecordedRelaunch relaunch;
    auto* block = new DemoEntryBlock(&window, relaunch.function());
    block->show();
    EXPECT_TRUE(block->failureLabel()->isHidden());

    block->openButton()->click();
    ASSERT_TRUE(block->sheet());
    EXPECT_TRUE(block->sheet()->isVisible());
    EXPECT_EQ(block->sheet()->title(), QStringLiteral("Opening the demo…"));
    // The request is stored on the press, before any outcome is known, because the new copy reads
    // it as it starts.
    EXPECT_EQ(Settings().boolean(QStringLiteral("openDemo")), true);
    tryToDismiss(*block->sheet());
    EXPECT_TRUE(block->sheet()->isVisible());

    relaunch.onFailure(QStringLiteral("Permission denied"));
    // The key is removed, not set to false, so the settings hold no trace of the attempt.
    EXPECT_FALSE(Settings().contains(QStringLiteral("openDemo")));
    EXPECT_TRUE(spinUntil([&] { return !block->sheet() || !block->sheet()->isVisible(); }, 2000));
    EXPECT_FALSE(block->failureLabel()->isHidden());
    EXPECT_EQ(block->failureLabel()->text(), QStringLiteral("Couldn't open the demo: Permission denied"));
    // Failing to enter leaves the user in a working application. The banner, in the same
    // situation, quits.
    EXPECT_EQ(quits, 0);

    // The next press starts clean.
    block->openButton()->click();
    // The old message is cleared on the press itself; otherwise it would stand there during the
    // new attempt.
    EXPECT_TRUE(block->failureLabel()->isHidden());
    EXPECT_TRUE(block->failureLabel()->text().isEmpty());
    EXPECT_EQ(relaunch.calls, 2);
}

// Every text the preview shows, in layout order.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        // A FittedLabel is looked for separately because the cast to QLabel doesn't cover it.
        // Widgets of other kinds add nothing to the list.
        if (const auto* label = qobject_cast<const QLabel*>(child))
            texts << label->text();
        else if (const auto* fitted = qobject_cast<const FittedLabel*>(child))
            texts << fitted->text();
    }
    return texts;
}

TEST_F(DemoWidgetsTest, ThePreviewShowsItsFiguresAsWrittenInAnyLocale)
{
    // A default-constructed QLocale takes the default of the moment, which keeps the old one for
    // putting back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Built while German is the default, which would turn 1,284 into 1.284 and 4.7 into 4,7 if the
    // figures were formatted by locale. The default is restored right after, so what is tested is
    // the text set during construction.
    WelcomePreview preview;
    QLocale::setDefault(before);
    const QStringList texts = shownTexts(preview);
    for (const char* expected :
         {"EXAMPLE", "What Quillfen shows for one app", "Proceeds, 30 days", "€1,284", "12%", "First-time downloads",
          "3,969", "8%", "Rating", "4.7", "1,220 ratings", "Room for more search words in Japanese",
          "Japan · 83 downloads in 90 days. Search looks at the name, the subtitle and a hidden list of keywords.",
          "Hidden list of keywords", "about 4 more words",
          "After the next version goes live, Quillfen compares downloads before and after."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(preview.accessibleName().contains(QStringLiteral("€1,284")));
    // The card is an illustration: no part of it may stop the Tab key on its way through the page.
    for (const QWidget* child : preview.findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus);
}

TEST_F(DemoWidgetsTest, TheTilesShareTheWidthAndTheBarFillsItsShareAtEveryWidth)
{
    for (const int width : {500, 1000}) {
        SCOPED_TRACE(width);
        WelcomePreview preview;
        preview.show();
        fitToWidth(preview, width);
        const QList<QWidget*> tiles = preview.tiles();
        ASSERT_EQ(tiles.size(), 3);
        for (const QWidget* tile : tiles)
            EXPECT_NEAR(tile->width(), tiles.front()->width(), 1);
        // The card's padding of 18 on both sides and two gaps of 10 come off the width. At 500
        // that leaves 444, or 148 a tile; the further 3 allow for rounding, so the tiles must add
        // up to more than 441.
        EXPECT_GT(tiles.front()->width() * 3, width - 2 * 18 - 2 * 10 - 3);
        const KeywordBar* bar = preview.keywordBar();
        // The fill is 61% of the bar whatever its width: 244 of 400, give or take a pixel.
        EXPECT_NEAR(bar->fillRect().width(), bar->width() * 0.61, 1);
        // The bar spans its column: from the end of the icon tile to the card's padding.
        EXPECT_EQ(bar->mapTo(&preview, QPoint(bar->width(), 0)).x(), width - 18 - 16);
        // Nothing of a tile's figure row spills out of it.
        for (const QWidget* tile : tiles) {
            for (const QWidget* child : tile->findChildren<QWidget*>()) {
                // A child's position is relative to its own parent, which may lie deeper in the
                // tile, so it is mapped to the tile before the two are compared.
                const QRect inTile(child->mapTo(tile, QPoint(0, 0)), child->size());
                EXPECT_TRUE(tile->rect().contains(inTile)) << child->metaObject()->className();
            }
        }
    }
}

TEST_F(DemoWidgetsTest, Screenshots)
{
    inLightAndDark([&](const QString& look) {
        for (const int width : {640, 1200}) {
            QWidget frame;
            // The banner needs a relaunch function, but nobody presses its button here.
            auto* banner = new DemoBanner(&frame, [](RelaunchFailure) {});
            frame.resize(width, banner->sizeHint().height());
            banner->resize(frame.size());
            frame.show();
            saveScreenshot(frame, QStringLiteral("banner-%1-%2").arg(look).arg(width));
        }
        for (const QString& title : {QStringLiteral("Opening Quillfen…"), QStringLiteral("Opening the demo…")}) {
            OpeningSheet sheet(title);
            sheet.show();
            // The first letter after "Opening " tells the two titles apart and gives the file its
            // name.
            saveScreenshot(sheet, QStringLiteral("sheet-%1-%2").arg(look, title.startsWith(QStringLiteral("Opening Q"))
                                                                               ? QStringLiteral("leaving")
                                                                               : QStringLiteral("entering")));
        }
        for (const int width : {500, 1000}) {
            WelcomePreview preview;
            preview.show();
            fitToWidth(preview, width);
            saveScreenshot(preview, QStringLiteral("preview-%1-%2").arg(look).arg(width));
        }
        for (const bool failed : {false, true}) {
            RecordedRelaunch relaunch;
            QWidget page;
            auto* block = new DemoEntryBlock(&page, relaunch.function());
            page.show();
            // The failed state is reached the way a user would reach it, by a press and then a
            // failure, so the picture shows the real message. Processing events lets the sheet
            // close first.
            if (failed) {
                block->openButton()->click();
                relaunch.onFailure(QStringLiteral("No such file or directory"));
                QCoreApplication::processEvents();
            }
            for (const int width : {500, 1000}) {
                block->resize(width, 100);
                // The text wraps, so the height depends on the width. The width is set first, then
                // the height the layout needs for it, and the page is cut to the same size so the
                // picture has no spare margin.
                block->resize(width, block->layout()->totalHeightForWidth(width));
                page.resize(block->size());
                saveScreenshot(page, QStringLiteral("entry-%1-%2-%3")
                                         .arg(look, failed ? QStringLiteral("failed") : QStringLiteral("ready"))
                                         .arg(width));
            }
        }
    });
}

} // namespace
} // namespace qf
