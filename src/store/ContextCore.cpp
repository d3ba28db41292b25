/*
 * Tracks which objects stand for which table rows and merges unsaved work into query results.
 * Inserts and deletes are queued in memory, and edits are found by comparing each live tracked
 * object with a snapshot of its stored values. Queries run through collect, which reads the table,
 * leaves out rows that queued work deletes or replaces, and adds pending objects. save writes
 * deletes, updates and inserts in one transaction and changes the bookkeeping only after the
 * commit. Records are addressed by slot, an index into a per-type list, so slots change only in
 * compact, which rewrites each place that stores one.
 */
#include "store/ContextCore.h"

#include "store/ModelContainer.h"
#include "store/TextReuse.h"

#include <sqlite3.h>

#include <QByteArrayList>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace qf::detail {

namespace {

// The in-memory twin of sqlOperator: pending objects are judged here and stored rows by SQLite, so
// both must give the same answer for an operator. Equality is settled before the null check
// because the SQL side uses IS and IS NOT, which accept nulls.
bool matches(const Filter& filter, const SqlValue& value)
{
    switch (filter.op) {
    case Compare::Equal: return sameSql(value, filter.value);
    case Compare::NotEqual: return !sameSql(value, filter.value);
    default: break;
    }
    // In SQL an ordering comparison with NULL yields NULL and WHERE drops the row, so null on
    // either side fails here too.
    if (value.isNull() || filter.value.isNull())
        return false;
    const int order = compareSql(value, filter.value);
    switch (filter.op) {
    case Compare::Less: return order < 0;
    case Compare::LessOrEqual: return order <= 0;
    case Compare::Greater: return order > 0;
    case Compare::GreaterOrEqual: return order >= 0;
    default: return false;
    }
}

// With no filters this is true, just as an empty whereClause selects the whole table.
bool matchesAll(const EntityInfo& info, const std::vector<Filter>& filters, const Entity& object)
{
    return std::all_of(filters.begin(), filters.end(), [&](const Filter& filter) {
        return matches(filter, info.value(object, filter.column));
    });
}

// The unique key of an object as one comparable byte string.
QByteArray keyOf(const EntityInfo& info, const Entity& object)
{
    QByteArray key;
    for (int column : info.key) {
        const SqlValue value = info.value(object, column);
        // The kind byte keeps values of different kinds apart even when their text is alike, such
        // as integer 1 and real 1.
        key.append(static_cast<char>(value.kind));
        switch (value.kind) {
        case SqlValue::Kind::Integer: key.append(QByteArray::number(value.integer)); break;
        // Seventeen significant digits are enough to tell any two different doubles apart.
        case SqlValue::Kind::Real: key.append(QByteArray::number(value.real, 'g', 17)); break;
        // The length prefix stops neighbouring columns from running together: "a", "bc" is written
        // with 1:a and 2:bc, while "ab", "c" gives 2:ab and 1:c. It also allows zero bytes inside
        // a value.
        default: key.append(QByteArray::number(value.bytes.size())).append(':').append(value.bytes); break;
        }
        key.append('\0');
    }
    return key;
}

const char* sqlOperator(Compare op)
{
    switch (op) {
    case Compare::Equal: return " IS ?";
    case Compare::NotEqual: return " IS NOT ?";
    case Compare::Less: return " < ?";
    case Compare::LessOrEqual: return " <= ?";
    case Compare::Greater: return " > ?";
    case Compare::GreaterOrEqual: return " >= ?";
    }
    return " IS ?";
}

const char* columnName(const EntityInfo& info, int column)
{
    return info.columns[static_cast<size_t>(column)].name;
}

// Adds one placeholder per filter in filter order. bindFilters walks the same list in the same
// order, so the two must stay in step.
QByteArray whereClause(const EntityInfo& info, const std::vector<Filter>& filters)
{
    QByteArrayList terms;
    for (const Filter& filter : filters)
        terms << quoted(columnName(info, filter.column)) + sqlOperator(filter.op);
    return terms.isEmpty() ? QByteArray() : " WHERE " + terms.join(" AND ");
}

// Returns the next free parameter index. Two filters take 1 and 2 and the result is 3, which
// collect uses for its LIMIT.
int bindFilters(sqlite3_stmt* statement, const std::vector<Filter>& filters)
{
    int index = 1;
    for (const Filter& filter : filters)
        bindValue(statement, index++, filter.value);
    return index;
}

// The names follow the order of info.columns. writeInserts puts its placeholders in that order,
// and collect reads the row back with rowid ahead of them.
QByteArray columnList(const EntityInfo& info)
{
    QByteArrayList names;
    for (const ColumnInfo& column : info.columns)
        names << quoted(column.name);
    return names.join(", ");
}

// On the members themselves: every tracked row read compares its key, and a text's stored form
// would cost an encoding of each side.
bool sameKey(const EntityInfo& info, const Entity& a, const Entity& b)
{
    return std::all_of(info.key.begin(), info.key.end(),
                       [&](int column) { return info.sameColumn(a, b, column); });
}

// `sortValues` gives the values an object sorts by, so stored objects sort as SQLite sorted them.
template <class SortValues>
void sortInMemory(const EntityInfo& info, const std::vector<SortKey>& sort,
                  std::vector<std::shared_ptr<Entity>>& rows, SortValues sortValues)
{
    // Sort values are extracted once per row here, since the comparator below may visit a row many
    // times.
    std::vector<std::vector<SqlValue>> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (const SortKey& key : sort)
            keys[i].push_back(info.value(sortValues(*rows[i]), key.column));
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted instead of rows so that the keys stay aligned with them. The sort is
    // stable, so ties keep their incoming order: stored rows by rowid first, then pending objects
    // in insertion order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < sort.size(); ++k) {
            const int c = compareSql(keys[a][k], keys[b][k]);
            if (c != 0)
                return sort[k].order == SortOrder::Ascending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<std::shared_ptr<Entity>> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

} // namespace

// The file must already exist, because the connection is opened without permission to create it.
// The store pointer is only kept to stamp objects with it.
ContextCore::ContextCore(const QString& filePath, const void* store)
    : m_connection(filePath, false), m_store(store)
{
    m_connection.applyStorePragmas();
}

// Creates an empty state on first use. States are keyed by the address of the EntityInfo, so a
// type must be passed as the same instance every time.
ContextCore::TypeState& ContextCore::state(const EntityInfo& info)
{
    return m_types[&info];
}

// Queues an object for the next save without touching the database. Inserting an object this
// context already owns does nothing, whether it is pending or saved.
void ContextCore::insert(const EntityInfo& info, std::shared_ptr<Entity> object)
{
    if (!object)
        throw std::logic_error("inserting no object");
    const std::shared_ptr<ContextCore> owner = object->owner();
    if (owner.get() == this)
        return;
    if (owner)
        throw std::logic_error("the object belongs to another context");
    // An object without an owner may still carry a rowid and store from earlier use; both must go,
    // or the new row could be mistaken for the old one.
    release(*object);
    Entity::Tracking& tracking = object->tracking();
    tracking.info = &info;
    // The link is weak, so an object doesn't keep its context alive. The context itself must be
    // held by a shared_ptr for this to work.
    tracking.context = weak_from_this();
    tracking.state = Entity::State::Pending;
    state(info).pending.push_back(std::move(object));
}

// Cuts the object loose from context, row and store, and leaves its column values as they are.
void ContextCore::release(Entity& object)
{
    object.m_tracking.reset();
    object.m_rowid = 0;
    object.m_store = nullptr;
}

// Call this only while the object's values equal its row: the snapshot is cloned from them, and an
// edit is later recognised by its difference from that snapshot. The record doesn't keep the
// object alive; whoever fetched or inserted it does.
void ContextCore::track(const EntityInfo& info, TypeState& state, const std::shared_ptr<Entity>& object)
{
    Entity::Tracking& tracking = object->tracking();
    tracking.info = &info;
    tracking.context = weak_from_this();
    tracking.state = Entity::State::Saved;
    object->m_store = m_store;
    state.tracked.push_back({object, info.clone(*object), false});
    tracking.slot = state.tracked.size() - 1;
}

// `claim` makes the object the row's object even when another live one had it; otherwise it
// takes the row only from a dead record or as the latest upsert of its key.
void ContextCore::registerRow(const EntityInfo& info, TypeState& ts, const Entity& object, qint64 rowid, bool claim)
{
    // The object learns its rowid even when the row map below stays with another object.
    object.m_rowid = rowid;
    const std::size_t slot = object.slot();
    if (!rowid || slot == Entity::noSlot)
        return;
    // The unresolved map holds the last upserted slot for each key. If it names this slot, the
    // object wrote the row last and may take it over from an earlier holder.
    if (!claim && !ts.unresolved.isEmpty()) {
        const auto it = ts.unresolved.find(keyOf(info, *ts.tracked[slot].snapshot));
        if (it != ts.unresolved.end() && *it == slot) {
            ts.unresolved.erase(it);
            claim = true;
        }
    }
    // An existing entry is left alone by try_emplace and replaced only for a claim or when its
    // object is gone. Two live objects can therefore share a rowid, but the map leads to one of
    // them.
    const auto [entry, added] = ts.rows.try_emplace(rowid, slot);
    if (!added && (claim || ts.tracked[entry->second].object.expired()))
        entry->second = slot;
}

// Finds a missing rowid by the key in the snapshot, not in the object, because an edited key isn't
// in the table yet. The result stays 0 when no row is found or the type has no key.
qint64 ContextCore::ensureRowid(const EntityInfo& info, TypeState& ts, const Entity& object)
{
    if (!object.m_rowid && object.slot() != Entity::noSlot)
        registerRow(info, ts, object, lookupRowid(info, *ts.tracked[object.slot()].snapshot), false);
    return object.m_rowid;
}

// Returns the object already standing for the row just read, or null when the caller should use
// its own new one. `stored` holds the values read from the table.
std::shared_ptr<Entity> ContextCore::liveObject(const EntityInfo& info, TypeState& ts, qint64 rowid,
                                                const Entity& stored)
{
    // A saved upsert whose rowid is still unknown wrote this row last, so it wins over the map.
    if (!ts.unresolved.isEmpty()) {
        const auto it = ts.unresolved.find(keyOf(info, stored));
        if (it != ts.unresolved.end()) {
            const size_t slot = *it;
            // The entry is used up even if its object has died, so the row map decides from here
            // on.
            ts.unresolved.erase(it);
            if (const std::shared_ptr<Entity> object = ts.tracked[slot].object.lock())
                registerRow(info, ts, *object, rowid, true);
        }
    }
    const auto entry = ts.rows.find(rowid);
    if (entry == ts.rows.end())
        return nullptr;
    const size_t slot = entry->second;
    Tracked& record = ts.tracked[slot];
    std::shared_ptr<Entity> object = record.object.lock();
    if (!object) {
        // The holder has been destroyed; dropping the entry lets the newly read object register
        // for this row.
        ts.rows.erase(entry);
        return nullptr;
    }
    if (!sameKey(info, *record.snapshot, stored)) {
        // Another connection deleted the row and SQLite gave its rowid to a new one: the object
        // must not write over that row.
        forget(ts, slot);
        return nullptr;
    }
    // Unedited objects follow the store, so changes other contexts saved show up; an edited
    // object keeps its edits until it is saved or rolled back.
    if (info.same(*object, *record.snapshot) && !info.same(*record.snapshot, stored)) {
        // Example: with snapshot 5, object 5 and stored 7, both become 7. Had the object been
        // edited to 6, it would keep 6 and the snapshot 5.
        info.assign(*object, stored);
        // The snapshot has to move along, or the refreshed values would look like an edit and be
        // written back by the next save.
        info.assign(*record.snapshot, stored);
    }
    return object;
}

// Drops an object from the context but keeps its emptied record in the list, since erasing it
// would shift the slots of all later records. compact removes such records.
void ContextCore::forget(TypeState& ts, size_t slot)
{
    Tracked& record = ts.tracked[slot];
    if (const std::shared_ptr<Entity> object = record.object.lock()) {
        // Another object may have claimed the row since, and its entry must survive.
        if (const auto entry = ts.rows.find(object->m_rowid); entry != ts.rows.end() && entry->second == slot)
            ts.rows.erase(entry);
        release(*object);
    }
    record.object.reset();
    record.removed = false;
}

// Objects whose rows a saved deleteAll removed leave the context, so that later edits can't
// reach a row that reuses their rowid.
void ContextCore::releaseDeleted()
{
    for (const DeleteOp& op : m_deletes) {
        // Single-row deletes come from remove, which marks the record itself; save forgets those
        // through the removed flag.
        if (op.kind == DeleteOp::Kind::Row)
            continue;
        TypeState& ts = state(*op.info);
        for (size_t slot = 0; slot < ts.tracked.size(); ++slot) {
            const Tracked& record = ts.tracked[slot];
            if (!record.object.expired()
                && (op.kind == DeleteOp::Kind::All || matchesAll(*op.info, op.filters, *record.snapshot)))
                forget(ts, slot);
        }
    }
}

// Drops records of dead objects and renumbers the rest. Slots held elsewhere, such as
// Change::index, are invalid afterwards, so callers run it last.
void ContextCore::compact(TypeState& ts, bool force)
{
    // Waiting until the list has doubled spreads out the cost of a pass. The first comes at 256
    // records; if 100 survive it, the next comes at 456.
    if (!force && ts.tracked.size() < 2 * ts.compactedSize + 256)
        return;
    // Maps old slots to new ones. With slots 0, 1, 2 and a dead object in 1, it becomes 0, noSlot,
    // 1, and map entries that lead to noSlot are erased below.
    std::vector<size_t> moved(ts.tracked.size(), Entity::noSlot);
    std::vector<Tracked> kept;
    kept.reserve(ts.tracked.size());
    for (size_t slot = 0; slot < ts.tracked.size(); ++slot) {
        Tracked& record = ts.tracked[slot];
        if (const std::shared_ptr<Entity> object = record.object.lock()) {
            object->tracking().slot = moved[slot] = kept.size();
            kept.push_back(std::move(record));
        }
    }
    ts.tracked = std::move(kept);
    ts.compactedSize = ts.tracked.size();
    for (auto it = ts.rows.begin(); it != ts.rows.end();) {
        it->second = moved[it->second];
        it = it->second == Entity::noSlot ? ts.rows.erase(it) : std::next(it);
    }
    for (auto it = ts.unresolved.begin(); it != ts.unresolved.end();) {
        *it = moved[*it];
        it = *it == Entity::noSlot ? ts.unresolved.erase(it) : std::next(it);
    }
}

// Answers a query as if the queued inserts and deletes were already saved. With `track` set,
// stored rows come back as the context's own objects; otherwise as detached copies. Filters and
// sorting of stored rows use the values in the table, so an edited object can be returned although
// its current values no longer match.
std::vector<std::shared_ptr<Entity>> ContextCore::collect(const EntityInfo& info, const QuerySpec& spec, bool track)
{
    TypeState& ts = state(info);

    bool allDeleted = false;
    QSet<qint64> deletedRows;
    std::vector<const DeleteOp*> deletedMatching;
    for (const DeleteOp& op : m_deletes) {
        if (op.info != &info)
            continue;
        switch (op.kind) {
        case DeleteOp::Kind::All: allDeleted = true; break;
        case DeleteOp::Kind::Row: deletedRows.insert(op.rowid); break;
        case DeleteOp::Kind::Matching: deletedMatching.push_back(&op); break;
        }
    }

    // A later unsaved insert replaces an earlier one with the same key, as it will in the table.
    std::vector<std::shared_ptr<Entity>> pending;
    QSet<QByteArray> pendingKeys;
    if (info.key.empty()) {
        pending = ts.pending;
    } else {
        // Walking from the newest back keeps the last insert of each key, and the reversal
        // restores insertion order. Inserting A, B and then A again leaves B and the second A.
        for (auto it = ts.pending.rbegin(); it != ts.pending.rend(); ++it) {
            QByteArray key = keyOf(info, **it);
            if (!pendingKeys.contains(key)) {
                pendingKeys.insert(std::move(key));
                pending.push_back(*it);
            }
        }
        std::reverse(pending.begin(), pending.end());
    }

    std::vector<std::shared_ptr<Entity>> rows;
    if (!allDeleted) {
        QByteArray sql = "SELECT rowid, " + columnList(info) + " FROM " + quoted(info.table)
                         + whereClause(info, spec.filters);
        if (!spec.sort.empty() || spec.limit) {
            QByteArrayList terms;
            for (const SortKey& key : spec.sort)
                terms << quoted(columnName(info, key.column)) + (key.order == SortOrder::Descending ? " DESC" : "");
            // The rowid breaks ties, so equal sort values have a fixed order and a limit without a
            // sort still picks the same rows.
            terms << "rowid";
            sql += " ORDER BY " + terms.join(", ");
        }
        // Rows this context replaces or deletes are dropped below, so read enough to fill the limit.
        const bool limitInSql = spec.limit && deletedMatching.empty();
        // A Matching delete can hide any number of rows, so with one queued the limit is left to
        // the trimming at the end. Otherwise each pending object or deleted rowid hides at most
        // one row: limit 10 with 3 pending and 2 deleted reads up to 15.
        if (limitInSql)
            sql += " LIMIT ?";
        sqlite3_stmt* statement = m_connection.prepare(sql);
        StatementReset reset(statement);
        const int next = bindFilters(statement, spec.filters);
        if (limitInSql)
            sqlite3_bind_int64(statement, next,
                               std::max<qint64>(0, *spec.limit) + static_cast<qint64>(pending.size() + deletedRows.size()));
        TextReuse reuse;
        const TextReuse::Scope reading(reuse);
        // Untracked rows share allocations of growing blocks: a row costs its object alone. A
        // row left out is overwritten by the next one.
        std::shared_ptr<void> block;
        std::vector<Entity*> blockObjects;
        std::size_t blockUsed = 0;
        std::size_t nextBlockSize = 16;
        // Tracked objects get an allocation each, so one long-lived object doesn't hold a block of
        // others in memory.
        const auto nextObject = [&]() -> std::shared_ptr<Entity> {
            if (track)
                return info.make();
            if (blockUsed == blockObjects.size()) {
                block = info.makeBlock(nextBlockSize, blockObjects);
                blockUsed = 0;
                // Blocks grow 16, 32, 64 and so on up to 4096 objects, so small results stay small
                // and large ones need few allocations.
                nextBlockSize = std::min<std::size_t>(nextBlockSize * 2, 4096);
            }
            // The returned pointer shares ownership of the whole block, which lives until the last
            // of its rows is let go.
            return std::shared_ptr<Entity>(block, blockObjects[blockUsed]);
        };
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(statement, 0);
            if (deletedRows.contains(rowid))
                continue;
            std::shared_ptr<Entity> object = nextObject();
            // Column 0 is the rowid, so the entity's columns start at 1.
            info.readAll(statement, 1, *object);
            const bool deleted = std::any_of(deletedMatching.begin(), deletedMatching.end(),
                                             [&](const DeleteOp* op) { return matchesAll(info, op->filters, *object); });
            // The stored row is hidden even if its pending replacement fails the filters, since
            // after a save the row would hold the new values.
            if (deleted || (!pendingKeys.isEmpty() && pendingKeys.contains(keyOf(info, *object))))
                continue;
            // Only now is the slot in the block taken; the rows skipped above leave it free for
            // the next read.
            if (!track)
                ++blockUsed;
            if (track) {
                // The object just read has served for comparison and is discarded when a live one
                // exists.
                if (std::shared_ptr<Entity> live = liveObject(info, ts, rowid, *object)) {
                    rows.push_back(std::move(live));
                    continue;
                }
            }
            object->m_rowid = rowid;
            object->m_store = m_store;
            rows.push_back(std::move(object));
        }
        if (rc != SQLITE_DONE)
            m_connection.fail(QStringLiteral("couldn't read %1").arg(QLatin1String(info.table)));
    }

