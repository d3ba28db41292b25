#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace qf {

class ASCClient;
class ModelContext;

// The app's written reviews, newest first, with their replies, as CustomerReview rows in
// `context` (unsaved; a stored review takes the new values at the next save). Every page is
// read before any row is made, so a failed read inserts nothing. Never throws.
// Result: the number of reviews received, skipped ones included; nothing when the read failed.
std::optional<qint64> fetchCustomerReviews(const QString& appleID, const ASCClient& client, ModelContext& context,
                                           bool firstPageOnly);

// The lenient date reading of reviews and replies: what isoDate() reads, and the same form with
// fractional seconds ("2024-05-08T01:00:00.123Z"). A zone ("Z" or ±HH:MM) is still required, so
// a day never depends on the machine's zone.
std::optional<QDateTime> lenientIsoDate(const QJsonValue& value);

} // namespace qf
