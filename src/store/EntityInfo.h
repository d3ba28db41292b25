/*
 * Describes an entity type as data, so that code which sees only Entity references can store,
 * load, copy and compare it. makeEntityInfo() reads the member list T::fields() and fills an
 * EntityInfo with column data and plain function pointers, each of which casts the Entity back to
 * T and visits the member pointers. The position in T::fields() serves as the column index
 * throughout, including in columnOf(). The casts are unchecked, so a descriptor must only be given
 * objects of its own type.
 */
#pragma once

#include "store/CatalogProduct.h"
#include "store/Entity.h"
#include "store/SqlValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

// Declared here because only pointers to statements are needed, which spares includers the SQLite
// header.
struct sqlite3_stmt;

namespace qf::detail {

enum class ColumnType { Text, Integer, Real, Blob };

struct ColumnInfo {
    // Points at the caller's text without copying it, as `table` does, so both must outlive the
    // descriptor. String literals do.
    const char* name;
    ColumnType type;
};

// Everything the store needs to know about one entity, with its type erased, so that one
// implementation serves every table.
struct EntityInfo {
    const char* table = nullptr;
    std::vector<ColumnInfo> columns;
    std::vector<int> key; // columns of the unique key in order; empty when rows may repeat
    std::shared_ptr<Entity> (*make)() = nullptr;
    // `count` default objects in one allocation, for rows read without tracking; `objects` gets
    // their addresses.
    std::shared_ptr<void> (*makeBlock)(std::size_t count, std::vector<Entity*>& objects) = nullptr;
    std::unique_ptr<Entity> (*clone)(const Entity&) = nullptr;
    void (*assign)(Entity& to, const Entity& from) = nullptr;
    bool (*same)(const Entity&, const Entity&) = nullptr;
    // One column of each, as `same` compares it.
    bool (*sameColumn)(const Entity&, const Entity&, int column) = nullptr;
    // SQLite numbers statement parameters from 1 but result columns from 0, so the first index
    // differs between binding and reading.
    void (*bindAll)(sqlite3_stmt*, int firstIndex, const Entity&) = nullptr;
    void (*readAll)(sqlite3_stmt*, int firstIndex, Entity&) = nullptr;
    SqlValue (*value)(const Entity&, int column) = nullptr;
};

// The closed list of types a stored member can have. A new one needs an entry here, a look at
// columnTypeOf(), and versions of bindValue, readValue, sameValue and toSqlValue that accept it.
template <class T>
using FieldMember = std::variant<QString T::*, InternedText T::*, std::optional<QString> T::*, qint64 T::*, double T::*,
                                 bool T::*, std::optional<bool> T::*, QDateTime T::*,
                                 std::optional<QDateTime> T::*, std::optional<QByteArray> T::*,
                                 QList<CatalogProduct> T::*>;

template <class T>
struct Field {
    const char* name;
    FieldMember<T> member;
};

// Whatever is not named in a branch becomes Integer: whole numbers, bools and dates, with or
// without std::optional. A new type that is stored otherwise needs its own branch.
template <class V>
constexpr ColumnType columnTypeOf()
{
    if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, InternedText> || std::is_same_v<V, std::optional<QString>>
                  || std::is_same_v<V, QList<CatalogProduct>>)
        return ColumnType::Text;
    else if constexpr (std::is_same_v<V, double>)
        return ColumnType::Real;
    else if constexpr (std::is_same_v<V, std::optional<QByteArray>>)
        return ColumnType::Blob;
    else
        return ColumnType::Integer;
}

