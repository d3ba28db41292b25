/*
 * Runs a toolbar button that starts a check and explains in its tooltip what a click would do. The
 * selection decides the scope: the selected app, or all apps when the overview or nothing is
 * selected. refresh() reads the sync state and sets label, enabled state, tooltip and frame timer
 * together, so it has to run after a change of sync state or selection.
 */
#include "dashboard/CheckButton.h"

#include "dashboard/DashboardState.h"
#include "platform/Locale.h"
#include "sync/SyncController.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/PlainText.h"

#include <QDateTime>
#include <QTimer>
#include <unicode/datefmt.h>

#include <memory>

namespace qf {
namespace {

QString timeOfDay(const QDateTime& at, const icu::Locale& locale, const icu::TimeZone& zone)
{
    // ICU can fail to make a format for the locale; the time is then shown in 24-hour form in the
    // system's local time.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    if (!format)
        return at.toLocalTime().time().toString(QStringLiteral("HH:mm"));
    format->setTimeZone(zone);
    icu::UnicodeString text;
    // UDate is a count of milliseconds since the epoch, so the value passes over without scaling.
    format->format(UDate(at.toMSecsSinceEpoch()), text);
    return toQString(text);
}

std::optional<QString> selectedApp(const DashboardState& state)
{
    const std::optional<SidebarItem>& selection = state.selection();
    if (!selection || selection->isOverview())
        return std::nullopt;
    return selection->appleID();
}

} // namespace

bool checkBusy(const SyncController& sync)
{
    return sync.syncing() || sync.quickSyncing() || sync.checkingApp().has_value();
}

QString checkHelp(const DashboardState& state, const icu::Locale& locale, const icu::TimeZone& zone)
{
    const SyncController& sync = state.sync();
    if (sync.demo())
        return QStringLiteral("Off with demo data");
    // Asked before checkBusy(), which is also true during a full sync and would hide this more
    // exact text.
    if (sync.syncing())
        return QStringLiteral("A full sync is running.");
    if (checkBusy(sync))
        return QStringLiteral("Checking…");
    const std::optional<QString> app = selectedApp(state);
    if (!app)
        return QStringLiteral("Check all apps again: new versions, listing changes and reviews, in seconds. Sales and "
                              "analytics come with the daily full sync.");
    const QString title = state.itemTitle(SidebarItem::app(*app));
    // A failed check takes the place of the usual help, last read time included, for as long as
    // the app has an entry here.
    const auto failed = sync.checkFailed().constFind(*app);
    if (failed != sync.checkFailed().cend())
        return QStringLiteral("Couldn't check ") + title + QStringLiteral(": ") + *failed +
               QStringLiteral(" Click to try again.");
    QString help = QStringLiteral("Check ") + title + QStringLiteral(" again: its listing and next version, in seconds.");
    if (const std::optional<QDateTime> read = sync.listingCheckedAt(*app))
        help += QStringLiteral(" Last read at ") + timeOfDay(*read, locale, zone) + QLatin1Char('.');
    return help + QStringLiteral(" Sales and analytics come with the daily full sync.");
}

QString checkHelp(const DashboardState& state)
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    // createDefault() hands over a new object that the caller must delete.
    return checkHelp(state, userLocale(), *zone);
}

CheckButton::CheckButton(DashboardState& state, QWidget* parent)
    : ToolbarButton(Symbol::clockwiseArrow, 18, QString(), parent), m_state(state), m_frames(new QTimer(this))
{
    setObjectName(QStringLiteral("checkButton"));
    setAnchor(ScaleAnchor::center);
    setPadding(QMargins(8, 4, 8, 4));
    m_frames->setInterval(16);
    // The ticks only ask for repaints and carry no angle, so a late or lost tick doesn't slow the
    // turn.
    connect(m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, &CheckButton::check);
    connect(&Motion::instance(), &Motion::reducedChanged, this, &CheckButton::refresh);
    refresh();
}

void CheckButton::refresh()
{
    const SyncController& sync = m_state.sync();
    const bool busy = checkBusy(sync);
    setText(busy ? QStringLiteral("Checking…") : QStringLiteral("Check again"));
    setEnabled(!busy && !sync.demo());
    setToolTip(plainToolTip(checkHelp(m_state)));
    if (turning())
        m_frames->start();
    else
        m_frames->stop();
    // The two labels differ in width, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

bool CheckButton::turning() const
{
    return checkBusy(m_state.sync()) && !Motion::reduced();
}

// The angle follows from the milliseconds within the current second: 250 gives 90 degrees, 500
// gives 180. At rest it is 0.
qreal CheckButton::iconAngle() const
{
    if (!turning())
        return 0;
    // One full turn a second, from the clock, so that every frame shows where the turn is now.
    return double(QDateTime::currentMSecsSinceEpoch() % 1000) / 1000 * 360;
}

void CheckButton::check()
{
    SyncController& sync = m_state.sync();
    // The selection is read at the click, not at the last refresh(), so the check goes to the app
    // selected now.
    if (const std::optional<QString> app = selectedApp(m_state))
        sync.checkListing(*app);
    else
        sync.requestQuickSync();
}

} // namespace qf
