/*
 * Builds a table with one row per release, from lookup to widgets. usageTableRows() decides
 * whether there is a table at all and whether its dates carry years, then usageRowModel() turns
 * each release into ready text. usageTable() lays out the headers and passes each model to
 * usageRow(), which places it in the shared grid and makes the version a button that picks that
 * release. The cell order in the model and the header order in the table have to agree, as nothing
 * but position links them.
 */
#include "dashboard/release/UsageTable.h"

#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/release/ReleaseStrip.h"
#include "insight/CompactText.h"
#include "insight/Formatters.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace qf {
namespace {

const QString kDash = QStringLiteral("\u2013");
// Must equal the number of cells filled in for a release with usage, and one less than the number
// of headers, whose first stands over the release itself.
constexpr int kCells = 6;

// Tabular figures give each digit the same width, so numbers line up down a column.
PlainLabel* cell(const QString& text, bool secondary)
{
    auto* label = new PlainLabel(text);
    label->setFont(Fonts::tabular(FontRole::detail));
    if (secondary)
        label->setColor(PaletteColor::inkSecondary);
    return label;
}

} // namespace

UsageRow usageRowModel(const ReleaseEvent& event, const QString& pickedID, const std::optional<ReleaseUsage>& entry,
                       const icu::Locale& locale, std::optional<bool> withYear)
{
    UsageRow row;
    row.id = event.id;
    row.version = event.version;
    row.picked = event.id == pickedID;
    // The period depends on the entry alone, so a release whose entry has no usage still shows its
    // dates. Without withYear, the row decides about the year from its own two days.
    if (entry) {
        const bool year = withYear.value_or(yearNeeded({event.liveDay, entry->to}, currentTime(), locale));
        const auto date = [&](const QString& day) {
            return year ? shortDateWithYear(day, locale) : shortDate(day, locale);
        };
        row.period = date(event.liveDay) + QStringLiteral(" \u2013 ") + date(entry->to);
    }
    // Dashes fill every column so the row keeps its shape, and hasUsage stays false, which makes
    // usageRow() draw them in secondary ink.
    if (!entry || !entry->usage) {
        for (int i = 0; i < kCells; ++i)
            row.cells.append(kDash);
        return row;
    }
    const Brain::Usage& u = *entry->usage;
    // Only the two figures divided by sessions depend on this. With 0 sessions and 5 installs the
    // row shows a dash for time and crash rate but still counts the installs.
    const bool sessions = u.sessions >= 1;
    row.hasUsage = true;
    row.cells = {groupedWholeNumber(u.sessions, locale),
                 sessions ? durationText(double(u.seconds) / double(u.sessions), locale) : kDash,
                 groupedWholeNumber(u.installs, locale),
                 groupedWholeNumber(u.deletions, locale),
                 groupedWholeNumber(u.crashes, locale),
                 sessions ? percentText(double(u.crashes) / double(u.sessions), locale) : kDash};
    return row;
}

// Gives none rather than rows full of dashes when no listed release has usage. Entries for
// releases outside events are not considered.
std::optional<QList<UsageRow>> usageTableRows(const QHash<QString, ReleaseUsage>& usage,
                                              const QList<ReleaseEvent>& events, const QString& pickedID,
                                              const icu::Locale& locale)
{
    bool any = false;
    for (const ReleaseEvent& event : events) {
        const auto entry = usage.constFind(event.id);
        if (entry != usage.cend() && entry->usage) {
            any = true;
            break;
        }
    }
    if (!any)
        return std::nullopt;
    // Collects the days of every row that will show dates, so one row needing a year gives it to
    // them all and the periods read alike.
    QStringList days;
    for (const ReleaseEvent& event : events) {
        if (const auto entry = usage.constFind(event.id); entry != usage.cend())
            days << event.liveDay << entry->to;
    }
    const bool withYear = yearNeeded(days, currentTime(), locale);
    QList<UsageRow> rows;
    // Releases without an entry get a row too, in the order of events.
    for (const ReleaseEvent& event : events) {
        const auto entry = usage.constFind(event.id);
        rows.append(usageRowModel(event, pickedID,
                                  entry != usage.cend() ? std::optional<ReleaseUsage>(*entry) : std::nullopt, locale,
                                  withYear));
    }
    return rows;
}

