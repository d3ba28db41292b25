#pragma once

#include "insight/Comparison.h"
#include "ui/theme/Palette.h"

#include <QWidget>

namespace qf {

// The larger of the two values, but at least 0.001, so that two zeros still draw.
double comparisonScale(const Brain::Comparison::Metric& metric);

// area × value ÷ scale, at least the minimum; a width that is not a finite number counts as 0.
qreal leadingBarWidth(qreal area, double value, double scale, qreal minimum);

// A comparison bar: leadingBarWidth with a 2-point minimum.
qreal comparisonBarWidth(qreal area, double value, double scale);

// Higher is better: the after value is at least the before one. Lower is better: it is
// strictly below it, so standing still is not a gain.
bool movedTheGoodWay(const Brain::Comparison::Metric& metric);

// Teal when the metric moved the good way, else coral.
PaletteColor afterBarColor(const Brain::Comparison::Metric& metric);

// The texts of one metric block read as one: label, then each period and its value.
QString comparisonAccessibleName(const Brain::Comparison& comparison, const Brain::Comparison::Metric& metric);

// One bar at the leading edge of a 12-point area, sized against a scale, never thinner than its
// minimum.
class ValueBar : public QWidget
{
    Q_OBJECT

public:
    ValueBar(double value, double scale, ColorRef color, QWidget* parent = nullptr, qreal minimum = 2);

    qreal barWidth() const;
    ColorRef color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value;
    double m_scale;
    ColorRef m_color;
    qreal m_minimum;
};

// Before-and-after bars for each measured metric.
class ComparisonView : public QWidget
{
    Q_OBJECT

public:
    explicit ComparisonView(Brain::Comparison comparison, QWidget* parent = nullptr);

private:
    QWidget* metricBlock(const Brain::Comparison::Metric& metric, int index);

    Brain::Comparison m_comparison;
};

} // namespace qf
