#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/Entities.h"
#include "store/ModelContext.h"
#include "store/Query.h"
#include "sync/Notifier.h"
#include "sync/SyncController.h"
#include "sync/SyncControllerStored.h"

#include <QVariantList>

namespace qf {

namespace {

constexpr qint64 kDigestSpacingMsecs = 72000LL * 1000;

const QString kNotify = QStringLiteral("notify");
const QString kNotifiedIDs = QStringLiteral("notifiedIDs");
const QString kLastNotifiedAt = QStringLiteral("lastNotifiedAt");

} // namespace

bool SyncController::storeHoldsApps() const
{
    if (!m_context)
        return false;
    try {
        return m_context->count(Query<TrackedApp>()) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

void SyncController::notifyDigest()
{
    if (m_demo)
        return;
    if (!m_settings->boolean(kNotify).value_or(false))
        return;

    if (!m_settings->contains(kNotifiedIDs)) {
        // A store without apps (before the first sync, right after a wipe) has no news yet; a
        // baseline taken then would make the first digest tell the whole history as new.
        if (!storeHoldsApps())
            return;
        QVariantList ids;
        for (const NewsItem& item : std::as_const(m_d.news))
            ids.append(item.id);
        writeSetting(kNotifiedIDs, ids);
        return;
    }

    QSet<QString> notified = stored::stringSet(*m_settings, kNotifiedIDs);
    QList<NewsItem> fresh;
    for (const NewsItem& item : std::as_const(m_d.news)) {
        // A switch that is absent or not a boolean counts as on.
        if (!notified.contains(item.id) && m_settings->boolean(notificationSwitch(item.kind)).value_or(true))
            fresh.append(item);
    }
    if (fresh.isEmpty())
        return;

    const QDateTime now = currentTime();
    if (const std::optional<QDateTime> last = m_settings->date(kLastNotifiedAt)) {
        // A date ahead of now comes from a clock that was wrong; it waits from now instead, so
        // the digest is held back one spacing at most rather than until that date.
        if (*last > now) {
            writeSetting(kLastNotifiedAt, now);
            return;
        }
        if (last->msecsTo(now) < kDigestSpacingMsecs)
            return;
    }

    const QString title = fresh.size() == 1
                              ? QStringLiteral("Quillfen")
                              : QStringLiteral("Quillfen: %1 things since your last look").arg(fresh.size());
    QString body = fresh.at(0).text;
    if (fresh.size() > 1)
        body += QLatin1Char('\n') + fresh.at(1).text;
    notifier().post(QStringLiteral("digest"), title, body);

    for (const NewsItem& item : std::as_const(fresh))
        notified.insert(item.id);
    m_settings->setValue(kNotifiedIDs, stored::setValue(notified));
    m_settings->setValue(kLastNotifiedAt, now);
    m_settings->sync();
}

} // namespace qf
