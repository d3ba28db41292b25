#include "store/ModelContainer.h"

#include "store/Connection.h"
#include "store/ModelContext.h"
#include "store/StoreSchema.h"

#include <QFile>

#include <atomic>

namespace qf {

struct ModelContainer::Private {
    QString filePath;
    // Only for the in-memory store: SQLite drops a shared memory database with its last
    // connection, so the container holds one for as long as it lives.
    std::unique_ptr<detail::Connection> memoryAnchor;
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
    // SQLite's memdb file system: a name that starts with "/" is one database for every connection
    // of this process, and it never touches a disk. It has no write-ahead log: a reader holds back
    // a commit, and a writer new readers, until it ends; its connections wait for that without a
    // limit (see Connection), so a long read slows a save down but never fails it.
    static std::atomic<quint64> counter{0};
    const QString name = QStringLiteral("file:/quillfen-memory-%1?vfs=memdb").arg(++counter);
    auto anchor = std::make_unique<detail::Connection>(name, true);
    StoreSchema::prepare(*anchor);
    anchor->applyStorePragmas();
    auto d = std::make_unique<Private>();
    d->filePath = name;
    d->memoryAnchor = std::move(anchor);
    return std::shared_ptr<ModelContainer>(new ModelContainer(std::move(d)));
}

QString ModelContainer::filePath() const
{
    return m_d->filePath;
}

bool ModelContainer::isInMemory() const
{
    return m_d->memoryAnchor != nullptr;
}

std::unique_ptr<ModelContext> ModelContainer::makeContext()
{
    return std::make_unique<ModelContext>(shared_from_this());
}

} // namespace qf
