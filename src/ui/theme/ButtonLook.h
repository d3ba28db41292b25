#pragma once

class QEvent;

namespace qf {

// Where a hover button grows from.
enum class ScaleAnchor { leading, center, trailing };

// What a button looks like in one state: its scale, its opacity and how far it is lifted
// (negative is up).
struct ButtonLook
{
    double scale = 1.0;
    double opacity = 1.0;
    double offsetY = 0.0;

    bool operator==(const ButtonLook&) const = default;
};

// Ordinary buttons and links: grow on hover, shrink when pressed; dim when disabled, and
// show a press by dimming when motion is reduced.
ButtonLook hoverLook(bool hovered, bool pressed, bool enabled, bool reduceMotion);

// Tiles and rows: grow and lift on hover. They have no disabled look.
ButtonLook liftLook(bool hovered, bool pressed, bool reduceMotion);

// Follows the pointer entering and leaving a button; true when `hovered` changed.
bool trackHover(const QEvent& event, bool& hovered);

} // namespace qf
