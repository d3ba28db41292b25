/*
 * Shows an app's history as a stack of bar charts over one time range, with release lines,
 * milestone flags and a readout for the hovered bucket. The model is replaced as a whole when the
 * app's period changes, and rebuild then makes the charts anew. Hovering goes through the shared
 * DashboardState: pointerMoved stores a bucket's start there, and the state's signal makes restyle
 * update every chart and readout. m_charts, m_readouts and the model's list of charts share one
 * index, so they have to change together.
 */
#include "dashboard/lifetime/WholeAppChart.h"

#include "dashboard/DashboardState.h"
#include "dashboard/VerdictStyle.h"
#include "dashboard/lifetime/WholeAppOverlay.h"
#include "overview/PeriodPill.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

constexpr int kCardPadding = 16;
constexpr int kSpacing = 8;
constexpr qreal kReleaseRuleWidth = 1.5;
constexpr qreal kReadoutBelowPlotTop = 4;

// What shows through the card's half-opaque surface: translucent bars are mixed over it.
QColor cardBackground()
{
    // Each channel is the mean of the two colours, which fits the opacity of 0.5 that the
    // constructor gives to CardFrame; the two have to change together. A surface of 1.0 over a
    // page of 0.8 gives 0.9.
    const QColor surface = Palette::surface();
    const QColor page = Palette::background();
    return QColor::fromRgbF(float((surface.redF() + page.redF()) / 2), float((surface.greenF() + page.greenF()) / 2),
                            float((surface.blueF() + page.blueF()) / 2));
}

// The scale starts at 0, where the bars stand, and is fitted to the largest finite value; an
// infinite one would otherwise become the top. Without buckets the top stays 0.
LinearScale yScale(const WholeAppChartModel& model, const WholeAppChartSpec& spec)
{
    double top = 0;
    for (const Bucket& bucket : model.buckets()) {
        const double value = spec.value(bucket);
        if (std::isfinite(value))
            top = std::max(top, value);
    }
    return LinearScale::fitted(0, top, 5, true);
}

} // namespace

QList<PeriodChoice> wholeAppPeriodChoices()
{
    QList<PeriodChoice> choices;
    for (const Period period : allPeriods())
        choices.append({period, rawValue(period), QStringLiteral("Per ") + WholeAppChartModel::periodWord(period)});
    return choices;
}

// Changes a copy of the map and hands it back through setPeriods. The card does not update itself
// after a pick but waits for periodsChanged.
void setChartPeriod(DashboardState& state, const QString& appleID, Period period)
{
    QMap<QString, Period> periods = state.periods();
    periods.insert(appleID, period);
    state.setPeriods(periods);
}

WholeAppChartInputs wholeAppChartInputs(const DashboardState& state, const QString& appleID, const Lifetime& lifetime,
                                        const QList<ReleaseEvent>& events, const MoneyFormat& formatMoney,
                                        const icu::Locale& locale)
{
    const Derived& d = state.sync().d();
    // The clock and the calendar are not set here and keep the defaults of the struct; the model
    // turns to weekCalendar() when it is given no calendar.
    WholeAppChartInputs inputs;
    inputs.appleID = appleID;
    inputs.lifetime = lifetime;
    inputs.events = events;
    inputs.formatMoney = formatMoney;
    inputs.periods = state.periods();
    // value() gives an empty journey for an app that has none, so its chart simply carries no
    // flags.
    inputs.journey = d.journey.value(appleID);
    inputs.base = d.base;
    inputs.locale = locale;
    return inputs;
}

ChartView::XAxis wholeAppXAxis(Period period, bool flagged, const TimeScale& scale)
{
    ChartView::XAxis axis;
    axis.grid = true;
    if (flagged)
        axis.labelOffset = 22;
    if (period == Period::years) {
        // Years read as years even when the range is short enough for monthly marks.
        const TimeScale::Stride automatic = scale.automaticStride(axis.markCount);
        // An automatic stride of, say, 2 years is kept, while one in months is replaced by a mark
        // for each year.
        axis.stride = automatic.unit == TimeScale::Unit::year ? automatic : TimeScale::Stride{TimeScale::Unit::year, 1};
    }
    return axis;
}

