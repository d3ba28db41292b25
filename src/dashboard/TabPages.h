#pragma once

#include "insight/InsightTypes.h"
#include "insight/Navigation.h"
#include "insight/Suggestion.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qf {

class CardViewState;
class DashboardState;

// What an app's tab page is made from.
struct TabPageInputs
{
    DashboardState& state;
    QString appleID;
    QList<ReleaseEvent> events;        // the app's, in the derived value's order
    std::optional<Finding> finding;
    std::optional<ReleaseEvent> picked; // the release the strip shows
    // A page lists its suggestion cards here by rule key, so that a focused card can be found.
    std::function<void(const QString& ruleKey, QWidget* card)> registerCard;
    // What the user did on the Suggestions page's cards, kept across its rebuilds; may be null.
    CardViewState* cardViews = nullptr;
    // The page shows at its top (another app or tab, or new data while at the top), so what lies
    // below the first screen may follow once the top shows.
    bool opensAtTop = false;
};

// The page of one tab. The release tabs expect a picked release.
QWidget* tabPage(AppTab tab, const TabPageInputs& inputs, QWidget* parent = nullptr);

// The strip of the app's releases above the four release tabs.
QWidget* releaseStrip(const TabPageInputs& inputs, QWidget* parent = nullptr);

} // namespace qf
