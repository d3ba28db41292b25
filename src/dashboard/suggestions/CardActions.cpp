/*
 * Builds the two buttons of a suggestion card and carries out what they do. Hiding adds the card's
 * key, made from the app's ID and the suggestion's key, to the dismissed set held by the sync
 * controller. Copying puts a prompt on the clipboard, switches the button to its copied look and
 * then signals the card. The copied flag lives here only as long as the widget, so the owner has
 * to pass it in again when it builds a new one.
 */
#include "dashboard/suggestions/CardActions.h"

#include "assistant/SuggestionPrompt.h"
#include "sync/SyncController.h"
#include "ui/widgets/HoverButton.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>

namespace qf {

namespace {

void hideSuggestion(SyncController& sync, const QString& cardKey)
{
    // setDismissed takes the whole set, so the current one is read first and extended; passing
    // just the new key would drop the earlier ones. Inserting a key that is already there leaves
    // the set as it was.
    QSet<QString> dismissed = sync.d().dismissed;
    dismissed.insert(cardKey);
    sync.setDismissed(dismissed);
}

} // namespace

// The parameters are moved into the members first, so the body reads m_appleID and m_suggestion,
// not the emptied arguments.
CardActions::CardActions(SyncController& sync, Suggestion suggestion, QString appleID, bool inRow, bool copied,
                         QWidget* parent)
    : QWidget(parent), m_sync(sync), m_suggestion(std::move(suggestion)), m_appleID(std::move(appleID)),
      m_inRow(inRow), m_copied(copied), m_copy(new HoverButton(Symbol::sparkle, QStringLiteral("Copy prompt for AI")))
{
    setObjectName(QStringLiteral("cardActions"));
    QBoxLayout* box = inRow ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(inRow ? 16 : 6);
    const Qt::Alignment anchor = inRow ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight;

    auto* hide = new HoverButton(QStringLiteral("Not for this app"));
    hide->setObjectName(QStringLiteral("hideForApp"));
    hide->setToolTip(QString::fromUtf8(hideHelp));
    m_copy->setObjectName(QStringLiteral("copyPrompt"));
    m_copy->setToolTip(QString::fromUtf8(copyHelp));
    for (HoverButton* button : {hide, m_copy}) {
        button->setAnchor(inRow ? ScaleAnchor::leading : ScaleAnchor::trailing);
        button->setFontRole(FontRole::detail);
        button->setColor(PaletteColor::inkSecondary);
        // Both buttons are created without a parent; adding them to this widget's layout makes
        // them its children.
        box->addWidget(button, 0, anchor);
    }
    if (inRow)
        box->addStretch(1);
    // Hiding publishes a value that rebuilds the page holding this button, so it waits for the
    // click to finish.
    connect(hide, &QAbstractButton::clicked, &sync,
            [&sync, key = suggestionKey(m_appleID, m_suggestion.key)] { hideSuggestion(sync, key); },
            Qt::QueuedConnection);
    connect(m_copy, &QAbstractButton::clicked, this, &CardActions::copyPrompt);
    showCopyLabel();
}

void CardActions::hideForApp()
{
    // Runs at once, unlike the button's queued click.
    hideSuggestion(m_sync, suggestionKey(m_appleID, m_suggestion.key));
}

void CardActions::copyPrompt()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Kept in a local so that the iterator found in it stays valid until the prompt is built. An
    // app without an entry is named by its ID.
    const SyncController::StringMap names = m_sync.appNames();
    const auto name = names.constFind(m_appleID);
    clipboard->setText(suggestionPrompt(m_suggestion, name == names.cend() ? m_appleID : *name));
    m_copied = true;
    showCopyLabel();
    emit promptCopied();
}

void CardActions::showCopyLabel()
{
    m_copy->setSymbol(m_copied ? Symbol::checkmark : Symbol::sparkle);
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy prompt for AI"));
}

} // namespace qf