std::vector<ChartMark> wholeAppChartContent(const WholeAppChartModel& model, const WholeAppChartSpec& spec,
                                            const std::optional<QDateTime>& hovered)
{
    const QList<Bucket>& buckets = model.buckets();
    std::vector<ChartMark> marks;
    marks.reserve(size_t(buckets.size() + model.marks().size()));
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const double value = spec.value(buckets[i]);
        // A value that is not finite leaves a gap. Positions in marks therefore need not match
        // bucket indexes, and the reserved size is only an upper bound.
        if (!std::isfinite(value))
            continue;
        const auto [x0, x1] = model.barSpan(i);
        RectMark bar;
        bar.x0 = x0;
        bar.x1 = x1;
        bar.y0 = 0;
        bar.y1 = value;
        bar.color = spec.color;
        bar.opacity = WholeAppChartModel::barOpacity(buckets[i], hovered);
        marks.emplace_back(bar);
    }
    for (const ReleaseMark& mark : model.marks()) {
        RuleMark rule;
        // In milliseconds since the epoch, the unit that barSpan uses for the bars, so rules and
        // bars share the x scale.
        rule.at = double(mark.live.toMSecsSinceEpoch());
        rule.color = verdictColor(mark.event.verdict);
        rule.width = kReleaseRuleWidth;
        rule.dash = {2, 2}; // 3 points on and off, in pen widths
        marks.emplace_back(rule);
    }
    return marks;
}

