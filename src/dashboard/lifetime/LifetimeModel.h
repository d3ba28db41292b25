#pragma once

#include "derived/Derived.h"
#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "platform/Locale.h"
#include "store/Entities.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <unicode/locid.h>

namespace qf {

// From an amount in the published value's base currency to its text.
using MoneyFormat = std::function<QString(double)>;

// Money is shown unless the app is known to be free: stored `monetized` false, proceeds exactly
// zero and nothing left unconverted. An app not stored, or never asked, shows money.
bool showsMoney(const Lifetime& lifetime, const Rows<TrackedApp>& apps, const QString& appleID);

// "launch on Mar 4" while the first day is less than 358 days before today, else "Mar 4".
QString launchText(const QString& firstDay, const QString& today, const icu::Locale& locale = userLocale());

// The versions of the releases judged to have raised, or lowered, downloads, in event order.
QStringList raisedVersions(const QList<ReleaseEvent>& events);
QStringList loweredVersions(const QList<ReleaseEvent>& events);

// The two opening sentences of the Lifetime tab.
struct LifetimeHeadline
{
    QString first;
    QString effect;

    friend bool operator==(const LifetimeHeadline&, const LifetimeHeadline&) = default;
};

LifetimeHeadline lifetimeHeadline(const QString& launchText, const Lifetime& lifetime, bool showsMoney,
                                  const QStringList& raisedVersions, const QStringList& loweredVersions,
                                  const QString& baseCurrency, const icu::Locale& locale = userLocale());

// moneyText in the currency, with the locale fixed now.
MoneyFormat moneyFormatter(const QString& currency, const icu::Locale& locale = userLocale());

// What the Lifetime tab of one app is built from, worked out once per build. Money is in the
// published value's base currency: until a change of currency is recomputed, the amounts are
// still in the old one.
struct LifetimeModel
{
    QString appleID;
    QList<ReleaseEvent> events;
    // No entry means no day in the daily sales yet: the page is its empty state.
    std::optional<Lifetime> lifetime;
    bool showsMoney = false;
    QString base;
    LifetimeHeadline headline;
    MoneyFormat money;
    // The formatter handed to the sections that show money only while the page does.
    std::optional<MoneyFormat> formatMoney;
};

LifetimeModel lifetimeModel(const Derived& d, const Rows<TrackedApp>& apps, const QString& appleID,
                            const QList<ReleaseEvent>& events, const QDateTime& now,
                            const icu::Locale& locale = userLocale());

} // namespace qf
