#pragma once

#include "BenchPortfolio.h"

#include "derived/DerivedCaches.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <QHash>
#include <QVariantList>
#include <QVariantMap>

// The large account's home as the derived benchmark writes it: the portfolio's rows in the store
// and each app's next version with its listing settings beside them.

namespace qf::bench {

// Each app's next version in review, its pages in both languages with a few strays, and links,
// assets, categories and titles in the settings for the live version and for it.
inline void prepareNextVersions(ModelContext& context, Settings& settings, const Portfolio& portfolio)
{
    QHash<QString, std::shared_ptr<AppVersion>> live;
    for (const auto& version : portfolio.versions) {
        auto& newest = live[version->appleID];
        if (!newest || version->createdDate > newest->createdDate)
            newest = version;
    }
    const QVariantMap links{{"en-US", QVariantList{"https://example.com", "https://example.com/help"}},
                            {"de-DE", QVariantList{"", "https://example.com/help"}}};
    const QVariantMap assets{{"en-US", QVariantMap{{"shot:APP_IPHONE_67", 6}, {"video:IPHONE_67", 1}}},
                             {"de-DE", QVariantMap{{"shot:APP_IPHONE_67", 2}}}};
    QVariantMap urls;
    QVariantMap assetTable;
    QVariantMap categories;
    QVariantMap draftCategories;
    QVariantMap titles;
    for (const auto& app : portfolio.apps) {
        const QString draftID = app->appleID + "-next";
        auto draft = std::make_shared<AppVersion>(draftID, app->appleID, "2.0", "WAITING_FOR_REVIEW");
        draft->createdDate = portfolio.now;
        context.insert(draft);
        for (const char* locale : {"en-US", "de-DE"}) {
            context.insert(std::make_shared<VersionLocalization>(
                draftID + locale, draftID, locale, "notes, journal,diary,notes", "Fixes ", "Write it down\n",
                "About\n\nMore about it"));
        }
        for (const QString& versionID : {live.value(app->appleID)->versionID, draftID}) {
            urls.insert(versionID, links);
            assetTable.insert(versionID, assets);
        }
        categories.insert(app->appleID, QVariantList{"PRODUCTIVITY", ""});
        draftCategories.insert(app->appleID, QVariantList{"PRODUCTIVITY", "LIFESTYLE"});
        titles.insert(app->appleID, QVariantMap{{"de-DE", QVariantList{"Notizen", "Tagebuch "}}});
    }
    settings.setValue(QString::fromLatin1(kListingURLsKey), urls);
    settings.setValue(QString::fromLatin1(kListingAssetsKey), assetTable);
    settings.setValue(QString::fromLatin1(kAppCategoriesKey), categories);
    settings.setValue(QString::fromLatin1(kDraftCategoriesKey), draftCategories);
    settings.setValue(QString::fromLatin1(kDraftTitlesKey), titles);
    settings.sync();
}

struct WrittenHome {
    QDateTime now; // the portfolio's clock
    qint64 rows = 0; // sales, breakdown and engagement rows
};

// Writes the portfolio of that size through the container and the settings file in `home`.
inline WrittenHome writePortfolioHome(ModelContainer& container, const QString& home, int apps, int days)
{
    const Portfolio portfolio = makePortfolio(apps, days);
    const auto context = container.makeContext();
    insertPortfolio(*context, portfolio);
    Settings settings(home + QStringLiteral("/settings.json"));
    prepareNextVersions(*context, settings, portfolio);
    context->save();
    return {portfolio.now, qint64(portfolio.sales.size() + portfolio.breakdowns.size() + portfolio.engagement.size())};
}

} // namespace qf::bench
