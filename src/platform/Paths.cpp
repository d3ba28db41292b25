/*
 * Works out the data folder and the settings file from the override, then QUILLFEN_HOME, then the
 * XDG variables. Nothing is cached, so a new override counts from the next call. homeFolder() and
 * settingsFilePath() create and tighten the folder each time, while settingsFileLocation() only
 * builds the text. The override is shared between threads under a mutex and handed out as a copy.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <sys/stat.h>

namespace qf {

namespace {

QString envPath(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    // A relative value counts as unset, like an empty one, so the result never depends on the
    // working directory.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString xdgFolder(const char* variable, const QString& fallbackUnderHome)
{
    QString base = envPath(variable);
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1Char('/') + fallbackUnderHome;
    // XDG_DATA_HOME=/srv/data gives /srv/data/quillfen, whereas QUILLFEN_HOME is used as it
    // stands.
    return base + QStringLiteral("/quillfen");
}

QString ensurePrivateFolder(const QString& path)
{
    // Only the last folder is set to 0700; parents made on the way keep their default mode.
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

std::mutex g_overrideMutex;
QString* g_override = nullptr; // never freed: paths may still be asked for while the process ends

} // namespace

void overrideHomeFolder(const QString& folder)
{
    const std::lock_guard lock(g_overrideMutex);
    if (!g_override)
        g_override = new QString;
    *g_override = QDir::cleanPath(folder);
}

QString homeFolderOverride()
{
    const std::lock_guard lock(g_overrideMutex);
    return g_override ? *g_override : QString();
}

void clearHomeFolderOverrideForTesting()
{
    const std::lock_guard lock(g_overrideMutex);
    // Emptied, not deleted: an empty string means no override.
    if (g_override)
        g_override->clear();
}

QString homeFolder()
{
    if (const QString folder = homeFolderOverride(); !folder.isEmpty())
        return ensurePrivateFolder(folder);
    const QString override = envPath("QUILLFEN_HOME");
    if (!override.isEmpty())
        return ensurePrivateFolder(override);
    return ensurePrivateFolder(xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")));
}

QString settingsFileLocation()
{
    if (const QString folder = homeFolderOverride(); !folder.isEmpty())
        return folder + QStringLiteral("/settings.json");
    const QString override = envPath("QUILLFEN_HOME");
    const QString folder = !override.isEmpty() ? override : xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
    return folder + QStringLiteral("/settings.json");
}

QString settingsFilePath()
{
    const QString path = settingsFileLocation();
    ensurePrivateFolder(QFileInfo(path).path());
    return path;
}

} // namespace qf
