// The subscription-event and subscriber report readers over arbitrary text, and the rows they give
// inserted into a store.
#include "FuzzStore.h"

#include "store/ReportEntities.h"
#include "sync/SubscriptionReports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::fuzz::Store& store = qf::fuzz::store();
    qf::ModelContext& context = qf::fuzz::throughStore(data, size) ? *store.writer : *store.scratch;

    const QString text = QString::fromUtf8(qf::fuzz::bytes(data, size));
    const QString day = QStringLiteral("2025-01-10");
    for (auto& row : qf::parseSubscriptionEvents(text, day))
        context.insert(std::move(row));
    for (auto& row : qf::parseSubscriptionDays(text, day)) {
        QF_FUZZ_CHECK(row->day == day);
        context.insert(std::move(row));
    }
    // What the readers make of single fields, whatever the columns.
    qf::slashDateToDayKey(text);
    qf::durationInMonths(text);
    qf::fuzz::finish<qf::SubscriptionEvent, qf::SubscriptionDay>(context);
    return 0;
}
