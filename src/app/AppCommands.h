#pragma once

class QMainWindow;

namespace qf {

// The main window's commands beyond "Go": outside a demo "Check for Updates…" heads the
// "Quillfen" menu, and a "Help" menu reaches support by mail and the web site.
void addAppCommands(QMainWindow& window, bool demo);

} // namespace qf
