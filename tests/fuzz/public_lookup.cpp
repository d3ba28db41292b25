// The public lookup's answer read for apps and for ratings (the same body as two countries'
// answers), and the rating rows those give. An app's count is the sum of its countries' counts.
#include "FuzzStore.h"

#include "store/ReportEntities.h"
#include "sync/PublicLookup.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::fuzz::Store& store = qf::fuzz::store();
    qf::ModelContext& context = qf::fuzz::throughStore(data, size) ? *store.writer : *store.scratch;
    const QByteArray body = qf::fuzz::bytes(data, size);

    if (const std::optional<qf::LookupResults> results = qf::readLookupResults(body)) {
        for (auto result = results->cbegin(); result != results->cend(); ++result) {
            QF_FUZZ_CHECK(!result.key().isEmpty());
            qf::artworkURL(*result);
        }
    }

    qf::RatingsGatherer gatherer;
    if (!gatherer.add(QStringLiteral("US"), body))
        return 0;
    QF_FUZZ_CHECK(gatherer.add(QStringLiteral("GB"), body));
    const qf::RatingsByApp ratings = gatherer.ratings();

    for (auto app = ratings.cbegin(); app != ratings.cend(); ++app) {
        QF_FUZZ_CHECK(app->count >= 1 && app->territories.size() == 2);
        qint64 sum = 0;
        bool pinned = false;
        for (const qf::TerritoryRatings& territory : app->territories) {
            QF_FUZZ_CHECK(territory.count >= 1);
            pinned = pinned || __builtin_add_overflow(sum, territory.count, &sum);
        }
        QF_FUZZ_CHECK(pinned ? app->count == std::numeric_limits<qint64>::max() : app->count == sum);
        qf::writeRatingRows(app.key(), ratings, context);
    }
    qf::fuzz::finish<qf::RatingSnapshot, qf::DailyBreakdown>(context);
    return 0;
}
