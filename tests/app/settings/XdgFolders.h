/*
 * Gives a test its own XDG folders: set() records a variable's earlier state before the first
 * change, and the destructor puts that state back. The environment belongs to the whole process,
 * so nested objects must end in reverse order.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace qf::test {

// Points every XDG variable into a temporary folder for the life of the object.
class XdgFolders
{
public:
    XdgFolders()
    {
        set("XDG_CONFIG_HOME", path("config"));
        set("XDG_CONFIG_DIRS", path("etc"));
        set("XDG_DATA_HOME", path("data"));
        set("XDG_DATA_DIRS", path("share"));
        set("XDG_CURRENT_DESKTOP", {});
    }
    ~XdgFolders()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

    QString path(const QString& sub) const { return m_dir.filePath(sub); }

    // ASSERT_TRUE needs a function returning void. On failure it leaves only write(), and the
    // calling test goes on.
    void write(const QString& sub, const QByteArray& text) const
    {
        const QString file = path(sub);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    void set(const char* name, const QString& value)
    {
        // Only the first call for a name saves, so a later set() can't replace the outer value
        // with the test's own.
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        // A null string removes the variable; an empty one that isn't null sets it to empty.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private:
    QTemporaryDir m_dir;
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

} // namespace qf::test
