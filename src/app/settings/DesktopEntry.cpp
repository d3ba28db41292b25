/*
 * Finds the XDG base folders and reads one group of a key file into a map. Parsing happens once,
 * in read; later lookups touch only the map, never the file. Translated values are stored under
 * their full bracketed keys, such as "Name[de]", and localized chooses among them at lookup time.
 */
#include "app/settings/DesktopEntry.h"

#include <QDir>
#include <QFile>

namespace qf {

namespace {

// An unset variable reads as an empty string, so unset and empty both give the fallback.
QString fromEnvironment(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // Relative paths are invalid in these variables and are ignored.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

// Relative entries are dropped one by one and the order of the rest is kept:
// "/opt/share:share::/srv" gives "/opt/share" and "/srv". The fallback replaces an empty result
// and is never added to a filled one.
QStringList listFromEnvironment(const char* name, const QStringList& fallback)
{
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    }
    return dirs.isEmpty() ? fallback : dirs;
}

// One pass from left to right, so that an escaped backslash followed by n becomes a backslash and
// an n; replacing the escapes one kind after another could turn it into a line break.
QString unescaped(const QString& raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has no partner and is kept; the length check also keeps the
        // read of the next character in range.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            value += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': value += QLatin1Char(' '); break;
        case 'n': value += QLatin1Char('\n'); break;
        case 't': value += QLatin1Char('\t'); break;
        case 'r': value += QLatin1Char('\r'); break;
        case '\\': value += QLatin1Char('\\'); break;
        // An unknown escape keeps both characters, so \; stays \;.
        default:
            value += QLatin1Char('\\');
            value += next;
        }
    }
    return value;
}

} // namespace

QString xdgConfigHome()
{
    return fromEnvironment("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

QStringList xdgConfigDirs()
{
    return listFromEnvironment("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

QString xdgDataHome()
{
    return fromEnvironment("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QStringList xdgDataDirs()
{
    return listFromEnvironment("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    return read(path, QStringLiteral("Desktop Entry"));
}

// The group is named without brackets. A readable file that lacks it gives an entry with no
// values, not nothing.
std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& group)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Every header switches this on or off, so a group that appears twice is read as one.
            inGroup = line.mid(1, line.size() - 2) == group;
            continue;
        }
        // The first equals sign splits the line, so "Exec=env A=1 app" keeps "env A=1 app" as its
        // value. Zero means an empty key and -1 no sign at all; both are skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0)
            continue;
        // Key and value are trimmed before escapes are undone, so a space written as \s at the
        // edge of a value survives.
        const QString key = line.left(equals).trimmed();
        // The first of a repeated key counts.
        if (!entry.m_values.contains(key))
            entry.m_values.insert(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    return entry;
}

// For de_AT, "Name[de_AT]" is tried, then "Name[de]", then "Name". The C locale has no language to
// look for and goes straight to the plain key. A key missing in all forms gives an empty string.
QString DesktopEntry::localized(const QString& key, const QLocale& locale) const
{
    const QString name = locale.name(); // "de_DE"
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    for (const QString& tag : {name, language}) {
        const QString localKey = key + QLatin1Char('[') + tag + QLatin1Char(']');
        if (!tag.isEmpty() && tag != QLatin1String("C") && m_values.contains(localKey))
            return m_values.value(localKey);
    }
    return m_values.value(key);
}

} // namespace qf
