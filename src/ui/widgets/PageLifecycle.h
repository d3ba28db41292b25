#pragma once

class QLayout;
class QWidget;

namespace qf {

// Replacing a page, section or popover: the widget that goes may be the receiver of the very
// event that replaced it (a click on a row that opens another page), and Qt goes on delivering
// that event once the handler returns. So a replaced widget is never deleted at once: it is
// hidden, taken out of its layout and deleted when control is back in the event loop. A click
// whose handler rebuilds the page or section holding the clicked widget posts the rebuild (a
// queued connection or a zero-time single shot) instead of running it inside the click.

// Hides the widget, takes it out of whichever layout of its parent holds it (nested layouts
// included) and deletes it as deleteLater would, but behind the window's paint without it.
// Hiding passes a focus inside it along the window's focus chain.
void retireWidget(QWidget* widget);

// Empties the layout: every widget in it, nested layouts included, is retired as above and the
// layout's items go.
void retireLayoutContents(QLayout* layout);

} // namespace qf
