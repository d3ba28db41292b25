/*
 * Turns a Derived value into one QJsonObject, reading it without changing it. Small converters in
 * the unnamed namespace each handle one type, and keyed and listed apply such a converter to every
 * entry of a map or a list; they nest, so a map of lists of records is keyed around listed around
 * a record converter. derivedToJson calls them field by field and is the only function visible
 * outside. A stable result rests on QJsonObject holding its keys sorted, while a QJsonArray keeps
 * the order it is given, so keys taken from a map or set are sorted before they become an array.
 * No state is shared between the converters.
 */
#include "DerivedJson.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace qf {

namespace {

// A text that isn't set becomes JSON null, while one that is set but empty becomes "", so the two
// stay apart in the output. Both branches are wrapped in QJsonValue to give the conditional one
// type.
QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Keeps the order and the duplicates of the list; an empty list gives [], not null. A caller whose
// list comes from an unordered container has to sort it first.
QJsonArray texts(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// Any keyed container, written key by key in sorted order.
template <class Map, class Write>
QJsonObject keyed(const Map& map, Write write)
{
    QJsonObject object;
    // The walk may follow hash order, because QJsonObject sorts by key on insertion: "b" then "a"
    // still prints "a" first. Keys have to be strings, and inserting a key a second time replaces
    // its earlier value.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), write(it.value()));
    return object;
}

// The item type is deduced from the list, and write may be a lambda or one of the converters here
// passed by name. Passing by name works only while that name has a single overload; a second
// function called milestone, for example, would make the calls that pass it ambiguous.
template <class T, class Write>
QJsonArray listed(const QList<T>& list, Write write)
{
    QJsonArray array;
    for (const T& item : list)
        array.append(write(item));
    return array;
}

QJsonObject dayTable(const DayTable& table)
{
    return keyed(table, [](qint64 count) { return QJsonValue(count); });
}

QJsonObject strings(const QMap<QString, QString>& map)
{
    return keyed(map, [](const QString& text) { return QJsonValue(text); });
}

// Shared by the goals and the journey lists, so a key added here shows up in both. A milestone
// that hasn't been reached prints "reached" as null and keeps the key.
QJsonObject milestone(const Milestone& m)
{
    return {{"id", m.id}, {"title", m.title}, {"reached", optionalText(m.reached)}};
}

QJsonObject goals(const Goals& g)
{
    return {{"reached", listed(g.reached, milestone)}, {"next", listed(g.next, milestone)}};
}

// Before and after are written as the text the metric's own render makes of them, not as raw
// values. Two values that render alike therefore print alike, even if they differ underneath.
QJsonObject comparison(const Brain::Comparison& c)
{
    return {{"beforeLabel", c.beforeLabel},
            {"afterLabel", c.afterLabel},
            {"metrics", listed(c.metrics, [](const Brain::Comparison::Metric& m) {
                 return QJsonObject{{"label", m.label},
                                    {"before", m.render(m.before)},
                                    {"after", m.render(m.after)},
                                    {"higherIsBetter", m.higherIsBetter}};
             })}};
}

// Returns QJsonValue and not QJsonObject, so that the choice between a subtitle and an empty
// QJsonValue() in suggestion has the same type on both sides.
QJsonValue searchField(const Brain::SearchField& f)
{
    return QJsonObject{{"limit", f.limit},
                       {"text", f.text},
                       {"repeated", texts(f.repeated)},
                       {"doubled", texts(f.doubled)},
                       {"junk", f.junk}};
}

QJsonObject assetState(const Brain::AssetState& a)
{
    using Kind = Brain::AssetState::Kind;
    // Every kind other than borrowed and own prints as "none", so a new enumerator needs a branch
    // of its own here to be told apart. "from" and "sameLanguage" are written whatever the kind
    // is.
    const char* kind = a.kind == Kind::borrowed ? "borrowed" : a.kind == Kind::own ? "own" : "none";
    return {{"kind", kind}, {"from", a.from}, {"sameLanguage", a.sameLanguage}};
}

// Writes the fields that every suggestion has, then adds a key for each optional part that is set.
// An unset part leaves its key out, unlike the optional texts inside the parts, which print null.
// A part that is set but empty still shows: steps holding an empty list gives "steps": [], and
// steps not set gives no "steps" at all.
QJsonObject suggestion(const Suggestion& s)
{
    QJsonObject object{{"kind", kindText(s.kind)}, {"key", s.key},          {"title", s.title},
                       {"detail", s.detail},       {"next", s.next},        {"score", s.score},
                       {"bestPractice", s.bestPractice}, {"subject", texts(s.subject)}, {"parts", texts(s.parts)}};
    if (s.steps)
        object.insert("steps", texts(*s.steps));
    if (s.alternative)
        object.insert("alternative", *s.alternative);
    if (s.markets) {
        object.insert("markets", listed(*s.markets, [](const Brain::Market& m) {
                          return QJsonObject{{"code", m.code},     {"country", m.country},   {"downloads", m.downloads},
                                             {"share", m.share},   {"language", m.language}, {"covered", m.covered}};
                      }));
    }
    if (s.reviews) {
        object.insert("reviews", listed(*s.reviews, [](const Brain::ReviewLine& r) {
                          return QJsonObject{{"stars", r.stars}, {"title", r.title}, {"body", r.body},
                                             {"country", r.country}, {"day", r.day}};
                      }));
    }
    // The part and the list inside it share a name, so the choices end up at "options" within
    // "options", next to the number and caption that belong to the whole group.
    if (s.options) {
        object.insert("options", QJsonObject{{"number", optionalText(s.options->number)},
                                             {"caption", optionalText(s.options->caption)},
                                             {"options", listed(s.options->options, [](const Brain::Options::Option& o) {
                                                  return QJsonObject{{"id", o.id}, {"title", o.title},
                                                                     {"fits", o.fits}, {"how", optionalText(o.how)}};
                                              })}});
    }
    if (s.comparison)
        object.insert("comparison", comparison(*s.comparison));
    if (s.ratingGap) {
        object.insert("ratingGap", QJsonObject{{"downloads", s.ratingGap->downloads},
                                               {"ratings", s.ratingGap->ratings},
                                               {"average", s.ratingGap->average}});
    }
    if (s.draft) {
        object.insert("draft", QJsonObject{{"version", s.draft->version}, {"state", s.draft->state},
                                           {"left", s.draft->left},       {"of", s.draft->of},
                                           {"open", texts(s.draft->open)}});
    }
    if (s.facts) {
        object.insert("facts", listed(*s.facts, [](const Brain::Fact& f) {
                          return QJsonObject{{"label", f.label}, {"value", f.value}, {"ok", f.ok}};
                      }));
    }
    // The subtitle is optional and prints null when it isn't set, while the keywords field is
    // always an object. Both go through searchField and so have the same keys.
    if (s.search) {
        object.insert("search", listed(*s.search, [](const Brain::SearchLanguage& l) {
                          return QJsonObject{{"locale", l.locale},
                                             {"name", l.name},
                                             {"country", optionalText(l.country)},
                                             {"downloads", l.downloads},
                                             {"subtitle", l.subtitle ? searchField(*l.subtitle) : QJsonValue()},
                                             {"keywords", searchField(l.keywords)},
                                             {"perWord", l.perWord}};
                      }));
    }
    // The comparison inside a change uses the same converter as the suggestion's own "comparison",
    // so both have the same shape at different depths.
    if (s.change) {
        object.insert("change", QJsonObject{{"version", s.change->version},
                                            {"previous", s.change->previous},
                                            {"comparison", comparison(s.change->comparison)},
                                            {"languages", listed(s.change->languages, [](const Brain::ListingChange::Language& l) {
                                                 return QJsonObject{{"title", l.title},     {"name", l.name},
                                                                    {"removed", texts(l.removed)},
                                                                    {"added", texts(l.added)}, {"locale", l.locale}};
                                             })}});
    }
    // Two lists deep: each overlap holds a language and its stores, and each store holds its
    // shared and own words. Stores and words keep the order of their lists.
    if (s.overlaps) {
        object.insert("overlaps", listed(*s.overlaps, [](const Brain::KeywordOverlap& o) {
                          return QJsonObject{{"language", o.language},
                                             {"stores", listed(o.stores, [](const Brain::KeywordOverlap::Store& t) {
                                                  return QJsonObject{{"name", t.name},     {"downloads", t.downloads},
                                                                     {"twin", t.twin},     {"shared", texts(t.shared)},
                                                                     {"own", texts(t.own)}, {"locale", t.locale}};
                                              })}};
                      }));
    }
    if (s.stores) {
        object.insert("stores", listed(*s.stores, [](const Brain::StoreAssets& a) {
                          return QJsonObject{{"name", a.name},
                                             {"downloads", a.downloads},
                                             {"iphone", assetState(a.iphone)},
                                             {"ipad", assetState(a.ipad)},
                                             {"video", assetState(a.video)}};
                      }));
    }
    return object;
}

// Serves both the findings and the detected lists, which therefore print in the same shape and can
// be compared entry by entry.
QJsonArray findings(const QList<Finding>& list)
{
    return listed(list, [](const Finding& f) {
        return QJsonObject{{"appleID", f.appleID}, {"suggestions", listed(f.suggestions, suggestion)}};
    });
}

QJsonObject newsItem(const NewsItem& item)
{
    return {{"id", item.id},
            {"kind", rawValue(item.kind)},
            {"text", item.text},
            {"appleID", optionalText(item.appleID)},
            {"tab", item.tab ? QJsonValue(rawValue(*item.tab)) : QJsonValue(QJsonValue::Null)}};
}

// Takes a pointer-like holder of rows and counts them without printing them. A null holder and an
// empty container both give 0, so the output doesn't tell them apart.
QJsonValue rowCount(const auto& rows)
{
    return qint64(rows ? rows->size() : 0);
}

// A release-keyed map of other subsystems' values: how many releases have one, and which.
template <class Map>
QJsonObject releases(const Map& map)
{
    QStringList keys = map.keys();
    // The keys go into an array, which QJsonObject's sorting doesn't reach, so a hash would
    // otherwise list them in an order that can change from run to run. Keys "b" and "a" give
    // {"releases": ["a", "b"], "size": 2}.
    keys.sort();
    return {{"size", qint64(keys.size())}, {"releases", texts(keys)}};
}

// changeCount and summary are worked out by the diff's own methods at the time of the call; the
// rest are its stored fields. Used for versionDiffs and releaseDiffs alike.
QJsonObject versionDiff(const Brain::VersionDiff& diff)
{
    return {{"changeCount", diff.changeCount()},
            {"summary", diff.summary()},
            {"added", texts(diff.added)},
            {"removed", texts(diff.removed)},
            {"unchanged", texts(diff.unchanged)},
            {"languages", diff.languages}};
}

} // namespace

QJsonObject derivedToJson(const Derived& d)
{
    // The order of the inserts below has no effect on the output, so a new field can go in
    // anywhere. Its key has to be unused, since inserting an existing key silently replaces what
    // was there.
    QJsonObject out;
    out.insert("demo", d.demo);
    out.insert("base", d.base);
    out.insert("analyticsState", strings(d.analyticsState));
    out.insert("analyticsOffSince", strings(d.analyticsOffSince));
    out.insert("events", listed(d.events, [](const ReleaseEvent& e) {
                   return QJsonObject{{"id", e.id},           {"appleID", e.appleID},         {"version", e.version},
                                      {"liveDay", e.liveDay}, {"afterDays", e.afterDays}, {"verdict", rawValue(e.verdict)}};
               }));
    out.insert("downloads", keyed(d.downloads, dayTable));
    // keyed needs string keys and these are enum values, so the loop converts each with rawValue.
    // Two enum values with the same raw value would overwrite one another. Of the apps only the
    // number is written.
    QJsonObject overviews;
    for (auto it = d.overviews.cbegin(); it != d.overviews.cend(); ++it)
        overviews.insert(rawValue(it.key()), QJsonObject{{"periodLabel", it->periodLabel}, {"apps", it->apps.size()}});
    out.insert("overviews", overviews);
    // The collections print as sizes. For devices, referrers, channels and markets, null means
    // there is no value, while 0 means there is one with a total of 0 or an empty list.
    out.insert("lifetime", keyed(d.lifetime, [](const Lifetime& l) {
                   return QJsonObject{{"firstDay", l.firstDay},         {"downloads", l.downloads},
                                      {"installs", l.installs},         {"proceeds", l.proceeds},
                                      {"daily", l.daily.size()},        {"countries", l.countries.size()},
                                      {"sources", l.sources.size()},    {"subscriptions", l.subscriptions.size()},
                                      {"analyticsSince", optionalText(l.analyticsSince)},
                                      {"devices", l.devices ? QJsonValue(l.devices->total) : QJsonValue()},
                                      {"referrers", l.referrers ? QJsonValue(l.referrers->list.size()) : QJsonValue()},
                                      {"channels", l.channels ? QJsonValue(l.channels->list.size()) : QJsonValue()},
                                      {"markets", l.markets ? QJsonValue(l.markets->products.size()) : QJsonValue()}};
               }));
    // Enum keys again at the outer level, hence the loop; the inner maps have string keys and go
    // through keyed.
    QJsonObject orders;
    for (auto it = d.orderValues.cbegin(); it != d.orderValues.cend(); ++it)
        orders.insert(rawValue(it.key()), keyed(it.value(), [](double v) { return QJsonValue(v); }));
    out.insert("orderValues", orders);
    out.insert("products", keyed(d.products, [](const AppProducts& p) {
                   return QJsonObject{{"since", p.since},
                                      {"list", listed(p.list, [](const ProductSales& s) {
                                           return QJsonObject{{"id", s.id}, {"units", s.units}, {"proceeds", s.proceeds}};
                                       })},
                                      {"unconverted", texts(p.unconverted)}};
               }));
    out.insert("productsPending", d.productsPending);
    out.insert("milestones", goals(d.milestones));
    out.insert("appMilestones", keyed(d.appMilestones, goals));
    // The lambda is needed because keyed passes its converter one argument, and listed takes two.
    out.insert("journey", keyed(d.journey, [](const QList<Milestone>& list) { return listed(list, milestone); }));
    out.insert("ladders", keyed(d.ladders, [](const QList<Brain::JourneyLadder>& list) {
                   return listed(list, [](const Brain::JourneyLadder& l) {
                       return QJsonObject{{"kind", l.id()}, {"total", l.total}, {"steps", l.steps.size()}};
                   });
               }));
    out.insert("findings", findings(d.findings));
    out.insert("detected", findings(d.detected));
    // Copied into a list so that it can be sorted: the array would otherwise keep the container's
    // iteration order, which for a hashed set varies between processes.
    QStringList dismissed(d.dismissed.cbegin(), d.dismissed.cend());
    dismissed.sort();
    out.insert("dismissed", texts(dismissed));
    // Qt::ISODate writes no fraction of a second, and an invalid date gives an empty string.
    out.insert("progress", keyed(d.progress, [](const SuggestionProgressEntry& p) {
                   return QJsonObject{{"status", rawValue(p.status)}, {"since", p.since.toString(Qt::ISODate)}};
               }));
    // For these seven maps only the keys and their number are printed. A release that appears or
    // goes away changes the output; a different value under the same release doesn't.
    out.insert("deviceMix", releases(d.deviceMix));
    out.insert("referrers", releases(d.referrers));
    out.insert("channels", releases(d.channels));
    out.insert("usage", releases(d.usage));
    out.insert("usageCompare", releases(d.usageCompare));
    out.insert("firstWeek", releases(d.firstWeek));
    out.insert("subscriptions", releases(d.subscriptions));
    out.insert("versionMoments", listed(d.versionMoments, [](const VersionMoment& m) {
                   return QJsonObject{{"id", m.id}, {"appleID", m.appleID}, {"text", m.text}, {"waitsOnYou", m.waitsOnYou}};
               }));
    out.insert("news", listed(d.news, newsItem));
    out.insert("attention", listed(d.attention, newsItem));
    out.insert("dayWhy", optionalText(d.dayWhy));
    out.insert("nextVersion", keyed(d.nextVersion, [](const NextVersion& v) {
                   return QJsonObject{{"version", v.version}, {"state", v.state}, {"id", v.id}};
               }));
    out.insert("versionDiffs", keyed(d.versionDiffs, versionDiff));
    out.insert("releaseDiffs", keyed(d.releaseDiffs, versionDiff));
    // Each stray is reduced to its sentence, so a difference that the sentence doesn't mention
    // stays invisible here.
    out.insert("strays", keyed(d.strays, [](const QList<Brain::Stray>& list) {
                   return listed(list, [](const Brain::Stray& s) { return QJsonValue(s.sentence()); });
               }));
    out.insert("results", keyed(d.results, [](const QList<Brain::FixResult>& list) {
                   return listed(list, [](const Brain::FixResult& r) {
                       return QJsonObject{{"title", r.title},
                                          {"day", r.day},
                                          {"version", optionalText(r.version)},
                                          {"shortText", optionalText(r.shortText)}};
                   });
               }));
    out.insert("subjects", keyed(d.subjects, [](const QStringList& list) { return texts(list); }));
    // Three levels of objects: the outer key, the country, then the day table. The inner QHash has
    // no fixed order, but each level becomes a QJsonObject and so comes out sorted.
    out.insert("countryDaily", keyed(d.countryDaily, [](const QHash<QString, DayTable>& countries) {
                   return keyed(countries, dayTable);
               }));
    // The territories are sorted as object keys, while the texts under each keep the order of
    // their list.
    out.insert("priceChanges", keyed(d.priceChanges, [](const QHash<QString, QStringList>& territories) {
                   return keyed(territories, texts);
               }));
    // Only row counts are written. monetized is a plain container and gives its size directly; the
    // others go through rowCount because they may be null.
    out.insert("fixInputs", QJsonObject{{"sales", rowCount(d.fixInputs.sales)},
                                        {"events", rowCount(d.fixInputs.events)},
                                        {"ratings", rowCount(d.fixInputs.ratings)},
                                        {"reviews", rowCount(d.fixInputs.reviews)},
                                        {"monetized", d.fixInputs.monetized.size()},
                                        {"breakdowns", rowCount(d.fixInputs.breakdowns)}});
    out.insert("liveSeen", strings(d.liveSeen));
    return out;
}

} // namespace qf
