#pragma once

#include <QSize>

class QWidget;

namespace qf {

// Room for a window's content on the screen it shows on: the screen's available area less the
// window manager's frame (known once shown, else a title bar's worth). Unbounded without a
// screen.
QSize screenRoom(const QWidget& window);

} // namespace qf
