/*
 * Describes the tools a client can call: name, description, argument schema and hints, as JSON.
 * Small helpers build the schema pieces, tool() puts an entry together, and buildCatalogue() lists
 * the entries in a fixed order. The list is built on the first call of toolCatalogue() and kept
 * from then on. Nothing here runs a tool or checks arguments, so names, allowed values and the
 * defaults quoted in descriptions have to be kept in step with the code that handles the calls.
 */
#include "assistant/ToolCatalogue.h"

#include "connect/ASCClient.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace qf::MCP {

namespace {

using Properties = std::initializer_list<std::pair<QString, QJsonObject>>;

// The smallest schema piece: a JSON Schema type name and a text. The type is read as Latin-1,
// which suits the plain ASCII names used here; descriptions are QStrings because some contain
// characters beyond that, such as "→" and "…".
QJsonObject property(const char* type, const QString& description)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("description"), description}};
}

// A string property limited to listed values. It extends property(), so type and description are
// written the same way, and the enum tells a client exactly which spellings to send.
QJsonObject choice(const QStringList& values, const QString& description)
{
    QJsonObject result = property("string", description);
    result.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return result;
}

// For arguments whose member names can't be listed ahead, such as query parameters or column
// names. additionalProperties states openly that any member is welcome.
QJsonObject openObject(const QString& description)
{
    QJsonObject result = property("object", description);
    result.insert(QStringLiteral("additionalProperties"), true);
    return result;
}

// Wraps the properties of one tool into the object schema of its arguments. The initializer list
// is read within the call and must not be stored, as its elements live no longer than the calling
// expression.
QJsonObject inputSchema(Properties properties, const QStringList& required = {})
{
    QJsonObject byName;
    // A name given twice would keep the later schema. QJsonObject orders its members by key, so
    // the order in which a tool lists its arguments does not reach the client.
    for (const auto& [name, schema] : properties)
        byName.insert(name, schema);
    QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")}, {QStringLiteral("properties"), byName}};
    // Without required arguments the member is left out altogether instead of being sent as an
    // empty array.
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return schema;
}

// Local tools answer from what has already been synced.
enum class Reach { Local, Live }; // Live: reads App Store Connect or the public lookup at call time

// Puts one catalogue entry together. The name is what a client sends back to call the tool, so
// changing it here alone would break the match with the code that handles it.
QJsonObject tool(const char* name, const QString& description, const QJsonObject& schema, Reach reach)
{
    // Each entry gets the read-only hint, without a parameter to turn it off. A tool that changes
    // something could not be added through this helper as it stands.
    QJsonObject annotations{{QStringLiteral("readOnlyHint"), true}};
    // A local tool gets no openWorldHint member at all, rather than one set to false.
    if (reach == Reach::Live)
        annotations.insert(QStringLiteral("openWorldHint"), true);
    return QJsonObject{{QStringLiteral("name"), QLatin1String(name)},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("inputSchema"), schema},
                       {QStringLiteral("annotations"), annotations}};
}

// Shared by the tools that work on exactly one app. Tools that pass nothing here leave app
// optional, and their description or handler has to cover the call without it. As a
// namespace-level object it is set up at program start, so the catalogue must not be asked for
// from another file's static initialisation.
const QStringList requiresApp{QStringLiteral("app")};

