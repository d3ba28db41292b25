/*
 * Draws an app's daily downloads as a line with a mark for each release, and turns pointer input
 * into hovering and picking. hoverAt asks the model what lies under the pointer and writes the
 * answer to DashboardState; the state's signals then run refresh, which rebuilds the marks and
 * callouts. A click goes through pickLater to pickRelease, which changes the state's picked map
 * rather than this strip. The time scale depends on the width, so updateScale runs on construction
 * and after each resize. The state is held by reference and must outlive the strip.
 */
#include "dashboard/release/ReleaseStrip.h"

#include "dashboard/DashboardState.h"
#include "dashboard/VerdictStyle.h"
#include "dashboard/release/HoverBubble.h"
#include "dashboard/release/ReleaseStripAccessible.h"
#include "insight/Formatters.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "sync/SyncController.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <memory>
#include <numbers>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace qf {
namespace {

// Room for the ring of a mark on either end of the line, so that no mark is cut in half.
constexpr double kEdgeRoom = ReleaseStrip::kRingDiameter / 2 + 1;
// The least span the time scale works with, so that a strip of a single day still has a width in
// time.
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

// The month's abbreviated name in the locale, read in the Pacific zone.
std::function<QString(double)> monthLabel(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // The stand-alone short month, used as it is when the generator cannot be made or finds no
    // pattern for the locale.
    icu::UnicodeString pattern(u"LLL");
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_SUCCESS(status)) {
        const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(u"MMM"), status);
        if (U_SUCCESS(status))
            pattern = best;
    }
    // ICU calls do nothing when handed a status that already failed, so without this reset a
    // failed generator would also cost the fallback its formatter.
    status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    // A formatter starts out in the default zone, and in one west of Pacific time, such as Hawaii,
    // the first instant of June 1 would still read as May.
    format->setTimeZone(pacificTimeZone());
    // std::function needs a callable that can be copied, which a captured unique_ptr would
    // prevent; the copies share one formatter.
    return [format](double ms) {
        icu::UnicodeString text;
        format->format(UDate(ms), text);
        return toQString(text);
    };
}

QWidget* capsuleLabel(const QString& text)
{
    auto* label = new PlainLabel(text, FontRole::detail);
    label->setObjectName(QStringLiteral("releaseMarkLabel"));
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    // The 4 matches the row's margins of 2 above and below, and half the height as radius rounds
    // the ends fully: a font height of 14 gives 18 and a radius of 9.
    const int height = QFontMetrics(font).height() + 4;
    auto* capsule = new CardFrame(PaletteColor::surface, 1.0, height / 2.0);
    capsule->setObjectName(QStringLiteral("releaseMarkCapsule"));
    capsule->setBorder(false);
    // Lets the pointer through to the chart, so a label appearing under it does not end the hover
    // that brought it up.
    capsule->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(label);
    return capsule;
}

double ms(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch());
}

} // namespace

// Works on a copy of the whole map, so the picks of other apps are kept and setPicked receives the
// change in one piece. An earlier pick for the same app is replaced.
void pickRelease(DashboardState& state, const QString& appleID, const QString& releaseID)
{
    QMap<QString, QString> picked = state.picked();
    picked.insert(appleID, releaseID);
    state.setPicked(picked);
}

// The vertical scale comes from the model once, while the time scale is left to updateScale. The
// last call to refresh draws the first marks, since the signals only report later changes.
ReleaseStrip::ReleaseStrip(DashboardState& state, const QString& appleID, ReleaseStripModel model,
                           const QString& pickedID, QWidget* parent)
    : ChartView(parent), m_state(state), m_appleID(appleID), m_model(std::move(model)), m_pickedID(pickedID)
{
    installReleaseStripAccessibility();
    setObjectName(QStringLiteral("releaseStrip"));
    setAccessibleName(QStringLiteral("Releases on the timeline"));
    setTopPadding(kSpaceAbove);
    setChartHeight(kChartHeight);

    XAxis x;
    x.grid = false;
    x.ticks = false;
    x.labels = true;
    x.stride = TimeScale::Stride{TimeScale::Unit::month, 1};
    x.label = monthLabel(userLocale());
    setXAxis(x);
    YAxis y;
    y.position = YAxis::Position::hidden;
    y.grid = false;
    y.labels = false;
    setYAxis(y);
    setYScale(LinearScale(0, m_model.yMax()));
    updateScale();

    setOnPointerMoved([this](QPointF at) { hoverAt(at); });
    setOnPointerLeft([this] {
        m_state.setHovered(std::nullopt);
        m_state.setStripDay(std::nullopt);
    });
    connect(&state, &DashboardState::hoveredChanged, this, &ReleaseStrip::refresh);
    connect(&state, &DashboardState::stripDayChanged, this, &ReleaseStrip::refresh);
    refresh();
}