    const size_t storedCount = rows.size();
    // Queued deletes aren't applied to pending objects: deleteWhere already dropped those it
    // matched, and later inserts are written after the deletes.
    for (const std::shared_ptr<Entity>& object : pending)
        if (matchesAll(info, spec.filters, *object))
            rows.push_back(object);
    // SQLite has already sorted the stored rows, so sorting again is needed only when pending
    // objects joined them.
    if (rows.size() > storedCount && !spec.sort.empty()) {
        sortInMemory(info, spec.sort, rows, [&](const Entity& object) -> const Entity& {
            // Tracked objects sort by their snapshots because SQLite ordered them by stored
            // values; the others sort by their own.
            return object.slot() == Entity::noSlot ? object : *ts.tracked[object.slot()].snapshot;
        });
    }
    // Trims the extra rows read above. A negative limit counts as zero.
    if (spec.limit && static_cast<qint64>(rows.size()) > std::max<qint64>(0, *spec.limit))
        rows.resize(static_cast<size_t>(std::max<qint64>(0, *spec.limit)));

    if (track) {
        // Tracking waits until after the trim, so surplus rows leave no records. Live and pending
        // objects aren't Fresh and are passed over.
        for (const std::shared_ptr<Entity>& object : rows) {
            if (object->state() == Entity::State::Fresh) {
                // The parameter hides the method of the same name, hence the explicit this.
                this->track(info, ts, object);
                registerRow(info, ts, *object, object->m_rowid, true);
            }
        }
        compact(ts, false);
    }
    return rows;
}

