#pragma once

#include "insight/Suggestion.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace qf {

class CardViewState;
class DashboardState;
class NearViewWatch;
class SuggestionCard;

// An addressed suggestion in the version group: folded to one line, or in full while its card
// key is in the dashboard's open draft cards.
class DraftCardRow : public QWidget
{
    Q_OBJECT

public:
    DraftCardRow(DashboardState& state, Suggestion suggestion, QString appleID, CardViewState* views = nullptr,
                 QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    QWidget* content() const { return m_content; }

private:
    void refresh();

    DashboardState& m_state;
    Suggestion m_suggestion;
    QString m_appleID;
    QString m_cardKey;
    CardViewState* m_views;
    QVBoxLayout* m_box;
    QWidget* m_content = nullptr;
    bool m_open = false;
};

// One app's Suggestions tab: what the version in preparation addresses, the suggestions to do,
// the results of earlier ones and how many the user hid; or an empty state. It is built anew for
// each published value, so a hidden suggestion leaves it at once; what the user did on its cards
// lives in the card state it is given. The evidence of cards below the first screen is made as
// they near the view of the scroll area holding the page.
class SuggestionsPage : public QWidget
{
    Q_OBJECT

public:
    using RegisterCard = std::function<void(const QString& ruleKey, QWidget* row)>;

    SuggestionsPage(DashboardState& state, const QString& appleID, const std::optional<Finding>& finding,
                    RegisterCard registerCard = {}, CardViewState* views = nullptr, QWidget* parent = nullptr);

    // The row of a suggestion, in whichever group it sits; null when the page has none.
    QWidget* rowFor(const QString& ruleKey) const { return m_rows.value(ruleKey); }

private:
    void addRow(const QString& ruleKey, QWidget* row);
    // Makes the evidence of the waiting cards in or near the view; a card above the view keeps
    // what is on screen in place as it grows.
    void buildInView();

    DashboardState& m_state;
    QString m_appleID;
    RegisterCard m_registerCard;
    QHash<QString, QPointer<QWidget>> m_rows;
    QList<QPointer<SuggestionCard>> m_waiting;
    NearViewWatch* m_near = nullptr;
};

} // namespace qf
