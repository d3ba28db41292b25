/*
 * Turns an already judged ReleaseEvent into the English text about one release: the headline, the
 * explanation, single metric lines, the caveat, the next step and the rows of listing changes. The
 * verdict is never worked out here; the functions branch on it and on which optional figures the
 * event carries. They share no mutable state, so they can be called in any order, but several must
 * pick the same case for the same event, above all for a window that is not full yet. Texts that
 * depend on today's date read currentTime(), except nextSteps, which is handed the time. An empty
 * optional means there is nothing to say.
 */
#include "insight/ReleaseTexts.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "store/DayKey.h"

#include <cmath>
#include <functional>

namespace qf {

namespace {

// Matched against event.change by exact text, so this wording and the text put into the event must
// change together. If they drift apart, a first version is described as a listing change.
const QString kFirstVersion = QStringLiteral("First version in data");
const QString kNoListingChange = QStringLiteral("No listing change");
// Downloads needed on at least one side of the release. nextSteps tests the same limit as "more
// than 29", so both places have to change together.
constexpr int kDownloadFloor = 30;
// Weeks after the live day until an improved release is worth a second look: 4 × 7 = 28 days in
// nextSteps. The advice on spacing releases quotes it too.
constexpr int kFullWeeks = 4;

// Plain digits without group separators, whatever the locale: 12500 gives "12500".
QString number(qint64 n)
{
    return QString::number(n);
}

} // namespace

// The caller's `text` decides how the values look, so one phrase serves percentages and plain
// numbers alike. The result has no subject and no full stop; callers add both.
QString changePhrase(double before, double after, const std::function<QString(double)>& text)
{
    const QString beforeText = text(before);
    const QString afterText = text(after);
    // Compares the rendered texts, not the numbers. Two values that differ only in digits the
    // format drops would otherwise read as an increase from a figure to the same figure.
    if (beforeText == afterText)
        return QStringLiteral("stayed at ") + afterText;
    // The texts differ here, so the direction comes from the raw numbers.
    return (after > before ? QStringLiteral("increased") : QStringLiteral("decreased")) +
           QStringLiteral(" from ") + beforeText + QStringLiteral(" to ") + afterText;
}

namespace {

QString decimalPhrase(double before, double after, const icu::Locale& locale)
{
    // Decided once for the pair, so both sides go through the same formatter and one can't show a
    // decimal that the other lacks because of a different choice.
    const bool decimals = pairShowsDecimal(before, after, locale);
    return changePhrase(before, after,
                        [&](double v) { return decimals ? oneDecimal(v, locale) : decimalText(v, locale); });
}

// The wording for running prose: 7 gives "seven days", 14 gives "14 days". windowCount is the form
// for labels, with digits throughout.
QString dayCount(int days)
{
    return days == 7 ? QStringLiteral("seven days") : number(days) + QStringLiteral(" days");
}

// A number with a dot, such as "2.1", is recognisable as a version. A bare "3" becomes "version
// 3", as "Keep the 3 keywords" would read as a count of keywords.
QString versionLabel(const QString& version)
{
    return version.contains(u'.') ? version : QStringLiteral("version ") + version;
}

QString upperFirst(QString text)
{
    // Writing to index 0 of an empty string is out of range, so empty text passes through as it
    // is.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A first version counts as unchanged as well, which keeps the other texts from claiming that its
// listing was altered.
bool listingUnchanged(const ReleaseEvent& event)
{
    return event.change == kFirstVersion || event.change == kNoListingChange;
}

// The two verdicts with a direction. Code behind this check may treat "not improved" as worse.
bool isJudged(Verdict verdict)
{
    return verdict == Verdict::improved || verdict == Verdict::worse;
}

// The source that moved most in the verdict's direction.
std::optional<Split> topSource(const ReleaseEvent& event)
{
    // A verdict without a direction gives nothing to rank the sources by, and first() and last()
    // need a list that isn't empty.
    if (!isJudged(event.verdict) || event.sources.isEmpty())
        return std::nullopt;
    const bool rose = event.verdict == Verdict::improved;
    // Takes an end of the list instead of searching it, so event.sources must be ordered by change
    // per day, from the biggest gain to the biggest loss.
    const Split& split = rose ? event.sources.first() : event.sources.last();
    const double change = split.perDay.after - split.perDay.before;
    // The end of the list can still have moved the wrong way or not at all. With an improved
    // verdict and changes of -1 and -3, the first source lost downloads and must not be credited
    // with the rise.
    if (change == 0 || (rose ? change < 0 : change > 0))
        return std::nullopt;
    return split;
}

// A before value of 0 has no percentage change, and contextClauses divides by it. judgedParagraph
// asks the same question, so it draws conclusions from search only when the search clause is
// shown.
bool searchClauseApplies(const ReleaseEvent& event)
{
    return event.search && event.search->before > 0;
}

// Gives up to two fragments without capital or full stop, search first. contextSentence makes a
// sentence of them; an empty list also makes judgedParagraph add its closing remark on missing
// analytics.
QStringList contextClauses(const ReleaseEvent& event, const icu::Locale& locale)
{
    QStringList clauses;
    if (searchClauseApplies(event)) {
        const BeforeAfter<double>& search = *event.search;
        // The size of the change relative to the before value; the sign is dropped because the
        // verb below carries it. From 200 to 250 is 50 / 200 = 0.25, shown as a rise of 25
        // percent.
        const QString percent = wholePercent(std::fabs(search.after - search.before) / search.before, locale);
        // The locale's own zero, so that "0 %" holds steady as "0%" does.
        if (percent == wholePercent(0, locale)) {
            clauses.append(QStringLiteral("search impressions held steady"));
        } else {
            clauses.append(QStringLiteral("search impressions ") +
                           (search.after > search.before ? QStringLiteral("rose") : QStringLiteral("fell")) +
                           QStringLiteral(" ") + percent);
        }
    }
    // Conversion is already a rate, so both rates are shown instead of a percentage change of a
    // percentage.
    if (event.conversion) {
        clauses.append(QStringLiteral("product page conversion ") +
                       changePhrase(event.conversion->before, event.conversion->after,
                                    [&](double v) { return wholePercent(v, locale); }));
    }
    return clauses;
}

// Brings its own leading space, so callers append it directly to a finished sentence, and no
// clauses add nothing at all. Only the first clause gets a capital, as the second follows "and".
QString contextSentence(const QStringList& clauses)
{
    if (clauses.isEmpty())
        return {};
    return QStringLiteral(" ") + upperFirst(clauses.join(QStringLiteral(" and "))) + QStringLiteral(".");
}

// Used when the downloads themselves are too few for a verdict, so it quotes the window totals
// rather than the averages per day.
QString floorSentence(const ReleaseEvent& event)
{
    return number(event.beforeTotal) + QStringLiteral(" downloads before and ") + number(event.afterTotal) +
           QStringLiteral(" after; at least ") + number(kDownloadFloor) +
           QStringLiteral(" on one side are needed to tell a change from noise.");
}

QString dayText(const QString& day, bool withYear, const icu::Locale& locale)
{
    return withYear ? shortDateWithYear(day, locale) : shortDate(day, locale);
}

QString dayRange(const QString& start, int days, bool withYear, const icu::Locale& locale)
{
    // A range of one day would repeat the same date on both sides of the dash.
    if (days == 1)
        return dayText(start, withYear, locale);
    // Both ends are included, hence days - 1: seven days from the 3rd run to the 9th.
    return dayText(start, withYear, locale) + QStringLiteral(" – ") +
           dayText(shiftDay(start, days - 1), withYear, locale);
}

// Keeps digits for the label and has a singular, since a release may have been live for a single
// day.
QString windowCount(int days)
{
    return days == 1 ? QStringLiteral("1 day") : number(days) + QStringLiteral(" days");
}

// Expects an improved or worse verdict, as howParagraph ensures; any other would be worded as
// worse. The sentences go from what changed in the listing, through search and conversion, to the
// source that moved most.
QString judgedParagraph(const ReleaseEvent& event, const QStringList& clauses, const icu::Locale& locale)
{
    const bool improved = event.verdict == Verdict::improved;
    QString text = listingUnchanged(event) ? QStringLiteral("The listing did not change in this release.")
                                           : QStringLiteral("The listing changed in this release (") +
                                                 event.change + QStringLiteral(").");
    text += contextSentence(clauses);

    // Speaks up only when search and downloads moved in opposite directions. Equal values are left
    // out first because searchRose is false for them, and an improved release would then be told
    // that its visibility fell.
    if (searchClauseApplies(event) && event.search->before != event.search->after) {
        const bool searchRose = event.search->after > event.search->before;
        if (improved && !searchRose) {
            text +=
                QStringLiteral(" Search visibility fell while downloads rose, so the rise did not come from "
                               "more search visibility.");
        } else if (!improved && searchRose) {
            text +=
                QStringLiteral(" Search visibility rose while downloads fell, so the drop did not come from "
                               "lower search visibility.");
        }
    }
    // The figures are this source's own averages per day, not those of the whole release. Without
    // a source that moved the verdict's way, the sentence is dropped.
    if (const std::optional<Split> source = topSource(event)) {
        const auto [before, after] = decimalPair(source->perDay.before, source->perDay.after, locale);
        text += QStringLiteral(" ") + source->key + QStringLiteral(" ") +
                (improved ? QStringLiteral("added the most downloads")
                          : QStringLiteral("lost the most downloads")) +
                QStringLiteral(" (") + before + QStringLiteral(" → ") + after + QStringLiteral(" a day).");
    }
    if (clauses.isEmpty()) {
        text += QStringLiteral(
            " Without store analytics for these days, Quillfen can't see where the change came "
            "from.");
    }
    return text;
}

// Separates two reasons for a missing verdict: too few downloads on both sides, or no full period
// before the release. Totals of 12 and 18 give the floor sentence; 12 and 45 reach the floor on
// one side, so the missing period is named instead.
QString notEnoughDataParagraph(const ReleaseEvent& event)
{
    const QString noFullPeriod = QStringLiteral("Sales data starts less than a week before this release, so "
                                                "there is no full period to compare against.");
    // Only the first version needs this branch. For other releases with nothing before, it gives
    // the same answer as the last return does.
    if (event.beforeTotal == 0) {
        if (event.change == kFirstVersion)
            return QStringLiteral(
                "This is the first version in the data, so there is no earlier period to compare against.");
        return event.afterTotal < kDownloadFloor ? floorSentence(event) : noFullPeriod;
    }
    // Both sides must be under the floor, since the floor sentence says that reaching it on one
    // side is enough.
    return event.beforeTotal < kDownloadFloor && event.afterTotal < kDownloadFloor ? floorSentence(event)
                                                                                   : noFullPeriod;
}

} // namespace

// Continues the headline before its full stop, so it starts with a comma. "And" joins proceeds
// that went the way of the downloads, "but" marks a contrast: an improved release with worse
// proceeds gives ", but proceeds fell".
QString proceedsClause(const ReleaseEvent& event)
{
    switch (event.money) {
    case Verdict::improved:
        return event.verdict == Verdict::improved ? QStringLiteral(", and proceeds rose")
                                                  : QStringLiteral(", but proceeds rose");
    case Verdict::worse:
        return event.verdict == Verdict::worse ? QStringLiteral(", and proceeds fell")
                                               : QStringLiteral(", but proceeds fell");
    case Verdict::noClearChange:
        return event.verdict == Verdict::noClearChange ? QStringLiteral(", and neither did proceeds")
                                                       : QStringLiteral(", but proceeds did not change");
    // Proceeds without a judgement add nothing to the headline. Naming these cases instead of
    // using a default lets the compiler warn when a Verdict is added.
    case Verdict::tooEarly:
    case Verdict::notEnoughData:
    case Verdict::overlapping:
        break;
    }
    return {};
}

// One sentence for each verdict. Proceeds are mentioned only for the three verdicts that say how
// downloads went.
QString headline(const ReleaseEvent& event, const icu::Locale& locale)
{
    switch (event.verdict) {
    case Verdict::improved:
    case Verdict::worse:
        return QStringLiteral("First-time downloads ") +
               (event.verdict == Verdict::improved ? QStringLiteral("increased")
                                                   : QStringLiteral("decreased")) +
               QStringLiteral(" ") + changeText(event.beforePerDay, event.afterPerDay, locale) +
               QStringLiteral(" after ") + event.version + proceedsClause(event) + QStringLiteral(".");
    case Verdict::noClearChange:
        return QStringLiteral("No clear change in downloads after ") + event.version + proceedsClause(event) +
               QStringLiteral(".");
    case Verdict::tooEarly:
        // tooEarly covers two situations. While the window is still filling, the days are counted,
        // as in "3 of 7 days live"; once it is full, the reason is too few downloads. howParagraph
        // and nextSteps split on the same comparison and have to stay in step with it.
        if (event.afterDays < event.windowDays) {
            return QStringLiteral("Too early to judge ") + event.version + QStringLiteral(": ") +
                   number(event.afterDays) + QStringLiteral(" of ") + number(event.windowDays) +
                   QStringLiteral(" days live.");
        }
        // Whole weeks by integer division: a window of 14 days gives "2 weeks". The text is exact
        // only for windows that are multiples of seven.
        return QStringLiteral("Too early to judge ") + event.version +
               QStringLiteral(": too few downloads after ") +
               (event.windowDays == 7 ? QStringLiteral("1 week")
                                      : number(event.windowDays / 7) + QStringLiteral(" weeks")) +
               QStringLiteral(".");
    case Verdict::notEnoughData:
        return QStringLiteral("Not enough data to judge ") + event.version + QStringLiteral(".");
    // event.note is used as a noun phrase in mid-sentence here and at the start of a sentence in
    // howParagraph, so its wording must fit both places.
    case Verdict::overlapping:
        return QStringLiteral("The effect of ") + event.version +
               QStringLiteral(" can't be separated from ") + event.note + QStringLiteral(".");
    }
    return {};
}

// The before window ends on the day before the live day, and the after window starts on the live
// day itself. Live on the 10th with a window of 7 and 3 days so far, it names the 3rd to the 9th
// and the 10th to the 12th.
QString windowLabel(const ReleaseEvent& event, const icu::Locale& locale)
{
    const QString beforeStart = shiftDay(event.liveDay, -event.windowDays);
    // The two windows read together: all four days with their years once one needs it.
    const bool withYear = yearNeeded({beforeStart, event.liveDay, shiftDay(event.liveDay, event.afterDays - 1)},
                                     currentTime(), locale);
    return windowCount(event.windowDays) + QStringLiteral(" before (") +
           dayRange(beforeStart, event.windowDays, withYear, locale) + QStringLiteral(") → ") +
           windowCount(event.afterDays) + QStringLiteral(" after (") +
           dayRange(event.liveDay, event.afterDays, withYear, locale) + QStringLiteral(")");
}

// With dataStart set, the live day is itself the day the sales data begins, which is why that date
// is named.
QString comparedText(const ReleaseEvent& event, const icu::Locale& locale)
{
    // No days before the live day are stored, so there is no before window to name.
    if (event.dataStart)
        return QStringLiteral("Sales data starts on ") + screenDate(event.liveDay, currentTime(), locale) +
               QStringLiteral(", so there is no earlier period to compare against.");
    return QStringLiteral("Compared: ") + windowLabel(event, locale);
}

// Pairs the verdict on downloads with proceeds that have no verdict of their own. Where proceeds
// were judged, the headline already speaks of them. Amounts left out for want of a rate rule the
// summary out, because the proceeds shown would be incomplete.
std::optional<QString> shortSummary(const ReleaseEvent& event, const QString& currency,
                                    const icu::Locale& locale)
{
    if (!event.proceeds || !isJudged(event.verdict) || event.money != Verdict::notEnoughData ||
        !event.unconverted.isEmpty())
        return std::nullopt;
    const bool improved = event.verdict == Verdict::improved;
    const BeforeAfter<double>& proceeds = *event.proceeds;
    // The sentence links the two figures, so proceeds must have moved the same way as downloads.
    // Written as a negated comparison, it turns away equal proceeds too.
    if (improved ? !(proceeds.after > proceeds.before) : !(proceeds.after < proceeds.before))
        return std::nullopt;

    QString text = QStringLiteral("Downloads ") +
                   (improved ? QStringLiteral("rose") : QStringLiteral("fell")) + QStringLiteral(" ") +
                   changeText(event.beforePerDay, event.afterPerDay, locale) +
                   QStringLiteral(", while daily proceeds ");
    const QString amount = currencyText(currency, 2, proceeds.after, locale);
    // A drop to nothing is said in words instead of printing a zero amount.
    if (!improved && proceeds.after <= 0)
        text += QStringLiteral("fell to zero");
    else if (!improved)
        text += QStringLiteral("decreased to ") + amount;
    else
        text += QStringLiteral("increased to ") + amount;
    return text + QStringLiteral(".");
}

// Puts the size of the change against the app's own history and then describes how it held up. An
// example: bigger than 24 of the app's 25 earlier week-to-week changes, and the latest week still
// held at least half the gain.
std::optional<QString> swingExplanation(const ReleaseEvent& event, const icu::Locale& locale)
{
    if (!event.swing)
        return std::nullopt;
    const Swing& swing = *event.swing;
    // The unit follows the window length, since earlier changes are described over periods as long
    // as the release's own: 14 days gives "changes between back-to-back 14-day periods".
    const QString unit = event.windowDays == 7
                             ? QStringLiteral("week-to-week changes")
                             : QStringLiteral("changes between back-to-back ") + number(event.windowDays) +
                                   QStringLiteral("-day periods");
    const QString word = event.verdict == Verdict::improved ? QStringLiteral("gain") : QStringLiteral("drop");
    QString shape;
    switch (swing.shape) {
    case Swing::Shape::sustained:
        shape = QStringLiteral("the latest week still held at least half the ") + word;
        break;
    case Swing::Shape::fading:
        shape = QStringLiteral("the latest week held less than half the ") + word;
        break;
    case Swing::Shape::spike: {
        const QStringList days = screenDates(swing.peakDays, currentTime(), locale);
        shape = days.join(QStringLiteral(" and ")) + QStringLiteral(" carried most of the ") + word;
        break;
    }
    }
    return QStringLiteral("This change is bigger than ") + number(swing.beaten) +
           QStringLiteral(" of the app's ") + number(swing.of) + QStringLiteral(" earlier ") + unit +
           QStringLiteral(", and ") + shape + QStringLiteral(".");
}

QString swingLabel(qint64 beaten, qint64 of, Swing::Shape shape)
{
    // Strictly more than 95 percent must be beaten. With 20 earlier changes the limit is 19, so
    // beating 19 is still within normal swings and only 20 is unusual. With none, 0 > 0 is false
    // and the label stays normal.
    const bool unusual = static_cast<double>(beaten) > 0.95 * static_cast<double>(of);
    return (unusual ? QStringLiteral("Unusual") : QStringLiteral("Within normal swings")) +
           QStringLiteral(" · ") + rawValue(shape);
}

QString downloadsParagraph(const ReleaseEvent& event, const icu::Locale& locale)
{
    // The two periods differ in length until the window is full, so totals can't be set side by
    // side: 3 days against 7 would look like a drop. Averages per day are compared instead.
    if (event.afterDays < event.windowDays) {
        const auto [before, after] = decimalPair(event.beforePerDay, event.afterPerDay, locale);
        return QStringLiteral("In the ") + dayCount(event.afterDays) +
               QStringLiteral(" since the release, downloads averaged ") + after +
               QStringLiteral(" a day, compared with ") + before + QStringLiteral(" a day in the ") +
               dayCount(event.windowDays) + QStringLiteral(" before.");
    }
    // From here on the window is full and the plain totals can be compared. They are whole counts,
    // converted only because decimalPhrase takes doubles.
    return QStringLiteral("Downloads ") +
           decimalPhrase(static_cast<double>(event.beforeTotal), static_cast<double>(event.afterTotal),
                         locale) +
           QStringLiteral(" in the ") + dayCount(event.windowDays) +
           QStringLiteral(" following the release, compared with the previous ") +
           dayCount(event.windowDays) + QStringLiteral(".");
}

QString chartCaption(const ReleaseEvent& event)
{
    QString text =
        QStringLiteral("The chart compares daily downloads during the ") + dayCount(event.windowDays);
    // Splits on the same comparison as downloadsParagraph, so the caption and the paragraph
    // describe the same two periods.
    if (event.afterDays < event.windowDays)
        return text + QStringLiteral(" before the release and the ") + dayCount(event.afterDays) +
               QStringLiteral(" since.");
    return text + QStringLiteral(" before and after the release.");
}

QString downloadsLine(const ReleaseEvent& event, const icu::Locale& locale)
{
    return QStringLiteral("Average daily downloads ") +
           decimalPhrase(event.beforePerDay, event.afterPerDay, locale) + QStringLiteral(".");
}

// Unlike the clause in contextClauses, this works with a before value of 0, because it prints both
// values and divides by neither.
std::optional<QString> searchLine(const ReleaseEvent& event, const icu::Locale& locale)
{
    if (!event.search)
        return std::nullopt;
    return QStringLiteral("The number of times a day the app appeared in App Store search results ") +
           decimalPhrase(event.search->before, event.search->after, locale) + QStringLiteral(".");
}

// Conversion arrives as a fraction and is rounded before it is phrased, since the sentence counts
// people: 0.034 becomes 3.4 and then 3. Rates of 0.031 and 0.034 therefore read as "stayed at 3".
QString conversionLine(const BeforeAfter<double>& conversion, const icu::Locale& locale)
{
    return QStringLiteral(
               "Out of every 100 people who opened the app's store page, the number who downloaded it ") +
           decimalPhrase(roundHalfAway(conversion.before * 100), roundHalfAway(conversion.after * 100),
                         locale) +
           QStringLiteral(".");
}

std::optional<QString> proceedsPerNewDownloadLine(const ReleaseEvent& event, const QString& currency,
                                                  const icu::Locale& locale)
{
    // Both totals are divisors, so each must be above zero; with one side missing there is no pair
    // to compare either.
    if (!event.proceeds || event.beforeTotal <= 0 || event.afterTotal <= 0)
        return std::nullopt;
    // Proceeds are averages per day while the downloads are window totals, so the average is first
    // multiplied back up: 7 days at 12 a day over 42 downloads is 84 / 42 = 2 each.
    const double before = event.windowDays * event.proceeds->before / static_cast<double>(event.beforeTotal);
    // Uses the days actually live, not the window length. 3 days at 10 a day over 15 downloads is
    // 2 each; multiplying by 7 would overstate a release whose window is still filling.
    const double after = event.afterDays * event.proceeds->after / static_cast<double>(event.afterTotal);
    return QStringLiteral("Money earned for each new download ") +
           moneyChangeText(currency, before, after, locale) + QStringLiteral(".");
}

// The same sum as proceedsPerNewDownloadLine, divided by installs, which count repeat downloads
// too. 7 days at 12 a day over 84 installs is 1 each.
std::optional<QString> proceedsPerDownloadLine(const ReleaseEvent& event, const QString& currency,
                                               const icu::Locale& locale)
{
    if (!event.proceeds || event.installs.before <= 0 || event.installs.after <= 0)
        return std::nullopt;
    const double before =
        event.windowDays * event.proceeds->before / static_cast<double>(event.installs.before);
    const double after = event.afterDays * event.proceeds->after / static_cast<double>(event.installs.after);
    return QStringLiteral("Money earned for each download, new or repeat, ") +
           moneyChangeText(currency, before, after, locale) + QStringLiteral(".");
}

std::optional<QString> proceedsLine(const ReleaseEvent& event, const QString& currency,
                                    const icu::Locale& locale)
{
    // No proceeds figure has two meanings: with currencies left out the amount is unknown, and
    // that is said; with none left out there is no line at all.
    if (!event.proceeds) {
        if (event.unconverted.isEmpty())
            return std::nullopt;
        return leavesOutLine(event.unconverted) + QStringLiteral(", so proceeds are unknown.");
    }
    const BeforeAfter<double>& proceeds = *event.proceeds;
    if (proceeds.before == 0 && proceeds.after == 0)
        return QStringLiteral("No sales with proceeds in either period, so proceeds are a confirmed zero.");
    const QString phrase = moneyChangeText(currency, proceeds.before, proceeds.after, locale);
    // Comes before the remark on too few days, so a figure with amounts left out carries that note
    // and not the other.
    if (!event.unconverted.isEmpty()) {
        return QStringLiteral("Average daily proceeds ") + phrase + QStringLiteral(" (") +
               leavesOutNote(event.unconverted) + QStringLiteral(").");
    }
    // Applies only when the verdict says something about downloads but proceeds could not be
    // judged. For the other verdicts the plain line below is enough.
    if ((isJudged(event.verdict) || event.verdict == Verdict::noClearChange) &&
        event.money == Verdict::notEnoughData) {
        return QStringLiteral(
                   "There were too few days with sales to tell if money changed: average daily proceeds ") +
               phrase + QStringLiteral(".");
    }
    return QStringLiteral("Average daily proceeds ") + phrase + QStringLiteral(".");
}

// The longer explanation under the headline. The context clauses are built once up front; the
// branches for missing data, for overlapping releases and for a full window with too few downloads
// don't use them.
QString howParagraph(const ReleaseEvent& event, const icu::Locale& locale)
{
    const QStringList clauses = contextClauses(event, locale);
    switch (event.verdict) {
    case Verdict::improved:
    case Verdict::worse:
        return judgedParagraph(event, clauses, locale);
    case Verdict::noClearChange: {
        const auto [before, after] = decimalPair(event.beforePerDay, event.afterPerDay, locale);
        QString text = QStringLiteral("Downloads averaged ") + before + QStringLiteral(" a day before and ") +
                       after + QStringLiteral(" after, within normal day-to-day variation.");
        // Names the change even though downloads held, so that the reader can tell a listing edit
        // without effect from a release that touched nothing.
        if (!listingUnchanged(event)) {
            text += QStringLiteral(" The listing changed (") + event.change +
                    QStringLiteral(") without moving downloads beyond that.");
        }
        return text + contextSentence(clauses);
    }
    case Verdict::tooEarly: {
        // The window is full, so time is no longer the reason: the download floor is, as in the
        // headline.
        if (event.afterDays >= event.windowDays)
            return floorSentence(event);
        const auto [before, after] = decimalPair(event.beforePerDay, event.afterPerDay, locale);
        return QStringLiteral("After ") + number(event.afterDays) + QStringLiteral(" of ") +
               number(event.windowDays) + QStringLiteral(" days, downloads average ") + after +
               QStringLiteral(" a day, against ") + before + QStringLiteral(" before.") + contextSentence(clauses);
    }
    case Verdict::notEnoughData:
        return notEnoughDataParagraph(event);
    case Verdict::overlapping:
        return event.note +
               QStringLiteral(" went live within a week of this release, so their effects can't be told "
                              "apart.");
    }
    return {};
}

QString timingCaveat(const ReleaseEvent& event, const icu::Locale& locale)
{
    QStringList sentences;
    // The verdict falls on the day after the window's last day. Live on the 10th with a window of
    // 7, the days observed are the 10th to the 16th and the date given is the 17th.
    if (event.afterDays < event.windowDays) {
        sentences.append(number(event.afterDays) + QStringLiteral(" of ") + number(event.windowDays) +
                         QStringLiteral(" days observed; the verdict lands on ") +
                         screenDate(shiftDay(event.liveDay, event.windowDays), currentTime(), locale) +
                         QStringLiteral("."));
    }
    sentences.append(QStringLiteral("This shows timing, not proof."));
    // Warns only where there is a change in proceeds to doubt: the amounts are complete, they
    // differ, and the verdict on downloads stands while the one on proceeds does not.
    if (event.money == Verdict::notEnoughData && event.unconverted.isEmpty() &&
        (isJudged(event.verdict) || event.verdict == Verdict::noClearChange) && event.proceeds &&
        event.proceeds->before != event.proceeds->after) {
        sentences.append(QStringLiteral("Few days had sales, so the change in proceeds is uncertain."));
    }
    return sentences.join(u' ');
}

// Returns a fragment in lower case without a full stop, because nextSteps places it after a colon.
// The names are matched exactly against the source's key; any other source gets the general advice
// at the end.
QString sourceAdvice(const QString& source, bool rose)
{
    if (source == u"App Store search") {
        return rose ? QStringLiteral("leave the keywords, name and subtitle as they are while search grows")
                    : QStringLiteral(
                          "compare the keywords, name and subtitle with the previous version and restore "
                          "what was dropped");
    }
    if (source == u"App Store browse") {
        return rose ? QStringLiteral(
                          "that's usually featuring or a chart placement, so expect it to fade and don't "
                          "credit the listing")
                    : QStringLiteral("check whether a feature or chart placement ended");
    }
    if (source == u"Web referrer") {
        return rose ? QStringLiteral(
                          "find the website linking to the app (Named referrers shows the ones Apple "
                          "names) and keep that link alive")
                    : QStringLiteral("check that the websites that linked to the app still do");
    }
    if (source == u"App referrer") {
        return rose ? QStringLiteral(
                          "find the app sending users (Named referrers shows the ones Apple names) and "
                          "keep that placement")
                    : QStringLiteral("check that the apps that sent users still link to it");
    }
    return rose ? QStringLiteral("watch whether it lasts") : QStringLiteral("watch whether it comes back");
}

// The verdicts without a direction return from the switch. For improved and worse, the rest of the
// function tries its advice in order, the most specific first, and ends in a fallback that always
// has something to say.
QString nextSteps(const ReleaseEvent& event, const QDateTime& now, const icu::Locale& locale)
{
    const auto checkAgainOn = [&](qint64 days) { return screenDate(shiftDay(event.liveDay, days), now, locale); };
    switch (event.verdict) {
    case Verdict::noClearChange:
        if (listingUnchanged(event))
            return QStringLiteral("Nothing to act on; the next release gets its own verdict.");
        return QStringLiteral("Nothing to undo: the listing change (") + event.change +
               QStringLiteral(") didn't move downloads, so keep it if it reads better.");
    case Verdict::tooEarly:
        if (event.afterDays < event.windowDays) {
            return QStringLiteral("Check again on ") + checkAgainOn(event.windowDays) +
                   QStringLiteral(", when the first full week is in.");
        }
        // The window is full but downloads were too few, so the next look is a week past its end:
        // day 14 after the live day for a window of 7.
        return QStringLiteral("Check again on ") + checkAgainOn(event.windowDays + 7) +
               QStringLiteral(", with one more week of downloads.");
    case Verdict::notEnoughData: {
        const QString tooClose =
            QStringLiteral("Nothing to compare: sales data starts too close to this release.");
        // These tests sort events as notEnoughDataParagraph does, so advice and explanation agree.
        // More than 29 on either side means the downloads would have sufficed and the earlier
        // period is what's missing, except for a first version with nothing before it.
        if (event.beforeTotal > 29)
            return tooClose;
        if (event.beforeTotal == 0 && event.change == kFirstVersion)
            return QStringLiteral("Nothing to compare yet; the next release is judged against this one.");
        if (event.afterTotal > 29)
            return tooClose;
        return QStringLiteral(
            "Too few downloads to judge one release; compare monthly totals across a few releases instead.");
    }
    case Verdict::overlapping:
        return QStringLiteral("Keep releases at least a week apart, ") + number(kFullWeeks) +
               QStringLiteral(" for the clearest read.");
    case Verdict::improved:
    case Verdict::worse:
        break;
    }

    const bool improved = event.verdict == Verdict::improved;
    const QString word = improved ? QStringLiteral("added") : QStringLiteral("lost");
    const std::optional<Split> source = topSource(event);

    // Prepared ahead of the split because the two verdicts rank it differently: it comes first for
    // an improved release and after all the listing advice for a worse one.
    std::optional<QString> spikeAdvice;
    if (event.swing && event.swing->shape == Swing::Shape::spike) {
        const QStringList days = screenDates(event.swing->peakDays, now, locale);
        // Dates are listed as they are: no language-name look-up.
        const QString dayList = andListText(days, locale);
        if (source) {
            spikeAdvice = source->key + QStringLiteral(" ") + word +
                          QStringLiteral(" the most downloads, mostly on ") + dayList + QStringLiteral(": ") +
                          sourceAdvice(source->key, improved) + QStringLiteral(".");
        } else {
            spikeAdvice = QStringLiteral("Find out what happened on ") + dayList +
                          QStringLiteral(" before changing anything: those two days carried most of the ") +
                          (improved ? QStringLiteral("gain") : QStringLiteral("drop")) + QStringLiteral(".");
        }
    }

    // The last resort when no listing change gives something to act on. It names the source that
    // moved most or, if there is none, asks the user to record what else happened.
    const auto fallback = [&]() -> QString {
        if (source) {
            return source->key + QStringLiteral(" ") + word + QStringLiteral(" the most downloads: ") +
                   sourceAdvice(source->key, improved) + QStringLiteral(".");
        }
        return QStringLiteral("Add a note on what else happened around ") + screenDate(event.liveDay, now, locale) +
               QStringLiteral(": a link, a post, featuring or a competitor.");
    };
    const auto languages = [&](const QStringList& codes) {
        return languageListText(codes, event.locales, locale);
    };

    if (improved) {
        // A gain carried by a few peak days is explained by those days, so no advice to keep
        // keywords or descriptions is given for it.
        if (spikeAdvice)
            return *spikeAdvice;
        const QString checkAgain = shiftDay(event.liveDay, 7 * kFullWeeks);
        // The second look is offered only while its date lies ahead; from day 28 on the tail is
        // empty. The day keys are compared as text, which relies on a key format that sorts by
        // date.
        const QString tail = todayKey(now) < checkAgain
                                 ? QStringLiteral(" Check again on ") + screenDate(checkAgain, now, locale) +
                                       QStringLiteral(", with ") + number(kFullWeeks) +
                                       QStringLiteral(" weeks to compare.")
                                 : QString();
        // Keywords come before descriptions, and descriptions before new languages; only the first
        // kind found is mentioned, even when a release changed several.
        if (!event.keywordLocales.isEmpty()) {
            return QStringLiteral("Keep the ") + versionLabel(event.version) +
                   QStringLiteral(" keywords for ") + languages(event.keywordLocales) + QStringLiteral(".") +
                   tail;
        }
        if (!event.descriptionLocales.isEmpty()) {
            return QStringLiteral("Keep the ") + versionLabel(event.version) +
                   QStringLiteral(" description for ") + languages(event.descriptionLocales) +
                   QStringLiteral(".") + tail;
        }
        if (!event.addedLocales.isEmpty())
            return QStringLiteral("Keep the new ") + languages(event.addedLocales) +
                   QStringLiteral(" listings.") + tail;
        return fallback();
    }

    // Restoring needs an earlier version to name. Without one, both restore branches are skipped
    // and the advice moves on to new languages, the spike and the fallback.
    if (event.previousVersion && !event.keywordLocales.isEmpty()) {
        return QStringLiteral("Restore the ") + versionLabel(*event.previousVersion) +
               QStringLiteral(" keywords for ") + languages(event.keywordLocales) +
               QStringLiteral(", then compare the week after.");
    }
    if (event.previousVersion && !event.descriptionLocales.isEmpty()) {
        return QStringLiteral("Restore the ") + versionLabel(*event.previousVersion) +
               QStringLiteral(" description for ") + languages(event.descriptionLocales) +
               QStringLiteral(", then compare the week after.");
    }
    if (!event.addedLocales.isEmpty()) {
        return QStringLiteral("Check the new ") + languages(event.addedLocales) +
               QStringLiteral(" listings for mistakes in the name, subtitle and keywords.");
    }
    return spikeAdvice ? *spikeAdvice : fallback();
}

// One row for each kind of change, in a fixed order; kinds without a change get no row, so an
// unchanged listing gives an empty list.
QList<ListingChangeRow> listingChangeRows(const ReleaseEvent& event, const icu::Locale& locale)
{
    const qint64 locales = event.locales.size();
    QList<ListingChangeRow> rows;
    // Names and subtitles are known only as counts, so their rows carry no language names.
    if (event.nameChanges >= 1)
        rows.append({QStringLiteral("Name"), languageShareText(event.nameChanges, locales), std::nullopt});
    if (event.subtitleChanges >= 1)
        rows.append(
            {QStringLiteral("Subtitle"), languageShareText(event.subtitleChanges, locales), std::nullopt});
    if (!event.keywordLocales.isEmpty()) {
        rows.append({QStringLiteral("Keywords"), languageShareText(event.keywordLocales.size(), locales),
                     languageNamesText(event.keywordLocales, locale)});
    }
    if (!event.descriptionLocales.isEmpty()) {
        rows.append({QStringLiteral("Description"),
                     languageShareText(event.descriptionLocales.size(), locales),
                     languageNamesText(event.descriptionLocales, locale)});
    }
    if (!event.addedLocales.isEmpty()) {
        // Shows a plain count, not a share of the app's languages as the rows above do.
        rows.append({QStringLiteral("New languages"), number(event.addedLocales.size()),
                     languageNamesText(event.addedLocales, locale)});
    }
    return rows;
}

} // namespace qf
