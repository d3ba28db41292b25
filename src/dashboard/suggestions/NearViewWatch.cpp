/*
 * Tells a watched widget when to make more of its parts. Scrolling calls look() directly, while
 * shows and resizes pass through schedule(), which folds several requests into one queued look.
 * The near callback can compare reach() with place(), both in viewport coordinates, then call
 * layOutNow() before scrollBy() when a part above the view has grown.
 */
#include "dashboard/suggestions/NearViewWatch.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace qf {

// Being a child of the watched widget, the watch is destroyed with it, so the plain m_watched
// pointer does not outlive its target.
NearViewWatch::NearViewWatch(QWidget* watched, std::function<void()> near, std::function<void()> whole)
    : QObject(watched), m_watched(watched), m_near(std::move(near)), m_whole(std::move(whole))
{
    watched->installEventFilter(this);
}

bool NearViewWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Show)
        shown();
    else if (event->type() == QEvent::Resize && (watched == m_watched || (m_area && watched == m_area->viewport())))
        schedule();
    return QObject::eventFilter(watched, event);
}

void NearViewWatch::shown()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = m_watched->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(up);
    if (!area) {
        m_whole();
        return;
    }
    // Shown again in the same area, it keeps its connection; connecting anew would run look()
    // twice per scroll step.
    if (area != m_area) {
        if (m_area) {
            m_area->verticalScrollBar()->disconnect(this);
            m_area->viewport()->removeEventFilter(this);
        }
        m_area = area;
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &NearViewWatch::look);
        // A taller view can uncover what waits without the widget changing size.
        area->viewport()->installEventFilter(this);
    }
    schedule();
}

void NearViewWatch::schedule()
{
    if (!m_area || m_scheduled)
        return;
    m_scheduled = true;
    // After the layout under way, and before the view is painted.
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before looking, so a request made by the callback queues another look instead of
        // being dropped.
        m_scheduled = false;
        look();
    }, Qt::QueuedConnection);
}

void NearViewWatch::look()
{
    // The callback may scroll, and valueChanged then leads straight back here; m_looking stops
    // that recursion.
    if (m_looking || !m_area || !m_watched->isVisible())
        return;
    const QScopedValueRollback guard(m_looking, true);
    m_near();
}

QRect NearViewWatch::reach() const
{
    if (!m_area)
        return {};
    const QWidget* viewport = m_area->viewport();
    // A view 600 high reaches from -300 to 900.
    const int reach = viewport->height() / 2;
    return viewport->rect().adjusted(0, -reach, 0, reach);
}

QRect NearViewWatch::place(const QWidget* widget) const
{
    return m_area ? QRect(widget->mapTo(m_area->viewport(), QPoint(0, 0)), widget->size()) : QRect();
}

void NearViewWatch::layOutNow()
{
    if (!m_area)
        return;
    QWidget* viewport = m_area->viewport();
    QList<QWidget*> chain;
    for (QWidget* up = m_watched; up && up != viewport; up = up->parentWidget()) {
        up->updateGeometry();
        // Prepending puts the outermost widget first, so layouts are activated from the outside
        // in.
        chain.prepend(up);
    }
    for (QWidget* widget : std::as_const(chain)) {
        if (widget->layout())
            widget->layout()->activate();
    }
    // Sent, not posted, so the area has handled it before this returns.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_area, &request);
}

void NearViewWatch::scrollBy(int pixels)
{
    if (!m_area || pixels == 0)
        return;
    QScrollBar* bar = m_area->verticalScrollBar();
    // setValue keeps within the bar's range, so growth must be laid out before moving by it.
    bar->setValue(bar->value() + pixels);
}

} // namespace qf
