#pragma once

#include "dashboard/release/RevenueSourcesModel.h"

#include <QList>
#include <QWidget>

namespace qf {

// The 8-point track of one window, its segments in row order 2 apart, each as wide as its share
// of the bar; a bar with nothing above 0 is the bare track.
class RevenueBar : public QWidget
{
    Q_OBJECT

public:
    RevenueBar(QList<RevenueSegment> segments, double total, QWidget* parent = nullptr);

    // The segments' widths at the bar's current width.
    QList<double> segmentWidths() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<RevenueSegment> m_segments;
    double m_total;
};

// "REVENUE SOURCES" over a panel of the Before and After bars and the legend of every kind of
// sale, then the currencies left out.
QWidget* revenueSourcesSection(const RevenueSourcesModel& model, QWidget* parent = nullptr);

} // namespace qf
