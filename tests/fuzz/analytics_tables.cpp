// The analytics report table reader over arbitrary text and every metric reader over its rows,
// then the rows the totals write.
#include "FuzzStore.h"

#include "store/ReportEntities.h"
#include "sync/AnalyticsParsers.h"
#include "sync/ReportTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Comes first because store() also starts the Qt application and sets the private home.
    qf::fuzz::Store& store = qf::fuzz::store();
    // The writer's rows are really saved; the scratch context's are only inserted and rolled back.
    qf::ModelContext& context = qf::fuzz::throughStore(data, size) ? *store.writer : *store.scratch;
    static const QStringList reports = {qf::AnalyticsReport::engagement, qf::AnalyticsReport::downloads,
                                        qf::AnalyticsReport::downloadsDetailed, qf::AnalyticsReport::purchases,
                                        qf::AnalyticsReport::sessions, qf::AnalyticsReport::installsAndDeletions,
                                        qf::AnalyticsReport::crashes};

    const QString text = QString::fromUtf8(qf::fuzz::bytes(data, size));
    const QList<qf::TSVRow> rows = qf::parseTSV(text);
    qf::AnalyticsTotals totals;
    // All seven reports read the same rows into one `totals`, whatever columns the text has.
    for (const QString& report : reports)
        qf::parseAnalyticsRows(report, qf::Metric::downloadsReferrerWeek, rows, totals);
    for (const qf::TSVRow& row : rows) {
        for (auto field = row.cbegin(); field != row.cend(); ++field)
            qf::analyticsCount(row, field.key());
    }

    qf::writeAnalyticsRows(QStringLiteral("100"), totals, context);
    // Both entity types have to be named here: on the writer, a type left out would stay saved and
    // be there for later inputs.
    qf::fuzz::finish<qf::DailyEngagement, qf::DailyBreakdown>(context);
    return 0;
}
