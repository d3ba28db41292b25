#pragma once

#include "dashboard/lifetime/LifetimeModel.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace qf {

class DashboardState;

// The reviews of the app written from the release's live day up to, not including, the next
// later live day among all the app's releases; the newest release collects everything since.
// In the order given.
Rows<CustomerReview> releaseReviews(const ReleaseEvent& event, const QList<ReleaseEvent>& allEvents,
                                    const Rows<CustomerReview>& reviews);

// "4.0 → 3.0 downloads" and its change: the signed percent from a day before above 0, "New"
// from 0, else none; good when the after value is at least the before one.
struct ReleaseAverages
{
    QString text;
    std::optional<QString> change;
    bool good = true;
    bool neutral = false; // reads +0%

    friend bool operator==(const ReleaseAverages&, const ReleaseAverages&) = default;
};

ReleaseAverages releaseAverages(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// The cells of one release; `proceeds` only while the page shows money.
struct ReleaseRow
{
    QString id;
    QString version;
    QString toolTip;
    QString liveDate;
    Verdict verdict = Verdict::notEnoughData;
    ReleaseAverages averages;
    std::optional<QString> proceeds;
    QString reviews;
    QString swing;

    int cellCount() const { return proceeds ? 7 : 6; }
    friend bool operator==(const ReleaseRow&, const ReleaseRow&) = default;
};

// The reviews are the release's own, as releaseReviews gives them.
ReleaseRow releaseRow(const ReleaseEvent& event, const std::optional<MoneyFormat>& formatMoney,
                      const Rows<CustomerReview>& reviews, const icu::Locale& locale = userLocale());

// One row per event, in the events' order. The app's reviews are picked out once for all rows.
QList<ReleaseRow> releaseRows(const QString& appleID, const QList<ReleaseEvent>& events,
                              const std::optional<MoneyFormat>& formatMoney, const QList<ReleaseEvent>& allEvents,
                              const Rows<CustomerReview>& reviews, const icu::Locale& locale = userLocale());

// The RELEASES caption over a panel with one row per release; a version opens its release in
// the Summary tab.
QWidget* releasesList(DashboardState& state, const QString& appleID, const QList<ReleaseRow>& rows,
                      QWidget* parent = nullptr);

} // namespace qf
