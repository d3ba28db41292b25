/*
 * Checks the read-modify-write call of Settings: update() hands the stored value to a callback and
 * writes the result without a separate sync(). Results are read back from a renamed copy, and a
 * second object on the same file stands in for another writer whose appended items must be seen.
 */
#include "platform/Settings.h"

#include "support/TempHome.h"

#include <QFile>
#include <QSize>

#include <gtest/gtest.h>

namespace qf {
namespace {

class SettingsUpdateTest : public ::testing::Test
{
protected:
    // A copy under a new name, so that the read goes through the text (see SettingsTest).
    std::unique_ptr<Settings> reread()
    {
        const QString copy = m_home.file(QStringLiteral("copy%1.json").arg(++m_copies));
        EXPECT_TRUE(QFile::copy(m_home.file("settings.json"), copy));
        return std::make_unique<Settings>(copy);
    }

    test::TempHome m_home;
    int m_copies = 0;
};

TEST_F(SettingsUpdateTest, ChangesOneKeyFromItsStoredValueAndWritesAtOnce)
{
    Settings settings;
    QVariant seen = "not called";
    // The marker is a valid value, so a callback that is never run also fails the validity check
    // below.
    ASSERT_TRUE(settings.update("count", [&](const QVariant& stored) {
        seen = stored;
        return QVariant(1);
    }));
    EXPECT_FALSE(seen.isValid()) << "an absent key reads as an invalid value";
    ASSERT_TRUE(settings.update("count", [](const QVariant& stored) { return QVariant(stored.toLongLong() + 1); }));
    EXPECT_EQ(settings.integer("count"), 2);
    EXPECT_EQ(reread()->integer("count"), 2) << "written without a sync()";

    // Pending changes of the same object go out with it.
    settings.setValue("other", "pending");
    // An invalid result deletes the key, and the pending "other" still has to be written.
    ASSERT_TRUE(settings.update("count", [](const QVariant&) { return QVariant(); }));
    const auto fresh = reread();
    EXPECT_FALSE(fresh->contains("count"));
    EXPECT_EQ(fresh->string("other"), "pending");
}

TEST_F(SettingsUpdateTest, AValueWithoutAStoredFormChangesNothing)
{
    Settings settings;
    settings.setValue("kept", 5);
    settings.sync();
    // QSize has no stored form, so update() returns false and the old 5 stays.
    EXPECT_FALSE(settings.update("kept", [](const QVariant&) { return QVariant::fromValue(QSize(1, 2)); }));
    EXPECT_EQ(settings.integer("kept"), 5);
    EXPECT_EQ(reread()->integer("kept"), 5);
}

TEST_F(SettingsUpdateTest, SeesItemsAppendedByOthersAndCountsThemOnce)
{
    // Both objects exist before anything is appended, so this one must fetch the other's items
    // itself.
    Settings settings;
    Settings other;
    ASSERT_TRUE(other.appendToList("names", "a"));
    ASSERT_TRUE(other.appendToList("names", "b"));
    ASSERT_TRUE(other.appendToList("elsewhere", "x"));
    ASSERT_TRUE(settings.update("names", [](const QVariant& stored) {
        QVariantList list = stored.toList();
        list.append("c");
        return QVariant(list);
    }));
    EXPECT_EQ(settings.list("names"), (QVariantList{"a", "b", "c"}));
    // Folded items must not be added again: the list stays a, b, c.
    other.sync();
    EXPECT_EQ(other.list("names"), (QVariantList{"a", "b", "c"}));
    const auto fresh = reread();
    EXPECT_EQ(fresh->list("names"), (QVariantList{"a", "b", "c"}));
    // Only the main file was copied, so this item must have moved into it.
    EXPECT_EQ(fresh->list("elsewhere"), (QVariantList{"x"}));
}

} // namespace
} // namespace qf
