// The mail application's name and the autostart entry, in temporary XDG folders.

#include "app/settings/LoginItem.h"
#include "app/settings/MailApplication.h"
#include "XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace qf {
namespace {

using test::XdgFolders;

// Wraps the given Name lines in a minimal desktop entry. The text may hold several lines:
// "Name=Mailer\nName[de]=Post" puts a default and a German name into the same group. The newline
// after the last one is added here, so callers leave it off.
QByteArray entry(const QByteArray& nameLines)
{
    return "[Desktop Entry]\nType=Application\n" + nameLines + "\nExec=mail %u\n";
}

TEST(MailApplicationTest, FollowsTheDefaultHandlerOfMailtoLinks)
{
    // Ends at the equals sign, so that each case appends its own value and the newline: adding
    // "gone.desktop;next.desktop;\n" gives a list of two candidates.
    const QByteArray mailto = "[Default Applications]\nx-scheme-handler/mailto=";
    const struct
    {
        const char* what;
        // Paths are relative to the temporary XDG root, and their first part (config, data or
        // share) decides which folder of the lookup the file lands in.
        std::map<QString, QByteArray> files;
        // Left empty, XDG_CURRENT_DESKTOP is not set by the case.
        QString desktop;
        QLocale locale;
        // No value means that no mail application is expected to be found, which is different from
        // an empty name.
        std::optional<QString> name;
    } cases[] = {
        {"no mimeapps.list", {{"share/applications/mail.desktop", entry("Name=Mail Client")}}, {}, QLocale::c(),
         std::nullopt},
        {"the named entry",
         {{"config/mimeapps.list", mailto + "mail.desktop\n"},
          {"share/applications/mail.desktop", entry("Name=Mail Client")}},
         {}, QLocale::c(), QStringLiteral("Mail Client")},
        {"every .app removed",
         {{"config/mimeapps.list", mailto + "post.desktop;\n"},
          {"data/applications/post.desktop", entry("Name=Post.app Box")}},
         {}, QLocale::c(), QStringLiteral("Post Box")},
        {"the user's language",
         {{"config/mimeapps.list", mailto + "post.desktop\n"},
          {"share/applications/post.desktop", entry("Name=Mailer\nName[de]=Post")}},
         {}, QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Post")},
        {"the first installed of the list",
         {{"config/mimeapps.list", mailto + "gone.desktop;next.desktop;\n"},
          {"share/applications/next.desktop", entry("Name=Next Mail")}},
         {}, QLocale::c(), QStringLiteral("Next Mail")},
        {"the desktop's own list first",
         {{"config/mimeapps.list", mailto + "mail.desktop\n"},
          {"config/gnome-mimeapps.list", mailto + "other.desktop\n"},
          {"share/applications/mail.desktop", entry("Name=Mail Client")},
          {"share/applications/other.desktop", entry("Name=Other Mail")}},
         QStringLiteral("ubuntu:GNOME"), QLocale::c(), QStringLiteral("Other Mail")},
        {"a later folder when an earlier list names nothing installed",
         {{"config/mimeapps.list", mailto + "gone.desktop\n"},
          {"share/applications/mimeapps.list", mailto + "mail.desktop\n"},
          {"share/applications/mail.desktop", entry("Name=Mail Client")}},
         {}, QLocale::c(), QStringLiteral("Mail Client")},
    };
    for (const auto& c : cases) {
        // Made anew in each round, so a mimeapps.list from one case cannot answer the lookup of
        // the next.
        XdgFolders xdg;
        for (const auto& [file, text] : c.files)
            xdg.write(file, text);
        // The value is a colon-separated list. With "ubuntu:GNOME" the lookup has to reach the
        // second part and lower its case to find gnome-mimeapps.list, which then wins over
        // mimeapps.list.
        if (!c.desktop.isEmpty())
            xdg.set("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(mailApplicationName(c.locale), c.name) << c.what;
    }
}

// Two layers of escaping meet in the expected lines. Inside the quoted argument a dollar sign,
// quote, backtick or backslash gets a backslash, and the string value then doubles each backslash.
// So $ becomes \\$ and a single backslash becomes four. A percent sign is doubled instead, because
// a single one would begin a field code.
TEST(LoginItemTest, TheExecLineQuotesAndEscapesThePath)
{
    const struct
    {
        QString path;
        // No value marks a path that cannot be written as an entry, here one with a newline or a
        // tab.
        std::optional<QString> line;
    } cases[] = {
        {QStringLiteral("/opt/q/quillfen"), QStringLiteral(R"(Exec="/opt/q/quillfen")")},
        {QStringLiteral("/opt/a b/quillfen"), QStringLiteral(R"(Exec="/opt/a b/quillfen")")},
        {QStringLiteral("/x/$HOME/q"), QStringLiteral(R"(Exec="/x/\\$HOME/q")")},
        {QStringLiteral("/x/50%/q"), QStringLiteral(R"(Exec="/x/50%%/q")")},
        {QStringLiteral(R"(/x/a"b)"), QStringLiteral(R"(Exec="/x/a\\"b")")},
        {QStringLiteral(R"(/x/a\b)"), QStringLiteral(R"(Exec="/x/a\\\\b")")},
        {QStringLiteral("/x/a`b"), QStringLiteral(R"(Exec="/x/a\\`b")")},
        {QStringLiteral("/x/a\nb"), std::nullopt},
        {QStringLiteral("/x/a\tb"), std::nullopt},
    };
    // Empty when the tool is not installed. The loop then leaves out the validation and the test
    // reports itself as skipped at the end.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    for (const auto& c : cases) {
        XdgFolders xdg;
        EXPECT_EQ(LoginItem::execLine(c.path), c.line) << c.path.toStdString();
        // The result tells whether an entry was written. For a refused path it must be false and,
        // as the next check shows, no file may be left behind.
        EXPECT_EQ(LoginItem::setEnabled(true, c.path), c.line.has_value()) << c.path.toStdString();
        EXPECT_EQ(QFile::exists(LoginItem::entryPath()), c.line.has_value());
        if (!c.line)
            continue;
        QFile written(LoginItem::entryPath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        // Whole lines are compared, so the expected text inside a longer line would not pass.
        EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(*c.line)) << text.toStdString();
        // Read back, the entry starts exactly this path.
        EXPECT_TRUE(LoginItem::enabled(c.path)) << c.path.toStdString();
        // One more letter at the end must not match: the path is compared whole and not as a
        // prefix.
        EXPECT_FALSE(LoginItem::enabled(c.path + QStringLiteral("x")));
        if (!validator.isEmpty()) {
            QProcess check;
            check.start(validator, {LoginItem::entryPath()});
            ASSERT_TRUE(check.waitForFinished(10000));
            // The output is read only when this check fails, since the streamed message is not
            // evaluated otherwise. That leaves it unread for the next check, where any output at
            // all counts as a warning.
            EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
            EXPECT_TRUE(check.readAllStandardOutput().trimmed().isEmpty()) << "no warnings";
        }
        // Switching off deletes the file; it does not leave an entry marked as hidden.
        EXPECT_TRUE(LoginItem::setEnabled(false, c.path));
        EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
        EXPECT_FALSE(LoginItem::enabled(c.path));
    }
    // Comes after the loop, so the other checks have run for each path even when the test ends as
    // skipped.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed; the entries were not validated";
}

// The entry counts only if Exec in the [Desktop Entry] group starts this very program and Hidden
// is not true. Arguments do not matter: /opt/q/quillfen --x still counts, while a quoted path
// without its closing quote does not.
TEST(LoginItemTest, AHiddenOrForeignEntryDoesNotCount)
{
    const QString self = QStringLiteral("/opt/q/quillfen");
    const struct
    {
        const char* what;
        QByteArray text;
        bool enabled;
    } cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nName=Quillfen\nExec=\"/opt/q/quillfen\"\n", true},
        {"bare path with arguments", "[Desktop Entry]\nExec=/opt/q/quillfen --x\n", true},
        {"hidden", "[Desktop Entry]\nExec=\"/opt/q/quillfen\"\nHidden=true\n", false},
        {"another program", "[Desktop Entry]\nExec=\"/usr/bin/other\"\n", false},
        {"no closing quote", "[Desktop Entry]\nExec=\"/opt/q/quillfen\n", false},
        {"another group", "[Other]\nExec=\"/opt/q/quillfen\"\n", false},
    };
    for (const auto& c : cases) {
        XdgFolders xdg;
        // The file is written by hand under the name LoginItem looks for, so reading is tested
        // apart from what setEnabled() would write.
        xdg.write(QStringLiteral("config/autostart/com.ostwick.quillfen.desktop"), c.text);
        EXPECT_EQ(LoginItem::enabled(self), c.enabled) << c.what;
    }
}

} // namespace
} // namespace qf
