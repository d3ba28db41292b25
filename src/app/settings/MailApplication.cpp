/*
 * Finds the display name of the program that opens mailto: links. mailApplicationName() walks the
 * lists from mimeappsLists() in order of precedence, resolves each id named there through
 * installedEntry(), and returns the name from the first desktop file it can read. An id that isn't
 * installed is passed over, so a stale default in a strong list falls through to the next id or
 * the next list. Everything is read from disk on each call.
 */
#include "app/settings/MailApplication.h"

#include "app/settings/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>

namespace qf {

namespace {

// The mimeapps.list files by precedence: per folder, the desktop-specific lists first.
QStringList mimeappsLists()
{
    // With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME", each folder yields ubuntu-mimeapps.list,
    // gnome-mimeapps.list and mimeapps.list, in that order. If it is unset, only the plain list
    // remains.
    QStringList desktops;
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << desktop.toLower();
    QStringList folders{xdgConfigHome()};
    folders << xdgConfigDirs();
    folders << xdgDataHome() + QStringLiteral("/applications");
    for (const QString& dir : xdgDataDirs())
        folders << dir + QStringLiteral("/applications");
    QStringList lists;
    for (const QString& folder : folders) {
        for (const QString& desktop : desktops)
            lists << QDir(folder).filePath(desktop + QStringLiteral("-mimeapps.list"));
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    }
    return lists;
}

// An installed desktop file for the id; ids name subfolders with "-" ("kde-mail.desktop" may
// be kde/mail.desktop).
std::optional<QString> installedEntry(const QString& id)
{
    // An id is a file name, not a path; a slash in it could lead out of the applications folders.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return std::nullopt;
    QStringList folders{xdgDataHome()};
    folders << xdgDataDirs();
    for (const QString& folder : folders) {
        const QDir applications(folder + QStringLiteral("/applications"));
        // The id as written is tried before its subfolder form, and both are tried in one folder
        // before the next, so the user's own data folder wins over the system ones.
        for (const QString& candidate : {id, QString(id).replace(QLatin1Char('-'), QLatin1Char('/'))}) {
            const QString path = applications.filePath(candidate);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> mailApplicationName(const QLocale& locale)
{
    const QString mimeType = QStringLiteral("x-scheme-handler/mailto");
    for (const QString& list : mimeappsLists()) {
        const std::optional<DesktopEntry> defaults = DesktopEntry::read(list, QStringLiteral("Default Applications"));
        if (!defaults || !defaults->contains(mimeType))
            continue;
        for (const QString& id : defaults->value(mimeType).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const std::optional<QString> path = installedEntry(id.trimmed());
            if (!path)
                continue;
            const std::optional<DesktopEntry> entry = DesktopEntry::read(*path);
            if (!entry)
                continue;
            QString name = entry->localized(QStringLiteral("Name"), locale);
            name.remove(QStringLiteral(".app"));
            return name;
        }
    }
    return std::nullopt;
}

} // namespace qf
