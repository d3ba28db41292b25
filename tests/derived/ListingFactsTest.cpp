/*
 * Checks the functions that reduce stored rows to lookup tables per app: localizations of a chosen
 * version, current names, draft titles laid over those names, and the iPad share of downloads. An
 * app with nothing usable gets no entry, so presence in a table carries meaning. Where rows
 * compete for one locale, list order decides for localizations and the first-seen time decides for
 * names.
 */
#include "derived/ListingFacts.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace qf {
namespace {

std::shared_ptr<VersionLocalization> localization(const QString& versionID, const QString& locale,
                                                  const QString& keywords)
{
    return std::make_shared<VersionLocalization>(versionID + locale, versionID, locale, keywords, "New " + locale,
                                                 "Promo " + locale, "About " + locale);
}

QDateTime on(int month, int day)
{
    return QDateTime(QDate(2024, month, day), QTime(18, 0), Qt::UTC);
}

TEST(ListingFactsTest, GathersTheLocalizationsOfOneVersionPerApp)
{
    // en-GB occurs twice for the live version, and the later row replaces the earlier one. The
    // "other" row is ignored because the map names no app for that version.
    const Rows<VersionLocalization> rows{
        localization("live", "en-US", "notes,ledger"),
        localization("live", "en-GB", "notes"),
        localization("draft", "de-DE", "notizen"),
        localization("other", "fr-FR", "notes"),
        localization("live", "en-GB", "later wins"),
        localization("live", "", "no language"),
    };
    const LocalizationFacts live = localizationFacts(rows, {{"live", "1"}}, false);
    // en-US and en-GB collapse into the single language en. The row with an empty locale adds no
    // language, but its keywords are kept under the empty key.
    EXPECT_EQ(live.languages, (AppLanguages{{"1", {"en"}}}));
    EXPECT_EQ(live.keywords.value("1"),
              (QMap<QString, QString>{{"en-US", "notes,ledger"}, {"en-GB", "later wins"}, {"", "no language"}}));
    EXPECT_EQ(live.texts.value("1").value("en-US"), (ListingText{"About en-US", "Promo en-US"}));
    EXPECT_TRUE(live.whatsNew.isEmpty());

    // The last argument asks for the what's-new texts; with false, as above, that table stays
    // empty.
    const LocalizationFacts draft = localizationFacts(rows, {{"draft", "1"}}, true);
    EXPECT_EQ(draft.languages, (AppLanguages{{"1", {"de"}}}));
    EXPECT_EQ(draft.whatsNew.value("1"), (QMap<QString, QString>{{"de-DE", "New de-DE"}}));

    EXPECT_TRUE(localizationFacts(rows, {}, true).keywords.isEmpty()) << "an app without that version has no entry";
}

TEST(ListingFactsTest, LiveNamesAreTheMostRecentlyFirstSeenWhateverTheFetchOrder)
{
    // The May row stands before the March row, so code that let the last row win would return
    // "March name".
    const Rows<AppInfoSnapshot> snapshots{
        std::make_shared<AppInfoSnapshot>("1", "en-US", "May name", "May subtitle", on(5, 2)),
        std::make_shared<AppInfoSnapshot>("1", "en-US", "March name", "March subtitle", on(3, 2)),
        std::make_shared<AppInfoSnapshot>("1", "de-DE", "Name", "", on(4, 2)),
    };
    const LocaleNames names = liveStoreNames(snapshots);
    EXPECT_EQ(names.value("1").value("en-US"), (StoreName{"May name", "May subtitle"}));
    EXPECT_EQ(names.value("1").value("de-DE"), (StoreName{"Name", ""}));
}

TEST(ListingFactsTest, NamesInPreparationOnlyReplaceWithTwoTexts)
{
    const LocaleNames live{{"1", {{"en-US", {"Tally", "Count"}}, {"de-DE", {"Zähler", ""}}}}};
    // A title entry counts when it has two texts, name and subtitle. The single text for en-US
    // leaves the live "Tally" in place, and the three for fr-FR add no name. App 2 has no live
    // names and still gets one from its titles.
    const DraftTitles titles{
        {"1", {{"en-US", {"Tally Pro"}}, {"de-DE", {"Zähler Pro", "Zählen"}}, {"fr-FR", {"a", "b", "c"}}}},
        {"2", {{"en-US", {"Other", "App"}}}},
    };
    const LocaleNames draft = draftStoreNames(live, titles);
    EXPECT_EQ(draft.value("1"), (QMap<QString, StoreName>{{"en-US", {"Tally", "Count"}}, {"de-DE", {"Zähler Pro", "Zählen"}}}));
    EXPECT_EQ(draft.value("2").value("en-US"), (StoreName{"Other", "App"}));
}

TEST(ListingFactsTest, IpadShareCountsTheDeviceRowsAfterTheStartDay)
{
    // App 1 comes to 30 / (30 + 70) = 0.3, since its January row and its territory row are left
    // out. App 2 has no row inside the window, and the total of app 3 is 0, which leaves nothing
    // to divide by, so neither gets a share.
    const Rows<DailyBreakdown> rows{
        std::make_shared<DailyBreakdown>("1", "2024-05-01", "downloads.device", "iPad", 30),
        std::make_shared<DailyBreakdown>("1", "2024-05-02", "downloads.device", "iPhone", 70),
        std::make_shared<DailyBreakdown>("1", "2024-01-01", "downloads.device", "iPad", 500), // before the window
        std::make_shared<DailyBreakdown>("1", "2024-05-02", "downloads.territory", "iPad", 500),
        std::make_shared<DailyBreakdown>("2", "2024-01-01", "downloads.device", "iPad", 10),
        std::make_shared<DailyBreakdown>("3", "2024-05-02", "downloads.device", "iPhone", 0),
    };
    const QMap<QString, double> shares = ipadShares(rows, "2024-03-01");
    // Exact comparison works because 30 divided by 100 in doubles gives the same value as the
    // literal 0.3.
    EXPECT_EQ(shares, (QMap<QString, double>{{"1", 0.3}}));
}

} // namespace
} // namespace qf
