/*
 * Converts the listing tables into the containers the rules take, replacing each listing struct by
 * a plain pair. One template walks app and locale, and a small function per struct decides which
 * field comes first.
 */
#include "derived/RuleInputs.h"

namespace qf {

namespace {

// app → locale → value, each value turned into a pair.
template <class In, class Pair>
QMap<QString, QMap<QString, Pair>> pairsOf(const QMap<QString, QMap<QString, In>>& table, Pair (*pair)(const In&))
{
    QMap<QString, QMap<QString, Pair>> out;
    for (auto app = table.cbegin(); app != table.cend(); ++app) {
        // Creates the app's entry even if it has no locales, so both tables hold the same apps.
        QMap<QString, Pair>& locales = out[app.key()];
        for (auto it = app->cbegin(); it != app->cend(); ++it)
            locales.insert(it.key(), pair(it.value()));
    }
    return out;
}

// The order is a contract with the rules, as a pair has no field names: swapping the two strings
// would still compile.
std::pair<QString, QString> namePair(const StoreName& name)
{
    return {name.name, name.subtitle};
}

std::pair<QString, QString> textPair(const ListingText& text)
{
    return {text.description, text.promo};
}

std::pair<QString, QString> linkPair(const ListingLinks& links)
{
    return {links.marketing, links.support};
}

} // namespace

StoreInfoByApp storeInfoOf(const LocaleNames& names)
{
    return pairsOf(names, namePair);
}

TextsByApp textsOf(const LocaleTexts& texts)
{
    return pairsOf(texts, textPair);
}

LinksByApp linksByAppOf(const LocaleLinks& links)
{
    return pairsOf(links, linkPair);
}

QHash<QString, QSet<QString>> languagesByAppOf(const AppLanguages& languages)
{
    QHash<QString, QSet<QString>> out;
    for (auto it = languages.cbegin(); it != languages.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace qf
