/*
 * Draws a chart of marks over an x and a y axis and reports the pointer to its owner. Setters
 * store scales, axes, marks and annotations and ask for a repaint; paint() then derives the plot
 * frame from the size, maps data to pixels with copies of the scales, and draws grid, marks, axis
 * labels, overlays and text annotations in that order. Annotation widgets are placed by the same
 * rule as the texts. Ticks are cached until a scale, an axis or the locale changes. The stored
 * plot frame stays null until the first resize, and widget placement and pointer callbacks wait
 * for it.
 */
#include "ui/chart/ChartView.h"

#include "ui/chart/LineStroke.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PageLifecycle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

constexpr qreal kTickLength = 4;
constexpr qreal kLabelGap = 4;
constexpr qreal kLabelSpacing = 6; // the least room between two x labels

// Gives the opaque colour that blending would have produced. The colour's own alpha counts too:
// black at opacity 0.25 over white gives 1 · 0.75 = 0.75 in each channel.
QColor over(const QColor& color, const QColor& background, qreal opacity)
{
    const qreal a = std::clamp<qreal>(opacity * color.alphaF(), 0, 1);
    return QColor::fromRgbF(float(color.redF() * a + background.redF() * (1 - a)),
                            float(color.greenF() * a + background.greenF() * (1 - a)),
                            float(color.blueF() * a + background.blueF() * (1 - a)));
}

