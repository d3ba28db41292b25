// The Support and About panes, and the four new panes in the Settings window.

#include "app/SettingsWindow.h"
#include "app/SupportLinks.h"
#include "app/settings/AboutSettings.h"
#include "app/settings/Acknowledgements.h"
#include "app/settings/AssistantSettings.h"
#include "app/settings/ConnectSettings.h"
#include "app/settings/LicenseTexts.h"
#include "app/settings/PaneRows.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SupportSettings.h"
#include "assistant/Server.h"
#include "dashboard/SidebarRow.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

// Two lines on purpose: the pane shows the line break as a dot in the middle but has to copy it
// unchanged. Being fixed, the text does not vary with the system the tests run on.
const QString kDiagnostics = QStringLiteral("Quillfen 0.1.0 (27)\nTest OS 1");

// Takes the addresses the desktop would be asked to open, while it lives.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Registers this object for each scheme. Qt calls the handler by its name, so open() has to
    // stay a slot taking a QUrl, and the class needs Q_OBJECT and the moc include at the end of
    // the file.
    UrlCatcher()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Handlers are registered for the whole process, so each one is taken back before the object
    // goes.
    ~UrlCatcher() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // Kept in the order of the clicks, which the comparison in the test relies on.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    // One list for both registering and unregistering, so that the two cannot drift apart.
    static constexpr const char* kSchemes[] = {"mailto", "http", "https"};
};

TEST(SupportSettingsTest, OffersTheMailProgramOnlyWhenThereIsOne)
{
    TempHome home;
    SupportSettings withMail(QStringLiteral("Post Box"), kDiagnostics);
    ASSERT_NE(withMail.openMailButton(), nullptr);
    EXPECT_EQ(withMail.openMailButton()->text(), QStringLiteral("Open in Post Box…"));
    SupportSettings without(std::nullopt, kDiagnostics);
    EXPECT_EQ(without.openMailButton(), nullptr);
    // The mail button would be a fourth, so the count shows that it is really absent and not just
    // missing from the accessor.
    EXPECT_EQ(without.findChildren<HoverButton*>().size(), 3) << "two copy buttons and the web site's";
}

TEST(SupportSettingsTest, DetailsShowOnOneLineAndCopyWithTheirLineBreak)
{
    TempHome home;
    SupportSettings pane(QStringLiteral("Post Box"), kDiagnostics);
    pane.show();
    // Only the display is changed: the newline turns into " · " on the label, while the clipboard
    // check below expects the original text.
    EXPECT_EQ(pane.detailsText()->text(), QStringLiteral("Quillfen 0.1.0 (27) · Test OS 1"));
    EXPECT_EQ(pane.websiteText()->text(), productWebsiteURL().host());
    CopyButtons& copy = pane.copyButtons();
    HoverButton* address = copy.button(QStringLiteral("address"));
    HoverButton* details = copy.button(QStringLiteral("details"));
    EXPECT_EQ(address->text(), QStringLiteral("Copy"));

    address->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), supportEmailAddress());
    EXPECT_EQ(address->text(), QStringLiteral("Copied"));
    // The "Copied" mark belongs to one button at a time. Copying the address leaves the details
    // button alone, and copying the details afterwards sets the address button back to "Copy".
    EXPECT_EQ(details->text(), QStringLiteral("Copy"));
    details->click();
    // Nothing but plain text may be offered, so pasting into a mail brings no formatting with it.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kDiagnostics);
    EXPECT_EQ(address->text(), QStringLiteral("Copy"));
    EXPECT_EQ(details->text(), QStringLiteral("Copied"));
    EXPECT_EQ(copy.copied(), QStringLiteral("details"));
}

TEST(SupportSettingsTest, OpenButtonsOpenTheirAddresses)
{
    TempHome home;
    SupportSettings pane(QStringLiteral("Post Box"), kDiagnostics);
    // In place before the clicks, so the addresses end up in its list and no mail program or
    // browser is started.
    UrlCatcher catcher;
    pane.openMailButton()->click();
    pane.openWebsiteButton()->click();
    // The mail address carries the diagnostics along, and the list must hold exactly these two, in
    // the order of the clicks.
    EXPECT_EQ(catcher.opened,
              (QList<QUrl>{supportMailURL(supportEmailAddress(), kDiagnostics), productWebsiteURL()}));
}

