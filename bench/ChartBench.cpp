// Paints a dashboard-sized bar chart: three years of daily bars, one highlighted, both axes
// with grid lines and monthly labels, and release rules. Reports a full repaint and one hover
// step (pointer position to date, the bar under it, the repaint).

#include "ui/chart/ChartView.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDays = 1095;
constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kStart = 1'672'560'000'000; // 2023-01-01 08:00 UTC, Pacific midnight

// The fixture keeps its own list of marks because a hover step changes two bars and then sets the
// whole list again. The first kDays entries are the bars, so a day's index is also its mark's
// index, and hovered names the one bar at full opacity.
struct Fixture
{
    qf::ChartView chart;
    std::vector<qf::ChartMark> marks;
    int hovered = 500;
    // 1800 × 440 pixels; with the device pixel ratio of 2 this is painted as 900 × 220.
    QImage image{QSize(900 * 2, 220 * 2), QImage::Format_ARGB32_Premultiplied};

    Fixture()
    {
        image.setDevicePixelRatio(2);
        chart.setChartHeight(220);
        chart.resize(900, 220);
        chart.setXScale(qf::TimeScale(QDateTime::fromMSecsSinceEpoch(kStart, Qt::UTC),
                                      QDateTime::fromMSecsSinceEpoch(kStart + kDays * kDayMs, Qt::UTC)));
        double peak = 0;
        for (int i = 0; i < kDays; ++i) {
            qf::RectMark bar;
            bar.x0 = double(kStart + i * kDayMs);
            bar.x1 = double(kStart + (i + 1) * kDayMs);
            // Heights stay between 10 and 126: a wave of 50 ± 40 plus 0 to 36 by weekday.
            bar.y1 = 50 + 40 * std::sin(i / 17.0) + (i % 7) * 6;
            bar.opacity = i == hovered ? 1.0 : 0.45;
            peak = std::max(peak, bar.y1);
            marks.emplace_back(bar);
        }
        // Appended after the bars to keep their indexes. The last rule falls on day 25 + 19 × 53 =
        // 1032, inside the range.
        for (int r = 0; r < 20; ++r) {
            qf::RuleMark rule;
            rule.at = double(kStart + (25 + r * 53) * kDayMs);
            rule.dash = {3, 2};
            rule.color = qf::PaletteColor::coral;
            marks.emplace_back(rule);
        }
        // Needs the peak, so it follows the bar loop.
        chart.setYScale(qf::LinearScale::fitted(0, peak, 4, true));
        qf::ChartView::XAxis x;
        x.stride = qf::TimeScale::Stride{qf::TimeScale::Unit::month, 1};
        chart.setXAxis(x);
        chart.setMarks(marks);
    }

    void repaint()
    {
        image.fill(qf::Palette::surface());
        QPainter p(&image);
        chart.paint(p, QSize(900, 220));
    }
};

void BM_FullRepaint(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.repaint();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_HoverStep(benchmark::State& state)
{
    Fixture f;
    const QRectF plot = f.chart.plotFrameFor(QSize(900, 220));
    double x = plot.left();
    for (auto _ : state) {
        // In a plot at most 900 wide, 37 points span at least 45 days, so a step lands on another
        // bar.
        x = x + 37 > plot.right() ? plot.left() : x + 37;
        const qf::ChartView::Scales scales = f.chart.scalesFor(plot);
        const double ms = scales.xValue(x);
        // The right edge can map to day 1095, one past the last bar, hence the clamp.
        const int bar = std::clamp(int(std::floor((ms - double(kStart)) / double(kDayMs))), 0, kDays - 1);
        if (bar != f.hovered) {
            // Safe to read as RectMark because both indexes are below kDays.
            std::get<qf::RectMark>(f.marks[size_t(f.hovered)]).opacity = 0.45;
            std::get<qf::RectMark>(f.marks[size_t(bar)]).opacity = 1.0;
            f.hovered = bar;
            f.chart.setMarks(f.marks);
        }
        f.repaint();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMillisecond);

} // namespace
