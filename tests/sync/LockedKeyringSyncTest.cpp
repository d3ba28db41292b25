// The real Secret Service, locked after the start: ctest runs this program inside a private
// keyring of tests/platform/run-with-keyring.sh, which nothing can unlock again, as when a
// screen lock locks the keyring and the unlock prompt is dismissed.
#include "connect/Credentials.h"
#include "platform/SecretStore.h"
#include "store/ModelContainer.h"
#include "support/ControllerHarness.h"
#include "support/PrivateKeyring.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(LockedKeyringSyncTest, AFullSyncAfterTheKeyringLockedSaysItIsLocked)
{
    if (!test::inPrivateKeyring())
        GTEST_SKIP() << "needs a private keyring of tests/platform/run-with-keyring.sh to lock";
    setSecretStoreForTesting(std::make_shared<SecretServiceStore>());
    const test::TempHome home;
    Credentials{"ABCDE12345", "69a6de70-03db-47e3-e053-5b8c7c11a4d1", "85012345",
                "-----BEGIN PRIVATE KEY-----\nnot a real key\n-----END PRIVATE KEY-----\n"}
        .save();
    {
        // The product's own pipeline, which reads the key as it starts.
        SyncController c(ModelContainer::open(home.file("Quillfen.store")));
        ASSERT_TRUE(test::spinUntil([&] { return c.loaded(); }));
        ASSERT_TRUE(c.connected());
        ASSERT_FALSE(c.keyringLocked());

        test::lockDefaultCollection();
        // What the tray's and the footer's "Full sync now" start.
        ASSERT_TRUE(test::runToEnd(c.sync()));

        EXPECT_EQ(c.status().toStdString(), "Your keyring is locked. Unlock it to sync.");
        EXPECT_TRUE(c.keyringLocked());
        EXPECT_FALSE(c.connected());
        EXPECT_EQ(c.failure(), std::nullopt);

        // Asked again, the keyring stays locked: still said so, and nothing runs.
        ASSERT_TRUE(test::runToEnd(c.sync()));
        EXPECT_EQ(c.status().toStdString(), "Your keyring is locked. Unlock it to sync.");
        EXPECT_TRUE(test::spinUntil([&] { return test::idle(c); }));
    }
    setSecretStoreForTesting(nullptr);
}

} // namespace
} // namespace qf
