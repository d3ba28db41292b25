#pragma once

#include "connect/ASCClient.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "support/FakeAppStoreConnect.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// Resources as App Store Connect sends them, and a fixture with a fake server, a store file and
// real settings in a temporary home, for the listing, app-info, review and refresh tests.
namespace qf::test {

inline QJsonObject resource(const QString& type, const QString& id, const QJsonObject& attributes,
                            const QJsonObject& relationships = {})
{
    QJsonObject object{{"type", type}, {"id", id}, {"attributes", attributes}};
    if (!relationships.isEmpty())
        object.insert("relationships", relationships);
    return object;
}

inline QJsonObject appStoreVersion(const QString& id, const QString& state, const QString& created,
                                   const QString& versionString = QStringLiteral("1.0"))
{
    return resource("appStoreVersions", id,
                    {{"versionString", versionString}, {"appVersionState", state}, {"createdDate", created}});
}

inline QJsonObject versionLocalization(const QString& id, const QString& locale, const QString& marketing = {},
                                       const QString& support = {})
{
    QJsonObject attributes{{"locale", locale},
                           {"keywords", "words," + locale},
                           {"whatsNew", "new in " + locale},
                           {"promotionalText", "promo " + locale},
                           {"description", "about " + locale}};
    if (!marketing.isEmpty())
        attributes.insert("marketingUrl", marketing);
    if (!support.isEmpty())
        attributes.insert("supportUrl", support);
    return resource("appStoreVersionLocalizations", id, attributes);
}

inline QJsonObject toOne(const QString& type, const QString& id)
{
    return {{"data", QJsonObject{{"type", type}, {"id", id}}}};
}

inline QJsonObject appInfo(const QString& id, const QString& state, const QString& primary,
                           const QString& secondary = {})
{
    QJsonObject relationships{{"primaryCategory", toOne("appCategories", primary)}};
    relationships.insert("secondaryCategory",
                         secondary.isEmpty() ? QJsonObject{{"data", QJsonValue::Null}}
                                             : toOne("appCategories", secondary));
    return resource("appInfos", id, {{"state", state}}, relationships);
}

inline QJsonObject appInfoLocalization(const QString& id, const QString& locale, const QString& name,
                                       const QString& subtitle)
{
    return resource("appInfoLocalizations", id, {{"locale", locale}, {"name", name}, {"subtitle", subtitle}});
}

inline QString versionsPath(const QString& appleID)
{
    return "/v1/apps/" + appleID + "/appStoreVersions?limit=200";
}
inline QString versionLocalizationsPath(const QString& versionID)
{
    return "/v1/appStoreVersions/" + versionID + "/appStoreVersionLocalizations?limit=200";
}
inline QString screenshotSetsPath(const QString& localizationID)
{
    return "/v1/appStoreVersionLocalizations/" + localizationID
        + "/appScreenshotSets?include=appScreenshots&limit%5BappScreenshots%5D=10";
}
inline QString previewSetsPath(const QString& localizationID)
{
    return "/v1/appStoreVersionLocalizations/" + localizationID
        + "/appPreviewSets?include=appPreviews&limit%5BappPreviews%5D=3";
}
inline QString appInfosPath(const QString& appleID)
{
    return "/v1/apps/" + appleID + "/appInfos?include=primaryCategory,secondaryCategory";
}
inline QString appInfoLocalizationsPath(const QString& infoID)
{
    return "/v1/appInfos/" + infoID + "/appInfoLocalizations?limit=200";
}
inline QString reviewsPath(const QString& appleID)
{
    return "/v1/apps/" + appleID + "/customerReviews?limit=200&sort=-createdDate&include=response";
}

class PipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
        container = ModelContainer::open(home.file(QStringLiteral("Quillfen.store")));
        context = container->makeContext();
    }
    void TearDown() override { ASCClient::setSleeperForTesting({}); }

    ASCClient client() const { return ASCClient::fromCredentials(server.credentials()); }

    void reply(const QString& target, const QJsonArray& data, const QJsonArray& included = {})
    {
        server.on(target).reply(200, server.document(data, included));
    }

    // What another process would read from the settings file now.
    QVariant stored(const char* key) const { return Settings().value(QString::fromLatin1(key)); }

    QStringList targets() const
    {
        QStringList result;
        for (const RecordedRequest& request : server.requests())
            result.append(request.target);
        return result;
    }

    TempHome home;
    FakeAppStoreConnect server;
    Settings settings;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
};

} // namespace qf::test
