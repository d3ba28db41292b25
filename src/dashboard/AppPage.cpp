#include "dashboard/AppPage.h"

#include "dashboard/DashboardState.h"
#include "dashboard/SheetPresenters.h"
#include "dashboard/TabPages.h"
#include "sync/SyncController.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/Fades.h"
#include "ui/widgets/PageLifecycle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace qf {

namespace {

bool isReleaseTab(AppTab tab)
{
    return tab == AppTab::summary || tab == AppTab::acquisition || tab == AppTab::monetization ||
           tab == AppTab::usage;
}

QWidget* analyticsBanner(DashboardState& state, const QString& note, const QString& appleID)
{
    auto* banner = new CardFrame(PaletteColor::surface, 1.0, 8);
    banner->setObjectName(QStringLiteral("analyticsBanner"));
    banner->setBorder(false);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    addAnalyticsHeader(row, state, note, appleID);
    return banner;
}

} // namespace

AppPage::AppPage(DashboardState& state, const QString& appleID, QWidget* parent)
    : QWidget(parent), m_state(state), m_appleID(appleID), m_scroll(new QScrollArea(this)),
      m_flashTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("appPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(m_scroll);

    m_flashTimer->setSingleShot(true);
    m_flashTimer->setInterval(flashMs);
    connect(m_flashTimer, &QTimer::timeout, this, &AppPage::endFlash);

    SyncController& sync = state.sync();
    connect(&state, &DashboardState::tabChanged, this, &AppPage::switchTab);
    // Another release or period: the page's old look gives way to the new one.
    connect(&state, &DashboardState::pickedChanged, this, [this] {
        const QPixmap before = pictureForFade();
        rebuildForNewInputs();
        fadeOver(m_scroll->viewport(), before);
    });
    m_period = chosenPeriod();
    connect(&state, &DashboardState::periodsChanged, this, [this] {
        const std::optional<Period> period = chosenPeriod();
        if (period == m_period)
            return;
        m_period = period;
        // The charts take the new period after this, so the picture still shows the old one.
        fadeOver(m_scroll->viewport(), pictureForFade());
    });
    connect(&sync, &SyncController::dChanged, this, &AppPage::scheduleRebuild);
    connect(&state, &DashboardState::rowsRead, this, [this] {
        if (std::exchange(m_rebuildAfterRows, false))
            queueRebuild();
    });
    connect(&sync, &SyncController::analyticsStateChanged, this, &AppPage::rebuildForNewInputs);
    connect(&sync, &SyncController::analyticsRequestedOnChanged, this, &AppPage::rebuildForNewInputs);
    connect(&state, &DashboardState::focusCardChanged, this, [this] {
        endFlash();
        if (m_state.tab() == AppTab::suggestions)
            startFlash();
    });
    rebuild();
}

AppPage::~AppPage()
{
    endFlash();
}

QList<ReleaseEvent> AppPage::events() const
{
    QList<ReleaseEvent> events;
    for (const ReleaseEvent& event : m_state.sync().d().events) {
        if (event.appleID == m_appleID)
            events.append(event);
    }
    return events;
}

std::optional<Finding> AppPage::finding() const
{
    for (const Finding& finding : m_state.sync().d().findings) {
        if (finding.appleID == m_appleID)
            return finding;
    }
    return std::nullopt;
}

std::optional<ReleaseEvent> AppPage::pickedEvent() const
{
    const QList<ReleaseEvent> all = events();
    if (all.isEmpty())
        return std::nullopt;
    const auto picked = m_state.picked().constFind(m_appleID);
    if (picked != m_state.picked().cend()) {
        for (const ReleaseEvent& event : all) {
            if (event.id == *picked)
                return event;
        }
    }
    return all.first();
}

void AppPage::registerCard(const QString& ruleKey, QWidget* card)
{
    m_cards.insert(ruleKey, card);
}

QWidget* AppPage::cardFor(const QString& ruleKey) const
{
    return m_cards.value(ruleKey);
}

void AppPage::dropKeptPages()
{
    for (const QPointer<QWidget>& kept : std::as_const(m_kept)) {
        if (!kept)
            continue;
        // Until it is deleted a page would still rebuild parts of itself for the state's signals.
        QList<QObject*> parts = kept->findChildren<QObject*>();
        parts.append(kept.data());
        for (QObject* part : std::as_const(parts)) {
            m_state.disconnect(part);
            m_state.sync().disconnect(part);
        }
        retireWidget(kept);
    }
    m_kept.clear();
}

void AppPage::switchTab()
{
    const AppTab tab = m_state.tab();
    const QPointer<QWidget> kept = m_kept.take(tab);
    if (!kept || m_shownTab == tab) {
        rebuild(true);
        return;
    }
    endFlash();
    const std::optional<AppTab> leaving = std::exchange(m_shownTab, tab);
    m_cardViews.clear();
    m_cards.clear();
    showContent(kept, leaving);
    // Another tab starts at the top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void AppPage::rebuildForNewInputs()
{
    dropKeptPages();
    rebuild();
}

void AppPage::scheduleRebuild()
{
    // What the hidden pages show is out of date from now on.
    dropKeptPages();
    // The place as the value arrives: sections rebuilt in place for it may shorten the page for
    // a moment before this build runs.
    if (!m_rebuildScheduled && !m_rebuildAfterRows)
        m_scrollAtSchedule = m_scroll->verticalScrollBar()->value();
    queueRebuild();
}

void AppPage::queueRebuild()
{
    // The rows read for a new value come after it: the page is built once, with both.
    if (m_state.readingRows()) {
        m_rebuildAfterRows = true;
        return;
    }
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        if (!m_rebuildScheduled)
            return;
        if (m_state.readingRows()) {
            m_rebuildScheduled = false;
            m_rebuildAfterRows = true;
            return;
        }
        rebuild();
    }, Qt::QueuedConnection);
}

