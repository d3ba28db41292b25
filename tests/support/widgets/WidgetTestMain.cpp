#include "platform/SecretStore.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Theme.h"

#include <QApplication>

#include <gtest/gtest.h>

// Freed memory is filled, so that a widget touched after its delete fails also where the
// touch is inside Qt's own code, which the address sanitizer does not watch.
extern "C" const char* __asan_default_options()
{
    return "max_free_fill_size=4096:free_fill_byte=165";
}

// The test programs of the window folders run inside a widget application on the offscreen
// platform (also when started by hand), with the kit's theme and icons set up as at start.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
    qf::setUpIconTheme();
    qf::Theme::install(app);
    return RUN_ALL_TESTS();
}
