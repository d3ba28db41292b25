/*
 * Gives a demo process a private folder and sees that it goes away again. Making one first sweeps
 * out folders left by processes that ended without cleaning up, recognised by the process id in
 * their names, then creates the new folder and fills in the settings copy. Removal at exit is a
 * separate step the caller must ask for.
 */
#include "demo/DemoHome.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

const QString kPrefix = QStringLiteral("quillfen-demo-");

bool processExists(qint64 pid)
{
    // kill() takes 0 and negative numbers as process groups, so they are refused. The round trip
    // refuses ids too large for pid_t: with 32 bits, 4294967297 would turn into 1.
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    // Signal 0 sends nothing and only checks. EPERM means the process exists but belongs to
    // someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

std::mutex g_exitMutex;
// Never deleted, so the string is still there when the exit handler reads it, whatever static
// objects are already destroyed.
QString* g_exitFolder = nullptr;

void removeAtExit()
{
    const std::lock_guard lock(g_exitMutex);
    if (g_exitFolder && !g_exitFolder->isEmpty())
        QDir(*g_exitFolder).removeRecursively();
}

} // namespace

QString demoHomeParent()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    return QDir::tempPath();
}

void removeStaleDemoHomes(const QString& parent)
{
    // Eighteen digits always fit a qint64, so the conversion below can't overflow. The last six
    // characters are those mkdtemp fills in.
    static const QRegularExpression name(QStringLiteral("^quillfen-demo-([0-9]{1,18})-[A-Za-z0-9]{6}$"));
    const QStringList entries =
        QDir(parent).entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch() || processExists(match.captured(1).toLongLong()))
            continue;
        const QString path = parent + QLatin1Char('/') + entry;
        // Only a real folder of ours: never follow a link a stranger put there.
        struct stat info{};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::getuid())
            continue;
        QDir(path).removeRecursively();
    }
}

void copyDemoSettings(const QString& from, const QString& to)
{
    QVariantMap values = Settings(from).snapshot();
    values.remove(QStringLiteral("openDemo"));
    values.remove(QStringLiteral("demoBackup"));
    Settings(to).replaceAll(values);
}

QString makeDemoHome(const QString& userSettingsFile, const QString& parent)
{
    removeStaleDemoHomes(parent);
    // mkdtemp writes the chosen name into this buffer, so it must be modifiable, and the folder's
    // path is read from it afterwards.
    QByteArray pattern =
        QFile::encodeName(parent + QLatin1Char('/') + kPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        throw DemoHomeError(QStringLiteral("couldn't make a private folder in %1: %2").arg(parent, errnoText()).toStdString());
    const QString folder = QFile::decodeName(pattern);
    copyDemoSettings(userSettingsFile, folder + QStringLiteral("/settings.json"));
    return folder;
}

void removeDemoHomeAtExit(const QString& folder)
{
    const std::lock_guard lock(g_exitMutex);
    // The handler is registered once; later calls only swap the path it will read.
    if (!g_exitFolder) {
        g_exitFolder = new QString(folder);
        std::atexit(removeAtExit);
        return;
    }
    *g_exitFolder = folder;
}

} // namespace qf
