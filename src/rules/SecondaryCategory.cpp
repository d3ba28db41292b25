/*
 * Suggests a secondary category for apps that have a primary one and an empty second slot. It
 * makes one pass over the apps, and those that don't qualify get no entry in the result.
 */
#include "rules/SecondaryCategory.h"

#include "rules/ListingPage.h"

namespace qf::Brain {

QMap<QString, Suggestion> suggestSecondaryCategory(const QMap<QString, QStringList>& categoriesByApp,
                                                   const QMap<QString, QString>& appNames)
{
    QMap<QString, Suggestion> result;
    for (auto app = categoriesByApp.cbegin(); app != categoriesByApp.cend(); ++app) {
        const QStringList& categories = app.value();
        // The size is tested first, so both at() calls stay in range. A list that doesn't have
        // exactly two entries is skipped, as is an app without a primary category or with both
        // set.
        if (categories.size() != 2 || categories.at(0).isEmpty() || !categories.at(1).isEmpty())
            continue;
        // The display name is used in both the steps and the facts.
        const QString primary = categoryName(categories.at(0));
        Suggestion suggestion;
        suggestion.kind = Suggestion::Kind::listing;
        suggestion.key = QStringLiteral("listing.secondaryCategory");
        suggestion.bestPractice = true;
        // The same for every app, as nothing here measures how much the category would bring.
        suggestion.score = 0.3;
        suggestion.title = QStringLiteral("Your app has no secondary category");
        suggestion.detail = QStringLiteral("Besides its main category, an app can have a second one where people "
                                           "browsing the App Store also find it. It costs nothing and changes nothing "
                                           "on your page.");
        suggestion.next = QStringLiteral("Pick a secondary category close to what the app does.");
        // An app missing from appNames is called "your app" in the step.
        suggestion.steps = QStringList{
            QStringLiteral("Open App Store Connect › ") + appNames.value(app.key(), QStringLiteral("your app"))
                + QStringLiteral(" › App Information."),
            QStringLiteral("Under Secondary Category, choose the next closest category to ") + primary
                + QLatin1Char('.'),
            QStringLiteral("Save; if App Store Connect asks for it, it goes live with your next version."),
        };
        suggestion.facts = QList<Fact>{
            {QStringLiteral("Primary category"), primary, true},
            {QStringLiteral("Secondary category"), QStringLiteral("none"), false},
        };
        result.insert(app.key(), std::move(suggestion));
    }
    return result;
}

} // namespace qf::Brain
