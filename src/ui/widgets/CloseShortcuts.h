#pragma once

class QWidget;

namespace qf {

// The desktop's Close keys (Ctrl+W) and Escape close the window: a dialog is rejected, any
// other window is closed. Escape goes to a focused editor first: a search field with text is
// cleared, any other editor is left; only an Escape no editor takes closes the window.
void addCloseShortcuts(QWidget* window);

} // namespace qf
