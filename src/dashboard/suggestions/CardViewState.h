#pragma once

#include <QSet>
#include <QString>

namespace qf {

// What the user did on the cards of one app's Suggestions page that the page's widgets can't
// keep themselves: a page rebuilt for a new published value reads it back by card key. The app
// page forgets it when the user leaves the tab, as the cards' own state would be.
class CardViewState
{
public:
    // The card's prompt was copied: its button reads "Copied".
    bool copied(const QString& cardKey) const { return m_copied.contains(cardKey); }
    void setCopied(const QString& cardKey, bool copied);

    // The card's search words list every language.
    bool allLanguages(const QString& cardKey) const { return m_allLanguages.contains(cardKey); }
    void setAllLanguages(const QString& cardKey, bool all);

    void clear();

private:
    QSet<QString> m_copied;
    QSet<QString> m_allLanguages;
};

} // namespace qf
