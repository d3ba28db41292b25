#pragma once

#include "dashboard/release/ReleaseStripModel.h"
#include "ui/chart/ChartView.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace qf {

class DashboardState;

// Makes the release the one the release tabs of the app show: replaces the app's entry of the
// picked releases and touches nothing else.
void pickRelease(DashboardState& state, const QString& appleID, const QString& releaseID);

// The low chart above the release tabs: the app's daily first-time downloads as a line, a mark
// per release coloured by its verdict, the picked one larger and ringed. Pointing names a
// release or reads out a day; clicking a release picks it. Hovering only repaints the strip.
class ReleaseStrip : public ChartView
{
    Q_OBJECT

public:
    static constexpr int kChartHeight = 90;
    static constexpr int kSpaceAbove = 16;
    static constexpr double kMarkSize = 60;
    static constexpr double kPickedMarkSize = 110;
    static constexpr double kDaySize = 40;
    static constexpr double kRingDiameter = 18;

    ReleaseStrip(DashboardState& state, const QString& appleID, ReleaseStripModel model, const QString& pickedID,
                 QWidget* parent = nullptr);
    ~ReleaseStrip() override;

    const ReleaseStripModel& model() const { return m_model; }
    const QString& appleID() const { return m_appleID; }
    const QString& pickedID() const { return m_pickedID; }

    // The marks' x inside the plot area, for the current layout.
    QList<StripMarkPosition> markPositions() const;
    // Where the chart draws a mark's centre, or a day of the line, in widget coordinates.
    std::optional<QPointF> markCentre(const QString& releaseID) const;
    std::optional<QPointF> dayCentre(const QDateTime& day) const;
    // The symbol area the mark is drawn with.
    double markSize(const QString& releaseID) const;
    // The picked release while it has a mark to ring.
    std::optional<QString> ringedID() const;

    // Picks a mark's release once control is back in the event loop, for callers such as
    // assistive technology that still hold on to the strip when the page is rebuilt.
    void pickLater(const QString& releaseID);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hoverAt(QPointF plotLocal);
    void updateScale();
    void refresh();

    DashboardState& m_state;
    QString m_appleID;
    ReleaseStripModel m_model;
    QString m_pickedID;
    QList<QPointer<QWidget>> m_callouts;
};

// The strip for an app from the published value: its downloads, its releases (newest first)
// and the release its tabs show.
ReleaseStrip* releaseStrip(DashboardState& state, const QString& appleID, const QList<ReleaseEvent>& events,
                           const QString& pickedID, QWidget* parent = nullptr);

} // namespace qf