std::vector<std::shared_ptr<Entity>> ContextCore::fetch(const EntityInfo& info, const QuerySpec& spec)
{
    return collect(info, spec, true);
}

// Stored rows come back as untracked copies without the unsaved edits of tracked objects. Pending
// inserts are returned as the objects themselves.
std::vector<std::shared_ptr<Entity>> ContextCore::read(const EntityInfo& info, const QuerySpec& spec)
{
    return collect(info, spec, false);
}

// SQLite counts when nothing is queued for the type. Otherwise the rows are collected, because
// replaced and deleted rows can't be told from a plain count. The limit caps the result in both
// cases.
qint64 ContextCore::count(const EntityInfo& info, const QuerySpec& spec)
{
    const bool untouched = state(info).pending.empty()
                           && std::none_of(m_deletes.begin(), m_deletes.end(),
                                           [&](const DeleteOp& op) { return op.info == &info; });
    if (!untouched) {
        QuerySpec filtersOnly;
        filtersOnly.filters = spec.filters;
        const auto size = static_cast<qint64>(collect(info, filtersOnly, false).size());
        return spec.limit ? std::min(size, std::max<qint64>(0, *spec.limit)) : size;
    }
    const QByteArray sql = "SELECT count(*) FROM " + quoted(info.table) + whereClause(info, spec.filters);
    sqlite3_stmt* statement = m_connection.prepare(sql);
    StatementReset reset(statement);
    bindFilters(statement, spec.filters);
    if (sqlite3_step(statement) != SQLITE_ROW)
        m_connection.fail(QStringLiteral("couldn't count %1").arg(QLatin1String(info.table)));
    const qint64 size = sqlite3_column_int64(statement, 0);
    return spec.limit ? std::min(size, std::max<qint64>(0, *spec.limit)) : size;
}