// Lets assistive tools read the chart's value. The text is fetched from the chart at each request,
// so nothing here can go stale.
class ChartAccessible : public QAccessibleWidget
{
public:
    explicit ChartAccessible(ChartView* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<ChartView*>(widget())->accessibleValue();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* chartAccessibleFactory(const QString& className, QObject* object)
{
    // Returning null for other classes lets Qt go on to its other factories.
    if (className == QLatin1String("qf::ChartView") && object && object->isWidgetType())
        return new ChartAccessible(static_cast<ChartView*>(object));
    return nullptr;
}

QString numberLabel(double v)
{
    // Ten significant digits hide floating-point noise: 0.30000000000000004 is shown as 0.3.
    return QLocale().toString(v, 'g', 10);
}

} // namespace

double ChartView::Scales::xPosition(double value) const
{
    if (const auto* time = std::get_if<TimeScale>(&x))
        return time->positionMs(value);
    return std::get<LinearScale>(x).position(value);
}

double ChartView::Scales::xValue(double position) const
{
    if (const auto* time = std::get_if<TimeScale>(&x))
        return time->instantMs(position);
    return std::get<LinearScale>(x).value(position);
}

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    // The static makes the factory register once per process, not once for every chart.
    static const bool registered = [] {
        QAccessible::installFactory(chartAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setChartHeight(m_chartHeight);
}

void ChartView::setChartHeight(int height)
{
    m_chartHeight = height;
    // The height is that of the chart without its top padding, which is added on top: padding 12.5
    // and height 200 fix the widget at 213.
    setFixedHeight(int(std::ceil(m_topPadding)) + height);
    relayout();
}

void ChartView::setTopPadding(qreal padding)
{
    m_topPadding = padding;
    setChartHeight(m_chartHeight);
}

void ChartView::setXScale(const LinearScale& scale)
{
    // Cached ticks come from the scale and the axis, so a setter that changes either must drop
    // them before the repaint. They don't depend on the widget's size, and a resize keeps them.
    m_xTicks.reset();
    m_x = scale;
    relayout();
}

void ChartView::setXScale(const TimeScale& scale)
{
    m_xTicks.reset();
    m_x = scale;
    relayout();
}

void ChartView::setYScale(const LinearScale& scale)
{
    m_yTicks.reset();
    m_y = scale;
    relayout();
}

void ChartView::setXAxis(XAxis axis)
{
    m_xTicks.reset();
    m_xAxis = std::move(axis);
    relayout();
}

void ChartView::setYAxis(YAxis axis)
{
    m_yTicks.reset();
    m_yAxis = std::move(axis);
    relayout();
}

void ChartView::setBackground(ColorRef background)
{
    // This colour is never filled in. paint() mixes translucent bars, grid lines and rules with
    // it, so it has to match what really lies behind the chart.
    m_background = background;
    update();
}

void ChartView::addMark(ChartMark mark)
{
    // Marks are drawn in the order they were added, later ones over earlier ones.
    m_marks.push_back(std::move(mark));
    update();
}

void ChartView::setMarks(std::vector<ChartMark> marks)
{
    m_marks = std::move(marks);
    update();
}

void ChartView::clearMarks()
{
    m_marks.clear();
    update();
}

void ChartView::addOverlay(Overlay overlay)
{
    m_overlays.push_back(std::move(overlay));
    update();
}

void ChartView::clearOverlays()
{
    m_overlays.clear();
    update();
}

void ChartView::addAnnotation(Annotation annotation)
{
    if (annotation.widget) {
        // setParent() makes the chart the widget's owner and also hides the widget, so it has to
        // be shown again.
        annotation.widget->setParent(this);
        annotation.widget->show();
    }
    m_annotations.push_back(std::move(annotation));
    placeWidgets();
    update();
}

void ChartView::removeAnnotation(QWidget* widget)
{
    // Text annotations have a null widget, so a null argument would match and erase them all.
    if (!widget)
        return;
    std::erase_if(m_annotations, [widget](const Annotation& a) { return a.widget == widget; });
    retireWidget(widget);
    update();
}

void ChartView::clearAnnotations()
{
    for (const Annotation& a : m_annotations)
        retireWidget(a.widget);
    m_annotations.clear();
    update();
}

void ChartView::setAccessibleValue(const QString& value)
{
    // An equal text is skipped to spare listeners a needless event, but not while a function
    // supplies the value: that has to be replaced in any case.
    if (!m_valueSource && value == m_accessibleValue)
        return;
    m_valueSource = nullptr;
    m_accessibleValue = value;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

void ChartView::setAccessibleValue(std::function<QString()> value)
{
    m_valueSource = std::move(value);
    m_accessibleValue.clear();
    // The function is asked for a value here only when accessibility is active, so a costly one
    // costs nothing otherwise.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, accessibleValue());
        QAccessible::updateAccessibility(&event);
    }
}

// Takes the room for axis labels and ticks off the widget's area. With a label offset of 4 and a
// font height of 14 the x axis takes 18 from the bottom; a y axis with ticks and 30-wide labels
// takes 4 + 4 + 30 = 38 from its side. paint() places the labels with the same sums, so both must
// change together.
QRectF ChartView::plotFrameFor(QSize size) const
{
    const QFontMetricsF fm(Fonts::font(FontRole::detail));
    qreal left = 0;
    qreal right = size.width();
    const qreal top = m_topPadding;
    qreal bottom = size.height();
    if (!m_xAxis.hidden && (m_xAxis.labels || m_xAxis.ticks)) {
        const qreal below = m_xAxis.labels ? m_xAxis.labelOffset + fm.height() : kTickLength;
        bottom -= std::max(below, m_xAxis.ticks ? kTickLength : 0);
    }
    if (m_yAxis.position != YAxis::Position::hidden && (m_yAxis.labels || m_yAxis.ticks)) {
        const qreal beside = (m_yAxis.ticks ? kTickLength : 0) + (m_yAxis.labels ? kLabelGap + m_yAxis.labelWidth : 0);
        if (m_yAxis.position == YAxis::Position::leading)
            left += beside;
        else
            right -= beside;
    }
    // In a very small widget the axes may need more room than there is; the frame then shrinks to
    // zero instead of turning inside out.
    if (right < left)
        right = left;
    if (bottom < top)
        bottom = top;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

ChartView::Scales ChartView::scalesFor(const QRectF& plot) const
{
    // The ranges are set on copies, so the stored scales hold no pixel positions and one chart can
    // be painted at different sizes.
    Scales s{m_x, m_y};
    if (auto* time = std::get_if<TimeScale>(&s.x))
        time->setRange(plot.left(), plot.right());
    else
        std::get<LinearScale>(s.x).setRange(plot.left(), plot.right());
    // Bottom comes first because screen y grows downwards while values grow upwards.
    s.y.setRange(plot.bottom(), plot.top());
    return s;
}

std::vector<ChartView::Tick> ChartView::xTicks() const
{
    std::vector<Tick> ticks;
    if (const auto* time = std::get_if<TimeScale>(&m_x)) {
        TimeScale::Marks marks;
        // Explicit values win over computed ticks. They still need a stride, because the default
        // labels are made from the whole set of marks; without one on the axis, the scale picks it
        // from the wanted mark count.
        if (!m_xAxis.values.empty()) {
            marks.stride = m_xAxis.stride.value_or(time->automaticStride(m_xAxis.markCount));
            for (double v : m_xAxis.values)
                marks.instants.push_back(qint64(v));
        } else {
            marks = m_xAxis.stride ? time->marks(*m_xAxis.stride) : time->marks(m_xAxis.markCount);
        }
        const QStringList labels = m_xAxis.label ? QStringList() : time->labels(marks);
        for (size_t i = 0; i < marks.instants.size(); ++i) {
            const double v = double(marks.instants[i]);
            // An index past the end of the label list gives an empty text, and paint() then draws
            // the tick without a label.
            ticks.push_back({v, m_xAxis.label ? m_xAxis.label(v) : labels.value(qsizetype(i))});
        }
        return ticks;
    }
    const std::vector<double> values =
        m_xAxis.values.empty() ? std::get<LinearScale>(m_x).ticks(m_xAxis.markCount) : m_xAxis.values;
    for (double v : values)
        ticks.push_back({v, m_xAxis.label ? m_xAxis.label(v) : numberLabel(v)});
    return ticks;
}

const std::vector<ChartView::Tick>& ChartView::cachedXTicks() const
{
    // Built on first use, then kept. The returned reference holds only until a setter or a locale
    // change drops the cache.
    if (!m_xTicks)
        m_xTicks = xTicks();
    return *m_xTicks;
}

const std::vector<ChartView::Tick>& ChartView::cachedYTicks() const
{
    if (!m_yTicks)
        m_yTicks = yTicks();
    return *m_yTicks;
}

std::vector<ChartView::Tick> ChartView::yTicks() const
{
    std::vector<Tick> ticks;
    const std::vector<double> values = m_yAxis.values.empty() ? m_y.ticks(m_yAxis.markCount) : m_yAxis.values;
    for (double v : values)
        ticks.push_back({v, m_yAxis.label ? m_yAxis.label(v) : numberLabel(v)});
    return ticks;
}

// Serves texts and widgets alike, so both follow one placement rule. A ruleTop annotation ignores
// its y and stands on the plot's upper edge, reaching up into the top padding. With no padding and
// no offset, a box 14 high would start at -14 and is pushed down to 0, over the plot.
QRectF ChartView::annotationRect(const Annotation& a, QSizeF size, const QRectF& plot, const Scales& s,
                                 QSize bounds) const
{
    const double x = s.xPosition(a.x);
    const bool ruleTop = a.anchor == Annotation::Anchor::ruleTop;
    const QPointF anchor(x, ruleTop ? plot.top() : s.yPosition(a.y));
    QRectF within(QPointF(0, 0), QSizeF(bounds));
    // A rule's label stays over the plot, clear of the y axis's labels beside the plot's top.
    if (ruleTop)
        within = QRectF(plot.left(), within.top(), plot.width(), within.height());
    return placeAnnotation(anchor, size, a.alignment, a.offset, within);
}

// Works from the given size alone, not from the stored plot frame, so the result doesn't depend on
// the widget's current geometry.
void ChartView::paint(QPainter& p, QSize size) const
{
    const QRectF plot = plotFrameFor(size);
    const Scales s = scalesFor(plot);
    const QColor background = m_background.resolve();
    // Blending is many times slower than opaque fills in the raster engine, so grid lines and
    // rules are drawn in their colour mixed over the background.
    const QColor hairline = over(Palette::hairline(), background, 1.0);
    const QColor labelColor = Palette::inkSecondary();
    const QFont labelFont = Fonts::font(FontRole::detail);
    const QFontMetricsF fm(labelFont);
    // Lets a hidden axis yield a reference without copying ticks. As the grid loops use the same
    // lists, hiding an axis also removes its grid lines.
    static const std::vector<Tick> none;
    const std::vector<Tick>& xt = m_xAxis.hidden ? none : cachedXTicks();
    const std::vector<Tick>& yt = m_yAxis.position == YAxis::Position::hidden ? none : cachedYTicks();

    // Bars without antialiasing snap to device pixels, so that thin bars keep one width.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // At a pixel ratio of 2, 10.3 becomes round(20.6) / 2 = 10.5, which is a whole device pixel.
    auto snap = [dpr](qreal v) { return std::round(v * dpr) / dpr; };

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(hairline, 1));
    if (m_yAxis.grid) {
        for (const Tick& t : yt) {
            // The half puts a line one unit wide on a single pixel row instead of astride two:
            // 42.3 becomes 42.5. The shift can carry a line just past the plot's edge, hence the
            // tolerance of 1 in the test below.
            const qreal y = std::round(s.yPosition(t.value)) + 0.5;
            if (y >= plot.top() - 1 && y <= plot.bottom() + 1)
                p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    }
    if (m_xAxis.grid) {
        for (const Tick& t : xt) {
            const qreal x = std::round(s.xPosition(t.value)) + 0.5;
            if (x >= plot.left() - 1 && x <= plot.right() + 1)
                p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
    }

    for (const ChartMark& mark : m_marks) {
        if (const auto* r = std::get_if<RectMark>(&mark)) {
            const qreal x0 = s.xPosition(r->x0);
            const qreal x1 = s.xPosition(r->x1);
            const qreal y0 = s.yPosition(r->y0);
            const qreal y1 = s.yPosition(r->y1);
            // A larger value lies higher on screen, so the corners often arrive in reverse order;
            // the code below needs left < right and top < bottom.
            const QRectF rect = QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized();
            const QColor color = r->opacity < 1 ? over(r->color.resolve(), background, r->opacity) : r->color.resolve();
            if (r->cornerRadius > 0) {
                p.setRenderHint(QPainter::Antialiasing, true);
                QPainterPath path;
                path.addRoundedRect(rect, r->cornerRadius, r->cornerRadius);
                p.fillPath(path, color);
                p.setRenderHint(QPainter::Antialiasing, false);
            } else {
                const qreal left = snap(rect.left());
                // A bar narrower than a device pixel still gets one, so it stays visible. No such
                // minimum holds for the height: a bar that snaps to zero height draws nothing.
                const qreal right = std::max(snap(rect.right()), left + 1 / dpr);
                const qreal top = snap(rect.top());
                const qreal bottom = snap(rect.bottom());
                if (bottom > top)
                    p.fillRect(QRectF(left, top, right - left, bottom - top), color);
            }
        } else if (const auto* rule = std::get_if<RuleMark>(&mark)) {
            QPen pen(over(rule->color.resolve(), background, rule->opacity), rule->width);
            if (!rule->dash.isEmpty())
                pen.setDashPattern(rule->dash);
            // Qt's default square cap would lengthen every dash and eat into the spaces between
            // them.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            if (rule->orientation == RuleMark::Orientation::vertical) {
                const qreal x = s.xPosition(rule->at);
                const qreal y0 = rule->span ? s.yPosition(rule->span->first) : plot.bottom();
                const qreal y1 = rule->span ? s.yPosition(rule->span->second) : plot.top();
                p.drawLine(QPointF(x, y0), QPointF(x, y1));
            } else {
                const qreal y = s.yPosition(rule->at);
                const qreal x0 = rule->span ? s.xPosition(rule->span->first) : plot.left();
                const qreal x1 = rule->span ? s.xPosition(rule->span->second) : plot.right();
                p.drawLine(QPointF(x0, y), QPointF(x1, y));
            }
        } else if (const auto* line = std::get_if<LineMark>(&mark)) {
            // Points are mapped to pixels first, so the smoothing works on the shape as it is
            // seen.
            std::vector<QPointF> points;
            points.reserve(line->points.size());
            for (const QPointF& pt : line->points)
                points.emplace_back(s.xPosition(pt.x()), s.yPosition(pt.y()));
            p.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(line->color.resolve(line->opacity), line->width);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            strokeLine(p, points, line->monotone, pen);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else if (const auto* area = std::get_if<AreaMark>(&mark)) {
            // The outline below uses the first and last point, which an empty vector doesn't have.
            if (area->points.empty())
                continue;
            std::vector<QPointF> points;
            for (const QPointF& pt : area->points)
                points.emplace_back(s.xPosition(pt.x()), s.yPosition(pt.y()));
            QPainterPath path = linePath(points, area->monotone);
            const qreal base = s.yPosition(area->baseline);
            // The outline follows the points, drops to the baseline under the last one, runs back
            // to below the first and closes there.
            path.lineTo(points.back().x(), base);
            path.lineTo(points.front().x(), base);
            path.closeSubpath();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.fillPath(path, area->color.resolve(area->opacity));
            p.setRenderHint(QPainter::Antialiasing, false);
        } else if (const auto* point = std::get_if<PointMark>(&mark)) {
            const QPointF c(s.xPosition(point->at.x()), s.yPosition(point->at.y()));
            const qreal d = pointDiameter(point->symbolSize);
            p.setRenderHint(QPainter::Antialiasing, true);
            if (point->ring) {
                // The stroke lies inside the symbol's outline.
                const qreal w = std::min(point->ringWidth, d / 2);
                // The stroke is centred on this radius. For d = 10 and w = 2 it is 4, so the line
                // covers 3 to 5 and ends at the symbol's edge.
                const qreal r = (d - w) / 2;
                p.setPen(QPen(point->color.resolve(point->opacity), w));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(c, r, r);
            } else {
                // A pen left over from an earlier mark would otherwise outline the disc and make
                // it larger.
                p.setPen(Qt::NoPen);
                p.setBrush(point->color.resolve(point->opacity));
                p.drawEllipse(c, d / 2, d / 2);
            }
            // Antialiasing goes off again after each mark that turned it on, because plain bars
            // and rules rely on finding it off.
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(labelFont);
    if (!m_xAxis.hidden) {
        // Far enough left for the first label to pass the spacing test.
        qreal lastRight = -1e9;
        for (const Tick& t : xt) {
            const qreal x = s.xPosition(t.value);
            if (x < plot.left() - 0.5 || x > plot.right() + 0.5)
                continue;
            if (m_xAxis.ticks) {
                p.setPen(QPen(hairline, 1));
                p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTickLength));
            }
            if (!m_xAxis.labels || t.label.isEmpty())
                continue;
            const qreal w = fm.horizontalAdvance(t.label) + 1;
            QRectF r(x - w / 2, plot.bottom() + m_xAxis.labelOffset, w, fm.height());
            // Labels at the ends stay inside the chart; one that would touch its neighbour is left out.
            if (r.right() > size.width())
                r.moveRight(size.width());
            if (r.left() < 0)
                r.moveLeft(0);
            // With the last drawn label ending at 100, the next must start at 106 or later. A
            // skipped label doesn't move lastRight, and its tick mark is already drawn. This works
            // for ticks that come from left to right.
            if (r.left() < lastRight + kLabelSpacing)
                continue;
            lastRight = r.right();
            p.setPen(labelColor);
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, t.label);
        }
    }
    if (m_yAxis.position != YAxis::Position::hidden) {
        const bool leading = m_yAxis.position == YAxis::Position::leading;
        for (const Tick& t : yt) {
            const qreal y = s.yPosition(t.value);
            if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5)
                continue;
            if (m_yAxis.ticks) {
                p.setPen(QPen(hairline, 1));
                const qreal x = leading ? plot.left() : plot.right();
                p.drawLine(QPointF(x, y), QPointF(leading ? x - kTickLength : x + kTickLength, y));
            }
            if (!m_yAxis.labels || t.label.isEmpty())
                continue;
            const qreal tick = m_yAxis.ticks ? kTickLength : 0;
            // Mirrors plotFrameFor(): with the plot starting at 38, ticks shown and labels 30
            // wide, a leading label starts at 38 - 4 - 4 - 30 = 0.
            const qreal x = leading ? plot.left() - tick - kLabelGap - m_yAxis.labelWidth
                                    : plot.right() + tick + kLabelGap;
            QRectF r(x, y - fm.height() / 2, m_yAxis.labelWidth, fm.height());
            if (r.top() < 0)
                r.moveTop(0);
            if (r.bottom() > size.height())
                r.moveBottom(size.height());
            p.setPen(labelColor);
            const Qt::Alignment align = leading ? Qt::AlignTrailing : Qt::AlignLeading;
            p.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(t.label, Qt::ElideRight, m_yAxis.labelWidth));
        }
    }

    for (const Overlay& overlay : m_overlays) {
        // Whatever an overlay does to pen, font or clipping ends with it and can't reach the next
        // overlay or the annotations.
        p.save();
        overlay(p, plot, s);
        p.restore();
    }

    for (const Annotation& a : m_annotations) {
        // Annotations with a widget are drawn by that widget, which placeWidgets() positions.
        if (a.widget || a.text.isEmpty())
            continue;
        const QFont font = Fonts::font(a.font);
        const QFontMetricsF afm(font);
        const QSizeF textSize(afm.horizontalAdvance(a.text) + 1, afm.height());
        const QRectF r = annotationRect(a, textSize, plot, s, size);
        p.setFont(font);
        p.setPen(a.color.resolve());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, a.text);
    }
    p.restore();
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, size());
}

