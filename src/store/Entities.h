#pragma once

#include "store/CatalogProduct.h"
#include "store/Entity.h"
#include "store/EntityInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The entities describing the apps and what happens around them. Links between entities are
// plain strings (appleID, versionID); the store checks none of them. Day fields hold day keys.

namespace qf {

// One app of the connected account. Key: appleID.
struct TrackedApp : Entity {
    QString appleID;
    QString bundleID;
    QString name;
    std::optional<QString> iconURL;
    std::optional<QByteArray> iconData;
    std::optional<bool> monetized;
    QList<CatalogProduct> catalog;

    TrackedApp() = default;
    TrackedApp(QString appleID, QString bundleID, QString name);

    static const std::vector<detail::Field<TrackedApp>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// One App Store version of an app. Key: versionID.
struct AppVersion : Entity {
    QString versionID;
    QString appleID;
    QString versionString;
    QString state;
    std::optional<QDateTime> createdDate;

    AppVersion() = default;
    AppVersion(QString versionID, QString appleID, QString versionString, QString state);

    static const std::vector<detail::Field<AppVersion>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// The store page of one version in one locale. Key: localizationID.
struct VersionLocalization : Entity {
    QString localizationID;
    QString versionID;
    QString locale;
    QString keywords;
    QString whatsNew;
    QString promotionalText;
    QString appDescription;

    VersionLocalization() = default;
    VersionLocalization(QString localizationID, QString versionID, QString locale, QString keywords,
                        QString whatsNew, QString promotionalText, QString appDescription);

    static const std::vector<detail::Field<VersionLocalization>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// An app's name and subtitle in one locale as seen at one time. No key: the rows are a history.
struct AppInfoSnapshot : Entity {
    QString appleID;
    QString locale;
    QString name;
    QString subtitle;
    QDateTime firstSeen;

    AppInfoSnapshot() = default;
    AppInfoSnapshot(QString appleID, QString locale, QString name, QString subtitle, QDateTime firstSeen);

    static const std::vector<detail::Field<AppInfoSnapshot>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// The user's own note on a version. Key: versionID.
struct ReleaseNote : Entity {
    QString versionID;
    QString text;

    ReleaseNote() = default;
    ReleaseNote(QString versionID, QString text);

    static const std::vector<detail::Field<ReleaseNote>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// The history of one suggestion for one app. Key: appleID, key.
struct SuggestionRecord : Entity {
    QString appleID;
    QString key;
    QString title;
    QDateTime firstSeen;
    double firstScore = 0;
    std::optional<QDateTime> resolvedAt;

    SuggestionRecord() = default;
    SuggestionRecord(QString appleID, QString key, QString title, QDateTime firstSeen, double firstScore);

    static const std::vector<detail::Field<SuggestionRecord>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// One written customer review and the developer's reply. Key: reviewID.
struct CustomerReview : Entity {
    QString reviewID;
    QString appleID;
    QString day;
    qint64 rating = 0;
    QString territory;
    QString title;
    QString body;
    bool answered = false;
    std::optional<QString> reply;
    std::optional<QString> replyDay;
    bool replyPending = false;

    CustomerReview() = default;
    CustomerReview(QString reviewID, QString appleID, QString day, qint64 rating, QString territory,
                   QString title, QString body);

    static const std::vector<detail::Field<CustomerReview>>& fields();
    static const detail::EntityInfo& entityInfo();
};

} // namespace qf
