/*
 * Carries field values between Qt types and SQLite columns, and orders values in memory the way
 * SQLite orders stored ones. For a field type, toSqlValue gives the in-memory form, bindValue the
 * stored form and readValue the way back; all must agree, or a comparison on an unsaved object
 * gives another answer than the same one in SQL. Empty optionals become NULL here and present ones
 * go through the overload of the inner type. Bind indexes count from 1 and column indexes from 0,
 * as in SQLite's own calls.
 */
#include "store/SqlValue.h"

#include "store/TextReuse.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace qf {

SqlValue SqlValue::ofInteger(qint64 value)
{
    SqlValue v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

SqlValue SqlValue::ofReal(double value)
{
    SqlValue v;
    // Keeping NaN out protects the ordering: NaN is neither less nor greater than anything, so
    // threeWay would call it equal to every number.
    if (!std::isnan(value)) {
        v.kind = Kind::Real;
        v.real = value;
    }
    return v;
}

SqlValue SqlValue::ofText(QByteArray utf8)
{
    SqlValue v;
    v.kind = Kind::Text;
    v.bytes = std::move(utf8);
    return v;
}

SqlValue SqlValue::ofBlob(QByteArray data)
{
    SqlValue v;
    v.kind = Kind::Blob;
    v.bytes = std::move(data);
    return v;
}

namespace {

// Integer and Real share a rank so that 2 and 2.5 are compared by value, while a text sorts after
// every number, even "1" after 5.
int kindRank(SqlValue::Kind kind)
{
    switch (kind) {
    case SqlValue::Kind::Null: return 0;
    case SqlValue::Kind::Integer:
    case SqlValue::Kind::Real: return 1;
    case SqlValue::Kind::Text: return 2;
    case SqlValue::Kind::Blob: return 3;
    }
    return 0;
}

template <class A, class B>
int threeWay(A a, B b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Both values must be Integer or Real. In the mixed case, result says how the integer stands to
// the double, whichever side each came from.
int compareNumbers(const SqlValue& a, const SqlValue& b)
{
    using K = SqlValue::Kind;
    if (a.kind == K::Integer && b.kind == K::Integer)
        return threeWay(a.integer, b.integer);
    if (a.kind == K::Real && b.kind == K::Real)
        return threeWay(a.real, b.real);
    // Mixed: compare as SQLite does, exactly where the double is integral and in range.
    const bool aInt = a.kind == K::Integer;
    const qint64 i = aInt ? a.integer : b.integer;
    const double r = aInt ? b.real : a.real;
    int result;
    // The range is tested before the cast, because converting an out-of-range double to qint64 is
    // undefined. The lower limit, -2^63, is itself a valid qint64 and passes; the upper one, 2^63,
    // is one past the largest and doesn't. Infinities end here too.
    if (r < -9223372036854775808.0)
        result = 1;
    else if (r >= 9223372036854775808.0)
        result = -1;
    else {
        // The cast cuts toward zero, and a tie on the whole part is settled by the fraction: 2
        // against 2.5 gives whole 2, then 2.0 < 2.5, so -1. Turning the integer into a double
        // instead would lose digits above 2^53: 9007199254740993 would round to 9007199254740992.0
        // and seem equal to it.
        const auto whole = static_cast<qint64>(r);
        result = whole != i ? threeWay(i, whole) : threeWay(static_cast<double>(whole), r);
    }
    // Turned round when a is the double: for a = 2.5 and b = 2, result is -1 and the answer 1.
    return aInt ? result : -result;
}

} // namespace

int compareSql(const SqlValue& a, const SqlValue& b)
{
    const int rankA = kindRank(a.kind);
    const int rankB = kindRank(b.kind);
    if (rankA != rankB)
        return threeWay(rankA, rankB);
    switch (rankA) {
    case 0: return 0;
    case 1: return compareNumbers(a, b);
    default: {
        // memcmp compares unsigned bytes over the shared length; if those match, the shorter value
        // comes first, so "ab" sorts before "abc".
        const int n = std::memcmp(a.bytes.constData(), b.bytes.constData(),
                                  static_cast<size_t>(std::min(a.bytes.size(), b.bytes.size())));
        return n != 0 ? (n < 0 ? -1 : 1) : threeWay(a.bytes.size(), b.bytes.size());
    }
    }
}

// Integer 1 and Real 1.0 count as the same, but Integer 1 and Text "1" don't, since their ranks
// differ.
bool sameSql(const SqlValue& a, const SqlValue& b)
{
    return compareSql(a, b) == 0;
}

namespace detail {

// A null QString gives an empty Text, not Null; only an empty optional stands for NULL.
SqlValue toSqlValue(const QString& v) { return SqlValue::ofText(v.toUtf8()); }
SqlValue toSqlValue(const InternedText& v) { return toSqlValue(v.text()); }
SqlValue toSqlValue(const std::optional<QString>& v) { return v ? toSqlValue(*v) : SqlValue(); }
SqlValue toSqlValue(qint64 v) { return SqlValue::ofInteger(v); }
SqlValue toSqlValue(double v) { return SqlValue::ofReal(v); }
SqlValue toSqlValue(bool v) { return SqlValue::ofInteger(v ? 1 : 0); }
SqlValue toSqlValue(const std::optional<bool>& v) { return v ? toSqlValue(*v) : SqlValue(); }
// An invalid date is stored as NULL, so an optional holding one reads back as an empty optional.
SqlValue toSqlValue(const QDateTime& v)
{
    return v.isValid() ? SqlValue::ofInteger(v.toMSecsSinceEpoch()) : SqlValue();
}
SqlValue toSqlValue(const std::optional<QDateTime>& v) { return v ? toSqlValue(*v) : SqlValue(); }
SqlValue toSqlValue(const std::optional<QByteArray>& v) { return v ? SqlValue::ofBlob(*v) : SqlValue(); }
SqlValue toSqlValue(const QList<CatalogProduct>& v) { return SqlValue::ofText(encodeCatalog(v)); }

void bindValue(sqlite3_stmt* s, int index, const InternedText& v) { bindValue(s, index, v.text()); }
// Text is bound as UTF-16 straight from the QString; the statement is always reset before the
// string can go away, and SQLite converts to the database's UTF-8 as it stores.
void bindValue(sqlite3_stmt* s, int index, const QString& v)
{
    // SQLite takes a byte-order mark at the start of UTF-16 for one and drops it: such a text
    // goes as UTF-8, which keeps it, as the keys compared in SQL (toSqlValue) do.
    if (v.startsWith(QChar(0xFEFF))) {
        // The UTF-8 copy dies on return, so SQLITE_TRANSIENT has SQLite take its own.
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    // A null pointer would bind NULL; an empty QString must stay an empty text.
    const void* data = v.isNull() ? static_cast<const void*>(u"") : static_cast<const void*>(v.utf16());
    // SQLITE_STATIC makes no copy: the caller's QString must stay alive and unchanged while the
    // statement runs. The length is in bytes, two per UTF-16 unit, so "abc" passes 6.
    sqlite3_bind_text16(s, index, data, static_cast<int>(v.size() * 2), SQLITE_STATIC);
}
void bindValue(sqlite3_stmt* s, int index, const std::optional<QString>& v)
{
    if (v)
        bindValue(s, index, *v);
    else
        sqlite3_bind_null(s, index);
}
void bindValue(sqlite3_stmt* s, int index, qint64 v) { sqlite3_bind_int64(s, index, v); }
void bindValue(sqlite3_stmt* s, int index, double v)
{
    if (std::isnan(v))
        sqlite3_bind_null(s, index);
    else
        sqlite3_bind_double(s, index, v);
}
void bindValue(sqlite3_stmt* s, int index, bool v) { sqlite3_bind_int64(s, index, v ? 1 : 0); }
void bindValue(sqlite3_stmt* s, int index, const std::optional<bool>& v)
{
    if (v)
        bindValue(s, index, *v);
    else
        sqlite3_bind_null(s, index);
}
void bindValue(sqlite3_stmt* s, int index, const QDateTime& v)
{
    if (v.isValid())
        sqlite3_bind_int64(s, index, v.toMSecsSinceEpoch());
    else
        sqlite3_bind_null(s, index);
}
void bindValue(sqlite3_stmt* s, int index, const std::optional<QDateTime>& v)
{
    if (v)
        bindValue(s, index, *v);
    else
        sqlite3_bind_null(s, index);
}
void bindValue(sqlite3_stmt* s, int index, const std::optional<QByteArray>& v)
{
    // constData() isn't null even for an empty QByteArray, so a present but empty value binds a
    // zero-length blob, not NULL.
    if (v)
        sqlite3_bind_blob64(s, index, v->constData(), static_cast<sqlite3_uint64>(v->size()),
                            SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(s, index);
}
void bindValue(sqlite3_stmt* s, int index, const QList<CatalogProduct>& v)
{
    const QByteArray json = encodeCatalog(v);
    sqlite3_bind_text(s, index, json.constData(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
}
// Text is already UTF-8 here, so a leading byte-order mark needs no special path.
void bindValue(sqlite3_stmt* s, int index, const SqlValue& v)
{
    switch (v.kind) {
    case SqlValue::Kind::Null: sqlite3_bind_null(s, index); break;
    case SqlValue::Kind::Integer: sqlite3_bind_int64(s, index, v.integer); break;
    case SqlValue::Kind::Real: sqlite3_bind_double(s, index, v.real); break;
    case SqlValue::Kind::Text:
        sqlite3_bind_text(s, index, v.bytes.constData(), static_cast<int>(v.bytes.size()),
                          SQLITE_TRANSIENT);
        break;
    case SqlValue::Kind::Blob:
        sqlite3_bind_blob64(s, index, v.bytes.constData(), static_cast<sqlite3_uint64>(v.bytes.size()),
                            SQLITE_TRANSIENT);
        break;
    }
}

namespace {
// Ask this before fetching the value: after SQLite converts a column, the type it reports is
// undefined.
bool isNull(sqlite3_stmt* s, int index) { return sqlite3_column_type(s, index) == SQLITE_NULL; }
// The pointer belongs to SQLite and lasts only until the next step, reset or conversion of the
// column, so it is handed on at once. For a NULL column it is null and the size 0.
QString columnText(sqlite3_stmt* s, int index)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    const int size = sqlite3_column_bytes(s, index);
    if (TextReuse* reuse = TextReuse::current())
        return reuse->text(index, text, size);
    return storedText(text, size);
}
// Callers test for NULL first, since SQLite reads NULL as 0, which would become 1 January 1970.
QDateTime columnDate(sqlite3_stmt* s, int index)
{
    return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(s, index), Qt::UTC);
}
} // namespace

void readValue(sqlite3_stmt* s, int index, QString& v) { v = columnText(s, index); }
void readValue(sqlite3_stmt* s, int index, InternedText& v)
{
    // The text first, then its size, which is then the size of that text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    v = InternedText::fromUtf8(text, sqlite3_column_bytes(s, index));
}
void readValue(sqlite3_stmt* s, int index, std::optional<QString>& v)
{
    v = isNull(s, index) ? std::nullopt : std::optional<QString>(columnText(s, index));
}
// NULL reads as 0 here and as false in the plain bool overload; only the optional overloads keep
// it apart.
void readValue(sqlite3_stmt* s, int index, qint64& v) { v = sqlite3_column_int64(s, index); }
void readValue(sqlite3_stmt* s, int index, double& v)
{
    // SQLite would return 0.0 for NULL, which couldn't be told from a stored zero.
    v = isNull(s, index) ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(s, index);
}
void readValue(sqlite3_stmt* s, int index, bool& v) { v = sqlite3_column_int64(s, index) != 0; }
void readValue(sqlite3_stmt* s, int index, std::optional<bool>& v)
{
    v = isNull(s, index) ? std::nullopt : std::optional<bool>(sqlite3_column_int64(s, index) != 0);
}
void readValue(sqlite3_stmt* s, int index, QDateTime& v)
{
    v = isNull(s, index) ? QDateTime() : columnDate(s, index);
}
void readValue(sqlite3_stmt* s, int index, std::optional<QDateTime>& v)
{
    v = isNull(s, index) ? std::nullopt : std::optional<QDateTime>(columnDate(s, index));
}
void readValue(sqlite3_stmt* s, int index, std::optional<QByteArray>& v)
{
    // The type decides, not the pointer: SQLite also returns a null pointer for a zero-length
    // blob, which must read as present and empty.
    if (isNull(s, index)) {
        v.reset();
        return;
    }
    const void* data = sqlite3_column_blob(s, index);
    v = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(s, index));
}
void readValue(sqlite3_stmt* s, int index, QList<CatalogProduct>& v)
{
    // A list that no longer decodes reads as empty rather than failing every fetch of the app.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    v = decodeCatalog(QByteArray(text, sqlite3_column_bytes(s, index))).value_or(QList<CatalogProduct>());
}

// Follows the type of the value in this row, not the column's declared one. QByteArray copies the
// bytes, so the result outlives the row.
SqlValue readSqlValue(sqlite3_stmt* s, int index)
{
    switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER: return SqlValue::ofInteger(sqlite3_column_int64(s, index));
    case SQLITE_FLOAT: return SqlValue::ofReal(sqlite3_column_double(s, index));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
        return SqlValue::ofText(QByteArray(text, sqlite3_column_bytes(s, index)));
    }
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(s, index);
        return SqlValue::ofBlob(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(s, index)));
    }
    default: return SqlValue();
    }
}

// Preferred to the template for two doubles. 0.0 and -0.0 also count as the same.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace detail
} // namespace qf