// Matching pending objects are dropped at once, while stored rows wait for save. Only the filters
// of the spec are used.
void ContextCore::deleteWhere(const EntityInfo& info, const QuerySpec& spec)
{
    TypeState& ts = state(info);
    std::erase_if(ts.pending, [&](const std::shared_ptr<Entity>& object) {
        if (!matchesAll(info, spec.filters, *object))
            return false;
        release(*object);
        return true;
    });
    m_deletes.push_back({spec.filters.empty() ? DeleteOp::Kind::All : DeleteOp::Kind::Matching, &info,
                         spec.filters, 0});
}

void ContextCore::remove(const EntityInfo& info, const std::shared_ptr<Entity>& object)
{
    if (!object)
        return;
    const std::shared_ptr<ContextCore> owner = object->owner();
    if (!owner)
        return; // never stored through a live context: no row to delete
    if (owner.get() != this)
        throw std::logic_error("the object belongs to another context");
    TypeState& ts = state(info);
    if (object->state() == Entity::State::Pending) {
        // It was not yet written by this context, so leaving the queue is enough and no delete is
        // needed.
        std::erase(ts.pending, object);
        release(*object);
        return;
    }
    Tracked& record = ts.tracked[object->slot()];
    if (record.removed)
        return;
    // The rowid is settled now, from the snapshot's key. If no row is found, the record is still
    // marked but no delete is queued.
    ensureRowid(info, ts, *object);
    record.removed = true;
    if (object->m_rowid)
        m_deletes.push_back({DeleteOp::Kind::Row, &info, {}, object->m_rowid});
}

