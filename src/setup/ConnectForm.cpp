/*
 * Builds the connect form once and afterwards only redraws it from SetupState. Edits, clicks and
 * key files go to the state through callbacks and signals; when the state reports changed,
 * refresh() reads it back into fields, marks, problem lines and buttons. The form therefore
 * decides little itself and keeps no copy of the values beyond what its widgets display. The make
 * functions fill the member pointers, so they all have to run before the first refresh().
 */
#include "setup/ConnectForm.h"

#include "setup/AppStoreConnectPages.h"
#include "setup/KeyFileDrop.h"
#include "setup/PageLink.h"
#include "setup/SetupState.h"
#include "setup/SetupWidgets.h"
#include "setup/StartBlocks.h"
#include "setup/StartInput.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>

namespace qf {

namespace {

using Step = Credentials::Step;

// Fills one problem line if the current problem belongs to its step, and otherwise empties and
// hides it. There is at most one current problem and it has one step, so of the form's four lines
// no more than one shows at a time.
void showProblem(StartProblem* problem, const std::optional<Credentials::Problem>& current, Step step)
{
    const bool here = current && current->step == step;
    problem->setText(here ? current->message : QString());
    problem->setVisible(here);
}

// Apple's refusal of a key names the Issuer ID too: the two are checked as a pair.
bool rejects(const std::optional<Credentials::Problem>& problem, Step field)
{
    if (!problem)
        return false;
    if (problem->step == field)
        return true;
    // This goes by the wording of the message, so rewording it can change the mark. With a problem
    // of step key whose message contains "Issuer ID", the key and the issuer are both marked and
    // the vendor number isn't; without those words only the key is.
    return field == Step::issuer && problem->step == Step::key &&
           problem->message.contains(QStringLiteral("Issuer ID"));
}

} // namespace

ConnectForm::ConnectForm(SetupState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("connectForm"));
    auto* stack = columnLayout(this, 28);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(24);
    columns->addWidget(makeGuide(), 1, Qt::AlignTop);
    columns->addWidget(makeFields(), 1, Qt::AlignTop);
    stack->addLayout(columns);
    // Hidden while it is empty, so that the layout leaves no gap for it at the end of the form.
    m_closing = new QWidget(this);
    columnLayout(m_closing, 0);
    m_closing->hide();
    stack->addWidget(m_closing);
    // Connected after all parts exist, because refresh() uses nearly every member pointer without
    // a test. The call that follows draws the state the form starts with, which no signal would
    // announce.
    connect(&m_state, &SetupState::changed, this, &ConnectForm::refresh);
    refresh();
}

void ConnectForm::addClosing(QWidget* widget)
{
    // The form becomes the widget's owner. Widgets added later go below the earlier ones.
    widget->setParent(m_closing);
    m_closing->layout()->addWidget(widget);
    m_closing->show();
}

QList<QWidget*> ConnectForm::resultLine() const
{
    QList<QWidget*> line{m_connectButton};
    for (StartProblem* problem : {m_keyProblem, m_issuerProblem, m_vendorProblem, m_connectionProblem}) {
        // isHidden() asks about the line's own flag. isVisible() would also be false while the
        // form or one of its parents isn't on screen, and the problem would then be left out.
        if (!problem->isHidden())
            line.append(problem);
    }
    return line;
}

