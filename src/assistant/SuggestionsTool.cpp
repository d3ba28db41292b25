/*
 * Answers the suggestions call from findings and fix results the controller already holds, and
 * computes no suggestion itself. Findings become one entry per app with its suggestions as rows,
 * each joined with its progress by app and key. Results of earlier fixes follow as a flat list,
 * unless a single suggestion was asked for.
 */
#include "assistant/DerivedTools.h"
#include "assistant/StoreReads.h"
#include "assistant/ToolResults.h"
#include "fx/BaseCurrency.h"
#include "insight/FixResults.h"
#include "sync/SyncController.h"

#include <QJsonArray>

#include <algorithm>

namespace qf::MCP {

namespace {

// Writes an explicit null, so the field is present in the row even without a value.
QJsonValue orNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Fields that may be missing are left out of the row rather than set to null, unlike in resultRow.
QJsonObject suggestionRow(const Suggestion& suggestion, const Derived& d, const QString& appleID)
{
    QJsonObject row{
        {QStringLiteral("key"), suggestion.key},
        {QStringLiteral("kind"), kindText(suggestion.kind)},
        {QStringLiteral("title"), suggestion.title},
        {QStringLiteral("evidence"), suggestion.detail},
        {QStringLiteral("score"), money(suggestion.score)},
        {QStringLiteral("best_practice"), suggestion.bestPractice},
    };
    // A row has either steps or next_step, so a reader has to expect both shapes.
    if (suggestion.steps)
        row.insert(QStringLiteral("steps"), QJsonArray::fromStringList(*suggestion.steps));
    else
        row.insert(QStringLiteral("next_step"), suggestion.next);
    if (suggestion.alternative)
        row.insert(QStringLiteral("alternative"), *suggestion.alternative);
    if (const auto& options = suggestion.options) {
        QJsonArray choices;
        for (const Brain::Options::Option& option : options->options) {
            QJsonObject choice{{QStringLiteral("title"), option.title}, {QStringLiteral("fits"), option.fits}};
            if (option.how)
                choice.insert(QStringLiteral("how"), *option.how);
            choices.append(choice);
        }
        row.insert(QStringLiteral("options"), choices);
        // The figure is part of the options, so a suggestion without options has none. The number
        // "12" with the caption "countries" gives "12 countries"; without a caption it stays "12".
        if (options->number) {
            row.insert(QStringLiteral("figure"),
                       options->caption ? *options->number + QLatin1Char(' ') + *options->caption : *options->number);
        }
    }
    if (!suggestion.subject.isEmpty())
        row.insert(QStringLiteral("countries"), QJsonArray::fromStringList(suggestion.subject));
    // Progress is stored under the App Store ID and the key joined by a bar, for example
    // "123|listing.change". Without an entry the row has no progress field.
    const auto progress = d.progress.constFind(appleID + QLatin1Char('|') + suggestion.key);
    if (progress != d.progress.cend())
        row.insert(QStringLiteral("progress"), rawValue(progress->status));
    return row;
}

QJsonObject resultRow(const QString& appleID, const QString& name, const Brain::FixResult& result)
{
    return QJsonObject{
        {QStringLiteral("app_id"), appleID},
        {QStringLiteral("name"), name},
        {QStringLiteral("title"), result.title},
        {QStringLiteral("day"), result.day},
        {QStringLiteral("version"), orNull(result.version)},
        {QStringLiteral("how"), Brain::resolutionText(result.how)},
        {QStringLiteral("result"), orNull(result.line)},
        {QStringLiteral("comparable_on"), orNull(result.lands)},
    };
}

} // namespace

// Either filter may be absent. Returns the bare object, not wrapped by jsonResult as
// subscriptionsTool does.
QJsonObject suggestionsTool(const std::optional<QString>& appleID, const std::optional<QString>& key,
                            SyncController& controller)
{
    const Derived& d = controller.d();
    const QMap<QString, QString> names = controller.appNames();

    QJsonArray apps;
    for (const Finding& finding : d.findings) {
        if (appleID && finding.appleID != *appleID)
            continue;
        QJsonArray rows;
        for (const Suggestion& suggestion : finding.suggestions) {
            if (!key || suggestion.key == *key)
                rows.append(suggestionRow(suggestion, d, finding.appleID));
        }
        // Appended even when no suggestion matched the key, so an app with a finding shows up with
        // an empty list.
        apps.append(QJsonObject{
            {QStringLiteral("app_id"), finding.appleID},
            {QStringLiteral("name"), appLabel(names, finding.appleID)},
            {QStringLiteral("suggestions"), rows},
        });
    }

    // One suggestion asked for: no results. Apps in App Store ID order, so the answer is stable.
    QJsonArray results;
    if (!key) {
        QStringList resultApps = d.results.keys();
        // IDs are sorted as text, so "10" comes before "9".
        std::sort(resultApps.begin(), resultApps.end());
        for (const QString& app : resultApps) {
            if (appleID && app != *appleID)
                continue;
            // The app's results keep their stored order.
            for (const Brain::FixResult& result : d.results.value(app))
                results.append(resultRow(app, appLabel(names, app), result));
        }
    }
    return QJsonObject{
        {QStringLiteral("currency"), preferredBaseCurrency()},
        {QStringLiteral("apps"), apps},
        {QStringLiteral("results"), results},
    };
}

} // namespace qf::MCP