ReleaseStrip::~ReleaseStrip() = default;

// Gives one entry per mark in the model's order, measured from the plot's left edge and not the
// widget's. The position stays empty while there is no plot, but the entry is still there.
QList<StripMarkPosition> ReleaseStrip::markPositions() const
{
    QList<StripMarkPosition> positions;
    const QRectF plot = plotFrame();
    const Scales s = scales();
    for (const StripMark& mark : m_model.marks()) {
        StripMarkPosition position{mark.event.id, std::nullopt};
        if (!plot.isNull())
            position.position = s.xPosition(ms(mark.date)) - plot.left();
        positions.append(position);
    }
    return positions;
}

// Unlike markPositions this answers in the chart's own coordinates. It has no answer before there
// is a plot or for a release that is not on the strip.
std::optional<QPointF> ReleaseStrip::markCentre(const QString& releaseID) const
{
    if (plotFrame().isNull())
        return std::nullopt;
    const Scales s = scales();
    for (const StripMark& mark : m_model.marks()) {
        if (mark.event.id == releaseID)
            return QPointF(s.xPosition(ms(mark.date)), s.yPosition(double(mark.count)));
    }
    return std::nullopt;
}

std::optional<QPointF> ReleaseStrip::dayCentre(const QDateTime& day) const
{
    const std::optional<DayCount> entry = m_model.entryOn(day);
    if (!entry || plotFrame().isNull())
        return std::nullopt;
    const Scales s = scales();
    return QPointF(s.xPosition(ms(entry->day)), s.yPosition(double(entry->count)));
}

// The size is an area, as the mark's symbolSize takes it; pointDiameter turns it into a width
// where a callout has to clear the mark.
double ReleaseStrip::markSize(const QString& releaseID) const
{
    return releaseID == m_pickedID ? kPickedMarkSize : kMarkSize;
}

// The picked ID can name a release that has no mark here, so it counts as ringed only once it is
// found among the marks.
std::optional<QString> ReleaseStrip::ringedID() const
{
    for (const StripMark& mark : m_model.marks()) {
        if (mark.event.id == m_pickedID)
            return m_pickedID;
    }
    return std::nullopt;
}

// A timer of 0 runs the pick from the event loop, after the current handler has returned. With the
// strip as its context, the pick is dropped if the strip is destroyed first. The ID is captured by
// value because the caller's string is gone by then.
void ReleaseStrip::pickLater(const QString& releaseID)
{
    QTimer::singleShot(0, this, [this, releaseID] { pickRelease(m_state, m_appleID, releaseID); });
}

// Adds the plot's left edge back to get a position in the chart, which the scale and the model
// work with: with the plot at 10, a pointer at 50 becomes 60. The model decides from the mark
// positions and the date what is hovered, and both results are written each time, so an old
// release or day does not linger.
void ReleaseStrip::hoverAt(QPointF plotLocal)
{
    const double origin = plotFrame().left();
    const double pointerX = plotLocal.x() + origin;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(scales().xValue(pointerX))), Qt::UTC);
    const StripHover hover = m_model.hoverAt(markPositions(), pointerX, origin, date);
    m_state.setHovered(hover.hovered);
    m_state.setStripDay(hover.stripDay);
}

void ReleaseStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // Picking rebuilds the page around the strip, so it waits for this release to end.
    event->accept();
    // A press grabs the mouse, so the release can arrive from outside the strip; dragging off
    // before letting go therefore cancels the pick.
    if (event->button() != Qt::LeftButton || plotFrame().isNull() || !rect().contains(event->pos()))
        return;
    const std::optional<QString> id =
        ReleaseStripModel::clickAt(markPositions(), event->position().x(), plotFrame().left());
    if (id)
        pickLater(*id);
}

void ReleaseStrip::resizeEvent(QResizeEvent* event)
{
    ChartView::resizeEvent(event);
    // The padding in time depends on the width, so the old scale would give the end marks too much
    // or too little room.
    updateScale();
}

