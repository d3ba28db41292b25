/*
 * Shows a TurnOnState as four stacked sections: finished, apps still off, checking and failed. The
 * sections are built once in the constructor, and from then on refresh only fills, shows and hides
 * their parts. Control runs in a circle: buttons call the state's methods, the state emits
 * changed, and refresh reads the state again. The view keeps no progress of its own, so a new
 * condition belongs in the state and its display in refresh.
 */
#include "setup/TurnOnAnalyticsView.h"

#include "setup/AppStoreConnectPages.h"
#include "setup/PageLink.h"
#include "setup/SetupWidgets.h"
#include "setup/StartBlocks.h"
#include "setup/TurnOnExample.h"
#include "setup/WrappingLabel.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QBoxLayout>
#include <QShowEvent>

namespace qf {

// The state is created in the initialiser list because the make functions read its skip label and
// connect buttons to it. As a child of the view it is destroyed with it.
TurnOnAnalyticsView::TurnOnAnalyticsView(std::optional<ASCClient> api, QList<OffApp> demoOff, QString issuerID,
                                         QString skipLabel, bool finishIfNone, TurnOnState::TurnedOn onTurnedOn,
                                         std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent),
      m_state(new TurnOnState(std::move(api), std::move(demoOff), std::move(issuerID), std::move(skipLabel),
                              finishIfNone, std::move(onTurnedOn), std::move(onFinish), this))
{
    setObjectName(QStringLiteral("turnOnAnalyticsView"));
    auto* stack = columnLayout(this, 16);
    stack->addWidget(m_finished = makeFinished());
    stack->addWidget(m_offLayout = makeOff());
    stack->addWidget(m_checking = makeChecking());
    stack->addWidget(m_error = makeError());
    connect(m_state, &TurnOnState::changed, this, &TurnOnAnalyticsView::refresh);
    // Run once by hand, after the widgets it touches exist; without it all four sections would
    // show until the first changed signal.
    refresh();
}

void TurnOnAnalyticsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window. Only a
    // show made by the program counts as appearing.
    if (!event->spontaneous())
        m_state->appeared();
}

void TurnOnAnalyticsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The counterpart of showEvent: minimising the window doesn't tell the state that the view is
    // leaving.
    if (!event->spontaneous())
        m_state->leaving();
}

// Both labels start empty, since their wording depends on whether the apps were switched on here
// or were on already; refresh chooses it.
QWidget* TurnOnAnalyticsView::makeFinished()
{
    auto* finished = new QWidget(this);
    finished->setObjectName(QStringLiteral("finishedLayout"));
    auto* stack = columnLayout(finished, 20);

    auto* card = new Card(12, finished);
    card->setPadding(20);
    auto* content = new QWidget(card);
    auto* lines = columnLayout(content, 10);
    lines->addWidget(new SymbolIcon(Symbol::checkCircle, 24, PaletteColor::teal, content), 0, Qt::AlignHCenter);
    m_finishedTitle = new WrappingLabel(QString(), FontRole::text, content);
    m_finishedTitle->setObjectName(QStringLiteral("finishedTitle"));
    m_finishedTitle->setAlignment(Qt::AlignHCenter);
    lines->addWidget(m_finishedTitle, 0, Qt::AlignHCenter);
    m_finishedDetail = new WrappingLabel(QString(), FontRole::detail, content);
    m_finishedDetail->setObjectName(QStringLiteral("finishedDetail"));
    m_finishedDetail->setAlignment(Qt::AlignHCenter);
    m_finishedDetail->setColor(PaletteColor::inkSecondary);
    lines->addWidget(m_finishedDetail, 0, Qt::AlignHCenter);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card->setContent(content);
    stack->addWidget(card);

    auto* continueButton = primaryButton(QStringLiteral("Continue"), finished);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setAnchor(ScaleAnchor::center);
    connect(continueButton, &QAbstractButton::clicked, m_state, &TurnOnState::finish);
    stack->addWidget(continueButton, 0, Qt::AlignHCenter);
    return finished;
}

