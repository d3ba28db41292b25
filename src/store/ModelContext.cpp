/*
 * Forwards the untyped half of a context's work to its detail::ContextCore. The header's templates
 * add T::entityInfo() and the query's spec, and cast the rows that come back. Unsaved changes, the
 * connection and snapshots are all reached through that one core.
 */
#include "store/ModelContext.h"

#include "store/ContextCore.h"
#include "store/ModelContainer.h"

#include <utility>

namespace qf {

// m_container is declared before m_core, so it is already set when the core's arguments read it;
// the parameter has been moved from by then. The container must not be null.
ModelContext::ModelContext(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container)),
      m_core(std::make_shared<detail::ContextCore>(m_container->filePath(), m_container.get()))
{
}

ModelContext::~ModelContext() = default;

bool ModelContext::hasChanges() const
{
    return m_core->hasChanges();
}

void ModelContext::save()
{
    m_core->save();
}

void ModelContext::rollback()
{
    m_core->rollback();
}

void ModelContext::setBusyTimeout(int milliseconds)
{
    m_core->connection().setBusyTimeout(milliseconds);
}

// If beginRead throws, the destructor doesn't run, so no endRead follows a snapshot that never
// began. Until end(), the context must outlive this guard.
ModelContext::ReadSnapshot::ReadSnapshot(ModelContext& context) : m_context(&context)
{
    m_context->m_core->beginRead();
}

ModelContext::ReadSnapshot::~ReadSnapshot()
{
    end();
}

void ModelContext::ReadSnapshot::end()
{
    // The pointer is cleared before endRead runs, so the destructor after an explicit end() does
    // nothing.
    if (m_context)
        std::exchange(m_context, nullptr)->m_core->endRead();
}

void ModelContext::insertEntity(const detail::EntityInfo& info, std::shared_ptr<Entity> object)
{
    m_core->insert(info, std::move(object));
}

std::vector<std::shared_ptr<Entity>> ModelContext::fetchEntities(const detail::EntityInfo& info,
                                                                 const detail::QuerySpec& spec)
{
    return m_core->fetch(info, spec);
}

std::vector<std::shared_ptr<Entity>> ModelContext::readEntities(const detail::EntityInfo& info,
                                                                const detail::QuerySpec& spec)
{
    return m_core->read(info, spec);
}

qint64 ModelContext::countEntities(const detail::EntityInfo& info, const detail::QuerySpec& spec)
{
    return m_core->count(info, spec);
}

void ModelContext::deleteEntities(const detail::EntityInfo& info, const detail::QuerySpec& spec)
{
    m_core->deleteWhere(info, spec);
}

void ModelContext::removeEntity(const detail::EntityInfo& info, const std::shared_ptr<Entity>& object)
{
    m_core->remove(info, object);
}

} // namespace qf
