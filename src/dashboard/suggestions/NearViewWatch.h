#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace qf {

// Tells a widget that makes its parts as they near the view of the scroll area holding it when
// to look again: as the view scrolls (at once), and after the widget is shown or resized or the
// view resized (once the layout under way is done, before the view is painted). Shown without a
// scroll area around it, the widget is in view whole.
class NearViewWatch : public QObject
{
    Q_OBJECT

public:
    // near: makes what waits within reach(); whole: makes everything.
    NearViewWatch(QWidget* watched, std::function<void()> near, std::function<void()> whole);

    // The scroll area's view widened by half its height above and below, in the view's
    // coordinates; empty while the widget is not shown in a scroll area.
    QRect reach() const;
    // Where a widget inside the watched one is, in the view's coordinates.
    QRect place(const QWidget* widget) const;
    // Lays out the watched widget and those holding it now, so that a part grown above the view
    // has its new height before the view moves by it.
    void layOutNow();
    void scrollBy(int pixels);
    // Looks again once the layout under way is done.
    void schedule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shown();
    void look();

    QWidget* m_watched;
    std::function<void()> m_near;
    std::function<void()> m_whole;
    QPointer<QAbstractScrollArea> m_area;
    bool m_scheduled = false;
    bool m_looking = false;
};

} // namespace qf
