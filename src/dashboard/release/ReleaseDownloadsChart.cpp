/*
 * Draws a release's daily downloads as bars with the live day and the window averages, and
 * highlights the hovered day. The constructor sets up what the pointer does not change: title,
 * scales, axes and rule labels. A pointer move goes through pointerMoved into DashboardState,
 * whose hoveredDayChanged signal runs restyle, which rebuilds the marks and the callout. The
 * scales are worked out once from the model, so the model must be complete on construction. The
 * state is held by reference and must outlive the chart.
 */
#include "dashboard/release/ReleaseDownloadsChart.h"

#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/WholeAppOverlay.h"
#include "dashboard/release/HoverBubble.h"
#include "ui/chart/ChartView.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {
namespace {

// Opacity of the bars that are not hovered while some day is.
constexpr qreal kDimmed = 0.45;
// 4 points drawn and 3 left out at a width of 2: QPen counts dashes in widths.
const QVector<qreal> kAverageDash{2, 1.5};

// A rule's label on a faint surface, so that it stays readable where it crosses bars of its
// own colour.
QWidget* ruleLabel(const QString& text, ColorRef color, bool semibold)
{
    auto* label = new PlainLabel(text, FontRole::detail);
    label->setObjectName(QStringLiteral("ruleLabel"));
    label->setColor(color);
    if (semibold) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    auto* halo = new CardFrame(PaletteColor::surface, 0.8, 3);
    halo->setBorder(false);
    halo->setContent(label);
    halo->layout()->setContentsMargins(2, 0, 2, 0);
    halo->adjustSize();
    return halo;
}

// Dates go to the chart's marks and annotations as milliseconds since the epoch, a range that a
// double holds exactly.
double ms(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch());
}

} // namespace

