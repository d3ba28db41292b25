#pragma once

#include "insight/InsightTypes.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <unicode/locid.h>

// The sentences that explain a release event on its pages. Each is a pure function of the event
// (and the base currency for money) in the given locale; an absent text means nothing to show.

namespace qf {

// "First-time downloads increased 40% after 2.1, and proceeds rose." and the like, by verdict.
QString headline(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// ", and proceeds rose", ", but proceeds fell", …; empty when money was not judged.
QString proceedsClause(const ReleaseEvent& event);

// "stayed at X" when both values read the same through text, else "increased from X to Y" or
// "decreased from X to Y".
QString changePhrase(double before, double after, const std::function<QString(double)>& text);

// "7 days before (Mar 1 – Mar 7) → 3 days after (Mar 8 – Mar 10)".
QString windowLabel(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// "Compared: " and the two windows; where the sales data starts on the live day, that it does.
QString comparedText(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// One sentence on downloads and daily proceeds moving together, when the money verdict lacked days.
std::optional<QString> shortSummary(const ReleaseEvent& event, const QString& currency,
                                    const icu::Locale& locale = userLocale());

// How unusual the change was and how it looked inside the after window; nothing without a swing.
std::optional<QString> swingExplanation(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// "Unusual · spike" or "Within normal swings · fading".
QString swingLabel(qint64 beaten, qint64 of, Swing::Shape shape);

QString downloadsParagraph(const ReleaseEvent& event, const icu::Locale& locale = userLocale());
QString chartCaption(const ReleaseEvent& event);

// The metric lines of the summary, each a full sentence.
QString downloadsLine(const ReleaseEvent& event, const icu::Locale& locale = userLocale());
std::optional<QString> searchLine(const ReleaseEvent& event, const icu::Locale& locale = userLocale());
std::optional<QString> proceedsLine(const ReleaseEvent& event, const QString& currency,
                                    const icu::Locale& locale = userLocale());
std::optional<QString> proceedsPerNewDownloadLine(const ReleaseEvent& event, const QString& currency,
                                                  const icu::Locale& locale = userLocale());
std::optional<QString> proceedsPerDownloadLine(const ReleaseEvent& event, const QString& currency,
                                               const icu::Locale& locale = userLocale());
QString conversionLine(const BeforeAfter<double>& conversion, const icu::Locale& locale = userLocale());

// How the verdict was reached.
QString howParagraph(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// What the verdict can and cannot say yet.
QString timingCaveat(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// The one thing to do next; "today" is the Pacific day of `now`.
QString nextSteps(const ReleaseEvent& event, const QDateTime& now = currentTime(),
                  const icu::Locale& locale = userLocale());

// What to do about a traffic source that rose or fell.
QString sourceAdvice(const QString& source, bool rose);

// One line of what the listing changed: "Keywords", "2 of 5 languages", "English, German".
struct ListingChangeRow
{
    QString label;
    std::optional<QString> count;
    std::optional<QString> names;

    friend bool operator==(const ListingChangeRow&, const ListingChangeRow&) = default;
};

QList<ListingChangeRow> listingChangeRows(const ReleaseEvent& event,
                                          const icu::Locale& locale = userLocale());

} // namespace qf