TEST(AboutSettingsTest, VersionLineAndTheAcknowledgementsSheet)
{
    TempHome home;
    EXPECT_EQ(aboutVersionLine(QStringLiteral("0.1.0")), QStringLiteral("Version 0.1.0"));
    // An empty version shows as a question mark, so the line never ends in a bare "Version".
    EXPECT_EQ(aboutVersionLine(QString()), QStringLiteral("Version ?"));
    // The default constructor takes the version and the licence texts built into the program; the
    // pane further down is given both by the test.
    AboutSettings built;
    EXPECT_EQ(built.versionText()->text(), QStringLiteral("Version 0.1.0"));
    EXPECT_TRUE(built.versionText()->textInteractionFlags() & Qt::TextSelectableByMouse);

    EXPECT_TRUE(iconThemeLicenseText().contains(QStringLiteral("Version 3, 29 June 2007")));
    // A resource that cannot be read gives an empty text and no error, which is what the sheet
    // below is tested with.
    EXPECT_TRUE(licenseResourceText(QStringLiteral(":/qf/licenses/missing.txt")).isEmpty());

    // A missing resource leaves an empty text; the sheet still opens, and Return closes it.
    AboutSettings pane(QStringLiteral("0.1.0"), [](const QString&) { return QString(); });
    pane.show();
    pane.showButton()->click();
    ASSERT_NE(pane.sheet(), nullptr);
    AcknowledgementsSheet* sheet = pane.sheet();
    EXPECT_EQ(sheet->width(), 460);
    // The sheet blocks only its own window, not the whole application.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    ASSERT_NE(sheet->licenseText(QString::fromUtf16(kGpl3Resource)), nullptr);
    // The label exists even though its text is empty: the sheet leaves no licence out because its
    // text failed to load.
    EXPECT_TRUE(sheet->licenseText(QString::fromUtf16(kGpl3Resource))->text().isEmpty());
    sheet->activateWindow();
    // Return is sent only once the sheet is active, as the keyboard handling depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QTest::keyClick(sheet, Qt::Key_Return);
    // The sheet goes away after the event has been handled, so the test waits for the pane to
    // report none.
    EXPECT_TRUE(spinUntil([&] { return pane.sheet() == nullptr; }));

    // "Done" closes it as well.
    pane.showButton()->click();
    ASSERT_NE(pane.sheet(), nullptr);
    pane.sheet()->doneButton()->click();
    EXPECT_TRUE(spinUntil([&] { return pane.sheet() == nullptr; }));
}

