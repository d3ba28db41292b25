#pragma once

#include "derived/Derived.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace qf {

// What the dashboard hands the overview page from the published derived value and the store.
struct OverviewInputs
{
    QMap<Period, PortfolioOverview> overviews;
    Rows<TrackedApp> apps;
    QList<Finding> findings; // after the user's dismissals
    QHash<QString, Lifetime> lifetime;
    Goals milestones; // the portfolio's
    QHash<QString, int> newSuggestions; // app → suggestions changed since the app was last opened
    QHash<QString, QList<Brain::FixResult>> results;
    Rows<CustomerReview> reviews;
    QMap<QString, SuggestionProgressEntry> progress; // suggestion key → progress
    std::optional<QString> dayWhy;
    QList<VersionMoment> moments;
    QMap<QString, QString> analyticsOff; // app → the day its store analytics went off
    bool demo = false;
};

// Per day key, every app's first-time downloads and proceeds added up.
using PortfolioDaily = QMap<QString, DayTotals>;

PortfolioDaily portfolioDaily(const QHash<QString, Lifetime>& lifetime);

// The latest day with data; nothing without data.
std::optional<QString> latestDay(const PortfolioDaily& daily);

// The stored app's name, or "an app".
QString appName(const Rows<TrackedApp>& apps, const QString& appleID);

} // namespace qf
