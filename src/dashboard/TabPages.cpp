#include "dashboard/TabPages.h"

#include "dashboard/nextversion/NextVersionTab.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

// The tab pages and the release strip grow into their own folders; until then each page is
// headed by its tab's title, and the Suggestions page lists its cards by title.

namespace qf {

namespace {

QWidget* titledPage(const QString& title, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("tabPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new PlainLabel(title, FontRole::titleBold, page);
    heading->setObjectName(QStringLiteral("tabPageTitle"));
    column->addWidget(heading);
    return page;
}

void addSuggestionCards(QWidget* page, const TabPageInputs& inputs)
{
    if (!inputs.finding)
        return;
    for (const Suggestion& suggestion : inputs.finding->suggestions) {
        auto* card = new CardFrame(PaletteColor::surface, 1.0, 12, page);
        card->setPadding(16);
        card->setContent(new PlainLabel(suggestion.title, FontRole::text));
        card->setMinimumHeight(120);
        page->layout()->addWidget(card);
        if (inputs.registerCard)
            inputs.registerCard(suggestion.key, card);
    }
}

} // namespace

QWidget* tabPage(AppTab tab, const TabPageInputs& inputs, QWidget* parent)
{
    if (tab == AppTab::nextVersion)
        return nextVersionTab(inputs.state, inputs.appleID, parent);
    QWidget* page = titledPage(rawValue(tab), parent);
    if (tab == AppTab::suggestions)
        addSuggestionCards(page, inputs);
    return page;
}

QWidget* releaseStrip(const TabPageInputs& inputs, QWidget* parent)
{
    auto* strip = new PlainLabel(inputs.picked ? inputs.picked->version : QString(), FontRole::sectionTitle, parent);
    strip->setObjectName(QStringLiteral("releaseStrip"));
    return strip;
}

} // namespace qf
