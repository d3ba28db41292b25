#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qf {

class ASCClient;
class ModelContext;
class Settings;

// Settings keys written by the app-info phase, each a dictionary keyed by Apple ID.
inline constexpr char kAppCategoriesKey[] = "appCategories";     // (primary id, secondary id)
inline constexpr char kCategoryHistoryKey[] = "categoryHistory"; // [(day, primary, secondary)], oldest first
inline constexpr char kDraftCategoriesKey[] = "draftCategories"; // (primary id, secondary id)
inline constexpr char kDraftTitlesKey[] = "draftTitles";         // locale → (name, subtitle)

// (primary category id, secondary category id); an absent category is "".
using CategoryPair = QStringList;
using CategoriesByApp = QMap<QString, CategoryPair>;
using CategoryHistory = QMap<QString, QList<QStringList>>;
using DraftTitles = QMap<QString, QMap<QString, QStringList>>;

// Each reader gives an empty dictionary when the key is missing or holds another shape.
CategoriesByApp readAppCategories(const Settings& settings);
CategoriesByApp readDraftCategories(const Settings& settings);
CategoryHistory readCategoryHistory(const Settings& settings);
DraftTitles readDraftTitles(const Settings& settings);

// The app infos of one app: the live categories and their history, AppInfoSnapshot rows when
// the live name or subtitle of a locale changed, and what is being prepared. Rows go into
// `context` unsaved; settings keys are set one by one as they change (the caller syncs them).
// Throws what ASCClient::getPage and the store throw; keys already set stay set.
void fetchAppInfos(const QString& appleID, const ASCClient& client, ModelContext& context, Settings& settings);

} // namespace qf
