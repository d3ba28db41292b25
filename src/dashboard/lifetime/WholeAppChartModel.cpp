/*
 * Turns an app's daily figures, releases and milestones into what the history charts draw. The
 * constructor works in a fixed order: the period first, then the buckets with their intervals,
 * then the time range, and from these the charts, release marks and flags. m_buckets and
 * m_intervals run in parallel, so one index serves both. After that the model only answers
 * questions, apart from one text made on first use, and another period needs a new model.
 */
#include "dashboard/lifetime/WholeAppChartModel.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "insight/SortOrders.h"
#include "store/DayKey.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <unicode/numberformatter.h>

namespace qf {
namespace {

// A milestone's kind: its id without the last dot-separated part, empty parts dropped.
QString milestoneGroup(const QString& id)
{
    // An id such as "downloads.1000" gives "downloads", and "a..b.5" gives "a.b". Ids of a single
    // part all share the empty group.
    QStringList parts = id.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(QLatin1Char('.'));
}

} // namespace

// Counts become doubles, so that the same scale, bar and readout code serves all series.
double WholeAppChartSpec::value(const Bucket& bucket) const
{
    switch (series) {
    case WholeAppSeries::downloads:
        return double(bucket.downloads);
    case WholeAppSeries::proceeds:
        return bucket.proceeds;
    case WholeAppSeries::paying:
        return double(bucket.paying);
    case WholeAppSeries::cancellations:
        return double(bucket.cancellations);
    }
    return 0;
}

WholeAppChartModel::WholeAppChartModel(const WholeAppChartInputs& inputs)
    : m_appleID(inputs.appleID), m_now(inputs.now), m_locale(inputs.locale)
{
    // A period stored for this app wins; only without one does the app's age decide.
    const auto stored = inputs.periods.constFind(inputs.appleID);
    m_period = stored != inputs.periods.cend() ? *stored : defaultPeriod(inputs.lifetime.firstDay, inputs.now);

    const icu::Calendar& calendar = inputs.calendar ? *inputs.calendar : weekCalendar();
    m_buckets = buildBuckets(inputs.lifetime.daily, m_period, inputs.now, inputs.lifetime.subscriptions, calendar);

    PeriodCalendar periods(calendar);
    m_intervals.reserve(m_buckets.size());
    // A bucket without an interval gets an empty one at its own start, which keeps the indexes in
    // step. Having no length, it holds no date in bucketIndex.
    for (const Bucket& bucket : m_buckets)
        m_intervals.append(periods.interval(bucket.start, m_period).value_or(PeriodInterval{bucket.start, bucket.start}));

    // One reading of the moment for both ends, so the range never runs backwards.
    m_rangeStart = m_buckets.isEmpty() ? inputs.now : m_buckets.first().start;
    // Normally replaced by the end of the last interval, which lies past the present while that
    // period is running, so that its bar fits on the axis. Without buckets both ends are the
    // present moment.
    m_rangeEnd = inputs.now;
    if (!m_buckets.isEmpty() && m_intervals.last().durationMs() > 0)
        m_rangeEnd = m_intervals.last().end;

    buildCharts(inputs);
    buildMarks(inputs);
    // Needs the range start set above, and uses the same PeriodCalendar as the intervals so that
    // its bucket starts agree with theirs.
    buildFlags(inputs, periods);
}

void WholeAppChartModel::buildCharts(const WholeAppChartInputs& inputs)
{
    const icu::Locale& locale = inputs.locale;
    const QString word = periodWord(m_period);
    const QString firstDay = screenDate(inputs.lifetime.firstDay, inputs.now, locale);
    const QString perSince = QStringLiteral(" per ") + word + QStringLiteral(" since ") + firstDay;
    // Makes the readout function for one suffix. Locale and suffix are copied, as the function
    // lives on in m_charts after this method ends.
    const auto counting = [locale](const QString& suffix) {
        return [locale, suffix](double value) { return countText(value, suffix, locale); };
    };

    m_subtitle = QStringLiteral("\u00B7 Per ") + word + QStringLiteral(" since ") + firstDay +
                 QStringLiteral(", releases as dashed lines, milestones as flags");
    if (!m_buckets.isEmpty() && m_buckets.last().partial)
        m_subtitle += QStringLiteral("; this ") + word + QStringLiteral(" so far is lighter");

    // Added for every app, and the only flagged chart. The order of these appends is the order on
    // screen and the index by which the card finds a chart.
    m_charts.append({WholeAppSeries::downloads, QStringLiteral("First-time downloads"), QStringLiteral("Downloads"),
                     PaletteColor::teal, counting(QStringLiteral(" downloads")), true, 43, 205,
                     QStringLiteral("First-time downloads") + perSince});
    // Without a money format the bars would have no readout, so the whole chart is left out.
    if (inputs.formatMoney) {
        // Bars of converted proceeds: the caption names the sales they leave out.
        QStringList leftOut(inputs.lifetime.unconverted.cbegin(), inputs.lifetime.unconverted.cend());
        // Sorted, so that the note does not depend on the order in which the entries are stored.
        std::sort(leftOut.begin(), leftOut.end());
        const QString caption = QStringLiteral("Proceeds, ") + inputs.base +
                                (leftOut.isEmpty() ? QString()
                                                   : QStringLiteral(" \u00B7 ") + leavesOutNote(leftOut));
        m_charts.append({WholeAppSeries::proceeds, caption, QStringLiteral("Proceeds"), PaletteColor::coral,
                         inputs.formatMoney, false, 0, 140, QStringLiteral("Proceeds") + perSince});
    }
    // The two subscription charts come and go together, so an app has one to four charts.
    if (!inputs.lifetime.subscriptions.isEmpty()) {
        m_charts.append({WholeAppSeries::paying, QStringLiteral("Paying subscribers, end of each ") + word,
                         QStringLiteral("Subscribers"), PaletteColor::teal, counting(QStringLiteral(" paying")), false,
                         0, 140, QStringLiteral("Paying subscribers") + perSince});
        m_charts.append({WholeAppSeries::cancellations, QStringLiteral("Cancellations"),
                         QStringLiteral("Cancellations"), PaletteColor::coral,
                         counting(QStringLiteral(" cancellations")), false, 0, 140,
                         QStringLiteral("Cancellations") + perSince});
    }
}

void WholeAppChartModel::buildMarks(const WholeAppChartInputs& inputs)
{
    for (const ReleaseEvent& event : inputs.events) {
        // Day keys order as text.
        if (event.liveDay < inputs.lifetime.firstDay)
            continue;
        // A release whose day does not parse gets no mark, so each mark has a moment to be drawn
        // at.
        if (const std::optional<QDateTime> live = dayFormatter().parse(event.liveDay))
            m_marks.append({event, *live});
    }
}

// Gathers the milestones by bucket and kind, then gives each kind in a bucket a single flag. The
// milestone that sorts first gets it, and the numbers of the others go to m_alsoPassed under its
// id: three of a kind in one week make one flag and two further numbers.
void WholeAppChartModel::buildFlags(const WholeAppChartInputs& inputs, PeriodCalendar& calendar)
{
    // Bucket start → groups in the order they first appear → their milestones in journey order.
    std::map<qint64, std::vector<std::pair<QString, QList<Milestone>>>> gathered;
    for (const Milestone& milestone : inputs.journey) {
        // A kind's first step gets no flag.
        if (milestone.id.endsWith(QLatin1String(".1")) || !milestone.reached)
            continue;
        // reached has a value here, because the check above skips milestones without one.
        const std::optional<QDateTime> reached = dayFormatter().parse(*milestone.reached);
        // A milestone from before the first bucket would have no place on the axis.
        if (!reached || *reached < m_rangeStart)
            continue;
        const std::optional<qint64> start = calendar.startMs(*reached, m_period);
        if (!start)
            continue;
        auto& groups = gathered[*start];
        const QString group = milestoneGroup(milestone.id);
        // A plain search through the vector keeps the kinds in order of first appearance, which a
        // map by name would lose.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (it == groups.end())
            it = groups.insert(groups.end(), {group, {}});
        it->second.append(milestone);
    }
    for (auto& [start, groups] : gathered) {
        QList<Milestone>& flagged = m_flags[QDateTime::fromMSecsSinceEpoch(start, Qt::UTC)];
        for (auto& [group, milestones] : groups) {
            sortMilestonesByNumber(milestones);
            QList<qint64> others;
            // Starts at 1, as the first milestone carries the flag. One without a number counts as
            // 0.
            for (qsizetype i = 1; i < milestones.size(); ++i)
                others.append(Milestone::number(milestones[i]).value_or(0));
            std::sort(others.begin(), others.end());
            // A group is only created together with a milestone to put in it, so first() has
            // something to return.
            flagged.append(milestones.first());
            m_alsoPassed.insert(milestones.first().id, others);
        }
    }
}

// Made on the first call and then kept, which works because marks and flags do not change after
// the constructor. The reference lasts as long as the model.
const QString& WholeAppChartModel::downloadsAccessibilityValue() const
{
    if (m_downloadsValue)
        return *m_downloadsValue;
    // Read out as one list: every date with its year once one of them lies in another year.
    QStringList names;
    QStringList days;
    // names and days grow in step, one entry each per release or milestone. The joining below
    // relies on screenDates giving one text for each day in the same order.
    for (const ReleaseMark& mark : std::as_const(m_marks)) {
        names.append(mark.event.version + QStringLiteral(" live "));
        days.append(mark.event.liveDay);
    }
    for (const QList<Milestone>& milestones : std::as_const(m_flags)) {
        for (const Milestone& milestone : milestones) {
            names.append(milestone.title + QLatin1Char(' '));
            days.append(milestone.reached.value_or(QString()));
        }
    }
    const QStringList dates = screenDates(days, m_now, m_locale);
    QStringList items;
    for (qsizetype i = 0; i < names.size(); ++i)
        items.append(names[i] + dates[i]);
    m_downloadsValue = items.join(QStringLiteral(", "));
    return *m_downloadsValue;
}

std::optional<qsizetype> WholeAppChartModel::bucketIndex(const QDateTime& date) const
{
    if (!date.isValid())
        return std::nullopt;
    // The intervals are in order and do not overlap: the last one starting at or before the date.
    const auto after = std::upper_bound(m_intervals.cbegin(), m_intervals.cend(), date,
                                        [](const QDateTime& d, const PeriodInterval& i) { return d < i.start; });
    // The date lies before the first interval, or there are no intervals.
    if (after == m_intervals.cbegin())
        return std::nullopt;
    // With starts on days 1, 8 and 15 and the date on day 10, the search stops at 15, and the step
    // back gives the interval from 8, index 1.
    const auto holding = std::prev(after);
    // The end is exclusive: a moment equal to it belongs to the next interval. This also turns
    // away dates after the last bucket.
    if (!(date < holding->end))
        return std::nullopt;
    return holding - m_intervals.cbegin();
}

// Snaps a moment to the start of its bucket, the form in which the hovered bar is stored, so
// moving within one bucket gives the same value throughout.
std::optional<QDateTime> WholeAppChartModel::hoverBar(const std::optional<QDateTime>& date) const
{
    if (!date)
        return std::nullopt;
    if (const std::optional<qsizetype> index = bucketIndex(*date))
        return m_buckets[*index].start;
    return std::nullopt;
}

// Leaves 12 percent free on either side, so an interval from 0 to 100 gets a bar from 12 to 88.
std::pair<double, double> WholeAppChartModel::barSpan(qsizetype index) const
{
    const PeriodInterval& interval = m_intervals[index];
    const double start = double(interval.start.toMSecsSinceEpoch());
    const double end = double(interval.end.toMSecsSinceEpoch());
    const double inset = 0.12 * (end - start);
    return {start + inset, end - inset};
}

// barSpan takes the same inset off both ends, so this is the middle of the bar too; flags and
// readouts are placed by it.
double WholeAppChartModel::middleMs(qsizetype index) const
{
    const PeriodInterval& interval = m_intervals[index];
    return double(interval.start.toMSecsSinceEpoch()) + double(interval.durationMs()) / 2;
}

// The two factors multiply: an unfinished bucket gets 0.4, and 0.45 * 0.4 = 0.18 while another one
// is hovered.
qreal WholeAppChartModel::barOpacity(const Bucket& bucket, const std::optional<QDateTime>& hovered)
{
    const qreal h = !hovered || *hovered == bucket.start ? 1.0 : 0.45;
    const qreal p = bucket.partial ? 0.4 : 1.0;
    return h * p;
}

// Ages up to 60 days give days, 61 to 420 weeks, 421 to 1800 months, and beyond that years. A
// first day after today makes the age negative and so gives days, as does a day that cannot be
// read.
Period WholeAppChartModel::defaultPeriod(const QString& firstDay, const QDateTime& now)
{
    const qint64 today = dayNumber(todayKey(now));
    const qint64 first = dayNumber(firstDay);
    if (today == kInvalidDayNumber || first == kInvalidDayNumber)
        return Period::days;
    const qint64 age = today - first;
    if (age < 61)
        return Period::days;
    if (age <= 420)
        return Period::weeks;
    if (age <= 1800)
        return Period::months;
    return Period::years;
}

QString WholeAppChartModel::periodWord(Period period)
{
    switch (period) {
    case Period::days:
        return QStringLiteral("day");
    case Period::weeks:
        return QStringLiteral("week");
    case Period::months:
        return QStringLiteral("month");
    case Period::years:
        return QStringLiteral("year");
    }
    return {};
}

QString countText(double value, const QString& suffix, const icu::Locale& locale)
{
    // Converting a value beyond the integers is undefined; the counts drawn are whole numbers.
    const double whole = std::isfinite(value) ? std::trunc(value) : 0;
    // Just below 2^63, about 9.22e18, so the conversion stays within qint64. A value of 3.9
    // becomes 3, and NaN or an infinity becomes 0.
    const double limit = 9.2e18;
    return groupedWholeNumber(qint64(std::clamp(whole, -limit, limit)), locale) + suffix;
}

QString compactAxisLabel(double value, const icu::Locale& locale)
{
    if (std::isnan(value))
        return {};
    // ICU passes one status through both calls and does nothing more once it holds a failure, so a
    // single test at the end is enough. In English, 1200 comes out as 1.2K.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(locale)
                                        .notation(icu::number::Notation::compactShort())
                                        .formatDouble(value, status)
                                        .toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return toQString(text);
}

// An empty list gives an empty text, so a milestone alone of its kind in a bucket gets no note.
// The numbers keep their order, which buildFlags has made ascending: 100 and 500 read "also passed
// 100 and 500" in English.
QString alsoPassedText(const QList<qint64>& numbers, const icu::Locale& locale)
{
    if (numbers.isEmpty())
        return {};
    QStringList items;
    for (const qint64 number : numbers)
        items.append(groupedWholeNumber(number, locale));
    return QStringLiteral("also passed ") + andListText(items, locale);
}

} // namespace qf
