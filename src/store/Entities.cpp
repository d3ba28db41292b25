/*
 * Defines, for each entity, its constructor, the list of its stored members and the descriptor
 * made from that list. The list in fields() is the source of the columns: makeEntityInfo() takes
 * names, types and order from it, and the descriptor's functions walk the same list to bind, read
 * and compare. Both are static locals, built on the first call and shared afterwards. A new stored
 * member therefore has to be added to its list as well as to the struct.
 */
#include "store/Entities.h"

// Takes the column name from the member's own name, so renaming a member renames its column. The
// member's type must be one that FieldMember can hold, or the entry does not compile.
#define QF_FIELD(Type, member) detail::Field<Type>{#member, &Type::member}

namespace qf {

// Inside the parentheses the names mean the parameters, outside them the members. The icon fields
// and `monetized` start out unset and the catalog empty, to be filled in by the caller.
TrackedApp::TrackedApp(QString appleID, QString bundleID, QString name)
    : appleID(std::move(appleID)), bundleID(std::move(bundleID)), name(std::move(name))
{
}

const std::vector<detail::Field<TrackedApp>>& TrackedApp::fields()
{
    // The position in this list is the column index used by EntityInfo::key, columnOf() and
    // value(): appleID is 0 and catalog is 6. A member left out would be neither stored nor
    // compared.
    static const std::vector<detail::Field<TrackedApp>> list{
        QF_FIELD(TrackedApp, appleID),  QF_FIELD(TrackedApp, bundleID),  QF_FIELD(TrackedApp, name),
        QF_FIELD(TrackedApp, iconURL),  QF_FIELD(TrackedApp, iconData),  QF_FIELD(TrackedApp, monetized),
        QF_FIELD(TrackedApp, catalog)};
    return list;
}

const detail::EntityInfo& TrackedApp::entityInfo()
{
    // ContextCore keeps its per-type state under the address of the descriptor, so each call has
    // to return this same object. A key name that matches no field throws std::logic_error.
    static const auto info = detail::makeEntityInfo<TrackedApp>("TrackedApp", {"appleID"});
    return info;
}

// Leaves createdDate unset, which differs from holding an invalid date.
AppVersion::AppVersion(QString versionID, QString appleID, QString versionString, QString state)
    : versionID(std::move(versionID)), appleID(std::move(appleID)), versionString(std::move(versionString)),
      state(std::move(state))
{
}

const std::vector<detail::Field<AppVersion>>& AppVersion::fields()
{
    static const std::vector<detail::Field<AppVersion>> list{
        QF_FIELD(AppVersion, versionID), QF_FIELD(AppVersion, appleID), QF_FIELD(AppVersion, versionString),
        QF_FIELD(AppVersion, state), QF_FIELD(AppVersion, createdDate)};
    return list;
}

const detail::EntityInfo& AppVersion::entityInfo()
{
    static const auto info = detail::makeEntityInfo<AppVersion>("AppVersion", {"versionID"});
    return info;
}

// All seven parameters are strings, so the compiler cannot notice two that are swapped. The order
// is that of the members.
VersionLocalization::VersionLocalization(QString localizationID, QString versionID, QString locale,
                                         QString keywords, QString whatsNew, QString promotionalText,
                                         QString appDescription)
    : localizationID(std::move(localizationID)), versionID(std::move(versionID)), locale(std::move(locale)),
      keywords(std::move(keywords)), whatsNew(std::move(whatsNew)), promotionalText(std::move(promotionalText)),
      appDescription(std::move(appDescription))
{
}

const std::vector<detail::Field<VersionLocalization>>& VersionLocalization::fields()
{
    using T = VersionLocalization;
    static const std::vector<detail::Field<T>> list{
        QF_FIELD(T, localizationID), QF_FIELD(T, versionID),       QF_FIELD(T, locale),
        QF_FIELD(T, keywords),       QF_FIELD(T, whatsNew),        QF_FIELD(T, promotionalText),
        QF_FIELD(T, appDescription)};
    return list;
}

const detail::EntityInfo& VersionLocalization::entityInfo()
{
    // The key name is matched against the member names in fields() and becomes column 0.
    static const auto info =
        detail::makeEntityInfo<VersionLocalization>("VersionLocalization", {"localizationID"});
    return info;
}

AppInfoSnapshot::AppInfoSnapshot(QString appleID, QString locale, QString name, QString subtitle,
                                 QDateTime firstSeen)
    : appleID(std::move(appleID)), locale(std::move(locale)), name(std::move(name)),
      subtitle(std::move(subtitle)), firstSeen(std::move(firstSeen))
{
}

const std::vector<detail::Field<AppInfoSnapshot>>& AppInfoSnapshot::fields()
{
    using T = AppInfoSnapshot;
    static const std::vector<detail::Field<T>> list{QF_FIELD(T, appleID), QF_FIELD(T, locale),
                                                    QF_FIELD(T, name), QF_FIELD(T, subtitle),
                                                    QF_FIELD(T, firstSeen)};
    return list;
}

const detail::EntityInfo& AppInfoSnapshot::entityInfo()
{
    // With no key columns, EntityInfo::key stays empty and rows may repeat, so a later sighting of
    // the same app and locale can stand beside the earlier one.
    static const auto info = detail::makeEntityInfo<AppInfoSnapshot>("AppInfoSnapshot", {});
    return info;
}

ReleaseNote::ReleaseNote(QString versionID, QString text) : versionID(std::move(versionID)), text(std::move(text))
{
}

const std::vector<detail::Field<ReleaseNote>>& ReleaseNote::fields()
{
    static const std::vector<detail::Field<ReleaseNote>> list{QF_FIELD(ReleaseNote, versionID),
                                                              QF_FIELD(ReleaseNote, text)};
    return list;
}

const detail::EntityInfo& ReleaseNote::entityInfo()
{
    // The key is the version's own ID, which limits a version to one note.
    static const auto info = detail::makeEntityInfo<ReleaseNote>("ReleaseNote", {"versionID"});
    return info;
}

// A new record has no resolvedAt, as that is not among the parameters.
SuggestionRecord::SuggestionRecord(QString appleID, QString key, QString title, QDateTime firstSeen,
                                   double firstScore)
    : appleID(std::move(appleID)), key(std::move(key)), title(std::move(title)), firstSeen(std::move(firstSeen)),
      firstScore(firstScore)
{
}

const std::vector<detail::Field<SuggestionRecord>>& SuggestionRecord::fields()
{
    using T = SuggestionRecord;
    static const std::vector<detail::Field<T>> list{QF_FIELD(T, appleID),   QF_FIELD(T, key),
                                                    QF_FIELD(T, title),     QF_FIELD(T, firstSeen),
                                                    QF_FIELD(T, firstScore), QF_FIELD(T, resolvedAt)};
    return list;
}

const detail::EntityInfo& SuggestionRecord::entityInfo()
{
    // Two columns form the key, at indexes 0 and 1. The same suggestion key may thus occur under
    // several apps, but once for each.
    static const auto info = detail::makeEntityInfo<SuggestionRecord>("SuggestionRecord", {"appleID", "key"});
    return info;
}

// The reply fields are not parameters: a new review starts unanswered, with no reply text or day
// and nothing pending. The rating is taken as given, without a range check.
CustomerReview::CustomerReview(QString reviewID, QString appleID, QString day, qint64 rating, QString territory,
                               QString title, QString body)
    : reviewID(std::move(reviewID)), appleID(std::move(appleID)), day(std::move(day)), rating(rating),
      territory(std::move(territory)), title(std::move(title)), body(std::move(body))
{
}

const std::vector<detail::Field<CustomerReview>>& CustomerReview::fields()
{
    using T = CustomerReview;
    // The reply state is listed along with the review itself, so it is stored in the same row and
    // a change to it counts when EntityInfo::same compares two reviews.
    static const std::vector<detail::Field<T>> list{
        QF_FIELD(T, reviewID), QF_FIELD(T, appleID),  QF_FIELD(T, day),   QF_FIELD(T, rating),
        QF_FIELD(T, territory), QF_FIELD(T, title),   QF_FIELD(T, body),  QF_FIELD(T, answered),
        QF_FIELD(T, reply),    QF_FIELD(T, replyDay), QF_FIELD(T, replyPending)};
    return list;
}

const detail::EntityInfo& CustomerReview::entityInfo()
{
    static const auto info = detail::makeEntityInfo<CustomerReview>("CustomerReview", {"reviewID"});
    return info;
}

} // namespace qf
