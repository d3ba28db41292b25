/*
 * Turns a button's state flags into a scale, opacity and lift, and follows hover from pointer
 * events. The look functions keep no state; trackHover updates the caller's flag and reports
 * whether a new look is due.
 */
#include "ui/theme/ButtonLook.h"

#include <QEvent>

namespace qf {

ButtonLook hoverLook(bool hovered, bool pressed, bool enabled, bool reduceMotion)
{
    ButtonLook look;
    // Reduced motion comes first so that no state can change the size; a press then shows through
    // opacity instead.
    if (reduceMotion)
        look.scale = 1.0;
    else if (pressed)
        look.scale = 0.97;
    else if (hovered && enabled)
        look.scale = 1.06;
    if (!enabled)
        look.opacity = 0.5;
    else if (pressed && reduceMotion)
        look.opacity = 0.7;
    return look;
}

ButtonLook liftLook(bool hovered, bool pressed, bool reduceMotion)
{
    ButtonLook look;
    if (reduceMotion)
        look.scale = 1.0;
    else if (pressed)
        look.scale = 0.97;
    else if (hovered)
        look.scale = 1.04;
    if (hovered && !reduceMotion)
        look.offsetY = -2.0;
    if (pressed && reduceMotion)
        look.opacity = 0.7;
    return look;
}

bool trackHover(const QEvent& event, bool& hovered)
{
    bool now = false;
    switch (event.type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        now = true;
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        now = false;
        break;
    default:
        return false;
    }
    // Enter and HoverEnter may both report one arrival; the second returns false and causes no
    // extra update.
    if (now == hovered)
        return false;
    hovered = now;
    return true;
}

} // namespace qf
