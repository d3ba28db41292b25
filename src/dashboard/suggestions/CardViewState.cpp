/*
 * Remembers, as two independent sets of card keys, which cards had their prompt copied and which
 * list all languages; a key that is absent means "no".
 */
#include "dashboard/suggestions/CardViewState.h"

namespace qf {

namespace {

void setMember(QSet<QString>& set, const QString& key, bool member)
{
    if (member)
        set.insert(key);
    else
        set.remove(key);
}

} // namespace

void CardViewState::setCopied(const QString& cardKey, bool copied)
{
    setMember(m_copied, cardKey, copied);
}

void CardViewState::setAllLanguages(const QString& cardKey, bool all)
{
    setMember(m_allLanguages, cardKey, all);
}

void CardViewState::clear()
{
    m_copied.clear();
    m_allLanguages.clear();
}

} // namespace qf