// Builds the descriptor of T from T::fields(), the declaration-ordered list of its stored members.
template <class T>
EntityInfo makeEntityInfo(const char* table, std::initializer_list<std::string_view> keyColumns)
{
    EntityInfo info;
    info.table = table;
    const auto& fields = T::fields();
    for (const Field<T>& field : fields) {
        // Only the type of the member matters here. The std::declval expression is never
        // evaluated, so no T is created.
        std::visit([&](auto member) {
            using V = std::remove_cvref_t<decltype(std::declval<T&>().*member)>;
            info.columns.push_back({field.name, columnTypeOf<V>()});
        }, field.member);
    }
    // Turns key names into column indexes in the order given: "appleID", "key" of SuggestionRecord
    // become 0 and 1. An unknown name throws, so a misspelt key cannot pass unnoticed.
    for (std::string_view name : keyColumns) {
        int found = -1;
        for (size_t i = 0; i < fields.size(); ++i)
            if (name == fields[i].name)
                found = static_cast<int>(i);
        if (found < 0)
            throw std::logic_error("unknown key column");
        info.key.push_back(found);
    }
    info.make = []() -> std::shared_ptr<Entity> { return std::make_shared<T>(); };
    // The addresses in `objects` are valid only while the returned block or a copy of it lives.
    // They are listed one by one because an Entity pointer cannot be stepped through an array of
    // larger T objects. The std::shared_ptr<void> still destroys the whole array as T.
    info.makeBlock = [](std::size_t count, std::vector<Entity*>& objects) -> std::shared_ptr<void> {
        std::shared_ptr<T[]> block(new T[count]);
        objects.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            objects[i] = &block[i];
        return block;
    };
    // Entity's copy constructor takes over neither rowid nor tracking, so the clone carries the
    // values alone.
    info.clone = [](const Entity& e) -> std::unique_ptr<Entity> {
        return std::make_unique<T>(static_cast<const T&>(e));
    };
    // Copies the fields but leaves the target's rowid and tracking as they are, because Entity's
    // assignment does nothing. An object can thus get new values without losing its place in a
    // context.
    info.assign = [](Entity& to, const Entity& from) { static_cast<T&>(to) = static_cast<const T&>(from); };
    info.same = [](const Entity& a, const Entity& b) {
        const T& x = static_cast<const T&>(a);
        const T& y = static_cast<const T&>(b);
        // Compares the stored members only and stops at the first difference; identity plays no
        // part, unlike in operator== for entities.
        for (const Field<T>& field : T::fields()) {
            const bool equal = std::visit([&](auto member) { return sameValue(x.*member, y.*member); },
                                          field.member);
            if (!equal)
                return false;
        }
        return true;
    };
    // The column is used as an index without a check, here and in `value`, so it has to come from
    // columnOf() or from the descriptor.
    info.sameColumn = [](const Entity& a, const Entity& b, int column) {
        const T& x = static_cast<const T&>(a);
        const T& y = static_cast<const T&>(b);
        return std::visit([&](auto member) { return sameValue(x.*member, y.*member); },
                          T::fields()[static_cast<size_t>(column)].member);
    };
    info.bindAll = [](sqlite3_stmt* s, int first, const Entity& e) {
        const T& x = static_cast<const T&>(e);
        // One parameter for each field, in list order: with `first` 1, the two fields of
        // ReleaseNote go to parameters 1 and 2.
        int index = first;
        for (const Field<T>& field : T::fields())
            std::visit([&](auto member) { bindValue(s, index++, x.*member); }, field.member);
    };
    // The mirror of bindAll: the statement must deliver the columns in the order of T::fields(),
    // without gaps, starting at `first`.
    info.readAll = [](sqlite3_stmt* s, int first, Entity& e) {
        T& x = static_cast<T&>(e);
        int index = first;
        for (const Field<T>& field : T::fields())
            std::visit([&](auto member) { readValue(s, index++, x.*member); }, field.member);
    };
    info.value = [](const Entity& e, int column) {
        const T& x = static_cast<const T&>(e);
        return std::visit([&](auto member) { return toSqlValue(x.*member); },
                          T::fields()[static_cast<size_t>(column)].member);
    };
    return info;
}

// The column of a member of T, for queries.
template <class T, class V>
int columnOf(V T::*member)
{
    const auto& fields = T::fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // std::get_if picks out the fields of the same type, and the comparison then finds the
        // right one among them. For AppVersion::state, the other strings are passed over and the
        // result is 3.
        if (const auto* candidate = std::get_if<V T::*>(&fields[i].member); candidate && *candidate == member)
            return static_cast<int>(i);
    }
    throw std::logic_error("member is not a stored field");
}

} // namespace qf::detail
