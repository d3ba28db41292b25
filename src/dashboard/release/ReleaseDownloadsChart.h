#pragma once

#include "dashboard/release/ReleaseDownloadsChartModel.h"
#include "ui/chart/ChartView.h"

#include <vector>

#include <QWidget>

namespace qf {

class DashboardState;

// The content of one automatic axis mark: grid line, tick and a label in detail type.
struct ChartAxisStyle
{
    bool grid = true;
    bool ticks = true;
    bool labels = true;
};
inline constexpr ChartAxisStyle detailAxisMark{};

// A release's first-time downloads per day with the live day and both window averages. The
// hovered day lives in the dashboard's state, so hovering only repaints.
class ReleaseDownloadsChart : public QWidget
{
    Q_OBJECT

public:
    ReleaseDownloadsChart(ReleaseDownloadsChartModel model, DashboardState& state, QWidget* parent = nullptr);

    ChartView* chart() const { return m_chart; }
    const ReleaseDownloadsChartModel& model() const { return m_model; }

private:
    void restyle();
    void pointerMoved(QPointF local);

    ReleaseDownloadsChartModel m_model;
    DashboardState& m_state;
    ChartView* m_chart = nullptr;
    QWidget* m_bubble = nullptr;
};

} // namespace qf
