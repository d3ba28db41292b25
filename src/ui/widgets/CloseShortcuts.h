#pragma once

class QWidget;

namespace qf {

// Escape and Ctrl+W close the window: a dialog is rejected (as its own Escape does), any
// other window is closed.
void addCloseShortcuts(QWidget* window);

} // namespace qf