// Compares live objects with their snapshots until one differs, so the cost grows with the number
// of tracked objects when nothing has changed.
bool ContextCore::hasChanges() const
{
    if (!m_deletes.empty())
        return true;
    for (const auto& [info, ts] : m_types) {
        if (!ts.pending.empty())
            return true;
        for (const Tracked& record : ts.tracked) {
            const std::shared_ptr<Entity> object = record.object.lock();
            if (object && !record.removed && !info->same(*object, *record.snapshot))
                return true;
        }
    }
    return false;
}

// Each change holds a strong reference, which keeps the object alive until save has written it and
// updated its snapshot.
std::vector<ContextCore::Change> ContextCore::changes()
{
    std::vector<Change> changed;
    for (auto& [info, ts] : m_types) {
        for (size_t i = 0; i < ts.tracked.size(); ++i) {
            const Tracked& record = ts.tracked[i];
            if (record.removed)
                continue;
            std::shared_ptr<Entity> object = record.object.lock();
            if (object && !info->same(*object, *record.snapshot))
                changed.push_back({info, &ts, i, std::move(object)});
        }
    }
    return changed;
}

qint64 ContextCore::lookupRowid(const EntityInfo& info, const Entity& values)
{
    if (info.key.empty())
        return 0;
    QByteArrayList terms;
    // With = a null in the key finds no row, in keeping with SQLite's unique indexes, where nulls
    // don't conflict with each other.
    for (int column : info.key)
        terms << quoted(columnName(info, column)) + " = ?";
    const QByteArray sql = "SELECT rowid FROM " + quoted(info.table) + " WHERE " + terms.join(" AND ");
    sqlite3_stmt* statement = m_connection.prepare(sql);
    StatementReset reset(statement);
    int index = 1;
    for (int column : info.key)
        bindValue(statement, index++, info.value(values, column));
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(statement, 0);
    if (rc != SQLITE_DONE)
        m_connection.fail(QStringLiteral("couldn't find a row of %1").arg(QLatin1String(info.table)));
    return 0;
}