// The libraries the program is built on and ships against, each with its licence as Debian's
// copyright files state it, and every text the licence asks to accompany the program.
TEST(AboutSettingsTest, TheSheetAcknowledgesEveryComponentWithItsLicence)
{
    TempHome home;
    const QStringList expected{
        QStringLiteral("Qt (qt.io), LGPL-3.0"),
        QStringLiteral("SQLite (sqlite.org), public domain"),
        QStringLiteral("libcurl (curl.se), curl licence"),
        QStringLiteral("OpenSSL (openssl.org), Apache-2.0"),
        QStringLiteral("ICU (icu.unicode.org), MIT"),
        QStringLiteral("Compact Language Detector 2 (github.com/CLD2Owners/cld2), Apache-2.0"),
        QStringLiteral("libsecret (gnome.org), LGPL-2.1 or later"),
        QStringLiteral("QCoro (qcoro.github.io), MIT"),
        QStringLiteral("zlib (zlib.net), zlib licence"),
    };
    // Each resource's text, by how it starts.
    const QList<std::pair<const char16_t*, QString>> texts{
        {kLgpl3Resource, QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 3")},
        {kGpl3Resource, QStringLiteral("GNU GENERAL PUBLIC LICENSE\n                       Version 3")},
        {kLgpl21Resource, QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1")},
        {kApache2Resource, QStringLiteral("Apache License\n                           Version 2.0")},
    };
    // The leading blanks that centre each title are trimmed, but those inside the start text must
    // match exactly. The second line is needed because both LGPL versions open with the same title
    // and differ only in the number.
    for (const auto& [resource, start] : texts)
        EXPECT_TRUE(bundledLicenseText(QString::fromUtf16(resource)).trimmed().startsWith(start))
            << QString::fromUtf16(resource).toStdString();

    QStringList lines;
    for (const Acknowledgement& component : acknowledgements()) {
        lines.append(component.line);
        // A notice is kept either as a resource or directly in the list; the resource is used when
        // one is named.
        const QString notice =
            component.noticeResource.isEmpty() ? component.notice : bundledLicenseText(component.noticeResource);
        EXPECT_FALSE(notice.isEmpty()) << component.line.toStdString();
        // A permissive licence's notice carries its copyright line; public domain has none.
        if (!component.line.endsWith(QStringLiteral("public domain"))) {
            EXPECT_TRUE(notice.startsWith(QStringLiteral("Copyright"))) << component.line.toStdString();
        }
        // Each licence text a component names must be bundled. A mistyped resource name would
        // otherwise show as an empty text only when someone opens the sheet.
        for (const QString& resource : component.licenses)
            EXPECT_FALSE(bundledLicenseText(resource).isEmpty()) << resource.toStdString();
    }
    // Compares order and wording together, so adding or moving a component means changing the
    // expected list as well.
    EXPECT_EQ(lines, expected);
    // The LGPL 3.0 asks for the GPL 3.0 to come with it.
    EXPECT_EQ(acknowledgements().first().licenses,
              (QStringList{QString::fromUtf16(kLgpl3Resource), QString::fromUtf16(kGpl3Resource)}));

    // The sheet gets its texts through the function passed in: the real bundled ones here, empty
    // ones in the test above.
    AcknowledgementsSheet sheet(bundledLicenseText);
    QStringList shown;
    for (const PlainLabel* line : sheet.lines())
        shown.append(line->text());
    EXPECT_EQ(shown, expected);
    // Each full text once: the LGPL 3.0 is the icon theme's, the Apache License comes with OpenSSL.
    EXPECT_EQ(sheet.licenseText(QString::fromUtf16(kLgpl3Resource)), nullptr);
    // The three texts that the component list itself has to show in full.
    for (const char16_t* resource : {kGpl3Resource, kLgpl21Resource, kApache2Resource}) {
        ASSERT_NE(sheet.licenseText(QString::fromUtf16(resource)), nullptr);
        EXPECT_EQ(sheet.licenseText(QString::fromUtf16(resource))->text(), bundledLicenseText(QString::fromUtf16(resource)));
    }
    // When a licence's text already stands further up, the sheet shows a short label ending in
    // these words instead. The count catches a component that was left with neither text nor
    // pointer.
    int pointers = 0;
    for (const PlainLabel* label : sheet.findChildren<PlainLabel*>())
        pointers += label->text().endsWith(QStringLiteral(" is above.")) ? 1 : 0;
    EXPECT_EQ(pointers, 2); // Qt's LGPL 3.0 and CLD2's Apache License
    sheet.show();
    test::inLightAndDark([&](const QString& look) {
        // Lets the new colours be laid out and painted before the picture is taken.
        QCoreApplication::processEvents();
        saveScreenshot(sheet, QStringLiteral("acknowledgements-") + look);
    });
}

// Reads a text file in non-UTF-8 bytes as nothing.
TEST(AboutSettingsTest, ALicenceThatIsNotUtf8ReadsEmpty)
{
    // A file on disk stands in for a resource, which works because the function takes any path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("licence.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Copyright \xA9 1999\n");
    // Closing writes the bytes out before the file is opened again by its path.
    file.close();
    EXPECT_TRUE(licenseResourceText(path).isEmpty());
}

class SettingsPanesTest : public ControllerFixture
{
protected:
    // The assistant server is shut down first, before the base class takes down what the fixture
    // holds.
    void TearDown() override
    {
        MCP::shutDownServer();
        ControllerFixture::TearDown();
    }

    // Uses click() on the row, without a mouse event, and then delivers the posted events so that
    // paneWidget() is the new pane when it returns.
    static void choose(SettingsWindow& window, Pane pane)
    {
        window.view()->row(pane)->click();
        QCoreApplication::sendPostedEvents();
    }
};

// After each choice the type of the current pane is checked, so a row wired to the wrong pane
// fails.
TEST_F(SettingsPanesTest, TheWindowMakesEachPaneAnew)
{
    SettingsWindow window(startController());
    window.show();
    choose(window, Pane::connect);
    EXPECT_NE(qobject_cast<ConnectSettings*>(window.view()->paneWidget()), nullptr);
    choose(window, Pane::assistants);
    EXPECT_NE(qobject_cast<AssistantSettings*>(window.view()->paneWidget()), nullptr);
    choose(window, Pane::support);
    EXPECT_NE(qobject_cast<SupportSettings*>(window.view()->paneWidget()), nullptr);
    choose(window, Pane::about);
    EXPECT_NE(qobject_cast<AboutSettings*>(window.view()->paneWidget()), nullptr);
}

TEST_F(SettingsPanesTest, Screenshots)
{
    key().save();
    SyncController& sync = startController();
    sync.setConnected(true);
    // Two hours before the fixture's clock, not before the real time, so the age shown does not
    // depend on when the test runs.
    sync.setLastSyncedAt(clock.now().addSecs(-7200));
    // One app in each of the three states, so that one picture shows them all.
    sync.setAnalyticsState({{"1", "on"}, {"2", "requested"}, {"3", "off"}});
    settings->setValue(QStringLiteral("mcpEnabled"), true);
    settings->setValue(QStringLiteral("mcpClients"), QVariantMap{{"claude-code", clock.now().addSecs(-3 * 3600)}});
    // The settings have to be stored before the window is made, so the panes find them when they
    // are created.
    settings->sync();
    SettingsWindow window(sync);
    window.show();
    // About comes last because the code after the loop expects it to be the pane still showing.
    for (const Pane pane : {Pane::connect, Pane::assistants, Pane::support, Pane::about}) {
        choose(window, pane);
        inLightAndDark([&](const QString& look) {
            // Makes a file name out of the pane's title: "AI Assistants" becomes "ai-assistants-"
            // followed by the look.
            saveScreenshot(window, rawValue(pane).toLower().replace(QLatin1Char(' '), QLatin1Char('-')) +
                                       QLatin1Char('-') + look);
        });
    }

    auto* about = qobject_cast<AboutSettings*>(window.view()->paneWidget());
    ASSERT_NE(about, nullptr);
    about->showButton()->click();
    ASSERT_NE(about->sheet(), nullptr);
    inLightAndDark([&](const QString& look) { saveScreenshot(*about->sheet(), QStringLiteral("acknowledgements-") + look); });
    about->sheet()->doneButton()->click();
    // Waits for the sheet to be gone before the window, a local object, is destroyed.
    EXPECT_TRUE(spinUntil([&] { return about->sheet() == nullptr; }));
}

} // namespace
} // namespace qf

#include "SupportAboutTest.moc"
