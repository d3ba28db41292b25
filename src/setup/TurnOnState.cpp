/*
 * Looks up which apps still have analytics off and keeps the state of the turn-on flow, announcing
 * changes through changed(). The first check yields a list or a problem; recheck() later compares
 * a new answer with that list and reports the apps that went on. Both are coroutines that can
 * outlast this object, so after waiting they test a QPointer before touching members. The first
 * can be cancelled, while the second works from copies and runs to its end.
 */
#include "setup/TurnOnState.h"

#include "insight/LanguageTexts.h"
#include "platform/ProcessLaunch.h"
#include "setup/AnalyticsCommand.h"

#include <qcoro/qcorotimer.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>

#include <chrono>

namespace qf {

TurnOnState::TurnOnState(std::optional<ASCClient> api, QList<OffApp> demoOff, QString issuerID, QString skipLabel,
                         bool finishIfNone, TurnedOn onTurnedOn, std::function<void()> onFinish, QObject* parent)
    : QObject(parent), m_api(std::move(api)), m_demoOff(std::move(demoOff)), m_issuerID(std::move(issuerID)),
      m_skipLabel(std::move(skipLabel)), m_finishIfNone(finishIfNone), m_onTurnedOn(std::move(onTurnedOn)),
      m_onFinish(std::move(onFinish))
{
}

TurnOnState::~TurnOnState()
{
    leaving();
}

QCoro::Task<> TurnOnState::firstCheck()
{
    // A demo answers without waiting. An empty list ends the flow only with m_finishIfNone;
    // otherwise it is kept as a valid answer.
    if (!m_api) {
        if (!m_demoOff.isEmpty() || !m_finishIfNone) {
            m_off = m_demoOff;
            emit changed();
        } else {
            finish();
        }
        co_return;
    }

    // Stops an earlier run, so that only the newest one may write its result.
    leaving();
    // The coroutine shares ownership of its source: leaving() empties the member, yet
    // stop_requested() is still asked after the wait.
    auto stop = std::make_shared<std::stop_source>();
    m_firstCheck = stop;
    const QPointer<TurnOnState> self(this);
    std::optional<QList<OffApp>> found;
    std::optional<QString> problem;
    try {
        found = co_await findOffApps(m_api->withStopToken(stop->get_token()));
    } catch (const std::exception& error) {
        problem = problemText(error);
    }
    // A check cancelled when the view left, or one whose state is gone, changes nothing.
    if (!self || stop->stop_requested())
        co_return;
    m_firstCheck.reset();
    if (problem) {
        setProblem(problem);
        co_return;
    }
    if (!found->isEmpty() || !m_finishIfNone) {
        m_off = std::move(found);
        emit changed();
    } else {
        finish();
    }
}

void TurnOnState::appeared()
{
    // A cancelled check leaves all three empty, so a view that comes back starts a new one.
    if (m_firstCheck || m_off || m_problem)
        return;
    // A QCoro task starts at once, and dropping the handle does not cancel it.
    QCoro::Task<> task = firstCheck();
}

void TurnOnState::leaving()
{
    // The member is emptied first, so code run by the stop request already finds no check running.
    if (m_firstCheck)
        std::exchange(m_firstCheck, nullptr)->request_stop();
}

void TurnOnState::tryAgain()
{
    // Without this, a second failure with the same text would be no change to setProblem() and
    // announce nothing.
    setProblem(std::nullopt);
    QCoro::Task<> task = firstCheck();
}

QCoro::Task<> TurnOnState::recheck()
{
    const QList<OffApp> onScreen = m_off.value_or(QList<OffApp>());
    // Held by the task, so that the apps found on still reach the owner after the view went.
    const TurnedOn onTurnedOn = m_onTurnedOn;
    const std::optional<ASCClient> api = m_api;
    const QPointer<TurnOnState> self(this);

    m_checking = true;
    m_problem.reset();
    emit changed();

    QList<OffApp> now;
    std::optional<QString> problem;
    if (!api) {
        // `now` stays empty in a demo, so after this pause every app on screen counts as turned
        // on.
        co_await QCoro::sleepFor(std::chrono::seconds(1));
    } else {
        try {
            now = co_await findOffApps(*api);
        } catch (const std::exception& error) {
            problem = problemText(error);
        }
    }
    // A failed check reports no app and leaves the list on screen as it was.
    if (problem) {
        if (self) {
            m_problem = problem;
            m_checking = false;
            emit changed();
        }
        co_return;
    }

    // Compared by id: with a, b and c on screen and only b still off, a and c are reported. An app
    // newly off is not reported but joins the list below.
    QStringList turnedOn;
    for (const OffApp& app : onScreen) {
        const bool stillOff =
            std::any_of(now.cbegin(), now.cend(), [&app](const OffApp& other) { return other.id == app.id; });
        if (!stillOff)
            turnedOn.append(app.id);
    }
    // Called before `self` is tested, so the owner hears of it even without this object. The call
    // may itself destroy the state, which is why the test follows.
    if (!turnedOn.isEmpty() && onTurnedOn)
        onTurnedOn(turnedOn);
    if (!self)
        co_return;
    if (!now.isEmpty()) {
        QStringList names;
        for (const OffApp& app : std::as_const(now))
            names.append(app.name);
        m_stillOff = names;
        m_off = now;
    } else {
        // m_off keeps its last list; only the flag tells that no app is left.
        m_done = true;
    }
    m_checking = false;
    emit changed();
}

void TurnOnState::copyCommand()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(analyticsCommand(m_issuerID, m_off.value_or(QList<OffApp>())));
    // The clipboard takes ownership of the data.
    clipboard->setMimeData(data);
    // Copying again changes nothing a view shows, so only the first copy is announced.
    if (!m_copied) {
        m_copied = true;
        emit changed();
    }
}

void TurnOnState::openTerminal()
{
    // Debian's alternative for the user's chosen terminal emulator.
    const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    // No terminal found and a launch that returns a text count as the same failure.
    const bool failed =
        terminal.isEmpty() || std::holds_alternative<QString>(launchNewInstance(QFile::encodeName(terminal)));
    if (failed != m_terminalFailed) {
        m_terminalFailed = failed;
        emit changed();
    }
}

void TurnOnState::setUp()
{
    if (m_settingUp)
        return;
    m_settingUp = true;
    emit changed();
}

void TurnOnState::finish()
{
    // The owner may destroy this state from inside the call.
    if (const std::function<void()> onFinish = m_onFinish)
        onFinish();
}

QString TurnOnState::offHint() const
{
    const QList<OffApp> apps = m_off.value_or(QList<OffApp>());
    if (apps.size() == 1)
        return QStringLiteral("Off for ") + apps.first().name;
    // Also covers an empty list, as "Off for 0 apps". The count is written in the user's locale.
    return QStringLiteral("Off for ") + QLocale().toString(apps.size()) + QStringLiteral(" apps");
}

std::optional<QString> TurnOnState::stillOffText() const
{
    if (!m_stillOff)
        return std::nullopt;
    return QStringLiteral("Still off for ") + andListText(*m_stillOff) +
           QStringLiteral(". Did the command finish? The terminal shows what Apple said.");
}

void TurnOnState::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    emit changed();
}

} // namespace qf
