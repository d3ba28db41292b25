#include "store/ModelContainer.h"

#include "store/Connection.h"
#include "store/ModelContext.h"
#include "store/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qf {

struct ModelContainer::Private {
    QString filePath;
    std::unique_ptr<QTemporaryDir> temporaryDir; // only for the in-memory store
};

namespace {

// A non-empty file must start as an SQLite database before SQLite is allowed near it.
void checkHeader(const QString& filePath)
{
    QFile file(filePath);
    if (!file.exists() || file.size() == 0)
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("couldn't read %1: %2").arg(filePath, file.errorString()).toStdString());
    static const QByteArray magic("SQLite format 3", 16); // with its terminating zero
    if (file.read(magic.size()) != magic)
        throw StoreError(QStringLiteral("%1 is not a store file").arg(filePath).toStdString());
}

} // namespace

ModelContainer::ModelContainer(std::unique_ptr<Private> d) : m_d(std::move(d)) {}

ModelContainer::~ModelContainer() = default;

std::shared_ptr<ModelContainer> ModelContainer::open(const QString& filePath)
{
    checkHeader(filePath);
    {
        detail::Connection connection(filePath, true);
        StoreSchema::prepare(connection);
        connection.applyStorePragmas();
    }
    auto d = std::make_unique<Private>();
    d->filePath = filePath;
    return std::shared_ptr<ModelContainer>(new ModelContainer(std::move(d)));
}

std::shared_ptr<ModelContainer> ModelContainer::inMemory()
{
    // A private temporary file rather than shared cache: shared-cache table locks fail at once
    // instead of waiting, and this way every context behaves as on the real store.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillfen-store-XXXXXX"));
    if (!dir->isValid())
        throw StoreError(QStringLiteral("couldn't create a temporary store: %1").arg(dir->errorString()).toStdString());
    auto container = open(dir->filePath(QStringLiteral("memory.store")));
    container->m_d->temporaryDir = std::move(dir);
    return container;
}

QString ModelContainer::filePath() const
{
    return m_d->filePath;
}

bool ModelContainer::isInMemory() const
{
    return m_d->temporaryDir != nullptr;
}

std::unique_ptr<ModelContext> ModelContainer::makeContext()
{
    return std::make_unique<ModelContext>(shared_from_this());
}

} // namespace qf
