/*
 * Covers how a start turns into a demo and how the user's settings are put right around it. The
 * request is an openDemo key in the user's settings file: consumeOpenDemo() takes it out and marks
 * the process as a demo, while abandonOpenDemo() takes it out and passes a message on.
 * restoreDemoBackup() puts back settings saved under demoBackup. The tests write a real settings
 * file, make one call and read the file again, as values or as raw bytes.
 */
#include "demo/DemoHome.h"
#include "demo/DemoSession.h"
#include "platform/LaunchArguments.h"
#include "platform/Settings.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {
namespace {

// An unreadable file gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LaunchArgumentsTest, OnlyAWholeElementCounts)
{
    const struct
    {
        // The first element is the program path. The rejected cases differ from the flag by an
        // extra character at either end or by letter case.
        QStringList arguments;
        bool expected;
    } cases[] = {
        {{QStringLiteral("/usr/bin/quillfen"), QStringLiteral("-demo")}, true},
        {{QStringLiteral("/usr/bin/quillfen"), QStringLiteral("-firstRun"), QStringLiteral("-demo")}, true},
        {{QStringLiteral("/usr/bin/quillfen"), QStringLiteral("-demox")}, false},
        {{QStringLiteral("/usr/bin/quillfen"), QStringLiteral("--demo")}, false},
        {{QStringLiteral("/usr/bin/quillfen"), QStringLiteral("x-demo")}, false},
        {{QStringLiteral("/usr/bin/quillfen"), QStringLiteral("-Demo")}, false},
        {{QStringLiteral("/usr/bin/quillfen")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(hasLaunchArgument(c.arguments, QStringLiteral("-demo")), c.expected);
    }
}

// The demo mark is state of the whole process, so it is cleared on both sides of each test and
// can't leak into another.
class DemoSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { setDemoInstanceForTesting(false); }
    void TearDown() override { setDemoInstanceForTesting(false); }

    QString userFile() const { return home.file(QStringLiteral("settings.json")); }

    // Adds to what the file already holds instead of replacing it, which is why the table-driven
    // tests delete the file before each case.
    void write(const QVariantMap& values) const
    {
        Settings settings(userFile());
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }

    // Opens the file anew on each call, so the result shows what was stored and not what some
    // earlier object holds in memory.
    QVariantMap userSettings() const { return Settings(userFile()).snapshot(); }

    test::TempHome home;
};

// Settings that have nothing to do with the demo. Taking or dropping a request must leave exactly
// these.
const QVariantMap kOtherKeys{
    {QStringLiteral("baseCurrency"), QStringLiteral("EUR")},
    {QStringLiteral("mcpEnabled"), true},
    {QStringLiteral("sidebarOrder"), QStringLiteral("Proceeds")},
};

TEST_F(DemoSessionTest, AStartAskedForTheDemoTakesTheRequestAndBecomesOne)
{
    QVariantMap stored = kOtherKeys;
    stored.insert(QStringLiteral("openDemo"), true);
    write(stored);

    EXPECT_TRUE(consumeOpenDemo(userFile()));
    EXPECT_TRUE(isDemoInstance());
    // Comparing the whole map shows both that the request is gone and that no other key was added
    // or lost.
    EXPECT_EQ(userSettings(), kOtherKeys);

    // The demo's private copy is taken after the request is gone.
    QTemporaryDir runtime;
    const QString privateHome = makeDemoHome(userFile(), runtime.path());
    EXPECT_EQ(Settings(privateHome + QStringLiteral("/settings.json")).snapshot(), kOtherKeys);
    QDir(privateHome).removeRecursively();

    // One request, one demo.
    setDemoInstanceForTesting(false);
    // The mark was cleared by hand just before, so the check after this call tells whether the
    // second start set it again.
    EXPECT_FALSE(consumeOpenDemo(userFile()));
    EXPECT_FALSE(isDemoInstance());
}

TEST_F(DemoSessionTest, AnythingButATrueRequestLeavesTheFileAlone)
{
    // Only a boolean true is a request. The string "true" and the number 1 would both convert to
    // true in a QVariant, so the stored type has to be checked before the value.
    const struct
    {
        const char* name;
        QVariant openDemo;
    } cases[] = {
        {"false", false},
        {"absent", QVariant()},
        {"the string true", QStringLiteral("true")},
        {"the number 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(userFile());
        QVariantMap stored = kOtherKeys;
        // An invalid QVariant stands for a key that is not written at all.
        if (c.openDemo.isValid())
            stored.insert(QStringLiteral("openDemo"), c.openDemo);
        write(stored);
        const QByteArray before = bytesOf(userFile());

        EXPECT_FALSE(consumeOpenDemo(userFile()));
        EXPECT_FALSE(isDemoInstance());
        // Comparing bytes is stricter than comparing values: it would also show a rewrite that
        // only changed order or spacing.
        EXPECT_EQ(bytesOf(userFile()), before);
    }
}

TEST_F(DemoSessionTest, ARestorePutsBackOnlyADictionaryBackup)
{
    // The backup shares no key with the other settings, so the equality check below proves that a
    // restore replaces everything: baseCurrency and the rest must be gone, not merged.
    const QVariantMap backup{{QStringLiteral("appearance"), QStringLiteral("Dark")},
                             {QStringLiteral("notify"), true}};
    const struct
    {
        const char* name;
        QVariant demoBackup;
        bool restores;
    } cases[] = {
        {"a dictionary", backup, true},
        {"missing", QVariant(), false},
        {"a list", QVariantList{QStringLiteral("appearance"), QStringLiteral("Dark")}, false},
        {"a string", QStringLiteral("appearance"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(userFile());
        QVariantMap stored = kOtherKeys;
        if (c.demoBackup.isValid())
            stored.insert(QStringLiteral("demoBackup"), c.demoBackup);
        write(stored);
        const QByteArray before = bytesOf(userFile());

        restoreDemoBackup(userFile());
        if (c.restores)
            EXPECT_EQ(userSettings(), backup);
        else
            EXPECT_EQ(bytesOf(userFile()), before);

        // A second restore has nothing left to put back.
        const QByteArray after = bytesOf(userFile());
        restoreDemoBackup(userFile());
        EXPECT_EQ(bytesOf(userFile()), after);
    }
}

TEST_F(DemoSessionTest, ABackupThatHoldsABackupLosesIt)
{
    // If the inner backup survived, a second restore would find it and replace the user's settings
    // with the single key x.
    write({{QStringLiteral("demoBackup"),
            QVariantMap{{QStringLiteral("baseCurrency"), QStringLiteral("EUR")},
                        {QStringLiteral("demoBackup"), QVariantMap{{QStringLiteral("x"), 1}}}}}});
    restoreDemoBackup(userFile());
    EXPECT_EQ(userSettings(), (QVariantMap{{QStringLiteral("baseCurrency"), QStringLiteral("EUR")}}));
}

TEST_F(DemoSessionTest, AbandoningTheRequestRemovesItAndPassesTheTextOn)
{
    QVariantMap stored = kOtherKeys;
    stored.insert(QStringLiteral("openDemo"), true);
    write(stored);

    QString passed;
    // The callback captures locals by reference and its result is checked right after, so it has
    // to run before abandonOpenDemo() returns.
    abandonOpenDemo(QStringLiteral("No such file or directory"), [&](const QString& text) {
        // The request is gone before the message shows.
        EXPECT_FALSE(Settings(userFile()).contains(QStringLiteral("openDemo")));
        passed = text;
    }, userFile());
    EXPECT_EQ(passed, QStringLiteral("No such file or directory"));
    EXPECT_EQ(userSettings(), kOtherKeys);
    // Unlike taking the request, dropping it must not turn the process into a demo.
    EXPECT_FALSE(isDemoInstance());
}

} // namespace
} // namespace qf
