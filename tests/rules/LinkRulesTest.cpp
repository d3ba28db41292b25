/*
 * Checks the two link suggestions of Brain::suggestLinks: a marketing URL missing in some
 * language, and a support URL that several apps have in common. Its input maps each app to its
 * locales, and each locale to a pair of marketing URL first and support URL second. The result
 * holds a list of suggestions per app, from which find picks one by its key. Support URLs are
 * compared in the form normalizedSupportURL gives them, so that function is tested on its own
 * before the tests that build on it.
 */
#include "rules/LinkRules.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using Links = QMap<QString, std::pair<QString, QString>>;

std::optional<Suggestion> find(const SuggestionTable& table, const QString& app, const char* key)
{
    // An app without suggestions yields an empty list here, so the loop is skipped and the caller
    // gets no value.
    for (const Suggestion& suggestion : table.value(app)) {
        if (suggestion.key == QLatin1String(key))
            return suggestion;
    }
    return std::nullopt;
}

TEST(LinkRulesTest, MissingMarketingURL)
{
    const QString support = QStringLiteral("https://example.com/skyline");
    // With a single app in the table no support URL can be shared, so these cases exercise the
    // marketing rule alone. A link of nothing but whitespace counts as missing, the ideographic
    // space U+3000 included. If no locale has a link the fact says so instead of counting, and
    // parts names the locales concerned.
    const struct {
        const char* name;
        Links links;
        const char* fact; // nullptr: no suggestion
        QStringList parts;
    } cases[] = {
        {"every language has one",
         {{"en-US", {"https://a.example", support}}, {"de-DE", {"https://a.example/de", support}}}, nullptr, {}},
        {"one empty of five",
         {{"en-US", {"a", support}}, {"de-DE", {"a", support}}, {"fr-FR", {"", support}}, {"ja", {"a", support}},
          {"es-ES", {"a", support}}},
         "missing in 1 of 5 languages", {"fr-FR"}},
        {"spaces only are missing", {{"en-US", {"a", support}}, {"de-DE", {" \t\u3000", support}}},
         "missing in 1 of 2 languages", {"de-DE"}},
        {"every language empty", {{"ja", {"", ""}}, {"en-US", {"  ", ""}}}, "none, in any language", {"en-US", "ja"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SuggestionTable table = Brain::suggestLinks({{"1", c.links}}, {{"1", "Skyline"}});
        const auto s = find(table, "1", "listing.marketingURL");
        // ASSERT leaves the whole test at once, which keeps s from being read below when a
        // suggestion is expected but absent.
        ASSERT_EQ(s.has_value(), c.fact != nullptr);
        if (!s)
            continue;
        EXPECT_EQ(s->facts, (QList<Brain::Fact>{{"Website link (Marketing URL)", QString::fromUtf8(c.fact), false}}));
        EXPECT_EQ(s->parts, c.parts);
        EXPECT_TRUE(s->subject.isEmpty());
    }

    // The texts that don't vary with the case are checked once, on an app whose only locale lacks
    // the link.
    const auto s = find(Brain::suggestLinks({{"1", {{"en-US", {"", support}}}}}, {{"1", "Skyline"}}), "1",
                        "listing.marketingURL");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, Suggestion::Kind::listing);
    EXPECT_TRUE(s->bestPractice);
    EXPECT_DOUBLE_EQ(s->score, 0.5);
    EXPECT_EQ(s->title, QStringLiteral("Your App Store page has no link to your website"));
    EXPECT_EQ(s->detail, QStringLiteral("The Marketing URL becomes the “App Website” link on your App Store page: a free "
                                        "link from Apple to your site, and a way in for people who find you on the "
                                        "web."));
    EXPECT_EQ(s->next, QStringLiteral("Add this app's own web page as its Marketing URL."));
    EXPECT_EQ(*s->steps, (QStringList{"Open App Store Connect › Skyline › your next version, in each language.",
                                      "Marketing URL: add the address of this app's own page on your website.",
                                      "Submit the version; the links go live with it."}));
}

TEST(LinkRulesTest, NormalizedSupportURL)
{
    const struct {
        const char* url;
        const char* normalized;
    } cases[] = {
        {"https://Example.com/Help/", "example.com/help"},
        {"HTTP://example.com/help", "example.com/help"},
        {" \texample.com/help//", "example.com/help"},
        {"example.com/go?to=https://x", "example.com/go?to=x"},
        {"\nexample.com", "\nexample.com"}, // line breaks are not trimmed
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(normalizedSupportURL(QString::fromUtf8(c.url)), QString::fromUtf8(c.normalized));
    }
}

TEST(LinkRulesTest, SharedSupportURL)
{
    // Apps are counted, not locales: app 1 has the shared link in two languages, yet the total is
    // 3, from apps 1, 2 and 4. App 3 repeats its link too, but within one app that is no sharing.
    const LinksByApp links{
        {"1", {{"en-US", {"https://a.example", "https://Example.com/Help/"}},
               {"de-DE", {"https://a.example", "http://example.com/help"}}}},
        {"2", {{"en-US", {"https://b.example", "example.com/help"}}}},
        // Alone with its URL, used in every language.
        {"3", {{"en-US", {"https://c.example", "https://c.example/support"}},
               {"fr-FR", {"https://c.example", "https://c.example/support"}}}},
        // Its first non-empty one in locale order is the shared one.
        {"4", {{"de-DE", {"https://d.example", ""}}, {"en-GB", {"https://d.example", "example.com/help/"}},
               {"fr-FR", {"https://d.example", "https://d.example/help"}}}},
    };
    // Only app 1 is given a name; app 2 shows below what the steps say without one.
    const SuggestionTable table = Brain::suggestLinks(links, {{"1", "Skyline"}});
    for (const char* app : {"1", "2", "4"}) {
        SCOPED_TRACE(app);
        const auto s = find(table, app, "listing.supportURL");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->title, QStringLiteral("Your support link is the same for 3 apps"));
        EXPECT_EQ(s->facts, (QList<Brain::Fact>{{"Support link (Support URL)",
                                                 "example.com/help, the same for 3 of your apps", false}}));
        EXPECT_TRUE(s->parts.isEmpty());
        EXPECT_TRUE(s->subject.isEmpty());
    }
    // An app with nothing to suggest has no entry at all, rather than an empty list.
    EXPECT_FALSE(table.contains("3"));

    const auto s = find(table, "1", "listing.supportURL");
    EXPECT_EQ(s->detail, QStringLiteral("An app-specific support page looks more trustworthy to people deciding whether "
                                        "to download than one page for all your apps."));
    EXPECT_EQ(s->next, QStringLiteral("Give this app its own support page."));
    EXPECT_EQ(*s->steps, (QStringList{"Open App Store Connect › Skyline › your next version, in each language.",
                                      "Support URL: point it to a page about this app (a help or contact page for "
                                      "it), rather than one page for all apps.",
                                      "Submit the version; the links go live with it."}));
    // Without a known name the step falls back to "your app" in the path.
    EXPECT_TRUE(find(table, "2", "listing.supportURL")->steps->first().contains(QStringLiteral("› your app ›")));
}

