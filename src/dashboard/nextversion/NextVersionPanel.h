#pragma once

#include "derived/Derived.h"
#include "insight/DraftStatus.h"
#include "insight/Suggestion.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace qf {

class DashboardState;

// The app's suggestions a new version's listing can fix: those of its first finding whose rule
// key is a listing key, in their order.
QList<Suggestion> fixableSuggestions(const QList<Finding>& findings, const QString& appleID);

// How many of them the version in preparation fully addresses.
int addressedCount(const QList<Suggestion>& fixable);

// "addressed", "1 of 2 done", "still open"; empty without a draft.
QString draftStatusText(const std::optional<Brain::DraftStatus>& draft);

// Shows the suggestion's card on the Suggestions tab, opened when the version addresses it.
void openSuggestion(DashboardState& state, const QString& appleID, const Suggestion& suggestion);

// The panel's content: how far the version in preparation addresses the fixable suggestions,
// or how to start one.
QWidget* nextVersionSummary(DashboardState& state, const std::optional<NextVersion>& version, int addressed,
                            const QList<Suggestion>& fixable, const QString& appleID, QWidget* parent = nullptr);

// The framed panel for the app from the published value; null when nothing a version can fix
// is open.
QWidget* nextVersionPanel(DashboardState& state, const QString& appleID, QWidget* parent = nullptr);

} // namespace qf
