#pragma once

#include "sync/SyncStep.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace qf {

class ASCClient;
class ModelContext;
struct SubscriptionDay;
struct SubscriptionEvent;

// Column groups of the daily subscription report whose counts are added together.
const QStringList& standardColumns();
const QStringList& freeTrialColumns();
const QStringList& paidOfferColumns();
const QStringList& billingRetryColumns();
const QStringList& gracePeriodColumns();

// Reads the two daily subscription reports of the window that ends yesterday into
// SubscriptionEvent and SubscriptionDay rows, saving each day before the next; reports
// progress in phase 3. The window starts at the later of the latest stored event and
// subscriber days, else it is the first 364-day window.
//
// Returns false, without saving that day, when App Store Connect refuses a report because the
// account has no subscription reports (HTTP 400 naming the vendor number); true when the
// window was read to its end. Any other failed request or save throws.
bool fetchSubscriptionReports(const ASCClient& client, ModelContext& context, const ProgressCallback& progress);

// One row per event group of the report, in the order the groups first appear; none when a
// required column is missing. The rows are not inserted.
std::vector<std::shared_ptr<SubscriptionEvent>> parseSubscriptionEvents(QStringView text, const QString& day);

// One row per subscriber group (app, subscription, country, currency) of the report, in the
// order the groups first appear; none when a required column is missing. Not inserted.
std::vector<std::shared_ptr<SubscriptionDay>> parseSubscriptionDays(QStringView text, const QString& day);

// The sum of the named columns read as whole numbers; a missing column or a field that is not a
// whole number adds 0.
qint64 sumReportColumns(const QStringList& row, const QStringList& names,
                        const QHash<QString, qsizetype>& columnIndex);

// A subscription duration such as "1 Month", "7 Days" or "1 Year" in months.
double durationInMonths(const QString& text);

// "M/D/Y" as a day key "Y-MM-DD" when the three pieces are ASCII digits (month and day padded
// to two), else "Y-M-D" from the pieces as they are; text without exactly three pieces comes
// back unchanged.
QString slashDateToDayKey(const QString& text);

} // namespace qf
