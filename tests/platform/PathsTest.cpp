#include "platform/Paths.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace qf {
namespace {

// Sets or clears one environment variable for the life of the object.
class EnvOverride
{
public:
    EnvOverride(const char* name, std::optional<QString> value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_previous;
};

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QFile::Permissions modeBits(const QString& path)
{
    constexpr QFile::Permissions all = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return QFileInfo(path).permissions() & all;
}

TEST(PathsTest, HomeOverrideHoldsEverythingInAPrivateFolder)
{
    test::TempHome temp;
    const QString home = temp.file("nested/home");
    EnvOverride override("QUILLFEN_HOME", home);

    EXPECT_EQ(homeFolder(), home);
    EXPECT_EQ(settingsFilePath(), home + "/settings.json");
    EXPECT_EQ(modeBits(home), ownerOnly);

    // A folder someone opened up is private again on next use.
    ASSERT_TRUE(QFile(home).setPermissions(ownerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    EXPECT_EQ(settingsFilePath(), home + "/settings.json");
    EXPECT_EQ(modeBits(home), ownerOnly);
}

TEST(PathsTest, WithoutOverrideDataAndSettingsFollowTheXdgFolders)
{
    test::TempHome temp;
    EnvOverride data("XDG_DATA_HOME", temp.file("data"));
    EnvOverride config("XDG_CONFIG_HOME", temp.file("config"));
    // Unset and relative overrides are both ignored.
    for (const std::optional<QString>& value : {std::optional<QString>(), std::optional<QString>("relative/home")}) {
        EnvOverride override("QUILLFEN_HOME", value);
        EXPECT_EQ(homeFolder(), temp.file("data/quillfen"));
        EXPECT_EQ(settingsFilePath(), temp.file("config/quillfen/settings.json"));
        EXPECT_EQ(modeBits(temp.file("data/quillfen")), ownerOnly);
        EXPECT_EQ(modeBits(temp.file("config/quillfen")), ownerOnly);
    }
    EXPECT_FALSE(QFileInfo::exists("relative"));
}

// The process-wide override (a demo's private folder) wins over every variable, leaves the
// environment as it is for programs the process starts, and once dropped the variables count again.
TEST(PathsTest, TheProcessOverrideWinsOverTheEnvironment)
{
    test::TempHome temp;
    const QString privateHome = temp.file("demo");
    overrideHomeFolder(privateHome + "/");
    EXPECT_EQ(homeFolderOverride(), privateHome);
    EXPECT_EQ(homeFolder(), privateHome);
    EXPECT_EQ(settingsFilePath(), privateHome + "/settings.json");
    EXPECT_EQ(modeBits(privateHome), ownerOnly);
    EXPECT_EQ(qEnvironmentVariable("QUILLFEN_HOME"), temp.path());

    clearHomeFolderOverrideForTesting();
    EXPECT_TRUE(homeFolderOverride().isEmpty());
    EXPECT_EQ(homeFolder(), temp.path());
    EXPECT_EQ(settingsFilePath(), temp.file("settings.json"));
}

} // namespace
} // namespace qf