// Holds the explanation and, beneath it, two alternatives: the start row, and the steps that
// replace it once settingUp() is true. The explanation stays in view in both cases.
QWidget* TurnOnAnalyticsView::makeOff()
{
    auto* off = new QWidget(this);
    off->setObjectName(QStringLiteral("offLayout"));
    auto* stack = columnLayout(off, 16);
    stack->addWidget(ruleBlock(off));
    // exampleBlock hands its hint label back through the pointer. refresh writes to that label
    // without a null check, so this must run before a refresh that finds apps off.
    stack->addWidget(exampleBlock(off, &m_offHint));

    m_startRow = new QWidget(off);
    m_startRow->setObjectName(QStringLiteral("startRow"));
    auto* start = rowLayout(12);
    m_startRow->setLayout(start);
    auto* setUp = primaryButton(QStringLiteral("Set it up"), m_startRow);
    setUp->setObjectName(QStringLiteral("setUpButton"));
    connect(setUp, &QAbstractButton::clicked, m_state, &TurnOnState::setUp);
    start->addWidget(setUp, 0, Qt::AlignVCenter);
    auto* skip = quietButton(m_state->skipLabel(), m_startRow);
    // Three buttons in this view carry this object name, here, beside Check and in the error
    // section, so a lookup by name should start from the section it means.
    skip->setObjectName(QStringLiteral("skipButton"));
    connect(skip, &QAbstractButton::clicked, m_state, &TurnOnState::finish);
    start->addWidget(skip, 0, Qt::AlignVCenter);
    start->addStretch(1);
    auto* time = new PlainLabel(QStringLiteral("About 5 minutes, once per app"), FontRole::detail, m_startRow);
    time->setColor(PaletteColor::inkSecondary);
    start->addWidget(time, 0, Qt::AlignVCenter);
    stack->addWidget(m_startRow);

    // Created as a child of the view; adding it to this layout moves it under the off section, so
    // it hides along with that section.
    stack->addWidget(m_settingUp = makeSettingUp());
    return off;
}

