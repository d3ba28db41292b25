#include "platform/SecretStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test program runs inside a Qt application object, so that event loops, timers and
// signal spies work the same way as in the product. The key lives in memory unless a test
// chooses the real Secret Service, so no test can reach a developer's own keyring.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
    return RUN_ALL_TESTS();
}
