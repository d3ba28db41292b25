/*
 * Works out how large a window's content may be by taking the frame's share off the screen's
 * available area. Framing counts once a top-level window is visible; before that its geometry says
 * nothing about a frame.
 */
#include "ui/widgets/ScreenRoom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qf {

namespace {

constexpr int kTitleBarAllowance = 40;
constexpr int kSideAllowance = 4;

} // namespace

QSize screenRoom(const QWidget& window)
{
    const QScreen* s = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!s)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QSize area = s->availableGeometry().size();
    const bool framed = window.isVisible() && window.isWindow();
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    // A measured frame can raise the allowance but not lower it: a 28-pixel title bar still takes
    // 40, so 1080 available pixels leave 1040.
    const int height = std::max(framed ? frame.height() - inner.height() : 0, kTitleBarAllowance);
    const int width = std::max(framed ? frame.width() - inner.width() : 0, kSideAllowance);
    return {area.width() - width, area.height() - height};
}

} // namespace qf