QWidget* ConnectForm::makeGuide()
{
    // Nothing in the guide depends on the state, so no member points to its parts and refresh()
    // never touches them; their Qt parents own them.
    auto* guide = new QWidget(this);
    guide->setObjectName(QStringLiteral("guide"));
    auto* stack = columnLayout(guide, 10);
    stack->addWidget(new StartLabel(QStringLiteral("In App Store Connect"), QStringLiteral("Account Holder or Admin role"),
                                    guide));
    auto* teamKeys = new PageLink(QStringLiteral("Open Team Keys"), teamKeysPage(), guide);
    teamKeys->button()->setObjectName(QStringLiteral("openTeamKeysButton"));
    stack->addWidget(new StartStep(
        1, QStringLiteral("Open **Users and Access › Integrations › Team Keys**."),
        {QStringLiteral("See **Request Access** instead? The Account Holder clicks it, accepts the terms and clicks "
                        "**Submit** once. Apple approves it case by case, so it may not be instant.")},
        teamKeys, guide));
    stack->addWidget(new StartStep(
        2, QStringLiteral("Generate a key with **Sales and Reports** and **Developer** access."),
        {QStringLiteral("Click **Generate API Key** (or **+**) and give it any name, for example \"Quillfen\"."),
         QStringLiteral("Never choose Admin: Quillfen only reads.")},
        nullptr, guide));
    // The hints beside the fields name steps by number: the key file says step 3 and the vendor
    // number says step 4. Renumbering the steps here means changing those texts too.
    stack->addWidget(new StartStep(
        3, QStringLiteral("**Download** the key, and copy the **Issuer ID** shown above the list of keys."),
        {QStringLiteral("Apple lets you download the file only once, so keep it somewhere safe. It's named "
                        "AuthKey_….p8.")},
        nullptr, guide));
    auto* payments = new PageLink(QStringLiteral("Open Payments and Financial Reports"), paymentsAndReportsPage(), guide);
    payments->button()->setObjectName(QStringLiteral("openPaymentsButton"));
    stack->addWidget(new StartStep(
        4,
        QStringLiteral("Copy your **vendor number** from Payments and Financial Reports, top left under your legal "
                       "entity name."),
        {QStringLiteral("Don't see Payments and Financial Reports? It needs the Account Holder, Admin or Finance role. "
                        "Ask someone who has it for the number.")},
        payments, guide));
    stack->addStretch(1);
    return guide;
}

QWidget* ConnectForm::makeFields()
{
    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("fields"));
    auto* stack = columnLayout(fields, 18);
    // Has to come before the loop over the problem lines below, since it creates m_keyProblem.
    stack->addWidget(makeKeySection());

    // The callback reads m_issuerInput when it runs, not when it is made, so it may run only after
    // this assignment. The same holds for the vendor and Key ID inputs.
    m_issuerInput = new StartInput(Symbol::idBadge, QStringLiteral("e.g. 57246542-96fe-1a63-e053-0824d011072a"),
                                   m_state.issuerID(), false,
                                   [this] { m_state.editIssuerID(m_issuerInput->text()); }, fields);
    m_issuerInput->setObjectName(QStringLiteral("issuerInput"));
    m_issuerProblem = new StartProblem(QString(), fields);
    m_issuerProblem->setObjectName(QStringLiteral("issuerProblem"));
    stack->addWidget(
        makeSection(QStringLiteral("Issuer ID"), QStringLiteral("Above the list of keys"), m_issuerInput, m_issuerProblem));

    m_vendorInput = new StartInput(Symbol::storefront, QStringLiteral("Digits only, e.g. 85012345"), m_state.vendor(),
                                   false, [this] { m_state.editVendor(m_vendorInput->text()); }, fields);
    m_vendorInput->setObjectName(QStringLiteral("vendorInput"));
    m_vendorProblem = new StartProblem(QString(), fields);
    m_vendorProblem->setObjectName(QStringLiteral("vendorProblem"));
    stack->addWidget(
        makeSection(QStringLiteral("Vendor number"), QStringLiteral("From step 4"), m_vendorInput, m_vendorProblem));

    stack->addWidget(makeButtonRow());
    // Every problem comes from "Connect", so each one shows under it, where its line moves
    // nothing a click aims at; the field's own mark shows which value was refused.
    m_connectionProblem = new StartProblem(QString(), fields);
    m_connectionProblem->setObjectName(QStringLiteral("connectionProblem"));
    // Takes the lines out of the sections they were first parented to and stacks them below the
    // button row. Since only one can show, their order here has no effect on what the user sees.
    for (StartProblem* problem : {m_keyProblem, m_issuerProblem, m_vendorProblem, m_connectionProblem}) {
        problem->setParent(fields);
        stack->addWidget(problem);
    }
    auto* note = new PlainLabel(QStringLiteral("Quillfen checks the key with Apple before saving it. The first sync "
                                               "then takes a few minutes."),
                                FontRole::detail, fields);
    note->setColor(PaletteColor::inkSecondary);
    note->setWordWrap(true);
    stack->addWidget(note);
    stack->addStretch(1);

    return fields;
}

