/*
 * Stacks the comparison above one block per language, each a semibold title over wrapping chips.
 * The constructor builds it all once from the change it takes over; languageBlock makes a block
 * and returns it, and the constructor adds it to the column. Each block's accessible name says in
 * one sentence what its chips show.
 */
#include "dashboard/suggestions/ListingChangeView.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "dashboard/suggestions/EvidenceTexts.h"
#include "dashboard/suggestions/FlowLayout.h"
#include "dashboard/suggestions/KeywordChip.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>

namespace qf {

QString listingChangeAccessibleName(const Brain::ListingChange::Language& language)
{
    // Speaks language.name, while the visible title uses language.title. With a and b removed and
    // c added, French reads "French: taken out a, b; added c".
    return language.name + QStringLiteral(": taken out ") + wordList(language.removed) + QStringLiteral("; added ") +
           wordList(language.added);
}

ListingChangeView::ListingChangeView(Brain::ListingChange change, QWidget* parent)
    : QWidget(parent), m_change(std::move(change))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Reads m_change, since the parameter has already been moved from.
    auto* comparison = new ComparisonView(m_change.comparison, this);
    comparison->setObjectName(QStringLiteral("comparison"));
    column->addWidget(comparison);
    for (int i = 0; i < m_change.languages.size(); ++i)
        column->addWidget(languageBlock(m_change.languages[i], i));
}

QWidget* ListingChangeView::languageBlock(const Brain::ListingChange::Language& language, int index)
{
    auto* block = new EvidenceBlock(this);
    block->setObjectName(QStringLiteral("language%1").arg(index));
    block->setAccessibleName(listingChangeAccessibleName(language));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    const QFont semibold = weightedFont(FontRole::text, QFont::DemiBold);
    auto* title = new PlainLabel(language.title, block);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(semibold);
    column->addWidget(title);

    // Chips are told apart by position, so a word listed twice shows twice.
    auto* chips = new QWidget(block);
    chips->setObjectName(QStringLiteral("chips"));
    // Passing chips as the parent installs the layout on it. Both kinds go into this one flow,
    // removed words first, so a line can hold the last removed word and the first added one.
    auto* flow = new FlowLayout(6, chips);
    for (const QString& word : language.removed)
        flow->addWidget(new KeywordChip(KeywordChip::Kind::removed, word, chips));
    for (const QString& word : language.added)
        flow->addWidget(new KeywordChip(KeywordChip::Kind::added, word, chips));
    column->addWidget(chips);
    return block;
}

} // namespace qf
