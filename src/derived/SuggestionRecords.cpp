#include "derived/SuggestionRecords.h"

#include "insight/FixResults.h"
#include "insight/SuggestionProgress.h"
#include "insight/VersionStates.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace qf {

namespace {

const QString kSubjectsKey = QStringLiteral("suggestionSubjects");

// Only one localization rule is still made; records of the others would never go away.
bool purged(const QString& ruleKey)
{
    if (retiredSuggestionKeys().contains(ruleKey))
        return true;
    return ruleKey.startsWith(QLatin1String("localization.")) && ruleKey != QLatin1String("localization.missing");
}

// One stored record as this run sees it. Changes are written back as an upsert of the whole
// record on its key, so the row keeps its identity.
struct Record
{
    QString appleID;
    QString key;
    QString title;
    QDateTime firstSeen;
    double firstScore = 0;
    std::optional<QDateTime> resolvedAt = std::nullopt;
    bool changed = false;

    bool open() const { return !resolvedAt; }
};

struct Current
{
    QString appleID;
    const Suggestion* suggestion = nullptr;
};

void upsert(ModelContext& context, const Record& record)
{
    auto row = std::make_shared<SuggestionRecord>(record.appleID, record.key, record.title, record.firstSeen,
                                                  record.firstScore);
    row->resolvedAt = record.resolvedAt;
    context.insert(std::move(row));
}

template <class T>
const Rows<T>& rowsOf(const std::shared_ptr<const Rows<T>>& rows)
{
    static const Rows<T> empty;
    return rows ? *rows : empty;
}

// app → its releases in event order, each with the day it was first seen live when known.
QHash<QString, QList<Brain::FixRelease>> releasesByApp(const Derived& d)
{
    QHash<QString, QList<Brain::FixRelease>> releases;
    for (const ReleaseEvent& event : d.events) {
        bool touchesListing = !event.keywordLocales.isEmpty() || !event.descriptionLocales.isEmpty() ||
                              !event.addedLocales.isEmpty();
        if (!touchesListing)
            touchesListing = event.change.contains(QLatin1String("name")) ||
                             event.change.contains(QLatin1String("subtitle"));
        releases[event.appleID].append(
            Brain::FixRelease{event.version, d.liveSeen.value(event.id, event.liveDay), touchesListing});
    }
    return releases;
}

QStringList sortedUnion(const QStringList& a, const QStringList& b)
{
    QStringList all = a + b;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

} // namespace

void reconcileSuggestionRecords(Derived& d, const Rows<SuggestionRecord>& fetched, const QList<Finding>& findings,
                                ModelContext& context, Settings& settings, const ResolvableApps& apps,
                                const QDateTime& now)
{
    // 2, 3: the purge and the index; of two records with one key the first counts.
    QList<Record> records;
    QHash<QString, qsizetype> recordsByKey;
    for (const std::shared_ptr<SuggestionRecord>& row : fetched) {
        if (purged(row->key)) {
            context.remove(row);
            continue;
        }
        records.append(Record{.appleID = row->appleID,
                              .key = row->key,
                              .title = row->title,
                              .firstSeen = row->firstSeen,
                              .firstScore = row->firstScore,
                              .resolvedAt = row->resolvedAt});
        const QString key = suggestionKey(row->appleID, row->key);
        if (!recordsByKey.contains(key))
            recordsByKey.insert(key, records.size() - 1);
    }

    // 4: the current suggestions; a key met twice keeps the later suggestion.
    QStringList currentOrder;
    QHash<QString, Current> currentByKey;
    for (const Finding& finding : findings) {
        for (const Suggestion& suggestion : finding.suggestions) {
            const QString key = suggestionKey(finding.appleID, suggestion.key);
            if (!currentByKey.contains(key))
                currentOrder.append(key);
            currentByKey.insert(key, Current{finding.appleID, &suggestion});
        }
    }

    // 5, 6
    QHash<QString, double> firstScores;
    for (auto it = recordsByKey.cbegin(); it != recordsByKey.cend(); ++it) {
        const Record& record = records.at(it.value());
        if (record.open())
            firstScores.insert(it.key(), record.firstScore);
    }
    QHash<QString, double> currentScores;
    for (auto it = currentByKey.cbegin(); it != currentByKey.cend(); ++it)
        currentScores.insert(it.key(), it->suggestion->score);
    const SuggestionProgressAnswer answer = suggestionProgress(
        firstScores, currentScores, apps.withEngagement, apps.withReviews, apps.withSales, apps.withListing);

    // 7: a suggestion that came back starts a new life; every current one refreshes its title.
    QHash<QString, QDateTime> sinceByKey;
    for (const QString& key : std::as_const(currentOrder)) {
        const Current current = currentByKey.value(key);
        const Suggestion& suggestion = *current.suggestion;
        if (const auto found = recordsByKey.constFind(key); found != recordsByKey.cend()) {
            Record& record = records[found.value()];
            if (!record.open()) {
                record.resolvedAt.reset();
                record.firstSeen = now;
                record.firstScore = suggestion.score;
                record.changed = true;
                d.subjects.remove(key);
            }
            if (record.title != suggestion.title) {
                record.title = suggestion.title;
                record.changed = true;
            }
            sinceByKey.insert(key, record.firstSeen);
        } else {
            upsert(context, Record{.appleID = current.appleID,
                                   .key = suggestion.key,
                                   .title = suggestion.title,
                                   .firstSeen = now,
                                   .firstScore = suggestion.score});
            sinceByKey.insert(key, now);
        }
    }

    // 8: only an open record can be listed, so a record is resolved once.
    for (const QString& key : answer.resolved) {
        if (const auto found = recordsByKey.constFind(key); found != recordsByKey.cend()) {
            Record& record = records[found.value()];
            record.resolvedAt = now;
            record.changed = true;
        }
    }

    // 14, taken before the save so that a rolled-back save leaves this run's view intact. Records
    // inserted by this run are open and not in the list.
    QList<Brain::ResolvedRecord> resolved;
    for (const Record& record : std::as_const(records)) {
        if (record.changed)
            upsert(context, record);
        if (record.resolvedAt)
            resolved.append(Brain::ResolvedRecord{record.appleID, record.key, record.title,
                                                  dayFormatter().format(record.firstSeen),
                                                  dayFormatter().format(*record.resolvedAt)});
    }

    // 9: the purge, the inserts and the changes go in together or not at all.
    try {
        context.save();
    } catch (const std::exception& error) {
        const QString line = QStringLiteral("Derived: couldn't save suggestion records: %1\n")
                                 .arg(QString::fromUtf8(error.what()));
        std::fputs(line.toUtf8().constData(), stderr);
        std::fflush(stderr);
        context.rollback();
    }

    // 10: subjects only grow while the suggestion is current; gone ones keep theirs.
    for (auto it = currentByKey.cbegin(); it != currentByKey.cend(); ++it) {
        const QStringList& subject = it->suggestion->subject;
        if (!subject.isEmpty())
            d.subjects.insert(it.key(), sortedUnion(d.subjects.value(it.key()), subject));
    }

    // 11
    if (!d.demo) {
        settings.setValue(kSubjectsKey, shapes::toVariant(d.subjects));
        settings.sync();
    }

    // 12: shown as new for its first day.
    d.progress.clear();
    for (auto it = answer.progress.cbegin(); it != answer.progress.cend(); ++it) {
        const QDateTime since = sinceByKey.value(it.key(), now);
        Suggestion::Progress status = it.value();
        if (status == Suggestion::Progress::open && since.secsTo(now) < 86400)
            status = Suggestion::Progress::new_;
        d.progress.insert(it.key(), SuggestionProgressEntry{status, since});
    }

    // 13, 15
    const FixInputs& rows = d.fixInputs;
    d.results = Brain::buildFixResults(resolved, d.subjects, releasesByApp(d), d.countryDaily, todayKey(now),
                                       rowsOf(rows.sales), rowsOf(rows.events), rowsOf(rows.ratings),
                                       rowsOf(rows.reviews), rows.monetized, rowsOf(rows.breakdowns),
                                       d.priceChanges);
}

} // namespace qf