// The row is the grid's own index, where 0 belongs to the headers.
void usageRow(QGridLayout* grid, int row, const UsageRow& model, DashboardState& state, const QString& appleID)
{
    auto* release = new QWidget;
    release->setObjectName(QStringLiteral("usageRelease"));
    auto* column = new QVBoxLayout(release);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* version = new HoverButton(menuText(model.version));
    version->setObjectName(QStringLiteral("usageVersion"));
    version->setFontRole(FontRole::detail);
    version->setFontWeight(QFont::DemiBold);
    version->setColor(PaletteColor::teal);
    version->setAnchor(ScaleAnchor::leading);
    version->setToolTip(plainToolTip(QStringLiteral("Compare ") + model.version));
    // The picked release is already on show, so its button does nothing.
    version->setEnabled(!model.picked);
    // The models last only until usageTable() returns, so the click handler keeps its own copies
    // of both identifiers. The state is held by reference and must outlive the button.
    const QString id = model.id;
    // Picking rebuilds the page that holds the button.
    QObject::connect(
        version, &HoverButton::clicked, version, [&state, appleID, id] { pickRelease(state, appleID, id); },
        Qt::QueuedConnection);
    column->addWidget(version, 0, Qt::AlignLeading);
    auto* period = cell(model.period, true);
    period->setObjectName(QStringLiteral("usagePeriod"));
    column->addWidget(period, 0, Qt::AlignLeading);
    grid->addWidget(release, row, 0, Qt::AlignLeading | Qt::AlignTop);

    // Shifted by one column because column 0 holds the version and its period.
    for (int i = 0; i < model.cells.size(); ++i) {
        auto* value = cell(model.cells[i], !model.hasUsage);
        value->setObjectName(QStringLiteral("usageCell"));
        grid->addWidget(value, row, i + 1, Qt::AlignTrailing | Qt::AlignTop);
    }
}

QWidget* usageTable(DashboardState& state, const QString& appleID, const QList<ReleaseEvent>& events,
                    const QString& pickedID, QWidget* parent)
{
    const std::optional<QList<UsageRow>> rows = usageTableRows(state.sync().d().usage, events, pickedID);
    // Leaves before any widget is made, so nothing is added to the parent when there is no table.
    if (!rows)
        return nullptr;

    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("usageTable"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        sectionCaption(QStringLiteral("USAGE"),
                       QStringLiteral("Each release until the next, from users who share analytics with developers")));

    CardFrame* panel = sectionPanel();
    panel->setObjectName(QStringLiteral("usagePanel"));
    auto* grid = new QGridLayout(panel);
    // The grid takes its margins from the panel, so a change to the panel's padding carries over.
    const int padding = panel->padding();
    grid->setContentsMargins(padding, padding, padding, padding);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    // Same order as the cells in usageRowModel(), after the leading release column.
    const QStringList headers = {QStringLiteral("Release"),      QStringLiteral("Sessions"),
                                 QStringLiteral("Time / session"), QStringLiteral("Installations"),
                                 QStringLiteral("Deletions"),    QStringLiteral("Crashes"),
                                 QStringLiteral("Crash rate")};
    for (int i = 0; i < headers.size(); ++i) {
        auto* header = cell(headers[i], true);
        header->setObjectName(QStringLiteral("usageHeader"));
        grid->addWidget(header, 0, i, i == 0 ? Qt::AlignLeading : Qt::AlignTrailing);
    }
    for (int i = 0; i < rows->size(); ++i)
        usageRow(grid, i + 1, rows->at(i), state, appleID);
    // The table keeps its own width at the leading edge; the panel's room left stays empty.
    grid->setColumnStretch(int(headers.size()), 1);
    // The first row after the last release takes any spare height, which keeps the rows together
    // at the top: 3 releases fill rows 1 to 3 and row 4 stretches.
    grid->setRowStretch(int(rows->size()) + 1, 1);
    column->addWidget(panel);
    return section;
}

} // namespace qf