// Lifetime, events and money format are kept as copies, because each change of period builds a
// model from them again. The state is held by reference and must outlive the card, whose
// destructor may still write to it.
WholeAppChart::WholeAppChart(DashboardState& state, const QString& appleID, const Lifetime& lifetime,
                             const QList<ReleaseEvent>& events, MoneyFormat formatMoney, const icu::Locale& locale,
                             QWidget* parent)
    : CardFrame(PaletteColor::surface, 0.5, 14, parent), m_state(state), m_appleID(appleID), m_lifetime(lifetime),
      m_events(events), m_formatMoney(std::move(formatMoney)), m_locale(locale)
{
    setObjectName(QStringLiteral("wholeAppChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setPadding(kCardPadding);
    // Made before the widgets: the pill needs its period, and rebuild reads its charts.
    m_model = std::make_unique<WholeAppChartModel>(
        wholeAppChartInputs(state, appleID, m_lifetime, m_events, m_formatMoney, m_locale));

    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* title = new PlainLabel(QStringLiteral("HISTORY"), FontRole::detail);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(font);
    title->setColor(PaletteColor::inkSecondary);
    m_subtitle = new PlainLabel(QString(), FontRole::detail);
    m_subtitle->setObjectName(QStringLiteral("historySubtitle"));
    m_subtitle->setColor(PaletteColor::inkSecondary);
    m_subtitle->setWordWrap(true);
    m_pill = new PeriodPill(wholeAppPeriodChoices(), m_model->period());
    m_pill->setObjectName(QStringLiteral("historyPeriod"));
    header->addWidget(title);
    header->addWidget(m_subtitle, 1);
    header->addWidget(m_pill);
    m_column->addLayout(header);
    setContent(content);

    // A pick only writes to the state. The rebuild follows from periodsChanged, so a period set
    // from elsewhere has the same effect.
    connect(m_pill, &PeriodPill::picked, this, [this](Period period) { setChartPeriod(m_state, m_appleID, period); });
    connect(&state, &DashboardState::periodsChanged, this, [this] {
        const auto chosen = m_state.periods().constFind(m_appleID);
        // The map holds the periods of all apps, so the signal may concern another one. Only a
        // stored period for this app that differs from the one shown costs a rebuild; with no
        // entry the model stays as it is.
        if (chosen != m_state.periods().cend() && *chosen != m_model->period()) {
            m_model = std::make_unique<WholeAppChartModel>(
                wholeAppChartInputs(m_state, m_appleID, m_lifetime, m_events, m_formatMoney, m_locale));
            rebuild();
        }
    });
    connect(&state, &DashboardState::hoveredBarChanged, this, &WholeAppChart::restyle);
    // With this as the receiver, Qt drops the connections when the card goes, although the theme
    // and the state live on.
    connect(&Theme::instance(), &Theme::darkChanged, this, &WholeAppChart::applyBackground);
    rebuild();
}

WholeAppChart::~WholeAppChart()
{
    // A highlight this card set would otherwise outlive it on the next app's card.
    if (m_hoverOwner)
        m_state.setHoveredBar(std::nullopt);
}

void WholeAppChart::rebuild()
{
    // The owner is an index into the old charts and goes with them. The hovered bar in the state
    // is kept, and restyle at the end checks it against the new buckets.
    m_hoverOwner.reset();
    // Both lists are emptied before the old stack is retired, so that nothing reaches an old chart
    // or readout through them.
    m_charts.clear();
    m_readouts.clear();
    retireWidget(m_stack);
    m_subtitle->setText(m_model->subtitle());
    m_pill->setSelection(m_model->period());

    m_stack = new QWidget;
    m_stack->setObjectName(QStringLiteral("historyCharts"));
    auto* stack = new QVBoxLayout(m_stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSpacing);
    const TimeScale scale(m_model->rangeStart(), m_model->rangeEnd());
    // Rounded up to whole pixels: a line height of 15 gives 8.
    const int halfLine = int(std::ceil(QFontMetricsF(Fonts::font(FontRole::detail)).height() / 2));
    const QList<WholeAppChartSpec>& specs = m_model->charts();
    for (qsizetype i = 0; i < specs.size(); ++i) {
        const WholeAppChartSpec& spec = specs[i];
        if (i > 0)
            stack->addSpacing(kSpacing);
        auto* caption = new PlainLabel(spec.caption, FontRole::detail);
        caption->setObjectName(QStringLiteral("historyCaption"));
        caption->setColor(PaletteColor::inkSecondary);
        stack->addWidget(caption);

        // The readout floats over the chart as its sibling, so that the chart stays one
        // element for assistive technology.
        auto* host = new QWidget;
        auto* box = new QVBoxLayout(host);
        box->setContentsMargins(0, 0, 0, 0);
        auto* chart = new ChartView;
        chart->setObjectName(QStringLiteral("historyChart"));
        // The top y label is centred on the plot's top edge: half a line above the plot keeps
        // it whole within the chart's own height.
        const int top = std::max(spec.topPadding, halfLine);
        chart->setTopPadding(top);
        // What the padding gains, the chart height gives up, so the sum stays the same. With no
        // top padding, a height of 140 and a half line of 8, the padding is 8 and the height 132.
        chart->setChartHeight(spec.topPadding + spec.height - top);
        chart->setXScale(scale);
        // Each chart has a y scale of its own, since downloads and money differ in size, while the
        // x scale is the same for all.
        chart->setYScale(yScale(*m_model, spec));
        chart->setXAxis(wholeAppXAxis(m_model->period(), spec.flagged, scale));
        ChartView::YAxis y;
        y.position = ChartView::YAxis::Position::trailing;
        // The same fixed width on each chart keeps the plots from differing with the length of
        // their labels, so that a bucket stands at the same x in all of them.
        y.labelWidth = 36;
        y.label = [locale = m_locale](double value) { return compactAxisLabel(value, locale); };
        chart->setYAxis(std::move(y));
        chart->setMarks(wholeAppChartContent(*m_model, spec, m_state.hoveredBar()));
        chart->setAccessibleName(spec.accessibilityLabel);
        if (spec.flagged) {
            // The callbacks capture the card, not the model, and so read whichever model is
            // current when they run.
            chart->setAccessibleValue([this] { return m_model->downloadsAccessibilityValue(); });
            chart->addOverlay([this](QPainter& p, const QRectF& plot, const ChartView::Scales& s) {
                paintFlagged(p, plot, s);
            });
        }
        // The index is captured by value, as i moves on with the loop. It stays right because the
        // charts are made and dropped together.
        chart->setOnPointerMoved([this, i](QPointF local) { pointerMoved(i, local); });
        chart->setOnPointerLeft([this, i] { pointerLeft(i); });
        // A readout's place depends on its chart's width and plot frame, so resizes have to be
        // noticed.
        chart->installEventFilter(this);
        box->addWidget(chart);
        // A child of host but not part of its layout: it takes no room and can be placed freely.
        // As the layout has no margins, chart coordinates serve for host too.
        auto* readout = new BucketReadout(host);
        readout->hide();
        stack->addWidget(host);
        m_charts.append(chart);
        m_readouts.append(readout);
    }
    m_column->addWidget(m_stack);
    // Both calls go through m_charts and so have to follow the loop that fills it.
    applyBackground();
    restyle();
}

void WholeAppChart::paintFlagged(QPainter& painter, const QRectF& plot, const ChartView::Scales& scales) const
{
    const std::optional<QDateTime>& hovered = m_state.hoveredBar();
    paintFlagRail(painter, plot);
    const QList<Bucket>& buckets = m_model->buckets();
    const auto& flags = m_model->flags();
    // The flags sit 11 points below the plot, within the 22 points that wholeAppXAxis keeps free
    // above the labels.
    const qreal railY = plot.bottom() + 11;
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        // Looked up by moment: QDateTime compares points in time, so the keys, which are in UTC,
        // match bucket starts given in another zone.
        const auto entry = flags.constFind(buckets[i].start);
        if (entry == flags.cend())
            continue;
        const double x = scales.xPosition(m_model->middleMs(i));
        if (!std::isfinite(x))
            continue;
        // An empty hovered equals no start, so the last argument is false for each flag when no
        // bar is hovered.
        paintMilestoneFlag(painter, QPointF(x, railY), int(entry->size()), hovered == buckets[i].start);
    }
    std::vector<std::pair<ReleaseEvent, double>> positioned;
    for (const ReleaseMark& mark : m_model->marks()) {
        const double x = scales.xPosition(double(mark.live.toMSecsSinceEpoch()));
        if (std::isfinite(x))
            positioned.emplace_back(mark.event, x);
    }
    for (const ReleaseLabel& label : releaseLabels(std::move(positioned), plot.top()))
        paintReleaseLabel(painter, label, plot);
}

// Keeps the widgets, the scales and the model. A bar's opacity depends on the hovered bucket, so
// the marks are made again for every chart, also for those the pointer is not on.
void WholeAppChart::restyle()
{
    const QList<WholeAppChartSpec>& specs = m_model->charts();
    for (qsizetype i = 0; i < m_charts.size(); ++i) {
        m_charts[i]->setMarks(wholeAppChartContent(*m_model, specs[i], m_state.hoveredBar()));
        placeReadout(i);
    }
}

void WholeAppChart::placeReadout(qsizetype index)
{
    ChartView* chart = m_charts[index];
    BucketReadout* readout = m_readouts[index];
    const std::optional<QDateTime>& hovered = m_state.hoveredBar();
    const QRectF plot = chart->plotFrame();
    const std::optional<qsizetype> bucket = hovered ? m_model->bucketIndex(*hovered) : std::nullopt;
    // bucketIndex accepts any moment within a bucket, so the start is compared as well. After a
    // change from weeks to months, a hovered week starting on 12 May lies in the bucket of May but
    // is not its start, and the readout stays hidden. A null plot frame offers no place for it.
    if (!bucket || m_model->buckets()[*bucket].start != *hovered || plot.isNull()) {
        readout->hide();
        return;
    }
    const Bucket& b = m_model->buckets()[*bucket];
    const WholeAppChartSpec& spec = m_model->charts()[index];
    QString title = bucketTitle(b.start, m_model->period(), m_locale);
    if (b.partial)
        title += QStringLiteral(" so far");
    QList<ReadoutMilestone> rows;
    if (spec.flagged) {
        // Each flagged milestone gets one row, and the others of its kind in the same bucket
        // appear only as numbers in the row's second text.
        for (const Milestone& milestone : m_model->flags().value(b.start))
            rows.append({milestone.title, alsoPassedText(m_model->alsoPassed().value(milestone.id), m_locale)});
    }
    // Set before cardSize is read below, so that the card is placed by the width of its new texts.
    readout->setContent(title, spec.readout(spec.value(b)), rows);
    double x = chart->scales().xPosition(m_model->middleMs(*bucket));
    if (!std::isfinite(x))
        x = plot.left();
    const qreal left = placeHoverCard(x, chart->width(), readout->cardSize().width());
    readout->placeCard(QPointF(left, plot.top() + kReadoutBelowPlotTop));
    readout->show();
    readout->raise();
}

// local counts from the plot's corner, so the corner is added back, while the copied scale runs
// from 0 to the plot's width. With the plot starting at 10, a local x of 25 becomes 35, which is
// again 25 from the left edge on the scale.
void WholeAppChart::pointerMoved(qsizetype chart, QPointF local)
{
    ChartView* view = m_charts[chart];
    const QRectF plot = view->plotFrame();
    TimeScale scale = std::get<TimeScale>(view->scales().x);
    scale.setRange(0, plot.width());
    const std::optional<QDateTime> date = chartHoverDate(local + plot.topLeft(), plot.left(), scale);
    // The last chart to see a move becomes the owner, even where no bucket lies under the pointer.
    m_hoverOwner = chart;
    m_state.setHoveredBar(m_model->hoverBar(date));
}

// Going from chart 0 to chart 1, the owner is already 1 if the move comes first, and the late
// leave of chart 0 changes nothing.
void WholeAppChart::pointerLeft(qsizetype chart)
{
    // Moving straight onto the next chart, its move may come before this leave.
    if (m_hoverOwner != chart)
        return;
    m_hoverOwner.reset();
    m_state.setHoveredBar(std::nullopt);
}

// The mixed colour is worked out from the palette at the moment of the call and does not follow
// it, so this runs on a change of theme as well as after a rebuild.
void WholeAppChart::applyBackground()
{
    const QColor background = cardBackground();
    for (ChartView* chart : std::as_const(m_charts))
        chart->setBackground(background);
}

bool WholeAppChart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The cast pointer is only compared with those in the list, never used to call a method,
        // so an object that is not a current chart just gives -1.
        const qsizetype index = m_charts.indexOf(static_cast<ChartView*>(watched));
        if (index >= 0)
            placeReadout(index);
    }
    return CardFrame::eventFilter(watched, event);
}

} // namespace qf
