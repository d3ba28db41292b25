#pragma once

#include "store/CatalogProduct.h"
#include "store/InternedText.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct sqlite3_stmt;

namespace qf {

// One SQLite value as the store keeps it; filters and sort orders on unsaved objects are
// evaluated on these so that they agree with what SQLite does for stored rows.
struct SqlValue {
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };

    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // UTF-8 for Text

    static SqlValue ofInteger(qint64 value);
    static SqlValue ofReal(double value); // NaN becomes Null, as SQLite stores it
    static SqlValue ofText(QByteArray utf8);
    static SqlValue ofBlob(QByteArray data);

    bool isNull() const { return kind == Kind::Null; }
};

// SQLite's ordering: NULL < numbers < text (bytewise UTF-8) < blobs.
int compareSql(const SqlValue& a, const SqlValue& b);
// The `IS` comparison: NULL is the same as NULL only.
bool sameSql(const SqlValue& a, const SqlValue& b);

namespace detail {

// How each field type maps to a column. Dates are whole milliseconds since the epoch (UTC);
// Bool is 0/1; the product list is JSON text; NaN is stored as NULL and read back as NaN.
SqlValue toSqlValue(const QString& v);
SqlValue toSqlValue(const InternedText& v);
SqlValue toSqlValue(const std::optional<QString>& v);
SqlValue toSqlValue(qint64 v);
SqlValue toSqlValue(double v);
SqlValue toSqlValue(bool v);
SqlValue toSqlValue(const std::optional<bool>& v);
SqlValue toSqlValue(const QDateTime& v);
SqlValue toSqlValue(const std::optional<QDateTime>& v);
SqlValue toSqlValue(const std::optional<QByteArray>& v);
SqlValue toSqlValue(const QList<CatalogProduct>& v);

void bindValue(sqlite3_stmt* s, int index, const QString& v);
void bindValue(sqlite3_stmt* s, int index, const InternedText& v);
void bindValue(sqlite3_stmt* s, int index, const std::optional<QString>& v);
void bindValue(sqlite3_stmt* s, int index, qint64 v);
void bindValue(sqlite3_stmt* s, int index, double v);
void bindValue(sqlite3_stmt* s, int index, bool v);
void bindValue(sqlite3_stmt* s, int index, const std::optional<bool>& v);
void bindValue(sqlite3_stmt* s, int index, const QDateTime& v);
void bindValue(sqlite3_stmt* s, int index, const std::optional<QDateTime>& v);
void bindValue(sqlite3_stmt* s, int index, const std::optional<QByteArray>& v);
void bindValue(sqlite3_stmt* s, int index, const QList<CatalogProduct>& v);
void bindValue(sqlite3_stmt* s, int index, const SqlValue& v);

void readValue(sqlite3_stmt* s, int index, QString& v);
void readValue(sqlite3_stmt* s, int index, InternedText& v);
void readValue(sqlite3_stmt* s, int index, std::optional<QString>& v);
void readValue(sqlite3_stmt* s, int index, qint64& v);
void readValue(sqlite3_stmt* s, int index, double& v);
void readValue(sqlite3_stmt* s, int index, bool& v);
void readValue(sqlite3_stmt* s, int index, std::optional<bool>& v);
void readValue(sqlite3_stmt* s, int index, QDateTime& v);
void readValue(sqlite3_stmt* s, int index, std::optional<QDateTime>& v);
void readValue(sqlite3_stmt* s, int index, std::optional<QByteArray>& v);
void readValue(sqlite3_stmt* s, int index, QList<CatalogProduct>& v);
SqlValue readSqlValue(sqlite3_stmt* s, int index);

// Field equality for change detection; NaN equals NaN so an unchanged NaN is not rewritten.
bool sameValue(double a, double b);
template <class V>
bool sameValue(const V& a, const V& b)
{
    return a == b;
}

} // namespace detail
} // namespace qf
