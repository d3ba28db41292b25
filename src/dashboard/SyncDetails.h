#pragma once

#include "platform/Locale.h"
#include "sync/SyncStep.h"
#include "ui/theme/Palette.h"

#include <QList>
#include <QString>

namespace qf {

class SyncController;

// What the sync footer and its details say, worked out from the controller each time they are
// shown. Times read against the clock, in the process's time zone.

// One line of the details: a check or a warning, a title and a sentence.
struct DetailLine
{
    bool ok = true;
    QString title;
    QString detail;
    bool indented = false; // a step of the full sync, under its line

    friend bool operator==(const DetailLine&, const DetailLine&) = default;
};

struct SyncDetails
{
    QString title;
    QString note; // the line under the title; empty when there is none
    bool noteIsFailure = false;
    bool divider = false; // between the header and the lines
    QList<DetailLine> lines;
    bool lowerBlock = false; // the next check and the full sync button; never in a demo
    QString nextCheck;       // empty when there is no next check to tell
    bool canSyncNow = false;
};

// The steps of the last full sync, then the exchange-rate step.
QList<SyncStep> allSteps(const SyncController& sync);
// Failed steps and problems of the last quick update.
int issueCount(const SyncController& sync);

// The footer's one line. `screenshots` stands for a run started to take screenshots.
QString statusLine(const SyncController& sync, bool screenshots, const icu::Locale& locale = userLocale());
PaletteColor statusDotColor(const SyncController& sync);

SyncDetails syncDetails(SyncController& sync, const icu::Locale& locale = userLocale());

// "Took 2m 5s".
QString tookText(double seconds, const icu::Locale& locale = userLocale());

// How a detail line reads aloud: "Sales, issue: Couldn't read the report."
QString detailLineAccessibleName(bool ok, const QString& title, const QString& detail);

inline const QString& fullSyncNowText()
{
    static const QString text = QStringLiteral("Full sync now · about 2 min");
    return text;
}

} // namespace qf
