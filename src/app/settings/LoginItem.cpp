/*
 * Switches starting at login on and off by writing, reading and deleting the one desktop file at
 * entryPath(). Nothing is cached: enabled() reads the file at each call. execLine() escapes the
 * path and firstArgument() undoes it, so a change to the quoting in one needs its match in the
 * other, or enabled() no longer recognises what setEnabled() wrote.
 */
#include "app/settings/LoginItem.h"

#include "app/settings/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qf::LoginItem {

namespace {

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The first argument of an Exec value whose string escapes are already undone: quoted as we
// write it, or bare up to the first space.
QString firstArgument(QString value)
{
    // With its quotes, "/opt/5%%/a\$b" --x gives /opt/5%/a$b: the loop drops each escaping
    // backslash and stops at the closing quote, ignoring what follows.
    value.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (!value.startsWith(QLatin1Char('"')))
        return value.section(QLatin1Char(' '), 0, 0);
    QString argument;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            argument += value.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            return argument;
        argument += c;
    }
    return {}; // no closing quote: not a command line we can read
}

} // namespace

QString entryPath()
{
    return QDir(xdgConfigHome()).filePath(QStringLiteral("autostart/com.ostwick.quillfen.desktop"));
}

std::optional<QString> execLine(const QString& executable)
{
    // A newline in the path would end the Exec line and leave the rest to be read as another line
    // of the entry.
    if (executable.isEmpty() || hasControlCharacter(executable))
        return std::nullopt;
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Runs after the quoting so that its backslashes are doubled too: /a$b becomes "/a\$b", then
    // "/a\\$b".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QStringLiteral("Exec=") + quoted;
}

bool enabled(const QString& executable)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(entryPath());
    if (!entry)
        return false;
    if (entry->value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    // firstArgument() returns an empty string for a line it can't read, which would equal an empty
    // executable.
    return !executable.isEmpty() && firstArgument(entry->value(QStringLiteral("Exec"))) == executable;
}

bool setEnabled(bool on, const QString& executable)
{
    const QString path = entryPath();
    // An entry that is already absent counts as success.
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    const std::optional<QString> exec = execLine(executable);
    if (!exec)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The new text has no Hidden key, so turning the entry on also replaces one that was hidden.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillfen\n") + *exec +
                         QLatin1Char('\n');
    file.write(text.toUtf8());
    // QSaveFile remembers a failed write, so commit() returns false for it and leaves the old file
    // in place.
    return file.commit();
}

} // namespace qf::LoginItem
