#include "KeyFiles.h"

#include "setup/KeyFileDrop.h"
#include "setup/StartBlocks.h"
#include "setup/StartInput.h"
#include "setup/StartPage.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A key file drop in one of its looks, under a caption naming it.
QWidget* dropBox(const QString& caption, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new StartLabel(caption, QStringLiteral("Drag it from your downloads"), box));
    auto* drop = new KeyFileDrop([](const QString&) {}, [](const QString&) {}, {}, box);
    drop->setObjectName(caption);
    column->addWidget(drop);
    return box;
}

// Every onboarding block on one page.
StartPage* galleryPage()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    for (const QString& look : {QStringLiteral("Empty"), QStringLiteral("Targeted"), QStringLiteral("Good file"),
                                QStringLiteral("Bad file")})
        column->addWidget(dropBox(look, content));

    column->addWidget(new StartLabel(QStringLiteral("Issuer ID"), QStringLiteral("Above the keys in Team Keys"), content));
    column->addWidget(new StartInput(Symbol::idBadge, QStringLiteral("57246542-96fe-1a63-e053-0824d011072a"),
                                     QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1"), true, {}, content));
    column->addWidget(new StartLabel(QStringLiteral("Vendor number"), QString(), content));
    column->addWidget(new StartInput(Symbol::storefront, QStringLiteral("85012345"), QString(), false, {}, content));
    column->addWidget(new StartProblem(QStringLiteral("The Issuer ID has 36 characters with four hyphens, like "
                                                      "57246542-96fe-1a63-e053-0824d011072a."),
                                       content));

    auto* link = new HoverButton(Symbol::squareArrowOut, QStringLiteral("Open Team Keys"), content);
    link->setVariant(HoverButton::Variant::bordered);
    link->setAnchor(ScaleAnchor::leading);
    column->addWidget(new StartStep(1, QStringLiteral("Make a temporary **Admin** key in Team Keys."),
                                    {QStringLiteral("Click **Generate API Key**, name it \u201CQuillfen setup\u201D, "
                                                    "choose **Admin**, click **Generate**, then **Download**.")},
                                    link, content));
    auto* open = new StartStep(2, QStringLiteral("Run the command in a **terminal**. Drag the key file in when it asks."),
                               {QStringLiteral("Paste it into a terminal and press Return."),
                                QStringLiteral("The command is short and readable: paste it into a text editor first "
                                               "if you\u2019d like to see what it does.")},
                               nullptr, content);
    open->setOpen(true);
    column->addWidget(open);
    column->addWidget(new StartStep(3, QStringLiteral("When the terminal says Done, delete \u201CQuillfen setup\u201D in "
                                                      "Team Keys, then check here."),
                                    {}, nullptr, content));

    return new StartPage(640, QStringLiteral("Connect App Store Connect"),
                         QStringLiteral("Quillfen reads your sales, downloads and reviews with a read-only API key. "
                                        "Everything stays on this computer."),
                         QStringLiteral("Your key is kept in the system keyring and never leaves this computer."),
                         QStringLiteral("Step 1 of 2"), content);
}

TEST(SetupGalleryTest, BlocksInLightAndDark)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("AuthKey_ABCDE12345.p8"));
    test::writeOpensslKey(good, QStringLiteral("p256"));
    const QString bad = dir.filePath(QStringLiteral("notes.txt"));
    test::writeFile(bad, "not a key\n");

    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : {480, 1200}) {
            std::unique_ptr<StartPage> page(galleryPage());
            page->resize(width, 800);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

            auto* targeted = page->findChild<KeyFileDrop*>(QStringLiteral("Targeted"));
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(good)});
            QDragEnterEvent enter(targeted->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(targeted, &enter);
            page->findChild<KeyFileDrop*>(QStringLiteral("Good file"))->readKeyFile(good);
            page->findChild<KeyFileDrop*>(QStringLiteral("Bad file"))->readKeyFile(bad);

            // The window grows to the page's full height, so that one picture shows all of it.
            for (int settle = 0; settle < 3; ++settle) {
                QTest::qWait(20);
                page->resize(width, page->widget()->heightForWidth(page->viewport()->width()));
            }
            QTest::qWait(20);
            EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
            const QString path = test::saveScreenshot(*page, QStringLiteral("setup-%1-%2").arg(appearance).arg(width));
            EXPECT_TRUE(QFile::exists(path));
        }
    });
}

} // namespace
} // namespace qf