void ChartView::relayout()
{
    // Before the first resize there is no real size to lay out for; resizeEvent() sets the frame
    // then.
    if (!m_plot.isNull())
        m_plot = plotFrameFor(size());
    placeWidgets();
    update();
}

void ChartView::placeWidgets()
{
    if (m_plot.isNull())
        return;
    const Scales s = scales();
    for (const Annotation& a : m_annotations) {
        if (!a.widget)
            continue;
        const QRectF r = annotationRect(a, QSizeF(a.widget->sizeHint()), m_plot, s, size());
        // Rounding outwards to whole pixels can push the rectangle past the chart's edge, so the
        // excess is cut off.
        a.widget->setGeometry(r.toAlignedRect().intersected(rect()));
    }
}

void ChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_plot = plotFrameFor(size());
    placeWidgets();
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    m_pointerInside = true;
    if (m_onMoved && !m_plot.isNull())
        m_onMoved(event->position() - m_plot.topLeft());
    QWidget::mouseMoveEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt keeps sending mouse events to the chart while a button is held, so a release can come
    // from outside; such a release is no click.
    if (event->button() == Qt::LeftButton && m_onClicked && !m_plot.isNull() && rect().contains(event->pos()))
        m_onClicked(event->position() - m_plot.topLeft());
    QWidget::mouseReleaseEvent(event);
}

void ChartView::leaveEvent(QEvent* event)
{
    // Leaving is reported only after a move was seen, and once per visit.
    if (m_pointerInside) {
        m_pointerInside = false;
        if (m_onLeft)
            m_onLeft();
    }
    QWidget::leaveEvent(event);
}

void ChartView::changeEvent(QEvent* event)
{
    // Tick labels hold text formatted for the old locale. A new font or palette leaves the ticks
    // valid and needs only the new layout.
    if (event->type() == QEvent::LocaleChange) {
        m_xTicks.reset();
        m_yTicks.reset();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LocaleChange)
        relayout();
    QWidget::changeEvent(event);
}

QSize ChartView::sizeHint() const
{
    // The height is fixed by setChartHeight(), so only the width is a wish.
    return {400, height()};
}

QSize ChartView::minimumSizeHint() const
{
    return {120, height()};
}

} // namespace qf
