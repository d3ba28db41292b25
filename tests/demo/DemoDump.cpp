/*
 * Turns a store's records into one canonical byte string, so two data sets can be compared byte
 * for byte or by hash. demoDump() runs the dump template over the record types in a fixed
 * sequence; dump walks each type's field table and lets a put overload write the value. The digest
 * covers those same bytes, so type order, row order, field names and every put format are part of
 * what a stored digest pins.
 */
#include "DemoDump.h"

#include "store/Entities.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <QCryptographicHash>
#include <QTimeZone>

#include <cstdio>
#include <variant>

namespace qf::test {

namespace {

void put(QByteArray& out, const QString& value)
{
    out += '"';
    out += value.toUtf8();
    out += '"';
}

void put(QByteArray& out, qint64 value)
{
    out += QByteArray::number(value);
}

void put(QByteArray& out, bool value)
{
    out += value ? "true" : "false";
}

void put(QByteArray& out, double value)
{
    // Ample room: a finite double in %a needs a sign, 13 hex digits after the point and a short
    // exponent. 0.5, for example, comes out as 0x1p-1.
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    out += text;
}

void put(QByteArray& out, const QDateTime& value)
{
    out += value.isValid() ? QByteArray::number(value.toMSecsSinceEpoch()) : QByteArray("invalid");
}

void put(QByteArray& out, const QList<CatalogProduct>& value)
{
    out += encodeCatalog(value);
}

// Icons are left out: they depend on the rasteriser, not on the data set.
void put(QByteArray& out, const std::optional<QByteArray>&)
{
    out += '-';
}

// For an optional QByteArray the non-template overload above wins, so icon columns print '-'
// whether set or not and never reach this template.
template <class V>
void put(QByteArray& out, const std::optional<V>& value)
{
    if (value)
        put(out, *value);
    else
        out += "none";
}

template <class T>
void dump(ModelContext& context, const char* name, QByteArray& out)
{
    for (const std::shared_ptr<T>& row : context.fetch<T>()) {
        out += name;
        for (const detail::Field<T>& field : T::fields()) {
            out += ' ';
            out += field.name;
            out += '=';
            // The variant holds pointers to members, so the lambda is compiled for every
            // alternative and the member's static type picks the put overload. A new column type
            // needs a put that accepts it unambiguously.
            std::visit([&](auto member) { put(out, (*row).*member); }, field.member);
        }
        out += '\n';
    }
}

} // namespace

QByteArray demoDump(ModelContext& context)
{
    QByteArray out;
    dump<TrackedApp>(context, "TrackedApp", out);
    dump<AppVersion>(context, "AppVersion", out);
    dump<VersionLocalization>(context, "VersionLocalization", out);
    dump<AppInfoSnapshot>(context, "AppInfoSnapshot", out);
    dump<ReleaseNote>(context, "ReleaseNote", out);
    dump<SuggestionRecord>(context, "SuggestionRecord", out);
    dump<CustomerReview>(context, "CustomerReview", out);
    dump<SalesRow>(context, "SalesRow", out);
    dump<DailyEngagement>(context, "DailyEngagement", out);
    dump<FXRate>(context, "FXRate", out);
    dump<DailyBreakdown>(context, "DailyBreakdown", out);
    dump<RatingSnapshot>(context, "RatingSnapshot", out);
    dump<SubscriptionEvent>(context, "SubscriptionEvent", out);
    dump<SubscriptionDay>(context, "SubscriptionDay", out);
    return out;
}

QByteArray demoDumpDigest(ModelContext& context)
{
    return QCryptographicHash::hash(demoDump(context), QCryptographicHash::Sha256).toHex();
}

QDateTime demoReferenceMoment()
{
    return QDateTime(QDate(2025, 3, 31), QTime(19, 0), QTimeZone::utc());
}

} // namespace qf::test
