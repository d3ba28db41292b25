#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace qf {

namespace {

QString envPath(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString xdgFolder(const char* variable, const QString& fallbackUnderHome)
{
    QString base = envPath(variable);
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1Char('/') + fallbackUnderHome;
    return base + QStringLiteral("/quillfen");
}

QString ensurePrivateFolder(const QString& path)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

} // namespace

QString homeFolder()
{
    const QString override = envPath("QUILLFEN_HOME");
    if (!override.isEmpty())
        return ensurePrivateFolder(override);
    return ensurePrivateFolder(xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")));
}

QString settingsFilePath()
{
    const QString override = envPath("QUILLFEN_HOME");
    const QString folder = !override.isEmpty() ? ensurePrivateFolder(override)
                                               : ensurePrivateFolder(xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")));
    return folder + QStringLiteral("/settings.json");
}

} // namespace qf
