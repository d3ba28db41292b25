#pragma once

#include "ui/chart/ChartGeometry.h"
#include "ui/chart/ChartMarks.h"
#include "ui/chart/LinearScale.h"
#include "ui/chart/TimeScale.h"
#include "ui/theme/Fonts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

namespace qf {

// A chart painted with QPainter: marks in the order added over grid lines, axes with labels,
// annotations and overlays. Layout is computed from the size alone, so the same chart paints
// into a window or an image.
class ChartView : public QWidget
{
    Q_OBJECT

public:
    struct XAxis
    {
        bool hidden = false;
        bool grid = true;
        bool ticks = false;
        bool labels = true;
        qreal labelOffset = 4; // from the plot's bottom to the labels' top
        std::vector<double> values; // automatic when empty
        std::function<QString(double)> label; // the scale's own labels when empty
        int markCount = 5;
        std::optional<TimeScale::Stride> stride; // for a time scale; automatic when absent
    };

    struct YAxis
    {
        enum class Position { leading, trailing, hidden };
        Position position = Position::trailing;
        bool grid = true;
        bool ticks = false;
        bool labels = true;
        qreal labelWidth = 36; // the labels' frame beside the plot
        std::vector<double> values;
        std::function<QString(double)> label;
        int markCount = 5;
    };

    // Data to widget coordinates and back, for the current layout.
    struct Scales
    {
        std::variant<LinearScale, TimeScale> x;
        LinearScale y;
        double xPosition(double value) const;
        double xValue(double position) const;
        double yPosition(double value) const { return y.position(value); }
        double yValue(double position) const { return y.value(position); }
    };

    struct Annotation
    {
        enum class Anchor { point, ruleTop };
        Anchor anchor = Anchor::point;
        double x = 0;
        double y = 0; // unused for a rule's top
        QString text;
        QPointer<QWidget> widget; // shown instead of the text when set
        ChartAlignment alignment = ChartAlignment::center;
        QPointF offset;
        FontRole font = FontRole::detail;
        ColorRef color = PaletteColor::inkSecondary;
    };

    using Overlay = std::function<void(QPainter&, const QRectF& plot, const Scales&)>;

    explicit ChartView(QWidget* parent = nullptr);

    // The chart's height below its top padding.
    void setChartHeight(int height);
    void setTopPadding(qreal padding);

    void setXScale(const LinearScale& scale);
    void setXScale(const TimeScale& scale);
    void setYScale(const LinearScale& scale);
    void setXAxis(XAxis axis);
    void setYAxis(YAxis axis);

    // What lies under the chart. Translucent bars are painted as opaque colours mixed over
    // it, which is many times faster than blending each one.
    void setBackground(ColorRef background);

    void addMark(ChartMark mark);
    void setMarks(std::vector<ChartMark> marks);
    void clearMarks();
    void addOverlay(Overlay overlay);
    void clearOverlays();
    void addAnnotation(Annotation annotation);
    // Retires the annotations' widgets too.
    void clearAnnotations();
    // The annotation that shows this widget, and the widget with it.
    void removeAnnotation(QWidget* widget);

    // The plot in widget coordinates; empty until the chart is first laid out.
    QRectF plotFrame() const { return m_plot; }
    // The plot for a given size, and the scales over it.
    QRectF plotFrameFor(QSize size) const;
    Scales scalesFor(const QRectF& plot) const;
    Scales scales() const { return scalesFor(m_plot); }

    // Pointer positions are plot-local.
    void setOnPointerMoved(std::function<void(QPointF)> callback) { m_onMoved = std::move(callback); }
    void setOnPointerLeft(std::function<void()> callback) { m_onLeft = std::move(callback); }
    void setOnClicked(std::function<void(QPointF)> callback) { m_onClicked = std::move(callback); }

    // Renders the whole chart at the given size, for instance into an image.
    void paint(QPainter& painter, QSize size) const;

    // Screen readers read the chart as its name and a summary sentence.
    void setAccessibleValue(const QString& value);
    // A sentence costly to write: asked of `value` whenever a screen reader reads it, never before.
    void setAccessibleValue(std::function<QString()> value);
    QString accessibleValue() const { return m_valueSource ? m_valueSource() : m_accessibleValue; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Tick
    {
        double value;
        QString label;
    };
    std::vector<Tick> xTicks() const;
    std::vector<Tick> yTicks() const;
    const std::vector<Tick>& cachedXTicks() const;
    const std::vector<Tick>& cachedYTicks() const;
    void relayout();
    void placeWidgets();
    QRectF annotationRect(const Annotation& a, QSizeF size, const QRectF& plot, const Scales& s, QSize bounds) const;

    std::variant<LinearScale, TimeScale> m_x = LinearScale();
    LinearScale m_y;
    XAxis m_xAxis;
    YAxis m_yAxis;
    ColorRef m_background = PaletteColor::surface;
    std::vector<ChartMark> m_marks;
    std::vector<Overlay> m_overlays;
    std::vector<Annotation> m_annotations;
    int m_chartHeight = 160;
    qreal m_topPadding = 0;
    QRectF m_plot;
    bool m_pointerInside = false;
    std::function<void(QPointF)> m_onMoved;
    std::function<void()> m_onLeft;
    std::function<void(QPointF)> m_onClicked;
    QString m_accessibleValue;
    std::function<QString()> m_valueSource;
    // Mark values and labels depend on the scales and axes only, not on the size.
    mutable std::optional<std::vector<Tick>> m_xTicks;
    mutable std::optional<std::vector<Tick>> m_yTicks;
};

} // namespace qf
