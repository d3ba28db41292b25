/*
 * Turns the state of app versions into short news sentences, in three passes that append to one
 * list: drafts by review state, versions recently seen live, and releases whose first week is
 * over. The passes share only the inputs and the app-name fallback. Days arrive as text keys and
 * become day numbers for the range checks. Each moment's ID joins a version or event ID to a
 * suffix for the state or kind, so one version can yield several distinct moments.
 */
#include "derived/VersionMoments.h"

#include "insight/Formatters.h"
#include "insight/VersionStates.h"
#include "store/DayKey.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace qf {

namespace {

QString nameOf(const QMap<QString, QString>& appNames, const QString& app)
{
    // An app missing from the map and one stored with an empty name both end up here as an empty
    // string.
    const QString name = appNames.value(app);
    return name.isEmpty() ? QStringLiteral("An app") : name;
}

// " It addresses 1 of 2 of Quillfen's listing suggestions." for the app's first finding; empty
// without listing suggestions.
QString addressedTail(const QList<Finding>& findings, const QString& app)
{
    const auto finding = std::find_if(findings.cbegin(), findings.cend(),
                                      [&app](const Finding& f) { return f.appleID == app; });
    if (finding == findings.cend())
        return {};
    qsizetype listing = 0;
    qsizetype addressed = 0;
    for (const Suggestion& suggestion : finding->suggestions) {
        if (!listingSuggestionKeys().contains(suggestion.key))
            continue;
        ++listing;
        // A suggestion without a draft status still counts in the total. With two listing
        // suggestions, one with 0 left and one with 2 left, the text says 1 of 2.
        if (suggestion.draft && suggestion.draft->left == 0)
            ++addressed;
    }
    if (listing == 0)
        return {};
    return QStringLiteral(" It addresses %1 of %2 of Quillfen's listing suggestions.").arg(addressed).arg(listing);
}

QString verdictWords(Verdict verdict)
{
    // The cases have no default, so a compiler can warn when a new verdict lacks words; the return
    // after the switch covers a value outside the enum.
    switch (verdict) {
    case Verdict::improved:
        return QStringLiteral("more downloads than before");
    case Verdict::worse:
        return QStringLiteral("fewer downloads than before");
    case Verdict::noClearChange:
        return QStringLiteral("no clear change");
    case Verdict::tooEarly:
    case Verdict::notEnoughData:
        return QStringLiteral("too few downloads to judge yet");
    case Verdict::overlapping:
        return QStringLiteral("another release is too close to tell them apart");
    }
    return {};
}

} // namespace

QList<VersionMoment> versionMoments(const VersionMomentInputs& in, const icu::Locale& locale)
{
    QList<VersionMoment> moments;

    // The drafts sit in a hash, whose key order can differ between runs; sorting keeps the moments
    // in a steady order.
    QStringList apps = in.versions.draftVersions.keys();
    apps.sort();
    for (const QString& app : std::as_const(apps)) {
        // The shared pointer returned by value() is a temporary, but the table still holds the
        // version, so the reference stays valid.
        const AppVersion& version = *in.versions.draftVersions.value(app);
        const QString head = nameOf(in.appNames, app) + QLatin1Char(' ') + version.versionString;
        const QString& state = version.state;
        QString text;
        bool waitsOnYou = false;
        if (state == u"READY_FOR_REVIEW" || state == u"WAITING_FOR_REVIEW") {
            text = head + QLatin1String(" was submitted for review.") + addressedTail(in.findings, app);
        } else if (state == u"IN_REVIEW") {
            text = head + QLatin1String(" is in review.") + addressedTail(in.findings, app);
        } else if (state == u"PENDING_DEVELOPER_RELEASE" || state == u"ACCEPTED") {
            text = head + QLatin1String(" was approved and is waiting for you to release it.") +
                   addressedTail(in.findings, app);
            waitsOnYou = true;
        } else if (state == u"REJECTED" || state == u"METADATA_REJECTED") {
            text = head + QLatin1String(" was rejected. App Store Connect has Apple's reasons.");
            waitsOnYou = true;
        } else {
            continue;
        }
        // The state is part of the ID, so a draft going from WAITING_FOR_REVIEW to IN_REVIEW
        // produces a new moment, while a repeated run in the same state produces the same ID.
        moments.append(VersionMoment{version.versionID + QLatin1Char('|') + state, app, text, waitsOnYou});
    }

    // The raw pointers borrow from the input rows and last only for this call. When a version ID
    // occurs twice, the first row is used.
    QHash<QString, const AppVersion*> byID;
    for (const auto& version : in.allVersions) {
        if (!byID.contains(version->versionID))
            byID.insert(version->versionID, version.get());
    }
    const qint64 today = dayNumber(in.today);
    const QDateTime now = dayFormatter().parse(in.today).value_or(currentTime());
    for (auto it = in.liveSeen.cbegin(); it != in.liveSeen.cend(); ++it) {
        const qint64 seen = dayNumber(it.value());
        // A version first seen 30 days ago still passes and one seen 31 days ago doesn't.
        if (seen == kInvalidDayNumber || today - seen >= 31)
            continue;
        const AppVersion* version = byID.value(it.key());
        if (!version)
            continue;
        const QStringList dates = screenDates({it.value(), shiftDay(it.value(), 7)}, now, locale);
        const QString text = nameOf(in.appNames, version->appleID) + QLatin1Char(' ') + version->versionString +
                             QLatin1String(" went live on ") + dates[0] +
                             QLatin1String(". Quillfen compares its first week from ") + dates[1] + QLatin1Char('.');
        moments.append(VersionMoment{it.key() + QLatin1String("|live"), version->appleID, text, false});
    }

    for (const ReleaseEvent& event : in.events) {
        // Where the data starts there is no first week to compare with the one before.
        if (event.afterDays < 7 || event.dataStart)
            continue;
        // Live on day 100 means the week is done on day 107, and the moment shows while today is
        // 107 to 114.
        const qint64 weekDone = dayNumber(shiftDay(event.liveDay, 7));
        if (weekDone == kInvalidDayNumber || today - weekDone < 0 || today - weekDone > 7)
            continue;
        const QString text = event.appName + QLatin1Char(' ') + event.version + QLatin1String(": first week in, ") +
                             verdictWords(event.verdict) + QLatin1String(" (") +
                             compactDecimal(event.beforePerDay, locale) + QStringLiteral(" → ") +
                             compactDecimal(event.afterPerDay, locale) + QLatin1String(" a day).");
        moments.append(VersionMoment{event.id + QLatin1String("|week"), event.appleID, text, false});
    }
    return moments;
}

} // namespace qf
