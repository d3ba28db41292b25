// The sync details under a real Wayland compositor: weston's headless back end, started here
// on a socket in a runtime folder of its own.

#include "dashboard/SyncFooter.h"
#include "platform/SecretStore.h"
#include "support/ControllerHarness.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/HoverButton.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#if __has_include(<qpa/qplatformnativeinterface.h>)
#include <qpa/qplatformnativeinterface.h>
#define QF_HAS_NATIVE_INTERFACE 1
#endif

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qf {
namespace {

// Why the test can't run here; empty when it can.
QString& skipReason()
{
    static QString reason;
    return reason;
}

class SyncPopoverWaylandTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        if (!skipReason().isEmpty())
            GTEST_SKIP() << skipReason().toStdString();
        ControllerFixture::SetUp();
    }
};

// A compositor ignores where a top-level window asks to be; a popup of the footer's window is
// placed relative to that window, so the details open beside their footer.
TEST_F(SyncPopoverWaylandTest, TheDetailsOpenAsAPopupBesideTheirFooter)
{
    SyncController& sync = startController();
    QWidget window;
    window.resize(420, 320);
    auto* footer = new SyncFooter(sync, &window);
    footer->setGeometry(0, 320 - footer->sizeHint().height(), 260, footer->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    footer->setShown(true);
    SyncDetailsPopover* popover = footer->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QWindow* handle = popover->windowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->transientParent(), window.windowHandle());
#ifdef QF_HAS_NATIVE_INTERFACE
    // The compositor holds it as a popup of that window, not as a window of its own.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    EXPECT_NE(native->nativeResourceForWindow("xdg_popup", handle), nullptr);
    EXPECT_EQ(native->nativeResourceForWindow("xdg_toplevel", handle), nullptr);
    EXPECT_NE(native->nativeResourceForWindow("xdg_toplevel", window.windowHandle()), nullptr);
#endif
    // Beside the footer's trailing edge, bottoms aligned, in the parent window's coordinates.
    const QPoint relative = popover->geometry().topLeft() - window.geometry().topLeft();
    EXPECT_EQ(relative, footer->mapTo(&window, footer->popoverOffset()));
    EXPECT_EQ(relative.x(), footer->geometry().right() + 1 + 6);
    EXPECT_EQ(relative.y() + popover->height(), footer->geometry().bottom() + 1);

    footer->setShown(false);
    EXPECT_FALSE(popover->isVisible());
}

// weston with its headless back end on a socket in a fresh runtime folder; the child's pid, or
// 0 with skipReason() set.
pid_t startWeston(const QString& runtime, const QString& socket)
{
#ifndef QF_HAS_NATIVE_INTERFACE
    skipReason() = QStringLiteral("Qt's platform headers are not installed (Debian package qt6-base-private-dev)");
    return 0;
#endif
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty()) {
        skipReason() = QStringLiteral("weston is not installed (Debian package weston)");
        return 0;
    }
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
    if (!QFileInfo::exists(plugin)) {
        skipReason() = QStringLiteral("Qt's Wayland platform plugin is not installed (Debian package qt6-wayland)");
        return 0;
    }
    const QByteArray program = QFile::encodeName(weston);
    const QByteArray runtimeDir = QFile::encodeName(runtime);
    const QByteArray socketArgument = "--socket=" + socket.toUtf8();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.constData(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::execl(program.constData(), program.constData(), "--backend=headless-backend.so", socketArgument.constData(),
                "--idle-time=0", "--width=1280", "--height=720", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        skipReason() = QStringLiteral("couldn't start weston");
        return 0;
    }
    const QString path = runtime + QLatin1Char('/') + socket;
    for (int i = 0; i < 200 && !QFileInfo::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!QFileInfo::exists(path)) {
        skipReason() = QStringLiteral("weston's headless back end didn't open its socket");
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return 0;
    }
    return pid;
}

} // namespace
} // namespace qf

// Qt's Wayland plugin leaves some of the display's proxies to the end of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libwayland-client.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QByteArray runtimeTemplate = QDir::tempPath().toUtf8() + "/qf-wayland-XXXXXX";
    const char* made = ::mkdtemp(runtimeTemplate.data()); // mode 0700, as the protocol wants
    if (!made) {
        std::perror("mkdtemp");
        return 1;
    }
    const QString runtime = QFile::decodeName(made);
    const QString socket = QStringLiteral("qf-test-wayland");
    const pid_t weston = qf::startWeston(runtime, socket);
    int status = 0;
    if (weston == 0) {
        status = RUN_ALL_TESTS(); // every test skips with the reason
    } else {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("WAYLAND_DISPLAY", socket.toUtf8());
        qputenv("QT_QPA_PLATFORM", "wayland");
        qputenv("QT_WAYLAND_SHELL_INTEGRATION", "xdg-shell");
        // Widgets draw into shared memory; without this the decorations load Mesa's EGL driver,
        // whose one-time set-up leaks from a library unloaded before the leak check can name it.
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
        {
            QApplication app(argc, argv);
            qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
            qf::setUpIconTheme();
            qf::Theme::install(app);
            status = RUN_ALL_TESTS();
        }
        ::kill(weston, SIGTERM);
        ::waitpid(weston, nullptr, 0);
    }
    QDir(runtime).removeRecursively();
    return status;
}
