/*
 * Turns the mouse's back and forward buttons and horizontal swipes into calls of the `navigate`
 * callback. The constructor hooks an event filter on the application object, eventFilter() picks
 * the matching events out of the stream, and the destructor unhooks it.
 */
#include "dashboard/BackMonitor.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>

namespace qf {

BackMonitor::BackMonitor(std::function<void(bool back)> navigate, QObject* parent)
    : QObject(parent), m_navigate(std::move(navigate))
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_installed = true;
    }
}

BackMonitor::~BackMonitor()
{
    // At shutdown the application object can go first; there is then nothing left to unhook from.
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool BackMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton)
            break;
        // Consumed also when there is nowhere to go, so the widget below never sees the click.
        m_navigate(button == Qt::BackButton);
        return true;
    }
    case QEvent::NativeGesture: {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        // A swipe with no sideways part passes on untouched. The sign of x decides the way: 1
        // steps back, -1 forward.
        if (gesture->gestureType() != Qt::SwipeNativeGesture || gesture->delta().x() == 0)
            break;
        m_navigate(gesture->delta().x() > 0);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qf
