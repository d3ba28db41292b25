/*
 * Checks the support texts and links, and the menu items that lead to them. The diagnostics text
 * becomes the end of the mail's body, and the mail and website addresses are then expected again
 * from the Help menu. There a catcher stands in for the desktop, so triggering the items opens no
 * mail program or browser. The last test covers the updates item, which a demo window leaves out.
 */
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "app/SupportLinks.h"
#include "support/TempHome.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrlQuery>
#include <QWidget>
#include <gtest/gtest.h>

namespace qf {
namespace {

// An empty version or system name shows as "?" in its own place, so the text keeps its two lines
// whatever is missing.
TEST(SupportLinksTest, DiagnosticsNameTheBuildAndTheSystem)
{
    EXPECT_EQ(supportDiagnostics(QStringLiteral("0.1.0 (27)"), QStringLiteral("Test OS 1")),
              QStringLiteral("Quillfen 0.1.0 (27)\nTest OS 1"));
    EXPECT_EQ(supportDiagnostics(QStringLiteral("0.1.0 (27)"), QString()), QStringLiteral("Quillfen 0.1.0 (27)\n?"));
    EXPECT_EQ(supportDiagnostics(QString(), QStringLiteral("Test OS 1")), QStringLiteral("Quillfen ?\nTest OS 1"));

    // The running build: two lines, none at the end.
    const QStringList lines = supportDiagnostics().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Quillfen "))) << lines[0].toStdString();
    EXPECT_FALSE(lines[1].isEmpty());
}

TEST(SupportLinksTest, MailCarriesSubjectAndBodyFullyEncoded)
{
    const QUrl url = supportMailURL(QStringLiteral("support@quillfen.example"),
                                    supportDiagnostics(QStringLiteral("0.1.0 (27)"), QStringLiteral("Test OS 1")));
    // The body opens with three line breaks, leaving room to write above the "---" line. The
    // literal is split inside an escape: "%" and "200.1.0" join to "%20" followed by "0.1.0".
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:support@quillfen.example?subject=Quillfen%20support&body=%0A%0A%0A---%0AQuillfen%"
                             "200.1.0%20(27)%0ATest%20OS%201"));

    // A system name with query delimiters stays inside the body.
    const QUrl odd = supportMailURL(QStringLiteral("a@b.example"), QStringLiteral("Quillfen ?\nA&B=C+D #1"));
    const QUrlQuery query(odd);
    // A bare "&" in the system name would begin another query item. Two items, subject and body,
    // show that it was encoded.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n\n\n---\nQuillfen ?\nA&B=C+D #1"));
    // A bare "#" would end the query and turn "1" into the address's fragment.
    EXPECT_TRUE(odd.fragment().isEmpty());
}

TEST(SupportLinksTest, WebsiteIsMadeOnceFromTheBuildsValue)
{
    EXPECT_TRUE(productWebsiteURL().isValid());
    // Equal addresses mean both calls return a reference to one object, not a URL built anew.
    EXPECT_EQ(&productWebsiteURL(), &productWebsiteURL());
    EXPECT_TRUE(supportMailURL().path().contains(QLatin1Char('@')));
}

// Takes the addresses QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in the order they arrive, so a test can check which menu item opened which address.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, so it must stay a slot named "open" that takes a
    // QUrl. That is also why the class needs Q_OBJECT and the moc include at the end.
    void open(const QUrl& url) { urls.push_back(url); }
};

// Separators appear as a dash, so one list comparison checks the items, their order and their
// grouping.
QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
    return out;
}

TEST(AppCommandsTest, HelpMenuOpensTheTwoAddresses)
{
    test::TempHome home;
    MainWindow window(new QWidget);
    addAppCommands(window, false);
    auto* help = window.menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), QStringLiteral("Help"));
    EXPECT_EQ(texts(help), (QStringList{QStringLiteral("Email Support…"), QStringLiteral("Quillfen Website")}));
    EXPECT_EQ(window.menuBar()->actions().last()->menu(), help);

    UrlCatcher catcher;
    // The website's address comes from the build, so both web schemes are caught along with mail.
    for (const char* scheme : {"mailto", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    for (QAction* action : help->actions())
        action->trigger();
    // Handlers are registered for the whole process. They are taken out before the catcher goes
    // out of scope, so later tests don't inherit them.
    for (const char* scheme : {"mailto", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    EXPECT_EQ(catcher.urls, (QList<QUrl>{supportMailURL(), productWebsiteURL()}));
}

TEST(AppCommandsTest, UpdatesItemSaysWhereUpdatesComeFromOutsideADemo)
{
    test::TempHome home;
    MainWindow demo(new QWidget);
    addAppCommands(demo, true);
    auto* demoMenu = demo.menuBar()->findChild<QMenu*>(QStringLiteral("appMenu"));
    EXPECT_FALSE(texts(demoMenu).contains(QStringLiteral("Check for Updates…")));

    MainWindow window(new QWidget);
    addAppCommands(window, false);
    auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("appMenu"));
    EXPECT_EQ(texts(menu).mid(0, 3),
              (QStringList{QStringLiteral("Check for Updates…"), QStringLiteral("—"), QStringLiteral("Settings…")}));
    // trigger() returns while the message is still open, so the box must not block. It can then be
    // found by name, read and closed below.
    menu->actions().first()->trigger();
    auto* box = window.findChild<QMessageBox*>(QStringLiteral("updatesMessage"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Quillfen"));
    EXPECT_EQ(box->text(), QStringLiteral("Updates to Quillfen come from your system's package manager."));
    box->close();
}

} // namespace
} // namespace qf

#include "SupportLinksTest.moc"