TEST(LinkRulesTest, SupportURLsEmptyOnceNormalizedAreNoLink)
{
    const struct {
        const char* name;
        LinksByApp links;
        QStringList flagged;
    } cases[] = {
        {"spaces only",
         {{"1", {{"en-US", {"https://a.example", "   "}}}}, {"2", {{"en-US", {"https://b.example", "\t "}}}}},
         {}},
        {"a bare scheme", {{"1", {{"en-US", {"https://a.example", "https://"}}}},
                           {"2", {{"en-US", {"https://b.example", "http:///"}}}}},
         {}},
        {"a later language's link counts",
         {{"1", {{"de-DE", {"https://a.example", "https://"}}, {"en-US", {"https://a.example", "example.com/help"}}}},
          {"2", {{"en-US", {"https://b.example", "https://example.com/help"}}}}},
         {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SuggestionTable table = Brain::suggestLinks(c.links, {});
        // Collecting the flagged apps and comparing the list once catches both a missing
        // suggestion and one too many.
        QStringList flagged;
        for (const char* app : {"1", "2"}) {
            const auto s = find(table, app, "listing.supportURL");
            if (!s)
                continue;
            flagged.append(app);
            EXPECT_EQ(s->facts, (QList<Brain::Fact>{{"Support link (Support URL)",
                                                     "example.com/help, the same for 2 of your apps", false}}));
        }
        EXPECT_EQ(flagged, c.flagged);
    }
}

TEST(LinkRulesTest, BothProblemsMarketingFirst)
{
    // App 1 has both problems: no marketing URL, and a support URL that differs from that of app 2
    // only by the final slash. App 3 has no locales, so there is none in which a link could be
    // missing.
    const LinksByApp links{
        {"1", {{"en-US", {"", "https://example.com"}}}},
        {"2", {{"en-US", {"https://b.example", "https://example.com/"}}}},
        {"3", {}},
    };
    const SuggestionTable table = Brain::suggestLinks(links, {});
    ASSERT_EQ(table.value("1").size(), 2);
    // The order in the list is checked by index, as find would return either suggestion wherever
    // it stood.
    EXPECT_EQ(table.value("1").at(0).key, QStringLiteral("listing.marketingURL"));
    EXPECT_EQ(table.value("1").at(1).key, QStringLiteral("listing.supportURL"));
    EXPECT_EQ(table.value("2").size(), 1);
    EXPECT_FALSE(table.contains("3"));
}

} // namespace
} // namespace qf