// Looks the rowid up only for saved objects that lack one, which happens after an upsert that
// updated an existing row. A pending object gives 0.
qint64 ContextCore::resolveRowid(const Entity& object)
{
    if (object.m_rowid || object.state() != Entity::State::Saved)
        return object.m_rowid;
    const EntityInfo& info = *object.m_tracking->info;
    return ensureRowid(info, state(info), object);
}

void ContextCore::writeDelete(const DeleteOp& op)
{
    QByteArray sql = "DELETE FROM " + quoted(op.info->table);
    if (op.kind == DeleteOp::Kind::Row)
        sql += " WHERE rowid = ?";
    else if (op.kind == DeleteOp::Kind::Matching)
        sql += whereClause(*op.info, op.filters);
    sqlite3_stmt* statement = m_connection.prepare(sql);
    StatementReset reset(statement);
    if (op.kind == DeleteOp::Kind::Row)
        sqlite3_bind_int64(statement, 1, op.rowid);
    else
        bindFilters(statement, op.filters);
    if (sqlite3_step(statement) != SQLITE_DONE)
        m_connection.fail(QStringLiteral("couldn't delete from %1").arg(QLatin1String(op.info->table)));
}

// Writes every column, not just the edited ones, so values another connection saved to this row in
// the meantime are overwritten.
void ContextCore::writeUpdate(const Change& change)
{
    const EntityInfo& info = *change.info;
    Entity& object = *change.object;
    if (!ensureRowid(info, *change.state, object))
        return; // the row is gone
    QByteArrayList assignments;
    for (const ColumnInfo& column : info.columns)
        assignments << quoted(column.name) + " = ?";
    const QByteArray sql = "UPDATE " + quoted(info.table) + " SET " + assignments.join(", ") + " WHERE rowid = ?";
    sqlite3_stmt* statement = m_connection.prepare(sql);
    StatementReset reset(statement);
    info.bindAll(statement, 1, object);
    // The rowid follows the columns: with 4 columns it is parameter 5.
    sqlite3_bind_int64(statement, static_cast<int>(info.columns.size()) + 1, object.m_rowid);
    if (sqlite3_step(statement) != SQLITE_DONE)
        m_connection.fail(QStringLiteral("couldn't save %1").arg(QLatin1String(info.table)));
    // The statement stays cached, so its bindings are cleared before the object they may point
    // into can go away.
    sqlite3_clear_bindings(statement);
}

