#include "ui/widgets/DeferredSections.h"

#include <QBoxLayout>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace qf {

DeferredSections::DeferredSections(QWidget* page, QBoxLayout* column)
    : QObject(page), m_page(page), m_column(column), m_timer(new QTimer(this))
{
    // A timer, not a posted call: the layout and the paint the show asked for are posted events,
    // which the event loop delivers before it looks at its timers.
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &DeferredSections::makeNext);
    page->installEventFilter(this);
}

void DeferredSections::add(Maker make)
{
    m_makers.append(std::move(make));
    if (m_page->isVisible())
        m_timer->start();
}

void DeferredSections::clear()
{
    m_makers.clear();
    m_timer->stop();
}

void DeferredSections::makeAll()
{
    m_timer->stop();
    while (!m_makers.isEmpty()) {
        if (QWidget* section = m_makers.takeFirst()())
            m_column->addWidget(section);
    }
}

bool DeferredSections::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::Show && pending())
        m_timer->start();
    return QObject::eventFilter(watched, event);
}

void DeferredSections::makeNext()
{
    if (m_makers.isEmpty() || !m_page->isVisible())
        return;
    if (QWidget* section = m_makers.takeFirst()())
        m_column->addWidget(section);
    if (!m_makers.isEmpty())
        m_timer->start();
}

} // namespace qf
