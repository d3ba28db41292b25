// The application as the product runs it (runApplication, with its end), plus a user at its
// window: once the portfolio shows it opens an app from the sidebar with a click and says so on
// stdout, then ends the run with Ctrl+Q when asked to, before the seen marker's pause is over;
// else it waits to be ended from outside.
//
//   QF_PROBE_OPEN             the sidebar row to click (an app's name); none: only say "shown"
//   QF_PROBE_QUIT=ctrl-q      press Ctrl+Q right after the click
//   QF_PROBE_SLOW_WRITES_MS   holds every settings write back that long, as a slow disk would
//
// Lines on stdout: "shown" once the portfolio's visit has begun; "handed <before> <after>" with
// the moments around the click (ISO 8601 with milliseconds), once the app is marked as seen.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "overview/OverviewSeenState.h"
#include "overview/OverviewView.h"
#include "platform/SettingsWriteQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

enum class Stage { portfolio, marked, done };

QString text(const QDateTime& moment)
{
    return moment.toString(Qt::ISODateWithMs);
}

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "QuitProbe: %s\n", why);
    std::fflush(stderr);
    std::_Exit(3);
}

qf::MainWindow* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<qf::MainWindow*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

QAbstractButton* sidebarRow(QWidget* window, const QString& name)
{
    for (QAbstractButton* row : window->findChildren<QAbstractButton*>(QStringLiteral("appRow"))) {
        if (row->isVisible() && row->text() == name)
            return row;
    }
    return nullptr;
}

class Probe : public QObject
{
public:
    Probe() : m_open(qEnvironmentVariable("QF_PROBE_OPEN")), m_ctrlQ(qgetenv("QF_PROBE_QUIT") == "ctrl-q")
    {
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, &Probe::step);
        timer->start();
    }

private:
    void step()
    {
        qf::MainWindow* window = mainWindow();
        auto* dashboard = window ? window->findChild<qf::DashboardView*>() : nullptr;
        if (!dashboard)
            return;
        if (m_stage == Stage::portfolio) {
            qf::OverviewView* overview = dashboard->overview();
            if (!overview || !overview->isVisible() || !overview->seen().seenAt)
                return;
            if (m_open.isEmpty()) {
                say(QStringLiteral("shown"));
                m_stage = Stage::done;
                return;
            }
            QAbstractButton* row = sidebarRow(window, m_open);
            if (!row)
                return;
            // Through the window, at the row's centre, once the row is what lies there.
            const QPoint at = row->mapTo(window, row->rect().center());
            QWidget* under = window->childAt(at);
            if (under != row && !row->isAncestorOf(under))
                return;
            m_before = QDateTime::currentDateTimeUtc();
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            m_stage = Stage::marked;
            // Most likely marked at once: the quit comes in the same turn.
        }
        if (m_stage == Stage::marked) {
            const QMap<QString, QDateTime>& seen = dashboard->state().appSeen().at;
            if (std::none_of(seen.cbegin(), seen.cend(), [this](const QDateTime& at) { return at >= m_before; }))
                return;
            say(QStringLiteral("handed %1 %2").arg(text(m_before), text(QDateTime::currentDateTimeUtc())));
            m_stage = Stage::done;
            if (m_ctrlQ)
                QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        }
    }

    QString m_open;
    bool m_ctrlQ;
    Stage m_stage = Stage::portfolio;
    QDateTime m_before;
};

void installProbe()
{
    const int slow = qEnvironmentVariableIntValue("QF_PROBE_SLOW_WRITES_MS");
    if (slow > 0)
        qf::SettingsWriteQueue::setWriteDelayForTesting(slow);
    // From the event loop: the application is whole by then.
    QTimer::singleShot(0, qApp, [] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            fail("no widget application");
        new Probe;
    });
}

Q_COREAPP_STARTUP_FUNCTION(installProbe)

} // namespace

int main(int argc, char** argv)
{
    return qf::runApplication(argc, argv);
}