ReleaseDownloadsChart::ReleaseDownloadsChart(ReleaseDownloadsChartModel model, DashboardState& state,
                                             QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_state(state)
{
    setObjectName(QStringLiteral("releaseDownloadsChart"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* title = new PlainLabel(m_model.title, FontRole::sectionTitle);
    title->setObjectName(QStringLiteral("releaseDownloadsChartTitle"));
    // Beside the side column of the narrowest window the card is too narrow for the title's line.
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    auto* info = new InfoButton(m_model.caption);
    info->setObjectName(QStringLiteral("releaseDownloadsChartInfo"));
    titleRow->addWidget(info, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    m_chart = new ChartView;
    m_chart->setChartHeight(220);
    m_chart->setMinimumHeight(220);
    m_chart->setTopPadding(18);
    column->addWidget(m_chart, 1);
    if (!m_model.valid) {
        // A live day the chart cannot place: the card keeps its title over an empty plot.
        ChartView::XAxis none;
        none.hidden = true;
        m_chart->setXAxis(none);
        // Leaving before the pointer handlers and the signal are connected means that restyle and
        // pointerMoved never run on a model without dates.
        return;
    }

    const QDateTime first = m_model.beforeRule.start;
    const QDateTime end = m_model.afterRule.end;
    m_chart->setXScale(TimeScale(first, end));
    // The vertical range has to take in the averages as well as the bars: with bars of 3 and 7 and
    // averages of 2.5 and 4, top is 7. The floor of 1 below keeps the range from collapsing to
    // nothing when all the values are 0.
    double top = std::max(m_model.beforeRule.value, m_model.afterRule.value);
    for (const ReleaseDayBar& bar : m_model.bars)
        top = std::max(top, double(bar.count));
    m_chart->setYScale(LinearScale::fitted(0, std::max(top, 1.0), 5, true));

    ChartView::XAxis x;
    x.grid = detailAxisMark.grid;
    x.ticks = detailAxisMark.ticks;
    x.labels = detailAxisMark.labels;
    m_chart->setXAxis(x);
    ChartView::YAxis y;
    y.grid = detailAxisMark.grid;
    y.ticks = detailAxisMark.ticks;
    y.labels = detailAxisMark.labels;
    m_chart->setYAxis(y);

    ChartView::Annotation live;
    live.anchor = ChartView::Annotation::Anchor::ruleTop;
    live.x = ms(m_model.liveDate);
    live.alignment = ChartAlignment::leading;
    live.widget = ruleLabel(m_model.liveLabel, PaletteColor::rust, true);
    m_chart->addAnnotation(live);

    // Anchors a label at the outer end of its rule: the before label at the first day, the after
    // label at the end of the last. The two rules meet at the live day, so this keeps the anchors
    // away from the live rule. The offset lifts the label 2 points off its line.
    const auto averageLabel = [&](const AverageRule& rule, ColorRef color, bool semibold, ChartAlignment alignment) {
        ChartView::Annotation a;
        a.x = ms(alignment == ChartAlignment::leading ? rule.start : rule.end);
        a.y = rule.value;
        a.alignment = alignment;
        a.offset = QPointF(0, -2);
        a.widget = ruleLabel(rule.label, color, semibold);
        m_chart->addAnnotation(a);
    };
    averageLabel(m_model.beforeRule, PaletteColor::inkSecondary, false, ChartAlignment::leading);
    averageLabel(m_model.afterRule, PaletteColor::teal, true, ChartAlignment::trailing);

    m_chart->setOnPointerMoved([this](QPointF local) { pointerMoved(local); });
    // Leaving counts as pointing at no date, which hoveredDayFor turns into no hovered day.
    m_chart->setOnPointerLeft([this] { m_state.setHoveredDay(hoveredDayFor(std::nullopt, m_model.bars)); });
    // The bars follow the state and not the pointer, so a day set elsewhere in the dashboard is
    // highlighted here too. The direct call after this draws the first marks, since no signal
    // announces the state as it already is.
    connect(&m_state, &DashboardState::hoveredDayChanged, this, &ReleaseDownloadsChart::restyle);
    restyle();
}

// The pointer arrives relative to the plot, while chartHoverDate is given a point in the chart and
// the plot's left edge. With the plot at 40 and the pointer at 100, it gets x = 140 and 40. The
// scale is a copy, ranged from 0 to the plot's width, so the chart's own stays as it is. std::get
// throws for another kind of scale, so this relies on the TimeScale set in the constructor.
void ReleaseDownloadsChart::pointerMoved(QPointF local)
{
    const QRectF plot = m_chart->plotFrame();
    TimeScale scale = std::get<TimeScale>(m_chart->scales().x);
    scale.setRange(0, plot.width());
    const std::optional<QDateTime> date = chartHoverDate(local + plot.topLeft(), plot.left(), scale);
    m_state.setHoveredDay(hoveredDayFor(date, m_model.bars));
}

void ReleaseDownloadsChart::restyle()
{
    const std::optional<QDateTime>& hovered = m_state.hoveredDay();
    std::vector<ChartMark> marks;
    for (const ReleaseDayBar& bar : m_model.bars) {
        RectMark rect;
        rect.x0 = ms(bar.start);
        rect.x1 = ms(bar.end);
        rect.y0 = 0;
        rect.y1 = double(bar.count);
        rect.color = bar.before ? PaletteColor::slate : PaletteColor::teal;
        // With no hovered day the bars are all at full strength. A hovered day that matches none
        // of them dims them all and brings up no callout.
        rect.opacity = (!hovered || *hovered == bar.day) ? 1.0 : kDimmed;
        marks.push_back(rect);
    }
    RuleMark liveRule;
    liveRule.at = ms(m_model.liveDate);
    liveRule.color = PaletteColor::coral;
    marks.push_back(liveRule);
    const auto average = [&](const AverageRule& rule, ColorRef color) {
        RuleMark r;
        r.orientation = RuleMark::Orientation::horizontal;
        r.at = rule.value;
        r.span = std::make_pair(ms(rule.start), ms(rule.end));
        r.color = color;
        r.width = 2;
        r.dash = kAverageDash;
        marks.push_back(r);
    };
    average(m_model.beforeRule, PaletteColor::inkSecondary);
    average(m_model.afterRule, PaletteColor::teal);
    m_chart->setMarks(std::move(marks));

    // The callout of the hovered bar, an annotation the chart keeps inside its bounds. The rule
    // labels stay.
    m_chart->removeAnnotation(m_bubble);
    // Cleared before the search, so that it stays null when no bar matches and the next restyle
    // does not pass on a callout that was already removed.
    m_bubble = nullptr;
    for (const ReleaseDayBar& bar : m_model.bars) {
        if (!hovered || *hovered != bar.day)
            continue;
        const DayBubble text = dayBubble(bar);
        m_bubble = hoverBubble(text.title, text.subtitle, m_chart);
        m_bubble->setObjectName(QStringLiteral("releaseDayBubble"));
        m_bubble->adjustSize();
        ChartView::Annotation a;
        // The middle of the bar is also the middle of its day, because both ends are inset alike:
        // a bar from 00:50 to 23:10 is centred on 12:00.
        a.x = (ms(bar.start) + ms(bar.end)) / 2;
        a.y = double(bar.count);
        a.offset = QPointF(0, -4);
        a.widget = m_bubble;
        m_chart->addAnnotation(a);
    }
    m_chart->update();
}

} // namespace qf
