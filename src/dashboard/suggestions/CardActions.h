#pragma once

#include "insight/Suggestion.h"

#include <QString>
#include <QWidget>

namespace qf {

class HoverButton;
class SyncController;

// A card's "Not for this app" and "Copy prompt for AI", in a row under the card's body or in a
// column at its trailing edge. Whether the prompt was copied is the card's: it comes in at
// construction and goes up through promptCopied.
class CardActions : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* hideHelp =
        "Hide this suggestion for this app. Show it again at the bottom of this list.";
    static constexpr const char* copyHelp =
        "Copies this suggestion as a prompt for ChatGPT, Claude or another assistant. With Quillfen connected "
        "(Settings \u203a AI Assistants), the assistant can also read the latest numbers.";

    CardActions(SyncController& sync, Suggestion suggestion, QString appleID, bool inRow, bool copied = false,
                QWidget* parent = nullptr);

    bool inRow() const { return m_inRow; }
    bool copied() const { return m_copied; }

    void hideForApp();
    void copyPrompt();

signals:
    void promptCopied();

private:
    void showCopyLabel();

    SyncController& m_sync;
    Suggestion m_suggestion;
    QString m_appleID;
    bool m_inRow;
    bool m_copied;
    HoverButton* m_copy;
};

} // namespace qf