// Fills `rowids` in step with ts.pending, one entry per object, with 0 meaning not known yet.
// Types with a key are upserted; those without get a plain insert.
void ContextCore::writeInserts(const EntityInfo& info, const TypeState& ts, std::vector<qint64>& rowids)
{
    QByteArrayList placeholders;
    for (size_t i = 0; i < info.columns.size(); ++i)
        placeholders << "?";
    QByteArray sql = "INSERT INTO " + quoted(info.table) + " (" + columnList(info) + ") VALUES ("
                     + placeholders.join(", ") + ")";
    if (!info.key.empty()) {
        QByteArrayList keys;
        QByteArrayList assignments;
        for (int column : info.key)
            keys << quoted(columnName(info, column));
        // Key columns are equal on a conflict; leaving them out spares SQLite rewriting the index.
        for (size_t i = 0; i < info.columns.size(); ++i)
            if (std::find(info.key.begin(), info.key.end(), static_cast<int>(i)) == info.key.end())
                assignments << quoted(info.columns[i].name) + " = excluded." + quoted(info.columns[i].name);
        sql += " ON CONFLICT (" + keys.join(", ") + ")"
               + (assignments.isEmpty() ? QByteArray(" DO NOTHING") : " DO UPDATE SET " + assignments.join(", "));
    }
    sqlite3* db = m_connection.handle();
    sqlite3_stmt* statement = m_connection.prepare(sql);
    rowids.reserve(ts.pending.size());
    for (const std::shared_ptr<Entity>& object : ts.pending) {
        const qint64 before = sqlite3_last_insert_rowid(db);
        info.bindAll(statement, 1, *object);
        const int rc = sqlite3_step(statement);
        // A statement must be reset before it can be bound again for the next object.
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE) {
            sqlite3_clear_bindings(statement);
            m_connection.fail(QStringLiteral("couldn't save %1").arg(QLatin1String(info.table)));
        }
        // An upsert that updated leaves the last rowid alone; that row's id is looked up on demand.
        const qint64 after = sqlite3_last_insert_rowid(db);
        // Example: the last rowid is 40. A new row makes it 41 and 41 is stored; an upsert that
        // updated leaves it at 40, so 0 is stored.
        rowids.push_back(info.key.empty() || after != before ? after : 0);
    }
    // The text bindings point into the objects, which may go away after the save.
    sqlite3_clear_bindings(statement);
}

