#pragma once

#include "dashboard/lifetime/WholeAppChartModel.h"
#include "insight/InsightTypes.h"
#include "ui/chart/TimeScale.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QFontMetricsF;
class QPainter;
class QVBoxLayout;

namespace qf {

class PlainLabel;

// The date under the pointer of a time chart: none once the pointer has left (no position);
// otherwise the date at the pointer's x counted from the plot's left edge, on a scale whose
// range starts at that edge.
std::optional<QDateTime> chartHoverDate(const std::optional<QPointF>& pointer, qreal plotLeft,
                                        const TimeScale& plotScale);

// The left edge of a hover card for a bucket at x in an overlay w wide: 12 right of x while x
// lies in the left half, else with its right edge 12 left of x.
qreal placeHoverCard(qreal x, qreal overlayWidth, qreal cardWidth);

// A version label above the downloads chart, with the tick down to the plot.
struct ReleaseLabel
{
    ReleaseEvent event;
    double x = 0;
    int row = 0;
    double y = 0; // the label's centre
};

// Labels for releases at their x positions: ordered by x, spread over rows with their
// estimated widths, each row 13 points higher, the first 8 above the plot's top.
QList<ReleaseLabel> releaseLabels(std::vector<std::pair<ReleaseEvent, double>> positioned, double plotTop,
                                  int rows = 3, double rowHeight = 13);

// 8 points across for one milestone, 13 for more.
qreal milestoneFlagDiameter(int count);

// The downloads chart's annotations, painted over its plot: the rail under the plot, a flag
// per bucket with milestones, and the release labels with their ticks.
void paintFlagRail(QPainter& painter, const QRectF& plot);
void paintMilestoneFlag(QPainter& painter, QPointF centre, int count, bool hovered);
void paintReleaseLabel(QPainter& painter, const ReleaseLabel& label, const QRectF& plot);

// Where a release label's text goes: centred over its tick, moved inward where that would
// reach past either side of the plot.
QRectF releaseLabelBox(const ReleaseLabel& label, const QFontMetricsF& metrics, const QRectF& plot);

// A milestone reached in the hovered bucket, as the readout lists it.
struct ReadoutMilestone
{
    QString title;
    QString alsoPassed; // empty when no other step of its kind was passed with it

    friend bool operator==(const ReadoutMilestone&, const ReadoutMilestone&) = default;
};

// The card that reads out the hovered bucket over a chart: its title, its value and, on the
// downloads chart, its milestones. It lets the pointer through to the chart under it. Its
// geometry includes room for its shadow around the drawn card.
class BucketReadout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int shadowMargin = 10;

    explicit BucketReadout(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& value, const QList<ReadoutMilestone>& milestones);
    QString title() const;
    QString value() const;
    // The milestone rows' titles and also-passed texts, in order.
    QList<ReadoutMilestone> milestones() const { return m_milestones; }

    // The drawn card's size, without the room for the shadow.
    QSize cardSize() const;
    // Places the drawn card's top-left corner at the point of the parent.
    void placeCard(QPointF topLeft);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlainLabel* m_title;
    PlainLabel* m_value;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QList<ReadoutMilestone> m_milestones;
};

} // namespace qf