// Builds the three step cards, then two separate problem lines, then the row with Check. The
// widgets that change later are kept in members for refresh; the others are fixed from here on.
QWidget* TurnOnAnalyticsView::makeSettingUp()
{
    auto* settingUp = new QWidget(this);
    settingUp->setObjectName(QStringLiteral("settingUpLayout"));
    auto* stack = columnLayout(settingUp, 16);

    auto* steps = new QWidget(settingUp);
    auto* stepList = columnLayout(steps, 10);
    stepList->addWidget(
        new StartLabel(QStringLiteral("Set it up"), QStringLiteral("Only an Admin key can switch them on"), steps));
    auto* teamKeys = new PageLink(QStringLiteral("Open Team Keys"), teamKeysPage(), steps);
    teamKeys->button()->setObjectName(QStringLiteral("openTeamKeysButton"));
    // The list holds the lines behind "Show me how", and the link is the extra widget under the
    // instruction, visible while the card is closed.
    stepList->addWidget(new StartStep(1, QStringLiteral("Make a temporary **Admin** key in Team Keys."),
                                      {QStringLiteral("Click **Generate API Key**, name it \"Quillfen setup\", choose "
                                                      "**Admin**, click **Generate**, then **Download**.")},
                                      teamKeys, steps));

    // A step takes a single extra widget, so the two buttons and the problem line below them are
    // grouped in one block.
    auto* commandBlock = new QWidget(steps);
    auto* commandColumn = columnLayout(commandBlock, 8);
    auto* commandButtons = new QWidget(commandBlock);
    auto* commandRow = rowLayout(8);
    commandButtons->setLayout(commandRow);
    // Leading alignment keeps the button pair at its own width instead of stretching it across the
    // card.
    commandColumn->addWidget(commandButtons, 0, Qt::AlignLeading);
    m_copyButton = new HoverButton(Symbol::twoSheets, QStringLiteral("Copy command"), commandButtons);
    m_copyButton->setObjectName(QStringLiteral("copyCommandButton"));
    m_copyButton->setVariant(HoverButton::Variant::bordered);
    m_copyButton->setAnchor(ScaleAnchor::leading);
    connect(m_copyButton, &QAbstractButton::clicked, m_state, &TurnOnState::copyCommand);
    commandRow->addWidget(m_copyButton, 0, Qt::AlignVCenter);
    auto* terminal = new HoverButton(Symbol::terminal, QStringLiteral("Open a terminal"), commandButtons);
    terminal->setObjectName(QStringLiteral("openTerminalButton"));
    terminal->setVariant(HoverButton::Variant::bordered);
    terminal->setAnchor(ScaleAnchor::leading);
    connect(terminal, &QAbstractButton::clicked, m_state, &TurnOnState::openTerminal);
    commandRow->addWidget(terminal, 0, Qt::AlignVCenter);
    m_terminalProblem = new StartProblem(QStringLiteral("Couldn't open a terminal. Open one yourself, then paste the "
                                                        "command that Copy command puts on the clipboard."),
                                         commandBlock);
    m_terminalProblem->setObjectName(QStringLiteral("terminalProblem"));
    // Stays hidden until refresh finds terminalFailed() true.
    m_terminalProblem->hide();
    commandColumn->addWidget(m_terminalProblem);
    stepList->addWidget(new StartStep(
        2, QStringLiteral("Run the command in **a terminal**. Drag the key file in when it asks."),
        {QStringLiteral("Paste it into a terminal and press Return. It needs curl and openssl, which most Linux "
                        "systems already have."),
         QStringLiteral("The command is short and readable: paste it into a text editor first if you'd like to see "
                        "what it does.")},
        commandBlock, steps));
    // With no lines and no extra widget, this card is the instruction alone.
    stepList->addWidget(new StartStep(
        3, QStringLiteral("When the terminal says Done, delete \"Quillfen setup\" in Team Keys, then check here."), {},
        nullptr, steps));
    stack->addWidget(steps);

    // Two lines because the two outcomes differ: this one tells that a check found apps still off,
    // the next that a check failed. refresh sets them independently, so both can show together.
    m_stillOff = new StartProblem(QString(), settingUp);
    m_stillOff->setObjectName(QStringLiteral("stillOffProblem"));
    stack->addWidget(m_stillOff);
    m_recheckProblem = new StartProblem(QString(), settingUp);
    m_recheckProblem->setObjectName(QStringLiteral("recheckProblem"));
    stack->addWidget(m_recheckProblem);

    auto* checkRow = rowLayout(12);
    m_checkButton = primaryButton(QStringLiteral("Check"), settingUp);
    m_checkButton->setObjectName(QStringLiteral("checkButton"));
    // recheck is a coroutine. It starts at once and carries on after the local task is dropped at
    // the end of the lambda; its progress reaches the view through checking(), not through the
    // task.
    connect(m_checkButton, &QAbstractButton::clicked, m_state, [this] { QCoro::Task<> task = m_state->recheck(); });
    checkRow->addWidget(m_checkButton, 0, Qt::AlignVCenter);
    m_recheckBusy = new BusyIndicator(settingUp);
    checkRow->addWidget(m_recheckBusy, 0, Qt::AlignVCenter);
    m_setupSkip = quietButton(m_state->skipLabel(), settingUp);
    m_setupSkip->setObjectName(QStringLiteral("skipButton"));
    connect(m_setupSkip, &QAbstractButton::clicked, m_state, &TurnOnState::finish);
    checkRow->addWidget(m_setupSkip, 0, Qt::AlignVCenter);
    checkRow->addStretch(1);
    stack->addLayout(checkRow);
    return settingUp;
}