// Pads the time range so that its ends sit kEdgeRoom points inside the plot. The pad has to fill
// that room on the widened scale, hence the division by the width less both rooms. With a room of
// 10, a width of 220 and a span of 200 days, the pad is 200 * 10 / 200 = 10 days: 220 days over
// 220 points, with 10 free at each end.
void ReleaseStrip::updateScale()
{
    qint64 start = m_model.xStart().toMSecsSinceEpoch();
    qint64 end = m_model.xEnd().toMSecsSinceEpoch();
    // Widened by the time that kEdgeRoom points stand for, so the end marks show whole.
    const double width = plotFrameFor(size()).width();
    const double span = double(std::max<qint64>(end - start, kDayMs));
    // Keeps the divisor above zero, which matters while the widget has little or no width.
    if (width > 2 * kEdgeRoom) {
        const qint64 pad = qint64(std::llround(span * kEdgeRoom / (width - 2 * kEdgeRoom)));
        start -= pad;
        end += pad;
    } else if (end == start) {
        // Too narrow to pad, but a range of no length would leave nothing to scale by, so a single
        // instant gets half a day on each side.
        start -= kDayMs / 2;
        end += kDayMs / 2;
    }
    setXScale(TimeScale(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC), QDateTime::fromMSecsSinceEpoch(end, Qt::UTC)));
}

// Rebuilds the drawing from the model and the two hover values in the state, keeping nothing from
// the last run but the list of callouts to hide. The marks go in as the line, then the hovered
// day, then the releases, with the ring after the mark it surrounds.
void ReleaseStrip::refresh()
{
    std::vector<ChartMark> marks;
    LineMark line;
    line.color = PaletteColor::slate;
    line.width = 1.5;
    for (const DayCount& day : m_model.series())
        line.points.emplace_back(ms(day.day), double(day.count));
    marks.push_back(std::move(line));

    // The chart lets go of its callouts at the next turn of the event loop; until then they
    // must not show.
    for (const QPointer<QWidget>& callout : std::as_const(m_callouts)) {
        // The QPointer is null for a callout that has been deleted since, so only those still
        // alive are touched.
        if (callout)
            callout->hide();
    }
    m_callouts.clear();
    clearAnnotations();
    const std::optional<QDateTime>& stripDay = m_state.stripDay();
    // Needs both a hovered day and an entry for it in the series; otherwise neither rule, point
    // nor bubble is added.
    if (const std::optional<DayCount> day = stripDay ? m_model.entryOn(*stripDay) : std::nullopt) {
        RuleMark rule;
        rule.at = ms(day->day);
        rule.color = PaletteColor::inkSecondary;
        rule.opacity = 0.4;
        marks.push_back(rule);
        PointMark point;
        point.at = QPointF(ms(day->day), double(day->count));
        point.symbolSize = kDaySize;
        point.color = PaletteColor::ink;
        marks.push_back(point);
        Annotation bubble;
        bubble.x = ms(day->day);
        bubble.y = double(day->count);
        // Lifts the bubble clear of the point: half the point's diameter, then 4 more.
        bubble.offset = QPointF(0, -(pointDiameter(kDaySize) / 2 + 4));
        bubble.widget = hoverBubble(ReleaseStripModel::dayTitle(day->count),
                                    screenDate(dayFormatter().format(day->day)));
        // The pointer keeps talking to the chart while it passes over the callout.
        bubble.widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_callouts.append(bubble.widget);
        addAnnotation(bubble);
    }

    for (const StripMark& mark : m_model.marks()) {
        const double size = markSize(mark.event.id);
        const QPointF at(ms(mark.date), double(mark.count));
        PointMark point;
        point.at = at;
        point.symbolSize = size;
        point.color = verdictColor(mark.event.verdict);
        marks.push_back(point);
        if (mark.event.id == m_pickedID) {
            PointMark ring;
            ring.at = at;
            // symbolSize is an area, so the ring's diameter goes in as pi times the radius
            // squared; a diameter of 20 would give about 314.
            ring.symbolSize = std::numbers::pi * (kRingDiameter / 2) * (kRingDiameter / 2);
            ring.color = PaletteColor::ink;
            ring.ring = true;
            ring.ringWidth = 2;
            marks.push_back(ring);
        }
        // With no hovered release the optional is empty and equals no ID, so no label is made.
        if (m_state.hovered() == mark.event.id) {
            Annotation label;
            label.x = at.x();
            label.y = at.y();
            label.offset = QPointF(0, -(pointDiameter(size) / 2 + 6));
            label.widget = capsuleLabel(ReleaseStripModel::markLabel(mark.event));
            // Remembered so that the next refresh can hide it at once.
            m_callouts.append(label.widget);
            addAnnotation(label);
        }
    }
    setMarks(std::move(marks));
}

// Takes the downloads and the clock as they are at this call. An app without downloads gets a
// default-constructed table from value(), so the model is built in that case too.
ReleaseStrip* releaseStrip(DashboardState& state, const QString& appleID, const QList<ReleaseEvent>& events,
                           const QString& pickedID, QWidget* parent)
{
    ReleaseStripModel model(state.sync().d().downloads.value(appleID), events, currentTime());
    return new ReleaseStrip(state, appleID, std::move(model), pickedID, parent);
}

} // namespace qf
