#pragma once

#include "ui/theme/Palette.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace qf {

class SyncController;

// What the App Store Connect pane says about syncing: the line beside the dot, the dot's
// colour, whether the progress bar shows below, and the failure text below it.
struct ConnectStatus
{
    QString text;
    PaletteColor dot = PaletteColor::teal;
    bool bar = false;
    std::optional<QString> failure;

    friend bool operator==(const ConnectStatus&, const ConnectStatus&) = default;
};

ConnectStatus connectStatus(const SyncController& sync, const icu::Locale& locale, const icu::TimeZone& zone,
                            const QDateTime& now);
ConnectStatus connectStatus(const SyncController& sync); // the user's locale and zone, the clock

// How far store analytics are on across the apps: the counted words joined by " · ", and
// whether any app is off, so that "Turn on…" follows. Nothing while no state is known.
struct AnalyticsLine
{
    QString text;
    bool turnOn = false;

    friend bool operator==(const AnalyticsLine&, const AnalyticsLine&) = default;
};

std::optional<AnalyticsLine> analyticsLine(const QMap<QString, QString>& analyticsState);

} // namespace qf
