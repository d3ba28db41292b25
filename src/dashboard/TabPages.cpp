/*
 * Chooses and builds the page for a tab, and passes the shared inputs on to the release strip.
 * Each page takes just the inputs it needs, and a new widget is built on every call. Nothing is
 * cached here, so state that must outlast a page has to live in the inputs.
 */
#include "dashboard/TabPages.h"

#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/nextversion/NextVersionTab.h"
#include "dashboard/release/AcquisitionTab.h"
#include "dashboard/release/MonetizationTab.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/release/SummaryTab.h"
#include "dashboard/release/UsageTab.h"
#include "dashboard/suggestions/SuggestionsPage.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

// The tab pages and the release strip grow into their own folders; until then each page is
// headed by its tab's title.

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

} // namespace

// The summary, acquisition, monetization and usage tabs test for a picked release before they
// dereference it. Without one they fall through to the last line and show just their title. The
// lifetime, next version and suggestions tabs are built whether or not a release is picked.
QWidget* tabPage(AppTab tab, const TabPageInputs& inputs, QWidget* parent)
{
    if (tab == AppTab::lifetime)
        return new LifetimePage(inputs.state, inputs.appleID, inputs.events, userLocale(), parent,
                                inputs.opensAtTop ? LifetimePage::Build::topFirst : LifetimePage::Build::whole);
    if (tab == AppTab::nextVersion)
        return nextVersionTab(inputs.state, inputs.appleID, parent);
    if (tab == AppTab::summary && inputs.picked)
        return new SummaryTab(inputs.state, *inputs.picked, inputs.finding, inputs.events, userLocale(), parent);
    if (tab == AppTab::acquisition && inputs.picked)
        return acquisitionTab(inputs.state, *inputs.picked, userLocale(), parent);
    if (tab == AppTab::monetization && inputs.picked)
        return monetizationTab(inputs.state, *inputs.picked, userLocale(), parent);
    if (tab == AppTab::usage && inputs.picked)
        return usageTab(inputs.state, *inputs.picked, inputs.events, parent);
    if (tab == AppTab::suggestions)
        return new SuggestionsPage(inputs.state, inputs.appleID, inputs.finding, inputs.registerCard,
                                   inputs.cardViews, parent);
    return titledPage(rawValue(tab), parent);
}

QWidget* releaseStrip(const TabPageInputs& inputs, QWidget* parent)
{
    // The argument list selects the other overload, so this doesn't call itself. An empty ID
    // stands for no picked release.
    return releaseStrip(inputs.state, inputs.appleID, inputs.events, inputs.picked ? inputs.picked->id : QString(),
                        parent);
}

} // namespace qf
