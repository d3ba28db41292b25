/*
 * Seeds the database for tests of one tracked app, ID 100, and asks for its store listing. A test
 * inserts rows with the helpers, then calls listing(), which saves the shared context, runs the
 * tool and returns its parsed result. locales() reduces one block of that result to its language
 * codes.
 */
#pragma once

#include "LiveToolHarness.h"

#include "store/Entities.h"

#include <QDateTime>

#include <optional>

namespace qf::test {

// One app's versions, localizations and name snapshots, and store_listing called through the router.
class StoreListingFixture : public LiveToolFixture
{
protected:
    void SetUp() override
    {
        LiveToolFixture::SetUp();
        context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
    }

    static QDateTime at(int day)
    {
        return QDateTime(QDate(2024, 5, day), QTime(12, 0), Qt::UTC);
    }

    // A created date of nullopt leaves the row undated. Another appleID puts the row outside what
    // listing() asks for.
    std::shared_ptr<AppVersion> version(const QString& versionID, const QString& versionString, const QString& state,
                                        std::optional<QDateTime> created, const QString& appleID = "100")
    {
        auto row = std::make_shared<AppVersion>(versionID, appleID, versionString, state);
        row->createdDate = created;
        context->insert(row);
        return row;
    }

    std::shared_ptr<VersionLocalization> localization(const QString& versionID, const QString& locale,
                                                      const QString& keywords = "words")
    {
        auto row = std::make_shared<VersionLocalization>(versionID + "-" + locale, versionID, locale, keywords,
                                                         "What's new", "Promo", "About");
        context->insert(row);
        return row;
    }

    void snapshot(const QString& locale, const QString& name, const QDateTime& firstSeen, const QString& subtitle = "Sub")
    {
        context->insert(std::make_shared<AppInfoSnapshot>("100", locale, name, subtitle, firstSeen));
    }

    QJsonObject listing(QJsonObject arguments = {})
    {
        // The helpers only insert, so this one save covers whatever rows a test has added before
        // the tool runs.
        context->save();
        arguments.insert("app", "100");
        const ToolOutcome outcome = call("store_listing", arguments);
        EXPECT_FALSE(outcome.error) << outcome.text.toStdString();
        return outcome.object();
    }

    // The locales of a block's languages.
    static QStringList locales(const QJsonValue& block)
    {
        QStringList list;
        // A null or missing block yields an empty list, because the Qt JSON conversions fall back
        // to empty values.
        for (const QJsonValue& language : block.toObject().value("languages").toArray())
            list << language.toObject().value("locale").toString();
        return list;
    }
};

} // namespace qf::test