QWidget* ConnectForm::makeSection(const QString& title, const QString& hint, StartInput* input, StartProblem* problem)
{
    // The new section takes its place under the input's present parent, so the input must have
    // been created with one. The input then moves into the section.
    auto* section = new QWidget(input->parentWidget());
    auto* stack = columnLayout(section, 10);
    stack->addWidget(new StartLabel(title, hint, section));
    input->setParent(section);
    stack->addWidget(input);
    // The problem gets an owner here but no place in the section's layout; makeFields() later
    // moves it under the button row.
    problem->setParent(section);
    return section;
}

QWidget* ConnectForm::makeKeySection()
{
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("keySection"));
    auto* stack = columnLayout(section, 10);
    stack->addWidget(new StartLabel(QStringLiteral("Key file"), QStringLiteral("AuthKey_….p8, from step 3"), section));
    // For each file the box reports the change first, then passes the key text, which is empty for
    // a refused file. A Key ID follows only if the file was accepted and its name yields one.
    stack->addWidget(new KeyFileDrop([this](const QString& p8) { m_state.setP8(p8); },
                                     [this](const QString& keyID) { m_state.setKeyID(keyID); },
                                     [this] { m_state.fileChanged(); }, section));

    // This line and the input box below are two views of the same Key ID. Both are built up front,
    // and refresh() shows one of them, or neither while no key has been read.
    m_compactKeyID = new QWidget(section);
    m_compactKeyID->setObjectName(QStringLiteral("compactKeyID"));
    auto* line = new QHBoxLayout(m_compactKeyID);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* caption = new PlainLabel(QStringLiteral("Key ID"), FontRole::detail, m_compactKeyID);
    caption->setColor(PaletteColor::inkSecondary);
    line->addWidget(caption, 0, Qt::AlignVCenter);
    auto* keyID = new PlainLabel(QString(), FontRole::detail, m_compactKeyID);
    keyID->setObjectName(QStringLiteral("compactKeyIDText"));
    keyID->setFont(Fonts::monospace(FontRole::detail));
    m_compactKeyIDText = keyID;
    line->addWidget(keyID, 0, Qt::AlignVCenter);
    auto* edit = new HoverButton(QStringLiteral("Edit"), m_compactKeyID);
    edit->setObjectName(QStringLiteral("editKeyIDButton"));
    edit->setFontRole(FontRole::detail);
    edit->setAnchor(ScaleAnchor::center);
    // The click itself swaps no widgets. The input box takes the place of this line when refresh()
    // finds editKeyID() true.
    connect(edit, &QAbstractButton::clicked, &m_state, &SetupState::startEditingKeyID);
    line->addWidget(edit, 0, Qt::AlignVCenter);
    line->addStretch(1);
    stack->addWidget(m_compactKeyID);

    m_keyIDInputBox = new QWidget(section);
    m_keyIDInputBox->setObjectName(QStringLiteral("keyIDInputBox"));
    auto* inputStack = columnLayout(m_keyIDInputBox, 6);
    m_keyIDInput = new StartInput(Symbol::key, QStringLiteral("Key ID: 10 letters and digits, e.g. 2X9R4HXF34"),
                                  m_state.keyID(), false,
                                  [this] { m_state.editKeyIDText(m_keyIDInput->text()); }, m_keyIDInputBox);
    m_keyIDInput->setObjectName(QStringLiteral("keyIDInput"));
    inputStack->addWidget(m_keyIDInput);
    auto* hint = new PlainLabel(QStringLiteral("In Team Keys, the Key ID column next to your key's name."),
                                FontRole::detail, m_keyIDInputBox);
    hint->setColor(PaletteColor::inkSecondary);
    hint->setWordWrap(true);
    inputStack->addWidget(hint);
    stack->addWidget(m_keyIDInputBox);

    // Created without a place in this layout, for makeFields() to put under "Connect".
    m_keyProblem = new StartProblem(QString(), section);
    m_keyProblem->setObjectName(QStringLiteral("keyProblem"));
    return section;
}

