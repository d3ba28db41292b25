#pragma once

class QPixmap;
class QWidget;

namespace qf {

// Brings a new widget in from transparent over the kit's slide time; at once under reduced
// motion. The widget owns the effect and its animation, and drops the effect once opaque.
void fadeIn(QWidget* widget);

// Lays a picture of what `over` showed before a change on top of it and fades the picture out,
// so the old look gives way to the new. Nothing under reduced motion. The picture is a child of
// `over` and deletes itself when done.
void fadeOver(QWidget* over, const QPixmap& before);

} // namespace qf
