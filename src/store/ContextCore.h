#pragma once

#include "store/Connection.h"
#include "store/Entity.h"
#include "store/EntityInfo.h"
#include "store/Query.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <unordered_map>
#include <vector>

namespace qf::detail {

// The state behind a ModelContext. Objects point back to it weakly, so that an object can ask
// for its rowid after an upsert that updated an existing row (SQLite doesn't report that rowid
// without slowing every insert down).
//
// Each row has at most one object per context: `rows` maps a rowid to the tracking record of the
// object handed out for it. Records hold the object weakly, so rows the caller dropped cost only
// a dead record until the next compaction. A saved upsert whose rowid isn't known yet waits in
// `unresolved` under its unique key until a fetch reads its row or someone asks for its rowid.
class ContextCore : public std::enable_shared_from_this<ContextCore> {
public:
    ContextCore(const QString& filePath, const void* store);

    void insert(const EntityInfo& info, std::shared_ptr<Entity> object);
    std::vector<std::shared_ptr<Entity>> fetch(const EntityInfo& info, const QuerySpec& spec);
    std::vector<std::shared_ptr<Entity>> read(const EntityInfo& info, const QuerySpec& spec);
    qint64 count(const EntityInfo& info, const QuerySpec& spec);
    void deleteWhere(const EntityInfo& info, const QuerySpec& spec);
    void remove(const EntityInfo& info, const std::shared_ptr<Entity>& object);
    bool hasChanges() const;
    void save();
    void rollback();
    // A read transaction begun at once, so that its snapshot is the store as of now.
    void beginRead();
    void endRead();

    qint64 resolveRowid(const Entity& object);
    Connection& connection() { return m_connection; }

private:
    // An object handed out or saved by this context, with its values as last stored.
    struct Tracked {
        std::weak_ptr<Entity> object;
        std::unique_ptr<Entity> snapshot;
        bool removed = false;
    };
    struct TypeState {
        std::vector<std::shared_ptr<Entity>> pending;
        std::vector<Tracked> tracked;
        std::unordered_map<qint64, size_t> rows; // rowid -> index into tracked
        QHash<QByteArray, size_t> unresolved;    // unique key -> index into tracked
        size_t compactedSize = 0;
    };
    struct DeleteOp {
        enum class Kind { All, Matching, Row } kind;
        const EntityInfo* info;
        std::vector<Filter> filters;
        qint64 rowid = 0;
    };
    struct Change {
        const EntityInfo* info;
        TypeState* state;
        size_t index; // into state->tracked
        std::shared_ptr<Entity> object;
    };

    TypeState& state(const EntityInfo& info);
    void track(const EntityInfo& info, TypeState& state, const std::shared_ptr<Entity>& object);
    void registerRow(const EntityInfo& info, TypeState& state, const Entity& object, qint64 rowid, bool claim);
    qint64 ensureRowid(const EntityInfo& info, TypeState& state, const Entity& object);
    std::shared_ptr<Entity> liveObject(const EntityInfo& info, TypeState& state, qint64 rowid, const Entity& stored);
    void forget(TypeState& state, size_t slot);
    void releaseDeleted();
    void compact(TypeState& state, bool force);
    void release(Entity& object);
    std::vector<std::shared_ptr<Entity>> collect(const EntityInfo& info, const QuerySpec& spec, bool track);
    std::vector<Change> changes();
    qint64 lookupRowid(const EntityInfo& info, const Entity& values);
    void writeDelete(const DeleteOp& op);
    void writeUpdate(const Change& change);
    void writeInserts(const EntityInfo& info, const TypeState& state, std::vector<qint64>& rowids);

    Connection m_connection;
    const void* m_store;
    std::unordered_map<const EntityInfo*, TypeState> m_types;
    std::vector<DeleteOp> m_deletes;
    bool m_reading = false;
};

} // namespace qf::detail