// Holds one view of the database over several queries until endRead. save refuses to run
// meanwhile, as SQLite transactions don't nest.
void ContextCore::beginRead()
{
    if (m_reading)
        throw StoreError("a read snapshot is already open");
    m_connection.exec("BEGIN DEFERRED");
    try {
        // A deferred transaction takes its snapshot at its first read.
        m_connection.scalar("SELECT count(*) FROM sqlite_master");
    } catch (...) {
        m_connection.rollbackQuietly();
        throw;
    }
    // Set only once the snapshot is taken, so a failed attempt leaves the context usable.
    m_reading = true;
}

void ContextCore::endRead()
{
    if (!m_reading)
        return;
    m_reading = false;
    // Nothing was written, so rolling back simply ends the read transaction.
    m_connection.rollbackQuietly();
}

// Returns early without taking a lock when there is nothing to write. If a statement or the commit
// fails, the transaction is rolled back and the queues stay as they were.
void ContextCore::save()
{
    if (m_reading)
        throw StoreError("can't save while a read snapshot is open");
    const std::vector<Change> changed = changes();
    const bool anyPending = std::any_of(m_types.begin(), m_types.end(),
                                        [](const auto& entry) { return !entry.second.pending.empty(); });
    if (!anyPending && m_deletes.empty() && changed.empty())
        return;

    std::unordered_map<const TypeState*, std::vector<qint64>> insertedRowids;
    // Takes the write lock up front, so waiting for another writer happens here and not halfway
    // through the changes.
    m_connection.exec("BEGIN IMMEDIATE");
    try {
        // Deletes go first so that objects inserted after a deleteAll survive it. Updates precede
        // inserts, so a key that an edit gives up is free for a new object: if a row moves from A
        // to B, a pending A becomes a row of its own.
        for (const DeleteOp& op : m_deletes)
            writeDelete(op);
        for (const Change& change : changed)
            writeUpdate(change);
        for (const auto& [info, ts] : m_types)
            if (!ts.pending.empty())
                writeInserts(*info, ts, insertedRowids[&ts]);
        m_connection.exec("COMMIT");
    } catch (...) {
        m_connection.rollbackQuietly();
        throw;
    }

    // The objects learn the outcome only after the commit, so a failed save can simply be retried.
    releaseDeleted(); // matched on the values the rows had when the deletes ran
    m_deletes.clear();
    // The written values become the new baseline, and the objects no longer count as changed. This
    // must precede compact, which would invalidate the index.
    for (const Change& change : changed)
        change.info->assign(*change.state->tracked[change.index].snapshot, *change.object);
    for (auto& [info, ts] : m_types) {
        for (size_t slot = 0; slot < ts.tracked.size(); ++slot)
            if (ts.tracked[slot].removed)
                forget(ts, slot);
        const std::vector<qint64>& rowids = insertedRowids[&ts];
        for (size_t i = 0; i < ts.pending.size(); ++i) {
            const std::shared_ptr<Entity>& object = ts.pending[i];
            // Only objects someone still holds can change later or be fetched again; the rest
            // need no tracking.
            if (object.use_count() > 1) {
                track(*info, ts, object);
                // If one new key is inserted twice, the first object gets the rowid and the second
                // gets 0, since it updated that row. The second is noted as unresolved and takes
                // the row over when it is next read or looked up.
                if (rowids[i])
                    registerRow(*info, ts, *object, rowids[i], true);
                else
                    ts.unresolved.insert(keyOf(*info, *object), object->slot());
            }
        }
        ts.pending.clear();
        compact(ts, false);
    }
}

// Works in memory alone, since unsaved work hasn't reached the database. Pending objects are let
// go with their values intact, and edited ones return to their snapshots.
void ContextCore::rollback()
{
    m_deletes.clear();
    for (auto& [info, ts] : m_types) {
        for (const std::shared_ptr<Entity>& object : ts.pending)
            release(*object);
        ts.pending.clear();
        for (Tracked& record : ts.tracked) {
            // The queued delete is gone, so the mark must go too, or a later remove would be
            // ignored and edits would not be saved.
            record.removed = false;
            if (const std::shared_ptr<Entity> object = record.object.lock(); object && !info->same(*object, *record.snapshot))
                info->assign(*object, *record.snapshot);
        }
    }
}

} // namespace qf::detail