void AppPage::rebuild(bool keepLeaving)
{
    const AppTab tab = m_state.tab();
    if (tab != AppTab::suggestions)
        endFlash();
    const bool sameTab = m_shownTab == tab;
    const std::optional<AppTab> leaving = std::exchange(m_shownTab, tab);
    // What was done on the cards lasts while the user stays on the tab.
    if (!sameTab)
        m_cardViews.clear();

    m_cards.clear();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("appPageContent"));
    content->setAccessibleName(rawValue(tab));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(32, 24, 32, 24);
    stack->setSpacing(24);
    stack->setAlignment(Qt::AlignTop);

    if (tab == AppTab::acquisition || tab == AppTab::usage) {
        if (const std::optional<QString> note = m_state.sync().analyticsNote(m_appleID))
            stack->addWidget(analyticsBanner(m_state, *note, m_appleID));
    }
    const int scrollY = m_rebuildScheduled ? m_scrollAtSchedule : m_scroll->verticalScrollBar()->value();
    // A page at its top shows its top first also when it is built anew for new data.
    const TabPageInputs inputs{m_state, m_appleID, events(), finding(), pickedEvent(),
                               [this](const QString& key, QWidget* card) { registerCard(key, card); },
                               &m_cardViews, !sameTab || scrollY == 0};
    if (isReleaseTab(tab)) {
        if (inputs.picked) {
            stack->addWidget(releaseStrip(inputs));
            stack->addWidget(tabPage(tab, inputs));
        } else {
            stack->addWidget(releaseTabEmptyState(), 1);
        }
    } else {
        stack->addWidget(tabPage(tab, inputs));
    }
    stack->addStretch(1);

    // A page of another tab made from inputs that still hold is kept for that tab's return.
    const bool keep = keepLeaving && !sameTab && !m_rebuildScheduled && !m_rebuildAfterRows;
    m_rebuildScheduled = false;
    showContent(content, keep ? leaving : std::nullopt);
    // The same tab rebuilt for new data keeps its place; another tab starts at the top.
    if (sameTab) {
        layOut();
        m_scroll->verticalScrollBar()->setValue(scrollY);
    }
    else if (tab == AppTab::suggestions)
        startFlash();
}

void AppPage::showContent(QWidget* content, std::optional<AppTab> keep)
{
    // Hiding a page that holds the focus makes Qt pass the focus along the window's focus
    // chain, and that walk crashed once parts of the page had moved into the new one; the
    // page goes anyway, so its focus is simply cleared.
    if (QWidget* focused = QApplication::focusWidget(); focused && m_content && m_content->isAncestorOf(focused))
        focused->clearFocus();
    // Taking the page out of the scroll area orphans it; parented to the page again it dies
    // with this page at the latest. The Suggestions page is made anew each time, as what was
    // done on its cards lasts only while the user stays on it.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->setParent(this);
        if (keep && *keep != AppTab::suggestions) {
            old->hide();
            m_kept.insert(*keep, old);
        } else {
            retireWidget(old);
        }
    }
    m_scroll->setWidget(content);
    m_content = content;
}

std::optional<Period> AppPage::chosenPeriod() const
{
    const auto chosen = m_state.periods().constFind(m_appleID);
    return chosen == m_state.periods().cend() ? std::nullopt : std::optional(*chosen);
}

QPixmap AppPage::pictureForFade() const
{
    if (Motion::reduced() || !isVisible())
        return {};
    return m_scroll->viewport()->grab();
}

void AppPage::layOut()
{
    // A page just built has no geometry yet, so its scroll range would hold no position.
    m_content->layout()->activate();
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &layoutRequest);
}

void AppPage::startFlash()
{
    const std::optional<QString> focus = m_state.focusCard();
    if (!focus || m_flash || m_state.tab() != AppTab::suggestions)
        return;
    if (QWidget* card = cardFor(*focus); card && m_content) {
        layOut();
        m_scroll->verticalScrollBar()->setValue(card->mapTo(m_content, QPoint(0, 0)).y());
    }
    m_flash = Flash{*focus, m_appleID + u'|' + *focus};
    m_state.setFlashCard(m_flash->flash);
    m_flashTimer->start();
}

void AppPage::endFlash()
{
    m_flashTimer->stop();
    const std::optional<Flash> flash = std::exchange(m_flash, std::nullopt);
    if (!flash)
        return;
    if (m_state.flashCard() == flash->flash)
        m_state.setFlashCard(std::nullopt);
    if (m_state.focusCard() == flash->focus)
        m_state.setFocusCard(std::nullopt);
}

} // namespace qf