// Appends the tools one by one; being a JSON array, the result keeps this order. Defaults are
// stated in the description texts alone, with no "default" member in the schemas, so a client
// learns them by reading and the handler has to apply them.
QJsonArray buildCatalogue()
{
    // Argument names used by several tools, held once so that they are spelled alike everywhere.
    const QString app = QStringLiteral("app");
    const QString days = QStringLiteral("days");
    QJsonArray tools;

    // Takes no arguments, yet still needs a schema: emptyInputSchema() gives an object with no
    // properties.
    tools.append(tool("status",
        QStringLiteral("Whether Quillfen is connected to App Store Connect, its sync status, when it last synced, and "
                       "how many apps it tracks."),
        emptyInputSchema(), Reach::Local));

    // The IDs and names this tool returns are what appProperty() tells a client to use for app in
    // other calls.
    tools.append(tool("apps",
        QStringLiteral("The user's apps: ID, name, first-time downloads and proceeds over the last 30 days (proceeds "
                       "in the user's base currency), store analytics state, open suggestions and the latest "
                       "release."),
        emptyInputSchema(), Reach::Local));

    // Takes a named period instead of a number of days, so it uses choice() and not
    // daysProperty().
    tools.append(tool("portfolio",
        QStringLiteral("The whole portfolio over a period ending on Apple's newest sales day: totals with the period "
                       "before, each app's downloads, proceeds, refunds, rating and top markets, subscriptions, "
                       "money milestones, and recent news."),
        inputSchema({{QStringLiteral("period"),
                      choice({"day", "week", "month", "year"}, QStringLiteral("Default month (30 days)."))}}),
        Reach::Local));

    // With a key, suggestionsTool leaves its results list empty, which is what "without results"
    // promises here. That key needs app is said in the text only; the schema marks neither as
    // required.
    tools.append(tool("suggestions",
        QStringLiteral("What Quillfen suggests changing, strongest first: per suggestion the claim, the evidence, "
                       "next steps, a score, whether it's new, still open or improving, and whether it's best "
                       "practice rather than proven by the user's own numbers. Also the results of earlier fixes. "
                       "Deterministic rules on the user's own data, no AI."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("key"),
                      property("string",
                               QStringLiteral("One suggestion's key (e.g. localization.DE, from an earlier call or "
                                              "the user's copied prompt); then only that suggestion comes back, "
                                              "without results. Needs app."))}}),
        Reach::Local));

    // The limit is a plain integer without bounds in the schema; its default of 10 is text for the
    // client.
    tools.append(tool("releases",
        QStringLiteral("Release timeline with before/after verdicts: first-time downloads per day before vs after "
                       "each version went live, proceeds per day, search impressions and conversion where analytics "
                       "exist, and what changed: store_page_changes (the store page against the release before, "
                       "per field and language) and the user's own note on the version. Also next_version: the "
                       "version being prepared, its changes against the live page and its note. Newest first."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("limit"), property("integer", QStringLiteral("Default 10."))}}),
        Reach::Local));

    // The address is taken from ASCClient, so the text follows the client's own setting. It is
    // read once, when the catalogue is built, and a later change would not show up.
    tools.append(tool("asc_get",
        QStringLiteral("A GET request to the App Store Connect API (") + ASCClient::baseAddress()
            + QStringLiteral(") with the user's key, returning Apple's JSON. Read-only: only GET exists. Paths start "
                             "with /v1/ or /v2/, e.g. /v1/apps, /v1/apps/{id}/appStoreVersions, "
                             "/v1/apps/{id}/customerReviews. For more pages, pass links.next back as path. The key "
                             "usually has Sales and Reports + Developer access, so some resources return 403. Team "
                             "members and invitations (/v1/users, /v1/userInvitations) are refused."),
        inputSchema({{QStringLiteral("path"),
                      property("string",
                               QStringLiteral("API path, optionally with a query string, e.g. /v1/apps?limit=5."))},
                     {QStringLiteral("query"),
                      openObject(QStringLiteral(
                          "Extra query parameters, e.g. {\"filter[platform]\": \"IOS\", \"limit\": 50}."))}},
                    {QStringLiteral("path")}),
        Reach::Live));

    // The report types are a plain string because the description leaves their list open, while
    // frequency is a closed choice. The form of date depends on frequency: MONTHLY goes with a
    // value like 2025-03 and YEARLY with 2025, which one property can explain in words but not
    // enforce.
    tools.append(tool("sales_report",
        QStringLiteral("A Sales and Trends report straight from Apple, as tab-separated text (one row per product, "
                       "country and type). Apple keeps about a year of daily reports; dates are Pacific time and a "
                       "day's report arrives the next day."),
        inputSchema({{QStringLiteral("report_type"),
                      property("string",
                               QStringLiteral("Default SALES. Others: SUBSCRIPTION, SUBSCRIPTION_EVENT, SUBSCRIBER, "
                                              "PRE_ORDER, …"))},
                     {QStringLiteral("report_sub_type"),
                      property("string", QStringLiteral("Default SUMMARY. Others: DETAILED, …"))},
                     {QStringLiteral("frequency"),
                      choice({"DAILY", "WEEKLY", "MONTHLY", "YEARLY"}, QStringLiteral("Default DAILY."))},
                     {QStringLiteral("date"),
                      property("string",
                               QStringLiteral("DAILY yyyy-MM-dd (default yesterday, Pacific), WEEKLY yyyy-MM-dd of "
                                              "a Sunday, MONTHLY yyyy-MM, YEARLY yyyy."))},
                     {QStringLiteral("version"),
                      property("string", QStringLiteral("Report version, e.g. 1_0; Apple's default when left out."))}}),
        Reach::Live));

    // One app is required. Without locale the answer covers every language, so a client after a
    // single text does better to name one.
    tools.append(tool("store_listing",
        QStringLiteral("The store page per language as of Quillfen's last sync: name, subtitle, keywords, "
                       "promotional text, description and What's New for the live version and the version being "
                       "prepared, each with its length against Apple's limit. assets: true also counts screenshots "
                       "and previews per language and display type, read live from App Store Connect."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("locale"), property("string", QStringLiteral("One language, e.g. en-US. Default all."))},
                     {QStringLiteral("assets"),
                      property("boolean",
                               QStringLiteral("Also count screenshots and previews (live; not in demo). Default "
                                              "false."))}},
                    requiresApp),
        Reach::Local));

    // App is optional here, as are the filters. Territory is a two-letter code in this tool, while
    // products and pricing expect three letters; since both are plain strings, the description is
    // what tells a client which to send.
    tools.append(tool("reviews",
        QStringLiteral("Customer reviews Quillfen has synced (the newest 200 per app), newest first, with whether "
                       "the developer replied and the reply. Also counts: total, average, unanswered, unanswered "
                       "1-2 star."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("rating"), property("integer", QStringLiteral("Only this star rating, 1-5."))},
                     {QStringLiteral("max_rating"), property("integer", QStringLiteral("Only this many stars or fewer."))},
                     {QStringLiteral("territory"), property("string", QStringLiteral("Country, ISO alpha-2 like US or DE."))},
                     {QStringLiteral("unanswered_only"), property("boolean", QStringLiteral("Default false."))},
                     {QStringLiteral("limit"),
                      property("integer", QStringLiteral("Reviews returned, default 50, max 200."))}}),
        Reach::Local));

    // The one tool that quotes 90 days; the other tools with a days argument quote 30.
    tools.append(tool("ratings",
        QStringLiteral("App Store rating average and count (star-only ratings included) per app: now, at the start "
                       "of the period, the days it changed, and per country now. Apple keeps no rating history, so "
                       "it starts with Quillfen's first sync."),
        inputSchema({{app, appProperty()}, {days, daysProperty(90)}}), Reach::Local));

    // The order of the values carries no meaning for the schema; the default, app, is named in the
    // text.
    tools.append(tool("sales_summary",
        QStringLiteral("Sales over a period ending on the newest synced day, grouped: first-time downloads (no "
                       "updates or re-downloads), other units (updates, re-downloads, in-app purchases), refunded "
                       "units and proceeds after refunds in the user's base currency, with the same totals for the "
                       "period before. Currencies without a rate are listed in unconverted."),
        inputSchema({{app, appProperty()},
                     {days, daysProperty(30)},
                     {QStringLiteral("group_by"),
                      choice({"app", "country", "product", "version", "day"},
                             QStringLiteral("Default app. product = Apple's title per app and in-app purchase."))},
                     {QStringLiteral("top_n"),
                      property("integer", QStringLiteral("Groups returned, largest proceeds first. Default 50."))}}),
        Reach::Local));

    // These values mirror subscriptionsTool, which falls back to product, passes 30 to
    // daysWindow() and answers anything but product or country with an error. A new grouping has
    // to be added in both places.
    tools.append(tool("subscriptions",
        QStringLiteral("Subscriptions from Apple's Subscription and Subscription Event reports: per product or "
                       "country, active paying subscriptions, free trials, paid offers, billing retry and grace "
                       "period on the newest day and at the period start, estimated monthly recurring proceeds (MRR) "
                       "in the base currency; plus events over the period (new, renewals, conversions, "
                       "cancellations by reason)."),
        inputSchema({{app, appProperty()},
                     {days, daysProperty(30)},
                     {QStringLiteral("group_by"), choice({"product", "country"}, QStringLiteral("Default product."))}}),
        Reach::Local));

    // The grouping by country is called territory here but country in sales_summary and
    // subscriptions, so the values can't be shared between the tools. The text explains how the
    // choice alters the figures, so a client can pick the one that has what it needs.
    tools.append(tool("conversion_funnel",
        QStringLiteral("App Store funnel from Apple's Analytics reports: impressions, product page views and "
                       "first-time downloads over the period, with conversion, split by source (App Store search, "
                       "browse, web referrer, app referrer…) or by country. Needs App Store analytics on (see "
                       "apps)."),
        inputSchema({{app, appProperty()},
                     {days, daysProperty(30)},
                     {QStringLiteral("group_by"),
                      choice({"source", "territory", "none"},
                             QStringLiteral("Default source. By source there are no page views; by territory, "
                                            "conversion is downloads per page view."))}}),
        Reach::Local));

    // Has no group_by: the grouping by version and device is fixed by the tool.
    tools.append(tool("app_usage",
        QStringLiteral("In-app usage from Apple's Analytics reports over the period, per app version: sessions, "
                       "average session length, installs, deletions, crashes and crashes per 1,000 sessions; plus "
                       "first-time downloads per device. Counts only users who share analytics with developers."),
        inputSchema({{app, appProperty()}, {days, daysProperty(30)}}), Reach::Local));

    // Prices are off unless asked for, because they cost one further call per product. Territory
    // matters only together with prices and takes a three-letter code.
    tools.append(tool("products",
        QStringLiteral("In-app purchases and subscriptions as they are in App Store Connect now, every state: "
                       "product ID, type, state, subscription group, period and level, introductory, promotional "
                       "and win-back offers, and with prices: true the current price and proceeds in one territory. "
                       "Read live with the user's key."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("prices"),
                      property("boolean",
                               QStringLiteral("Also read current prices (one call per product). Default false."))},
                     {QStringLiteral("territory"),
                      property("string", QStringLiteral("Territory for prices, ISO alpha-3. Default USA."))}},
                    requiresApp),
        Reach::Live));

    // The likely refusal is explained in the description, so a client can tell a missing role from
    // a broken call and knows that products covers purchase and subscription prices.
    tools.append(tool("pricing",
        QStringLiteral("The app's own price now: base territory, current and scheduled prices with proceeds (in one "
                       "territory, or all), and in which territories it is available. Read live with the user's "
                       "key. Apple refuses this (403) for Quillfen's usual Sales and Reports + Developer key; it "
                       "needs a broader role such as App Manager or Admin. In-app purchase and subscription prices "
                       "are in products."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("territory"),
                      property("string",
                               QStringLiteral("ISO alpha-3 for prices, e.g. USA. Default the base territory and USA; "
                                              "ALL for every territory."))}},
                    requiresApp),
        Reach::Live));

    // Takes nothing but the app, so it shows in one line how a live tool with a required app is
    // declared.
    tools.append(tool("release_status",
        QStringLiteral("Where releases stand now: the newest versions with their App Store state, release type and "
                       "dates, phased release progress (day 1-7, paused), and recent App Review submissions with "
                       "their state. Read live with the user's key."),
        inputSchema({{app, appProperty()}}, requiresApp), Reach::Live));

    // Leaving metric_type out asks for all categories, which is why the choice has no value for
    // "all". Diagnostics are a separate switch.
    tools.append(tool("performance",
        QStringLiteral("Apple's Xcode Organizer metrics per app version (launch time, hangs, memory, disk writes, "
                       "battery, terminations) with Apple's regression insights; diagnostics: true adds the top "
                       "hang, disk-write and launch signatures of the newest builds. Read live with the user's "
                       "key."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("metric_type"),
                      choice({"LAUNCH", "HANG", "MEMORY", "DISK", "BATTERY", "TERMINATION", "ANIMATION"},
                             QStringLiteral("One category. Default all."))},
                     {QStringLiteral("diagnostics"), property("boolean", QStringLiteral("Default false."))}},
                    requiresApp),
        Reach::Live));

    // The text says up front that test results are not available, so a client does not go looking
    // for them in the answer.
    tools.append(tool("marketing_surfaces",
        QStringLiteral("Product page optimization tests (their state and traffic share; Apple doesn't give results "
                       "through the API), custom product pages with their URLs, and in-app events. Read live with "
                       "the user's key."),
        inputSchema({{app, appProperty()}}, requiresApp), Reach::Live));

    // No app argument: the report is chosen by month, region and type. FINANCE_DETAIL goes with
    // region Z1 while the stated default is ZZ, so a client choosing that type has to send region
    // as well.
    tools.append(tool("finance_report",
        QStringLiteral("Apple's Payments and Financial Report for one fiscal month as tab-separated text: what "
                       "Apple actually pays, per region and currency. Needs an App Store Connect key with the "
                       "Finance role, which Quillfen doesn't ask for; with Quillfen's usual key this returns 403 "
                       "and sales_summary is the alternative."),
        inputSchema({{QStringLiteral("month"),
                      property("string",
                               QStringLiteral("Apple fiscal month yyyy-MM. Default last month (a fiscal month's "
                                              "report arrives early the next month)."))},
                     {QStringLiteral("region"),
                      property("string",
                               QStringLiteral("Region code, default ZZ (all regions). FINANCE_DETAIL needs Z1."))},
                     {QStringLiteral("report_type"),
                      choice({"FINANCIAL", "FINANCE_DETAIL"}, QStringLiteral("Default FINANCIAL."))}}),
        Reach::Live));

    // Built ahead of the call because property() has no way to describe the elements of an array.
    // The items member has to be inserted before groupBy is placed in the schema below, since the
    // schema takes a copy.
    QJsonObject groupBy = property(
        "array", QStringLiteral("Column names to group by, e.g. [\"Source Type\"] or [\"Date\", \"Territory\"]. "
                                "Default none: one total row."));
    groupBy.insert(QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}});
    // Report stays optional although the tool is about reports: leaving it out is how a client
    // gets the list of exact names to send next. Column names differ from report to report, so
    // group_by and filters accept any names instead of an enum.
    tools.append(tool("analytics_report",
        QStringLiteral("Any of Apple's Analytics reports for one app, read live and summed the way you ask: e.g. "
                       "App Store Discovery and Engagement Detailed by Page Type or Campaign, App Downloads Standard "
                       "by Platform Version, widget or App Clip usage. Without report (or with an unknown one) it "
                       "lists the reports Apple has for the app. Rows can be filtered by column value and grouped "
                       "by any columns; numeric columns are summed. Needs App Store analytics on (see apps). "
                       "Columns named Unique… are already de-duplicated by Apple and must not be summed across days "
                       "or groups."),
        inputSchema({{app, appProperty()},
                     {QStringLiteral("report"),
                      property("string",
                               QStringLiteral("Report name exactly as listed, e.g. App Downloads Standard. Leave out "
                                              "to list them."))},
                     {QStringLiteral("start"),
                      property("string", QStringLiteral("yyyy-MM-dd. Default 30 days before end."))},
                     {QStringLiteral("end"),
                      property("string", QStringLiteral("yyyy-MM-dd. Default yesterday (Pacific)."))},
                     {QStringLiteral("granularity"),
                      choice({"DAILY", "WEEKLY", "MONTHLY"},
                             QStringLiteral("Default DAILY. WEEKLY or MONTHLY keep rows Apple drops from daily files "
                                            "under its privacy threshold, but Apple doesn't make them for every "
                                            "report (e.g. App Downloads Standard is daily only); the answer says "
                                            "which exist."))},
                     {QStringLiteral("group_by"), groupBy},
                     {QStringLiteral("filters"),
                      openObject(QStringLiteral("Column → value rows must have, e.g. {\"Territory\": \"DE\"}."))},
                     {QStringLiteral("max_rows"),
                      property("integer", QStringLiteral("Groups returned, largest first. Default 200."))}},
                    requiresApp),
        Reach::Live));

    // Has its own ID arguments instead of app, because it also covers apps the user doesn't own.
    // Several IDs go into one comma-separated string, not an array. Bundle ID is the alternative,
    // and as neither is marked required, the descriptions have to explain the choice.
    tools.append(tool("app_lookup",
        QStringLiteral("Any app on the App Store, the user's or a competitor's, from Apple's public lookup (no key, "
                       "nothing of the user's sent): name, developer, price, rating average and count in that "
                       "country, version and its release date, first release, size, category, minimum OS and "
                       "description. Ratings are per country."),
        inputSchema({{QStringLiteral("app_ids"),
                      property("string",
                               QStringLiteral("App Store IDs, comma-separated (up to 20), e.g. 284882215."))},
                     {QStringLiteral("bundle_id"),
                      property("string", QStringLiteral("A bundle ID instead, e.g. com.example.app."))},
                     {QStringLiteral("country"),
                      property("string", QStringLiteral("Storefront, ISO alpha-2. Default us."))}}),
        Reach::Live));

    return tools;
}

} // namespace

// The properties member is present though empty, so a reader of the catalogue finds the same shape
// for tools with and without arguments. Built once and handed out as a copy.
QJsonObject emptyInputSchema()
{
    static const QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                                    {QStringLiteral("properties"), QJsonObject()}};
    return schema;
}

// One shared text, so the tools that take an app describe it alike. Whether the app is required is
// decided per tool, through the list given to inputSchema().
QJsonObject appProperty()
{
    static const QJsonObject app =
        property("string", QStringLiteral("App Store ID or (part of) the app's name, from the apps tool."));
    return app;
}

// Built anew on each call because the text depends on the number: daysProperty(90) ends in
// "Default 90." The number goes into the text and nowhere else, so the handler has to use the same
// one.
QJsonObject daysProperty(int defaultDays)
{
    return property("integer",
                    QStringLiteral("Days ending on the newest day with data. Default %1.").arg(defaultDays));
}

// The static is initialised once, even when first calls come from several threads. Callers get
// their own QJsonArray; Qt shares the data until one of them changes it, so the kept catalogue
// stays as built.
QJsonArray toolCatalogue()
{
    static const QJsonArray catalogue = buildCatalogue();
    return catalogue;
}

} // namespace qf::MCP
