#pragma once

#include <QString>

class QWidget;

namespace qf {

// The callout of a chart's hovered point: a semibold title with even digits over a subtitle in
// secondary ink, on a small surface-filled rounded box with a hairline border.
QWidget* hoverBubble(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

} // namespace qf
