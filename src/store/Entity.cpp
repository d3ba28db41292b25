#include "store/Entity.h"

#include "store/ContextCore.h"
#include "store/ModelContainer.h"

namespace qf {

Entity::~Entity() = default;

PersistentID Entity::persistentID() const
{
    if (!m_rowid && state() == State::Saved) {
        if (const std::shared_ptr<detail::ContextCore> context = owner()) {
            try {
                m_rowid = context->resolveRowid(*this);
            } catch (const StoreError&) {
                // Unreadable just now: the identity stays unknown and the object equals only itself.
            }
        }
    }
    return m_rowid ? PersistentID{m_store, m_rowid} : PersistentID{};
}

bool Entity::sameIdentity(const Entity& a, const Entity& b)
{
    if (&a == &b)
        return true;
    const PersistentID idA = a.persistentID();
    return idA.isValid() && idA == b.persistentID();
}

} // namespace qf
