/*
 * Holds what the controller knows per app outside the figures themselves: analytics marks,
 * dismissed suggestions, seen news, names and release notes. The analytics maps are filled from
 * settings, changed in place by markRequested and turned into a sentence by analyticsNote.
 * Dismissals and seen news go to settings first and then into m_d, followed by one dChanged. In
 * demo mode these paths neither read nor write settings.
 */
#include "insight/Formatters.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContext.h"
#include "sync/SyncController.h"
#include "sync/SyncControllerStored.h"

namespace qf {

void SyncController::loadAnalyticsState()
{
    if (m_demo) {
        // A filled map means the demo marks are in place. Loading them again would undo what
        // markRequested has changed since, such as an app gone from "off" to "requested".
        if (!m_analyticsState.isEmpty())
            return;
        setAnalyticsState(m_demoAnalytics);
        StringMap offSince;
        const QString today = dayFormatter().format(currentTime());
        // The demo data has no day for apps that are off, so today stands in.
        for (auto it = m_demoAnalytics.cbegin(); it != m_demoAnalytics.cend(); ++it) {
            if (it.value() == QLatin1String("off"))
                offSince.insert(it.key(), today);
        }
        setAnalyticsOffSince(offSince);
        return;
    }
    setAnalyticsState(stored::strings(*m_settings, QStringLiteral("analyticsState")));
    setAnalyticsRequestedOn(stored::strings(*m_settings, QStringLiteral("analyticsRequestedOn")));
    setAnalyticsOffSince(stored::strings(*m_settings, QStringLiteral("analyticsOffSince")));
}

void SyncController::markRequested(const QStringList& appleIDs)
{
    // State goes first, so an observer of the first signal can meet "requested" without a day;
    // analyticsNote copes by leaving the day out.
    for (const QString& appleID : appleIDs) {
        m_analyticsState.insert(appleID, QStringLiteral("requested"));
        emit analyticsStateChanged();
        m_analyticsRequestedOn.insert(appleID, dayFormatter().format(currentTime()));
        emit analyticsRequestedOnChanged();
        if (m_analyticsOffSince.remove(appleID) > 0)
            emit analyticsOffSinceChanged();
    }
}

void SyncController::setDismissed(const QSet<QString>& dismissed)
{
    m_d.dismissed = dismissed;
    if (!m_demo)
        writeSetting(QStringLiteral("dismissedSuggestions"), stored::setValue(dismissed));
    // Observers see the new dismissals together with the findings they hide.
    m_d.applyDismissals();
    emit dChanged();
}

// Counts against the detected findings rather than the size of the dismissed set, so a dismissed
// key without a detected suggestion adds nothing. The first finding of the app decides the result.
int SyncController::dismissedSuggestions(const QString& appleID) const
{
    for (const Finding& finding : m_d.detected) {
        if (finding.appleID != appleID)
            continue;
        int hidden = 0;
        for (const Suggestion& suggestion : finding.suggestions) {
            if (m_d.dismissed.contains(suggestionKey(appleID, suggestion.key)))
                ++hidden;
        }
        return hidden;
    }
    return 0;
}

void SyncController::markAttentionSeen()
{
    if (!m_demo) {
        // Ids are added to the stored ones: with a and b stored and b and c in the news, a, b and
        // c are written.
        QSet<QString> seen = stored::stringSet(*m_settings, QStringLiteral("attentionSeen"));
        for (const NewsItem& item : std::as_const(m_d.news))
            seen.insert(item.id);
        writeSetting(QStringLiteral("attentionSeen"), stored::setValue(seen));
    }
    m_d.attention.clear();
    emit dChanged();
}

SyncController::StringMap SyncController::appNames()
{
    StringMap names;
    if (!m_context)
        return names;
    std::vector<std::shared_ptr<TrackedApp>> apps;
    try {
        apps = m_context->fetch(Query<TrackedApp>());
    } catch (const std::exception&) {
        return names;
    }
    for (const std::shared_ptr<TrackedApp>& app : apps) {
        // The first row fetched for an ID wins; later duplicates are ignored.
        if (!names.contains(app->appleID))
            names.insert(app->appleID, app->name);
    }
    return names;
}

SyncController::StringMap SyncController::releaseNotes()
{
    StringMap notes;
    if (!m_context)
        return notes;
    std::vector<std::shared_ptr<ReleaseNote>> rows;
    try {
        rows = m_context->fetch(Query<ReleaseNote>());
    } catch (const std::exception&) {
        return notes;
    }
    for (const std::shared_ptr<ReleaseNote>& note : rows) {
        // An empty text is passed over before the duplicate test, so it can't block a later row of
        // the same version that has one.
        if (!note->text.isEmpty() && !notes.contains(note->versionID))
            notes.insert(note->versionID, note->text);
    }
    return notes;
}

// An app without a state, or with one other than "off" or "requested", gets no note.
std::optional<QString> SyncController::analyticsNote(const QString& appleID) const
{
    const auto state = m_analyticsState.constFind(appleID);
    if (state == m_analyticsState.cend())
        return std::nullopt;
    if (*state == QLatin1String("off"))
        return QStringLiteral(
            "Store analytics are off for this app, so impressions, page views and sources are missing.");
    if (*state != QLatin1String("requested"))
        return std::nullopt;
    QString on;
    if (const auto day = m_analyticsRequestedOn.constFind(appleID); day != m_analyticsRequestedOn.cend())
        on = QStringLiteral(" on ") + screenDate(*day);
    return QStringLiteral("Store analytics requested") + on +
           QStringLiteral(". Apple prepares the first reports in 1–2 days.");
}

} // namespace qf
