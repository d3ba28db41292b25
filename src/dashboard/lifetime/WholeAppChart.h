#pragma once

#include "dashboard/lifetime/WholeAppChartModel.h"
#include "ui/chart/ChartView.h"
#include "ui/widgets/CardFrame.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QVBoxLayout;

namespace qf {

class BucketReadout;
class DashboardState;
class PeriodPill;
class PlainLabel;
struct PeriodChoice;

// "Days", "Weeks", "Months", "Years", with "Per day" … as their help.
QList<PeriodChoice> wholeAppPeriodChoices();

// Sets the app's chosen period, replacing any earlier choice; other apps keep theirs.
void setChartPeriod(DashboardState& state, const QString& appleID, Period period);

// The model's inputs from the dashboard: its periods, the published journey and base currency,
// the clock, the user's week calendar and locale.
WholeAppChartInputs wholeAppChartInputs(const DashboardState& state, const QString& appleID, const Lifetime& lifetime,
                                        const QList<ReleaseEvent>& events, const MoneyFormat& formatMoney,
                                        const icu::Locale& locale = userLocale());

// The x axis: automatic calendar marks with grid lines, years alone for the years period, and on
// the flagged chart the labels 22 points below the plot, clear of the milestone rail.
ChartView::XAxis wholeAppXAxis(Period period, bool flagged, const TimeScale& scale);

// One chart's content: a bar per bucket at its opacity for the hovered bucket, then a dashed
// rule per release in its verdict's colour.
std::vector<ChartMark> wholeAppChartContent(const WholeAppChartModel& model, const WholeAppChartSpec& spec,
                                            const std::optional<QDateTime>& hovered);

// The "HISTORY" card of the Lifetime tab: its header with the period picker, then up to four
// bar charts on one time axis with the releases, milestone flags and a readout of the hovered
// bucket. A pick of period rebuilds the charts; a hover only restyles and repaints them.
class WholeAppChart : public CardFrame
{
    Q_OBJECT

public:
    WholeAppChart(DashboardState& state, const QString& appleID, const Lifetime& lifetime,
                  const QList<ReleaseEvent>& events, MoneyFormat formatMoney,
                  const icu::Locale& locale = userLocale(), QWidget* parent = nullptr);
    ~WholeAppChart() override;

    const WholeAppChartModel& model() const { return *m_model; }
    PeriodPill* periodPill() const { return m_pill; }
    PlainLabel* subtitle() const { return m_subtitle; }
    // In the model's order of charts.
    const QList<ChartView*>& charts() const { return m_charts; }
    const QList<BucketReadout*>& readouts() const { return m_readouts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void restyle();
    void placeReadout(qsizetype chart);
    void paintFlagged(QPainter& painter, const QRectF& plot, const ChartView::Scales& scales) const;
    void pointerMoved(qsizetype chart, QPointF local);
    void pointerLeft(qsizetype chart);
    void applyBackground();

    DashboardState& m_state;
    QString m_appleID;
    Lifetime m_lifetime;
    QList<ReleaseEvent> m_events;
    MoneyFormat m_formatMoney;
    icu::Locale m_locale;
    std::unique_ptr<WholeAppChartModel> m_model;
    PlainLabel* m_subtitle = nullptr;
    PeriodPill* m_pill = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_stack;
    QList<ChartView*> m_charts;
    QList<BucketReadout*> m_readouts;
    // The chart that last set the hovered bucket: only its own leaving clears it.
    std::optional<qsizetype> m_hoverOwner;
};

} // namespace qf
