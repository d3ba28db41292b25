#pragma once

#include <QString>

#include <vector>

namespace qf {

namespace detail {
class Connection;
struct EntityInfo;
} // namespace detail

// The two schema versions of the store. Version 1 lacks the reply columns of CustomerReview;
// version 2 is current. `PRAGMA user_version` records the version of a file.
class StoreSchema {
public:
    static constexpr int currentVersion = 2;

    // The fourteen entities in schema order.
    static const std::vector<const detail::EntityInfo*>& entities();

    // Inside one transaction: creates the tables of a new empty file, checks a version-2 file, or
    // checks and migrates a version-1 file, then adds the read indexes a file still lacks. Anything
    // else throws StoreError and writes nothing.
    static void prepare(detail::Connection& connection);

    // Writes an empty version-1 store at filePath, as the first release left it.
    static void createVersion1Store(const QString& filePath);
};

} // namespace qf
