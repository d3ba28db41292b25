/*
 * Gives assistive technology a view of the release strip: a chart element whose children are
 * buttons, one for each mark in the strip's model. The factory makes the chart element when Qt
 * asks for the strip's interface. That element creates a button the first time it is requested,
 * registers it with QAccessible and keeps its id, so later requests return the same object. A
 * button stores an index and a guarded pointer and reads the model afresh on each call. A press
 * travels back through the strip's pickLater, and the chart element deletes its buttons when it is
 * destroyed.
 */
#include "dashboard/release/ReleaseStripAccessible.h"

#include "dashboard/release/ReleaseStrip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace qf {
namespace {

const QString kStripName = QStringLiteral("Releases on the timeline");

// One release mark as a button; it has no object of its own, only its place on the strip.
class ReleaseMarkAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ReleaseMarkAccessible(ReleaseStrip* strip, int index) : m_strip(strip), m_index(index) {}

    // The guarded pointer turns null once the strip is destroyed, and the index is checked against
    // the marks as they are now. mark() does neither check itself, so text, rect and doAction ask
    // here first.
    bool isValid() const override { return m_strip && m_index < m_strip->model().marks().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_strip ? m_strip->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_strip ? QAccessible::queryAccessibleInterface(m_strip) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return ReleaseStripModel::markAccessibleName(mark().event);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const std::optional<QPointF> centre = m_strip->markCentre(mark().event.id);
        // A mark the chart cannot place gets an empty rectangle, which contains no point, so
        // childAt passes over it.
        if (!centre)
            return {};
        // The ring's diameter of 18 gives a half of 9, so a centre at (100, 40) becomes a square
        // from (91, 31) to (109, 49). Fractional edges are rounded outwards, and mapping the
        // corner is enough because the size is the same on screen.
        const qreal half = ReleaseStrip::kRingDiameter / 2;
        const QRect local = QRectF(*centre - QPointF(half, half), QSizeF(2 * half, 2 * half)).toAlignedRect();
        return QRect(m_strip->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_strip || !m_strip->isVisible();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the action interface through this call, so without the cast no caller could
        // reach doAction.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        // Picking rebuilds the page and with it this interface, which the caller still holds.
        if (name == pressAction() && isValid())
            m_strip->pickLater(mark().event.id);
    }

private:
    const StripMark& mark() const { return m_strip->model().marks().at(m_index); }

    QPointer<ReleaseStrip> m_strip;
    int m_index;
};

class ReleaseStripAccessible : public QAccessibleWidget
{
public:
    explicit ReleaseStripAccessible(ReleaseStrip* strip) : QAccessibleWidget(strip, QAccessible::Chart) {}

    // Registered interfaces belong to QAccessible's registry, so the buttons are deleted by id. An
    // id of 0 is a slot whose button was not requested.
    ~ReleaseStripAccessible() override
    {
        for (QAccessible::Id id : m_ids) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return kStripName;
        if (t == QAccessible::Value)
            return {};
        return QAccessibleWidget::text(t);
    }

    // The marks stand in for the chart's own child widgets, which are only its callouts.
    int childCount() const override { return int(strip()->model().marks().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // New slots start at 0, meaning no button yet, and the index of a slot is the index of its
        // mark.
        if (m_ids.size() < std::size_t(childCount()))
            m_ids.resize(std::size_t(childCount()), 0);
        QAccessible::Id& id = m_ids[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new ReleaseMarkAccessible(strip(), index));
        return QAccessible::accessibleInterface(id);
    }

    // Finds a child by identity among the buttons already made. One handed out by child() has its
    // id stored, so nothing needs creating here, and a foreign interface gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] && QAccessible::accessibleInterface(m_ids[i]) == child)
                return int(i);
        }
        return -1;
    }

    // Takes screen coordinates, as rect() returns them. Where the squares of two marks overlap,
    // the one earlier in the model's order wins.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* mark = child(i);
            if (mark && mark->rect().contains(x, y))
                return mark;
        }
        return nullptr;
    }

private:
    // The cast relies on the factory, which makes this element for objects reported under the
    // strip's class name.
    ReleaseStrip* strip() const { return static_cast<ReleaseStrip*>(widget()); }

    // Mutable because child() is const and yet fills the slots on demand.
    mutable std::vector<QAccessible::Id> m_ids;
};

// The name has to include the namespace, as the meta-object reports it. Returning null lets Qt go
// on to other factories.
QAccessibleInterface* releaseStripFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::ReleaseStrip") && object && object->isWidgetType())
        return new ReleaseStripAccessible(static_cast<ReleaseStrip*>(object));
    return nullptr;
}

} // namespace

void installReleaseStripAccessibility()
{
    // A local static is initialised a single time, so further strips calling this do not add the
    // factory again. The lambda returns a value just to give the static something to hold.
    static const bool installed = [] {
        QAccessible::installFactory(releaseStripFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace qf
