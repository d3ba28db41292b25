#pragma once

#include "store/Entity.h"
#include "store/Query.h"

#include <memory>
#include <vector>

namespace qf {

class ModelContainer;

namespace detail {
class ContextCore;
}

// One connection to a store with its own unsaved changes: inserted objects, deletions, and
// edits to the fields of objects it handed out. save() writes them all in one transaction.
// It keeps the objects it hands out only weakly: a row whose object the caller dropped is read
// afresh next time.
// A context and its objects belong to one thread at a time; other contexts see nothing of the
// changes until they are saved.
class ModelContext {
public:
    explicit ModelContext(std::shared_ptr<ModelContainer> container);
    ~ModelContext();
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;

    const std::shared_ptr<ModelContainer>& container() const { return m_container; }

    // Adds the object as a new row at the next save. For an entity with a unique key, a row (or
    // an earlier unsaved object) with the same key takes this object's values instead, keeping
    // its identity. Inserting an object this context already has does nothing.
    template <class T>
    void insert(std::shared_ptr<T> object)
    {
        insertEntity(T::entityInfo(), std::move(object));
    }

    // Stored rows and this context's unsaved inserts matching the query, without the rows it
    // has deleted. A row has one object per context: a fetch returns the object this context
    // already handed out or saved for it, with its unsaved edits; an unedited one is first
    // brought up to the stored values. Filters and sort orders see stored rows' stored values
    // (in SQL) and unsaved inserts' own values.
    template <class T>
    std::vector<std::shared_ptr<T>> fetch(const Query<T>& query = {})
    {
        std::vector<std::shared_ptr<Entity>> rows = fetchEntities(T::entityInfo(), query.spec());
        std::vector<std::shared_ptr<T>> result;
        result.reserve(rows.size());
        for (std::shared_ptr<Entity>& row : rows)
            result.push_back(std::static_pointer_cast<T>(std::move(row)));
        return result;
    }

    template <class T>
    std::shared_ptr<T> fetchFirst(Query<T> query = {})
    {
        query.limit(1);
        auto rows = fetch(query);
        return rows.empty() ? nullptr : rows.front();
    }

    // The rows fetch would give, with this context's unsaved inserts and deletions, as objects the
    // context doesn't track: far cheaper for reading many rows once. Stored rows come with their
    // stored values, so unsaved edits of objects this context handed out aren't seen.
    template <class T>
    std::vector<std::shared_ptr<const T>> read(const Query<T>& query = {})
    {
        std::vector<std::shared_ptr<Entity>> rows = readEntities(T::entityInfo(), query.spec());
        std::vector<std::shared_ptr<const T>> result;
        result.reserve(rows.size());
        for (std::shared_ptr<Entity>& row : rows)
            result.push_back(std::static_pointer_cast<const T>(std::move(row)));
        return result;
    }

    template <class T>
    qint64 count(const Query<T>& query = {})
    {
        return countEntities(T::entityInfo(), query.spec());
    }

    // Deletes at the next save every row matching the query's filters (all rows without
    // filters); unsaved inserts that match are dropped at once. Sort and limit are ignored.
    // After the save, the objects of the deleted rows no longer belong to the context.
    template <class T>
    void deleteAll(const Query<T>& query = {})
    {
        deleteEntities(T::entityInfo(), query.spec());
    }

    // Deletes the object's row at the next save, or drops it when it is an unsaved insert.
    template <class T>
    void remove(const std::shared_ptr<T>& object)
    {
        removeEntity(T::entityInfo(), object);
    }

    bool hasChanges() const;
    // Throws StoreError on failure; every unsaved change is then kept for the next save.
    void save();
    // Drops unsaved inserts and deletions and puts fetched objects back to their stored values.
    void rollback();

    void setBusyTimeout(int milliseconds);

    // While it lasts, every fetch and count of the context reads the store as it was when the
    // snapshot began, whatever other connections save meanwhile; a save throws. One at a time.
    class ReadSnapshot {
    public:
        explicit ReadSnapshot(ModelContext& context); // throws StoreError when it can't begin
        ~ReadSnapshot();
        ReadSnapshot(const ReadSnapshot&) = delete;
        ReadSnapshot& operator=(const ReadSnapshot&) = delete;

        // Ends the snapshot before the guard goes away; later calls do nothing.
        void end();

    private:
        ModelContext* m_context;
    };

private:
    void insertEntity(const detail::EntityInfo& info, std::shared_ptr<Entity> object);
    std::vector<std::shared_ptr<Entity>> fetchEntities(const detail::EntityInfo& info, const detail::QuerySpec& spec);
    std::vector<std::shared_ptr<Entity>> readEntities(const detail::EntityInfo& info, const detail::QuerySpec& spec);
    qint64 countEntities(const detail::EntityInfo& info, const detail::QuerySpec& spec);
    void deleteEntities(const detail::EntityInfo& info, const detail::QuerySpec& spec);
    void removeEntity(const detail::EntityInfo& info, const std::shared_ptr<Entity>& object);

    std::shared_ptr<ModelContainer> m_container;
    std::shared_ptr<detail::ContextCore> m_core;
};

} // namespace qf