// Nothing in this section changes, so no member points into it. The stretches on both sides keep
// the indicator and its text centred.
QWidget* TurnOnAnalyticsView::makeChecking()
{
    auto* checking = new QWidget(this);
    checking->setObjectName(QStringLiteral("checkingLayout"));
    auto* line = rowLayout(8);
    checking->setLayout(line);
    line->addStretch(1);
    line->addWidget(new BusyIndicator(checking), 0, Qt::AlignVCenter);
    auto* label = new PlainLabel(QStringLiteral("Checking your apps…"), FontRole::detail, checking);
    label->setColor(PaletteColor::inkSecondary);
    line->addWidget(label, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return checking;
}

// For a failure while it isn't known yet which apps are off. Once there is a list, a problem
// appears in m_recheckProblem among the steps, and this section stays hidden.
QWidget* TurnOnAnalyticsView::makeError()
{
    auto* error = new QWidget(this);
    error->setObjectName(QStringLiteral("errorLayout"));
    auto* stack = columnLayout(error, 16);
    m_errorProblem = new StartProblem(QString(), error);
    m_errorProblem->setObjectName(QStringLiteral("checkProblem"));
    stack->addWidget(m_errorProblem);
    auto* buttons = rowLayout(12);
    auto* tryAgain = primaryButton(QStringLiteral("Try again"), error);
    tryAgain->setObjectName(QStringLiteral("tryAgainButton"));
    connect(tryAgain, &QAbstractButton::clicked, m_state, &TurnOnState::tryAgain);
    buttons->addWidget(tryAgain, 0, Qt::AlignVCenter);
    auto* skip = quietButton(m_state->skipLabel(), error);
    skip->setObjectName(QStringLiteral("skipButton"));
    connect(skip, &QAbstractButton::clicked, m_state, &TurnOnState::finish);
    buttons->addWidget(skip, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    return error;
}

// Can run at any time, since it derives what it shows from the state alone. off() has three cases:
// unset while there is no result, empty when no app is off, otherwise the apps concerned. While
// done() is false, exactly one section shows. A problem with off() unset gives the error section,
// but the same problem with one app listed keeps the steps and adds a line to them.
void TurnOnAnalyticsView::refresh()
{
    const TurnOnState& s = *m_state;
    const bool anyOff = s.off() && !s.off()->isEmpty();
    // There are two ways to be finished: the apps were switched on here, or the check found none
    // that are off. Only the first needs the reminder to delete the key.
    const bool finished = s.done() || (s.off() && s.off()->isEmpty());
    if (s.done()) {
        m_finishedTitle->setText(QStringLiteral("Store analytics are on. Apple prepares the first reports in 1–2 days; "
                                                "past days follow in a one-time snapshot."));
        m_finishedDetail->setText(QStringLiteral("If you haven't yet, delete the \"Quillfen setup\" key in Team Keys. "
                                                 "Quillfen doesn't need it."));
    } else {
        m_finishedTitle->setText(QStringLiteral("Store analytics are already on for every app."));
        m_finishedDetail->clear();
    }
    m_finishedDetail->setVisible(s.done());
    m_finished->setVisible(finished);
    m_offLayout->setVisible(!s.done() && anyOff);
    m_checking->setVisible(!s.off() && !s.problem());
    m_error->setVisible(!s.off() && s.problem());

    // These widgets sit inside the off section, so they are left as they were while no app is
    // listed.
    if (anyOff) {
        m_offHint->setText(s.offHint());
        m_startRow->setVisible(!s.settingUp());
        m_settingUp->setVisible(s.settingUp());
        const std::optional<QString> stillOff = s.stillOffText();
        // An absent message becomes an empty string and the line is hidden, so a text from an
        // earlier check can't linger.
        m_stillOff->setText(stillOff.value_or(QString()));
        m_stillOff->setVisible(stillOff.has_value());
        m_recheckProblem->setText(s.problem().value_or(QString()));
        m_recheckProblem->setVisible(s.problem().has_value());
        m_copyButton->setText(s.copied() ? QStringLiteral("Copied") : QStringLiteral("Copy command"));
        m_copyButton->setSymbol(s.copied() ? Symbol::checkmark : Symbol::twoSheets);
        // "Copied" is shorter than "Copy command", so the row has to ask for the button's size
        // again.
        m_copyButton->updateGeometry();
        m_terminalProblem->setVisible(s.terminalFailed());
        m_checkButton->setText(s.checking() ? QStringLiteral("Checking…") : QStringLiteral("Check"));
        // Check and the skip button beside it are disabled together while a check runs, so a click
        // can neither start a second one nor finish in the middle.
        m_checkButton->setEnabled(!s.checking());
        m_recheckBusy->setVisible(s.checking());
        m_setupSkip->setEnabled(!s.checking());
    } else if (!s.off() && s.problem()) {
        m_errorProblem->setText(*s.problem());
    }
    // Showing and hiding sections changes the height needed, so the surrounding layout is told to
    // measure again.
    updateGeometry();
}

} // namespace qf
