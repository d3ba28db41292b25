#pragma once

#include <QtGlobal>

#include <concepts>
#include <cstddef>
#include <memory>

namespace qf {

namespace detail {
class ContextCore;
struct EntityInfo;
} // namespace detail

// Identity of a stored row: its store and its rowid. Invalid (row 0) for an object not saved.
struct PersistentID {
    const void* store = nullptr;
    qint64 row = 0;

    bool isValid() const { return row != 0; }
    friend bool operator==(const PersistentID&, const PersistentID&) = default;
};

// Base of every stored entity. Entities are plain values with public fields; the base carries
// only the object's place in a context. Copying an entity makes a new, unsaved object.
class Entity {
public:
    virtual ~Entity();

    // Asks the owning context for the rowid when it isn't known yet (an upsert that updated an
    // existing row); invalid when the object is unsaved or its context is gone.
    PersistentID persistentID() const;

    // Identity equality: the same object, or two objects of the same saved row.
    static bool sameIdentity(const Entity& a, const Entity& b);

protected:
    Entity() = default;
    Entity(const Entity&) noexcept {}
    Entity& operator=(const Entity&) noexcept { return *this; }

private:
    friend class detail::ContextCore;
    enum class State : quint8 { Fresh, Pending, Saved };
    static constexpr std::size_t noSlot = ~std::size_t(0);

    // A context's hold on the object. Only objects a context tracks carry one: rows read without
    // tracking, a million at a time, are then a third smaller.
    struct Tracking {
        const detail::EntityInfo* info = nullptr;
        std::weak_ptr<detail::ContextCore> context;
        std::size_t slot = noSlot; // index of the context's tracking record
        State state = State::Fresh;
    };

    State state() const { return m_tracking ? m_tracking->state : State::Fresh; }
    std::size_t slot() const { return m_tracking ? m_tracking->slot : noSlot; }
    std::shared_ptr<detail::ContextCore> owner() const
    {
        return m_tracking ? m_tracking->context.lock() : nullptr;
    }
    Tracking& tracking()
    {
        if (!m_tracking)
            m_tracking = std::make_unique<Tracking>();
        return *m_tracking;
    }

    mutable qint64 m_rowid = 0;
    const void* m_store = nullptr;
    std::unique_ptr<Tracking> m_tracking;
};

template <class T>
    requires std::derived_from<T, Entity>
bool operator==(const T& a, const T& b)
{
    return Entity::sameIdentity(a, b);
}

} // namespace qf