QWidget* ConnectForm::makeButtonRow()
{
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_connectButton = primaryButton(QStringLiteral("Connect"), buttons);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    // checkKey() is a coroutine. The task object goes away when the lambda returns, while the
    // check carries on without it; the form sees progress and outcome only through refresh().
    connect(m_connectButton, &QAbstractButton::clicked, &m_state, [this] { QCoro::Task<> task = m_state.checkKey(); });
    row->addWidget(m_connectButton, 0, Qt::AlignVCenter);
    m_busy = new BusyIndicator(buttons);
    row->addWidget(m_busy, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Asked once, while the form is built. Without a cancel action the pointer stays null, which
    // is why refresh() tests it.
    if (m_state.hasCancel()) {
        m_cancelButton = quietButton(QStringLiteral("Cancel"), buttons);
        m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
        connect(m_cancelButton, &QAbstractButton::clicked, &m_state, &SetupState::cancel);
        row->addWidget(m_cancelButton, 0, Qt::AlignVCenter);
    }
    return buttons;
}

void ConnectForm::refresh()
{
    const SetupState& s = m_state;
    // With a parsed key, a Key ID that looks right shows as plain text with "Edit". It shows as an
    // input if it looks wrong or is being edited. Without a parsed key both conditions below are
    // false and neither view shows.
    const bool compact = s.keyIDLooksRight() && !s.editKeyID();
    m_compactKeyID->setVisible(s.keyParses() && compact);
    m_compactKeyIDText->setText(s.keyID());
    m_keyIDInputBox->setVisible(s.keyParses() && !compact);
    // Written only when it differs, so a refresh caused by typing here leaves the field alone as
    // long as the state holds the same text. A Key ID taken from a file name reaches the field
    // this way.
    if (m_keyIDInput->text() != s.keyID())
        m_keyIDInput->setText(s.keyID());
    // A value Apple just refused shows the refusal, not a check, until it is edited.
    m_keyIDInput->setMark(s.keyIDLooksRight(), rejects(s.problem(), Step::key));
    // These two fields got their text when they were built. From then on text goes only from the
    // field to the state, and refresh() sets nothing but their marks.
    m_issuerInput->setMark(s.issuerLooksRight(), rejects(s.problem(), Step::issuer));
    m_vendorInput->setMark(s.vendorLooksRight(), rejects(s.problem(), Step::vendor));

    showProblem(m_keyProblem, s.problem(), Step::key);
    showProblem(m_issuerProblem, s.problem(), Step::issuer);
    showProblem(m_vendorProblem, s.problem(), Step::vendor);
    // A connection problem belongs to no field: rejects() is false for key, issuer and vendor, so
    // this line appears without any field being marked as refused.
    showProblem(m_connectionProblem, s.problem(), Step::connection);

    m_connectButton->setText(s.checking() ? QStringLiteral("Checking with Apple…") : QStringLiteral("Connect"));
    // The two labels differ in width, so the layout has to ask for the button's size again.
    m_connectButton->updateGeometry();
    m_connectButton->setEnabled(s.canConnect());
    m_busy->setVisible(s.checking());
    // Cancel is off while a check runs and comes back with the refresh that finds it finished.
    if (m_cancelButton)
        m_cancelButton->setEnabled(!s.checking());
}

} // namespace qf
