#pragma once

#include "derived/Derived.h"
#include "platform/Locale.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <unicode/locid.h>

class QGridLayout;
class QWidget;

namespace qf {

class DashboardState;

// One release in the USAGE table: its version, its period and six cells.
struct UsageRow
{
    QString id;
    QString version;
    bool picked = false;  // its version button is disabled
    QString period;       // "<live date> – <to date>", empty without an entry
    bool hasUsage = false; // without, the cells are dashes in secondary ink
    QStringList cells;    // sessions, time per session, installs, deletions, crashes, crash rate

    friend bool operator==(const UsageRow&, const UsageRow&) = default;
};

// withYear: whether the table's periods show their years; by default when this row's days need them.
UsageRow usageRowModel(const ReleaseEvent& event, const QString& pickedID, const std::optional<ReleaseUsage>& entry,
                       const icu::Locale& locale = userLocale(), std::optional<bool> withYear = std::nullopt);

// A row per release in the order given, or none when no release of them has usage. The periods
// read together, so all take their years once one needs it.
std::optional<QList<UsageRow>> usageTableRows(const QHash<QString, ReleaseUsage>& usage,
                                              const QList<ReleaseEvent>& events, const QString& pickedID,
                                              const icu::Locale& locale = userLocale());

// Puts a row's cells into the grid's row; its version button picks the release.
void usageRow(QGridLayout* grid, int row, const UsageRow& model, DashboardState& state, const QString& appleID);

// The USAGE section: a caption and a panel with the table; null when no release has usage.
QWidget* usageTable(DashboardState& state, const QString& appleID, const QList<ReleaseEvent>& events,
                    const QString& pickedID, QWidget* parent = nullptr);

} // namespace qf
