/*
 * Shows the connect flow as two pages in one layout, following the flags in SetupState. Each
 * changed() runs refresh(), which creates or retires the analytics page, opens the erase question
 * and scrolls the result line into view. The form page is built once in the constructor, while the
 * analytics page exists only as long as the state asks for it. Buttons call the state and not the
 * pages, so a page switch comes round through changed().
 */
#include "setup/SetupView.h"

#include "demo/DemoEntryBlock.h"
#include "setup/ConnectForm.h"
#include "setup/SetupState.h"
#include "setup/StartPage.h"
#include "setup/TurnOnAnalyticsView.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/PageLifecycle.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace qf {

namespace {

// Room kept between the result line and the page's edge when it is scrolled into view.
constexpr int kResultMargin = 16;

// A flow that can be cancelled gets no caption, so the step count appears only in the main
// window's flow.
std::optional<QString> stepCaption(const SetupState& state, const QString& caption)
{
    if (state.hasCancel())
        return std::nullopt;
    return caption;
}

// Fades the widget through a temporary opacity effect, then runs done, which may be empty. The
// animation is the widget's child and the widget is the connection's context, so if the widget is
// deleted during the fade, done is not called.
void fade(QWidget* widget, qreal from, qreal to, std::function<void()> done)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(SetupView::kFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget, done = std::move(done)] {
        // This deletes the effect, after which the widget paints directly again.
        widget->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

SetupView::SetupView(SyncController& sync, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_state(new SetupState(sync, std::move(onCancel), this))
{
    setObjectName(QStringLiteral("setup"));
    // Step 1's columns at their full width: narrower, the inputs can't show a whole Issuer ID.
    setMinimumSize(kMinimumWidth, StartPage::kMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_form = new ConnectForm(*m_state);
    m_connectPage = new StartPage(
        kConnectWidth, QStringLiteral("Connect App Store Connect"),
        QStringLiteral("Quillfen reads your sales, ratings and store pages with a read-only key. It takes about five "
                       "minutes."),
        QStringLiteral("Your key is stored in this computer's keyring and only sent to Apple."),
        stepCaption(*m_state, QStringLiteral("Step 1 of 2 · Connect")), m_form, this);
    m_connectPage->setObjectName(QStringLiteral("connectPage"));
    layout->addWidget(m_connectPage);
    // The main window's way into the demo, for someone without a key at hand.
    if (!m_state->hasCancel() && !m_state->demo())
        m_form->addClosing(new DemoEntryBlock);

    // Connected last, when the form and its page exist. No first refresh() is needed, as a new
    // state starts with analytics off, which matches the form page.
    connect(m_state, &SetupState::changed, this, &SetupView::refresh);
}

QSize SetupView::sizeHint() const
{
    // The scroll bar's width is added so that the page keeps kMinimumWidth for its content when
    // the bar shows. A page without content counts as height 0, and qMax() then gives the minimum
    // height.
    const StartPage* shown = page();
    const int width = kMinimumWidth + shown->verticalScrollBar()->sizeHint().width();
    const int height = shown->widget() ? shown->widget()->heightForWidth(kMinimumWidth) : 0;
    return {width, qMax(StartPage::kMinimumHeight, height)};
}

StartPage* SetupView::page() const
{
    return m_analyticsPage ? m_analyticsPage.data() : m_connectPage;
}

void SetupView::refresh()
{
    // Comparing the flag with the page that exists makes repeated calls harmless: changed() also
    // comes with every edit, and a second one must not build a second page.
    if (m_state->analytics() && !m_analyticsPage) {
        m_analyticsPage = makeAnalyticsPage();
        showPage(m_analyticsPage);
    } else if (!m_state->analytics() && m_analyticsPage) {
        StartPage* leaving = m_analyticsPage;
        // Cleared before showPage(), which therefore finds no leaving page and shows the form at
        // once, without a fade. The old page is retired last, and this may run inside its own
        // callback: its content calls finish(), and a failed connect emits changed().
        m_analyticsPage.clear();
        showPage(m_connectPage);
        retireWidget(leaving);
    }
    // m_eraseDialog is non-null while a question is open, so a further changed() doesn't stack a
    // second one on it.
    if (m_state->askErase() && !m_eraseDialog)
        askErase();
    keepResultInView();
}

void SetupView::keepResultInView()
{
    const bool checking = m_state->checking();
    const std::optional<Credentials::Problem>& problem = m_state->problem();
    const bool startedChecking = checking && !m_wasChecking;
    // A problem counts as new when its step or message differs from the last one seen. An edit
    // clears the problem and with it m_shownProblem, so the same message after an edit scrolls
    // again, while an unrelated changed() leaves the user's scroll position alone.
    const bool newProblem = problem && (!m_shownProblem || m_shownProblem->step != problem->step ||
                                        m_shownProblem->message != problem->message);
    // Both are stored before the early return, so they stay in step with the state even while the
    // analytics page is up.
    m_wasChecking = checking;
    m_shownProblem = problem;
    if (m_analyticsPage || !(startedChecking || newProblem))
        return;
    // After the page has laid out the changed line, so that its place is known.
    QTimer::singleShot(0, m_connectPage, [page = QPointer<StartPage>(m_connectPage), form = QPointer<ConnectForm>(m_form)] {
        if (!page || !form || !page->isVisible())
            return;
        // Delivers the layout requests still queued, since scrolling with the old geometry would
        // miss the line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QWidget*> line = form->resultLine();
        // Goes from last to first, so the first widget is scrolled to last and stays in view if
        // they don't all fit.
        for (auto it = line.crbegin(); it != line.crend(); ++it)
            page->ensureWidgetVisible(*it, 0, kResultMargin);
    });
}

void SetupView::showPage(StartPage* page)
{
    StartPage* leaving = page == m_connectPage ? m_analyticsPage.data() : m_connectPage;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The analytics page joins the layout here on its first showing; the form page has been in it
    // since the constructor.
    if (layout->indexOf(page) < 0)
        layout->addWidget(page);
    if (leaving && leaving != page && leaving->isVisible() && Motion::duration(kFadeMs) > 0) {
        // The leaving page's picture fades out over the page that fades in.
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("fadePicture"));
        // Only a picture: a click during the fade reaches the page underneath.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The picture is taken while the page is still visible. Fading a picture lets the real
        // page be hidden at once, as two visible pages would share the layout's height.
        picture->setPixmap(leaving->grab());
        picture->setGeometry(leaving->geometry());
        leaving->hide();
        page->show();
        picture->raise();
        picture->show();
        // This runs from the signal of an animation that is the picture's child, so deleting the
        // picture directly would destroy the sender in the middle of its signal.
        fade(picture, 1.0, 0.0, [picture] {
            picture->hide();
            picture->deleteLater();
        });
        fade(page, 0.0, 1.0, {});
        return;
    }
    if (leaving && leaving != page)
        leaving->hide();
    page->show();
}

StartPage* SetupView::makeAnalyticsPage()
{
    QWidget* content = nullptr;
    const std::optional<ASCClient> api = m_state->analyticsClient();
    // Outside a demo the key always parses here: this step follows a passed check.
    if (m_state->demo() || api) {
        // With neither a demo nor a client, content stays null and the page is built without it.
        // The last argument ends the step by calling finish() on the state.
        content = new TurnOnAnalyticsView(api, m_state->demoOff(), m_state->issuerID(), QStringLiteral("Skip for now"),
                                          true, m_state->onTurnedOn(), [state = m_state] { state->finish(); });
    }
    auto* page = new StartPage(
        640, QStringLiteral("Add store analytics"),
        QStringLiteral("Optional, but it's what lets Quillfen explain your numbers, not just show them."),
        QStringLiteral("Quillfen never sees the Admin key: the command runs in a terminal."),
        stepCaption(*m_state, QStringLiteral("Step 2 of 2 · Store analytics")), content, this);
    page->setObjectName(QStringLiteral("analyticsPage"));
    page->hide();
    return page;
}

void SetupView::askErase()
{
    auto* dialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("This is a different App Store Connect team"),
                                   QStringLiteral("This is a different App Store Connect team"), QMessageBox::NoButton,
                                   this);
    dialog->setObjectName(QStringLiteral("eraseDialog"));
    dialog->setInformativeText(QStringLiteral("Quillfen has data from another team. Mixing two teams' sales would make "
                                              "every number wrong. Erase the current data and start fresh with this "
                                              "key?"));
    dialog->setTextFormat(Qt::PlainText);
    QPushButton* erase = dialog->addButton(QStringLiteral("Erase and start fresh"), QMessageBox::DestructiveRole);
    erase->setObjectName(QStringLiteral("eraseButton"));
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelEraseButton"));
    // Cancel is both the default and the escape button, so neither Return nor Escape can erase the
    // data.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The click arrives before finished(). After "Erase and start fresh" m_askErase is already
    // false, so the keepData() call from finished() below does nothing.
    connect(dialog, &QMessageBox::buttonClicked, m_state, [this, erase](QAbstractButton* clicked) {
        if (clicked == erase)
            m_state->eraseAndContinue();
        else
            m_state->keepData();
    });
    // Closed by any other way, the question counts as cancelled.
    connect(dialog, &QDialog::finished, m_state, [this] { m_state->keepData(); });
    // Closing deletes the dialog and so clears this pointer, which lets a later check ask again.
    // open() returns at once, and the answer comes through the signals.
    m_eraseDialog = dialog;
    dialog->open();
}

} // namespace qf
