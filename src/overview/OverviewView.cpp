/*
 * Keeps a scrolling page in step with new data, a picked period and a changed sort order. New data
 * enters through setInputs, which rebuilds the page at once or queues its parts in m_nextParts,
 * one per timer turn, into a hidden widget. A picked period enters through setPeriod, which swaps
 * the brief, the tiles and the table rows when a page is there to keep. The pointers to the page's
 * parts are shared by these paths and refer to the hidden page while it is being made, so a period
 * pick, a new order and a rebuild first finish or drop it. Showing the view starts a visit: the
 * scroll position is restored, then the seen markers are read and the brief is made again.
 */
#include "overview/OverviewView.h"

#include "overview/AppsOrder.h"
#include "overview/AppsTable.h"
#include "overview/BriefCard.h"
#include "overview/KpiTiles.h"
#include "overview/OverviewSeenState.h"
#include "overview/OverviewSections.h"
#include "overview/PeriodPill.h"
#include "overview/TileGrid.h"
#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/Fades.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {
namespace {

const QString kPeriodKey = QStringLiteral("portfolioPeriod");
constexpr int kPadding = 36;
constexpr int kSpacing = 26;
// On a wider window the page stops growing here and the rest of the width goes to the stretch that
// placePage puts on its right.
constexpr int kMaxWidth = 1240;
constexpr int kEmptyTop = 120;
constexpr int kHeaderSpacing = 8;
constexpr int kTileMinWidth = 180;
constexpr int kTileSpacing = 12;
// A table longer than this is made a part at a time when new data comes in while the page shows.
constexpr int kRowsPerTurn = 12;

// The page's backdrop, painted so that it follows the appearance.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The colour is asked for at each paint, so a repaint is enough after the appearance changes.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::background()); }
};

// The ids keep the order of the list, and dataChanged compares whole lists, so a mere change of
// order counts as a change too.
QStringList reachedIds(const Goals& milestones)
{
    QStringList ids;
    for (const Milestone& milestone : milestones.reached)
        ids.append(milestone.id);
    return ids;
}

} // namespace

// m_seen holds on to *m_settings, so m_settings is declared and made before it and, members being
// destroyed in reverse, outlives it.
OverviewView::OverviewView(Binding<PortfolioOrder> order, Binding<double> scrollY,
                           QMap<Period, PortfolioOverview> overviews, Rows<TrackedApp> apps, QList<Finding> findings,
                           QHash<QString, Lifetime> lifetime, Goals milestones, QHash<QString, int> newSuggestions,
                           QHash<QString, QList<Brain::FixResult>> results, Rows<CustomerReview> reviews,
                           QMap<QString, SuggestionProgressEntry> progress, std::optional<QString> dayWhy,
                           QList<VersionMoment> moments, QMap<QString, QString> analyticsOff, bool demo, Open open,
                           QWidget* parent)
    : QScrollArea(parent),
      m_order(std::move(order)),
      m_scrollY(std::move(scrollY)),
      m_in{std::move(overviews), std::move(apps),     std::move(findings), std::move(lifetime), std::move(milestones),
           std::move(newSuggestions), std::move(results), std::move(reviews), std::move(progress), std::move(dayWhy),
           std::move(moments), std::move(analyticsOff), demo},
      m_open(std::move(open)),
      // A period picked shortly before, still on its way to the file, reads from the write queue.
      m_settings(std::make_unique<Settings>()),
      m_seen(std::make_unique<OverviewSeenState>(*m_settings, demo)),
      m_hoveredSlice(new HoverKey(this)),
      m_hoveredRow(new HoverKey(this)),
      m_hoveredFlag(new HoverKey(this)),
      m_nextPart(new QTimer(this))
{
    setObjectName(QStringLiteral("overview"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_period = periodFromRawValue(m_settings->string(kPeriodKey).value_or(QString())).value_or(Period::months);
    // m_latest is worked out from m_daily, which comes from the lifetime data; setInputs repeats
    // both steps in this order.
    m_daily = portfolioDaily(m_in.lifetime);
    m_latest = latestDay(m_daily);

    // The body stays for the life of the view. Replacing a page exchanges what is in its layout,
    // not the widget given to setWidget.
    m_body = new Backdrop;
    m_body->setObjectName(QStringLiteral("overviewBody"));
    auto* rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    setWidget(m_body);

    // While m_restoring is set the bar moves because content was exchanged or a position put back.
    // Passing those values on would overwrite the stored position with a clamped one.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_restoring && m_scrollY.set)
            m_scrollY.set(value);
    });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { viewport()->update(); });
    // A timer, not a posted call: the layouts and paints posted meanwhile go first.
    m_nextPart->setSingleShot(true);
    m_nextPart->setInterval(0);
    connect(m_nextPart, &QTimer::timeout, this, &OverviewView::makeNextPart);
    // No page is up yet that could stay in view meanwhile, so the first one is built whole.
    rebuild();
}

// Defined here because the unique_ptr members need the complete types of Settings and
// OverviewSeenState to delete them.
OverviewView::~OverviewView() = default;

// Takes over the new data, brings the seen state up to it and then makes the page. With 12 apps or
// fewer in the period the page is rebuilt at once; from 13 on, if a page is visible, it is made in
// turns.
void OverviewView::setInputs(OverviewInputs inputs)
{
    // Both old values are taken before m_in is overwritten, as dataChanged compares them with the
    // new ones.
    const std::optional<QString> oldLatest = m_latest;
    const QStringList oldReached = reachedIds(m_in.milestones);
    m_in = std::move(inputs);
    m_seen->setDemo(m_in.demo);
    m_daily = portfolioDaily(m_in.lifetime);
    m_latest = latestDay(m_daily);
    // Comes before the page is built, since makeBrief reads m_seen.
    dataChanged(oldLatest, oldReached);
    // Built whole in one turn, a long table would hold up the window for several frames.
    if (isVisible() && m_page && showsPage() && m_in.overviews.value(m_period).apps.size() > kRowsPerTurn)
        buildInTurns();
    else
        rebuild();
}

void OverviewView::dataChanged(const std::optional<QString>& oldLatest, const QStringList& oldReached)
{
    // Outside a visit the markers wait: the next visit reads them first.
    if (!m_seenLoaded)
        return;
    const SeenData current = SeenData::from(m_in, m_latest);
    // The two checks are independent: one update can bring both a new latest day and newly reached
    // milestones.
    if (m_latest != oldLatest)
        m_seen->latestDayChanged(current);
    if (current.reached != oldReached)
        m_seen->saveSeen(current);
}

// Stores and shows the pick, then changes the page by the cheapest way that fits. The store and
// the pill come before the check for an unchanged period, so picking the current one again still
// writes it and puts the pill's checks right.
void OverviewView::setPeriod(Period period)
{
    // Until a next page is whole, m_titleRow, m_sections and the others may be null or belong to
    // the hidden page. Finishing it first makes them the parts of the page shown.
    finishNextPage();
    // Rewriting and flushing the settings file takes longer than the frame the switch has.
    SettingsWriteQueue::store(m_settings->filePath(), kPeriodKey, rawValue(period));
    if (m_pill)
        m_pill->setSelection(period);
    if (period == m_period)
        return;
    // showsPage depends on m_period, so it is asked before and after the change. The light switch
    // needs a page on both sides; going to a period without an overview, or coming from one, takes
    // a rebuild.
    const bool shown = showsPage() && m_page;
    m_period = period;
    if (shown && showsPage())
        switchPeriod();
    else
        rebuild();
}

// Needs a finished page, as it uses the title row, the headline and the sections without a null
// check. setPeriod sees to that.
void OverviewView::switchPeriod()
{
    const PortfolioOverview overview = m_in.overviews.value(m_period);
    m_titleRow->setText(titleRowText(overview));
    m_headline->setText(PortfolioOverview::headline(overview.apps));
    refreshBrief();
    replaceSections();
}

void OverviewView::replaceSections()
{
    // The sections below the table don't depend on the period or the ranking.
    const QHash<QString, double> before = tileNumbers(m_tilesHolder);
    // The names come from the old grid, so they are gathered before makeTiles points m_tiles at
    // the new one.
    QSet<QString> shownTiles;
    for (const QWidget* tile : m_tiles->findChildren<QWidget*>(QStringLiteral("kpiTile")))
        shownTiles.insert(tile->accessibleName());
    QWidget* tiles = makeTiles();
    // replaceWidget hands back the old layout item, which the caller must delete. The old widget
    // isn't deleted with it and is retired separately.
    delete m_sections->layout()->replaceWidget(m_tilesHolder, tiles);
    retireWidget(m_tilesHolder);
    m_tilesHolder = tiles;
    if (isVisible()) {
        // The figures of the tiles that stay roll to the new period's; new tiles fade in.
        rollTileNumbers(tiles, before);
        for (QWidget* tile : m_tiles->findChildren<QWidget*>(QStringLiteral("kpiTile"))) {
            if (!shownTiles.contains(tile->accessibleName()))
                fadeIn(tile);
        }
    }
    // The table widget itself stays and is given the rows of the new period.
    showTableRows();
}

// The period needs an overview of its own, but the apps may be in another period. If the last day
// has an overview without apps and the last 30 days have three, the last day still shows the page,
// with no rows in its table.
bool OverviewView::showsPage() const
{
    if (!m_in.overviews.contains(m_period))
        return false;
    return std::any_of(m_in.overviews.cbegin(), m_in.overviews.cend(),
                       [](const PortfolioOverview& overview) { return !overview.apps.isEmpty(); });
}

// Clears the pointers without touching the widgets, which are retired with their page. m_page and
// m_next are looked after by the methods that exchange them.
void OverviewView::forgetParts()
{
    m_brief = nullptr;
    m_titleRow = nullptr;
    m_pill = nullptr;
    m_headline = nullptr;
    m_sections = nullptr;
    m_tiles = nullptr;
    m_tilesHolder = nullptr;
    m_appsTable = nullptr;
}

// The page is a child of the body from the start but isn't in its layout until placePage puts it
// there.
QWidget* OverviewView::newPage() const
{
    auto* page = new QWidget(m_body);
    page->setObjectName(QStringLiteral("overviewPage"));
    page->setMaximumWidth(kMaxWidth);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    return page;
}

// Leaves m_restoring set, so a call to keepScroll has to follow, or scrolling would no longer be
// passed on.
int OverviewView::takeOutContent()
{
    // Replacing the content moves the scroll bar; that is no scrolling of the user's.
    const int value = verticalScrollBar()->value();
    m_restoring = true;
    // The page sits in a row of its own, so the old one is looked for inside nested rows too.
    retireLayoutContents(m_body->layout());
    m_page = nullptr;
    return value;
}

// Expects m_page to be set and the body's layout to be empty. The stretch below keeps a short page
// at the top.
void OverviewView::placePage()
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_page, 1);
    line->addStretch(0);
    auto* rows = static_cast<QVBoxLayout*>(m_body->layout());
    rows->addLayout(line);
    rows->addStretch(1);
}

// Queues the page as steps: header, tiles with the first rows, more rows, lower sections,
// exchange. The steps depend on this order, since each uses what the earlier ones put into the
// members.
void OverviewView::buildInTurns()
{
    // A page still being made from older data is given up.
    dropNextPage();
    forgetParts();
    m_next = newPage();
    // Out of sight until it is whole; the page shown stays until then.
    m_next->hide();
    // The steps hold this pointer into m_next, which is why dropNextPage empties the queue before
    // it retires the page.
    auto* column = static_cast<QVBoxLayout*>(m_next->layout());
    m_nextParts.append([this, column] { column->addWidget(makeHeader()); });
    m_nextParts.append([this, column] {
        m_sections = makeSectionsTop(kRowsPerTurn);
        column->addWidget(m_sections);
    });
    const qsizetype rows = m_in.overviews.value(m_period).apps.size();
    // Each count is a total, not a batch. With 30 apps the top shows 12, then the loop queues 24
    // and 36, the latter cut to 30. With 24 apps it queues 24 alone.
    for (qsizetype shown = 2 * kRowsPerTurn; shown < rows + kRowsPerTurn; shown += kRowsPerTurn)
        m_nextParts.append([this, shown, rows] { showTableRows(int(std::min(shown, rows))); });
    // m_sections is read when the step runs; at this point it is still null.
    m_nextParts.append([this] { addLowerSections(static_cast<QVBoxLayout*>(m_sections->layout())); });
    m_nextParts.append([this] { showNextPage(); });
    m_nextPart->start();
}

void OverviewView::makeNextPart()
{
    if (m_nextParts.isEmpty())
        return;
    // The step leaves the queue before it runs, so showNextPage, itself a step, can clear the
    // queue.
    m_nextParts.takeFirst()();
    if (!m_nextParts.isEmpty())
        m_nextPart->start();
}

void OverviewView::showNextPage()
{
    m_nextParts.clear();
    // When finishNextPage runs the steps, the timer is still waiting for its next turn.
    m_nextPart->stop();
    // The next page isn't in the body's layout yet, so it isn't taken out along with the old one.
    const int value = takeOutContent();
    m_page = m_next;
    m_next = nullptr;
    placePage();
    // A widget hidden with hide() doesn't appear by being put into a layout; it has to be shown.
    m_page->show();
    keepScroll(value);
}

// The last step is showNextPage, so afterwards m_next is null and the part pointers belong to the
// page shown. With nothing queued this does nothing.
void OverviewView::finishNextPage()
{
    while (!m_nextParts.isEmpty())
        m_nextParts.takeFirst()();
}

void OverviewView::dropNextPage()
{
    m_nextParts.clear();
    m_nextPart->stop();
    if (m_next)
        retireWidget(m_next);
    m_next = nullptr;
}

// Makes the page or the empty state in one go, giving up any next page. The old content goes out
// before forgetParts, and the new parts then fill the cleared pointers.
void OverviewView::rebuild()
{
    dropNextPage();
    const int value = takeOutContent();
    forgetParts();
    auto* rows = static_cast<QVBoxLayout*>(m_body->layout());
    if (showsPage()) {
        m_page = newPage();
        buildSections(static_cast<QVBoxLayout*>(m_page->layout()));
        placePage();
    } else {
        // m_page stays null on this path, which makes setPeriod choose a rebuild when a period
        // with data is picked.
        auto* empty = new QWidget(m_body);
        empty->setObjectName(QStringLiteral("overviewEmpty"));
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(0, kEmptyTop, 0, 0);
        column->addWidget(new EmptyState(QStringLiteral("No sales data yet"), Symbol::barChart,
                                         QStringLiteral("Run a sync to fill the overview.")));
        rows->addWidget(empty);
        rows->addStretch(1);
    }
    keepScroll(value);
}

void OverviewView::keepScroll(int value)
{
    QTimer::singleShot(0, this, [this, value] {
        // The new content's height reaches the scroll bar's range only in a later layout pass;
        // set before it, the value would be clamped to the shrunk range and the page jump to
        // the top.
        settleRange();
        // A position beyond the new range is clamped: 900 on a page that scrolls to 500 ends at
        // 500. As m_restoring is still set, that 500 isn't passed on.
        verticalScrollBar()->setValue(value);
        m_restoring = false;
    });
}

void OverviewView::buildSections(QVBoxLayout* column)
{
    column->addWidget(makeHeader());
    m_sections = makeSections();
    column->addWidget(m_sections);
}

QWidget* OverviewView::makeHeader()
{
    const PortfolioOverview overview = m_in.overviews.value(m_period);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("overviewHeader"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kHeaderSpacing);

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    m_titleRow = new PlainLabel(titleRowText(overview), FontRole::detail);
    m_titleRow->setObjectName(QStringLiteral("overviewTitleRow"));
    m_titleRow->setColor(PaletteColor::inkSecondary);
    m_titleRow->setMaxLines(1);
    // Ignored lets a long title be cut instead of widening the page, which has no horizontal
    // scroll bar.
    m_titleRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLine->addWidget(m_titleRow, 1, Qt::AlignVCenter);
    // The pill shows the period the page shows, also when the stored word names none.
    m_pill = new PeriodPill(periodChoices(), m_period);
    // A pick may rebuild the whole page, the pill included.
    connect(m_pill, &PeriodPill::picked, this, &OverviewView::setPeriod, Qt::QueuedConnection);
    titleLine->addWidget(m_pill, 0, Qt::AlignVCenter);
    rows->addLayout(titleLine);

    m_brief = makeBrief();
    rows->addWidget(m_brief);
    m_headline = new HeadlineLabel(PortfolioOverview::headline(overview.apps));
    rows->addWidget(m_headline);
    return header;
}

QWidget* OverviewView::makeTiles()
{
    const PortfolioOverview overview = m_in.overviews.value(m_period);
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("kpiGrid"));
    m_tiles = new TileGrid(kTileMinWidth, kTileSpacing, tiles);
    const QList<Milestone> next = m_in.milestones.next;
    for (QWidget* tile : kpiTiles(overview, TileInputs{m_in.apps, next, m_hoveredSlice, m_open}))
        m_tiles->addWidget(tile);
    return tiles;
}

// Sorts before cutting, so a count of 12 out of 30 gives the top 12 of the ranking and a later,
// larger count continues the same list. A count at or above the number of rows shows them all.
void OverviewView::showTableRows(int count)
{
    const PortfolioOverview overview = m_in.overviews.value(m_period);
    QList<PortfolioOverview::AppRow> rows = overview.apps;
    // Without a getter in the binding the default order applies.
    const PortfolioOrder order = m_order.get ? m_order.get() : defaultPortfolioOrder();
    sortRows(rows, order);
    if (count >= 0 && count < rows.size())
        rows.resize(count);
    const auto setOrder = [this](const PortfolioOrder& next) {
        // While a next page is being made, m_appsTable may be null or partly filled, although the
        // table clicked is still the old one.
        finishNextPage();
        if (m_order.set)
            m_order.set(next);
        // The rows are about to move, so what was hovered may no longer be under the pointer.
        m_hoveredRow->clear();
        m_hoveredFlag->clear();
        showTableRows();
    };
    m_appsTable->setRows(overview, rows,
                         AppsTableInputs{m_in.apps, order, setOrder, m_hoveredRow, m_hoveredFlag, m_open});
}

QWidget* OverviewView::makeSections()
{
    QWidget* sections = makeSectionsTop(-1);
    addLowerSections(static_cast<QVBoxLayout*>(sections->layout()));
    return sections;
}

QWidget* OverviewView::makeSectionsTop(int rows)
{
    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("overviewSections"));
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    m_tilesHolder = makeTiles();
    column->addWidget(m_tilesHolder);
    // Has to exist before showTableRows, which fills it through the member.
    m_appsTable = new AppsTable;
    showTableRows(rows);
    column->addWidget(m_appsTable);
    return sections;
}

// Appends below the table. A section without items is left out, heading included.
void OverviewView::addLowerSections(QVBoxLayout* column)
{
    if (!m_in.findings.isEmpty()) {
        QWidget* section = appSection(
            QStringLiteral("Needs a look"), QStringLiteral("Apps where the latest data shows something worth acting on"),
            appTiles(needsALookItems(m_in.findings, m_in.apps, m_in.newSuggestions), AppTab::suggestions,
                     PaletteColor::rust, m_open));
        section->setObjectName(QStringLiteral("needsALook"));
        column->addWidget(section);
    }
    if (const QList<AppCaption> free = freeAppItems(m_in.apps); !free.isEmpty()) {
        QWidget* section = appSection(QStringLiteral("Free apps"),
                                      QStringLiteral("Nothing on sale in App Store Connect; fine if that's on purpose"),
                                      appTiles(free, AppTab::lifetime, PaletteColor::inkSecondary, m_open));
        section->setObjectName(QStringLiteral("freeApps"));
        column->addWidget(section);
    }
}

// The lines are fixed when the card is made, so a change in m_seen shows after refreshBrief makes
// a new card.
BriefCard* OverviewView::makeBrief() const
{
    const PortfolioOverview overview = m_in.overviews.value(m_period);
    return new BriefCard(briefLines(m_in, m_daily, *m_seen, overview.base), m_seen->seenAt, m_open);
}

void OverviewView::refreshBrief()
{
    // There is no brief in the empty state, nor before the header of a next page is made.
    if (!m_brief)
        return;
    BriefCard* card = makeBrief();
    delete m_brief->parentWidget()->layout()->replaceWidget(m_brief, card);
    retireWidget(m_brief);
    m_brief = card;
}

void OverviewView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Coming back from minimised sends a show event too, but the visit is already under way.
    if (m_visitStarted)
        return;
    m_visitStarted = true;
    m_seen->clear();
    m_hoveredSlice->clear();
    // The offset can only be set once the content has its height.
    m_restoring = true;
    // restoreScroll ends by calling loadSeen, so the brief is first made with the cleared state
    // and again once the markers are read.
    QTimer::singleShot(0, this, [this] { restoreScroll(); });
}

void OverviewView::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    // A minimised window is still the same visit.
    if (!event->spontaneous()) {
        m_visitStarted = false;
        // From here dataChanged leaves the markers alone until the next visit has read them.
        m_seenLoaded = false;
    }
}

// Activating the layout works out the new height. The layout request, sent and not posted, makes
// the scroll area update its bars before this returns.
void OverviewView::settleRange()
{
    if (m_body->layout())
        m_body->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

void OverviewView::restoreScroll()
{
    settleRange();
    const double y = m_scrollY.get ? m_scrollY.get() : 0;
    // The stored offset is a double and the bar takes whole pixels, so 240.6 becomes 241.
    verticalScrollBar()->setValue(qRound(y));
    m_restoring = false;
    loadSeen();
}

void OverviewView::loadSeen()
{
    m_seen->loadSeen(SeenData::from(m_in, m_latest));
    // Set after the read, so changes of the data move the markers on from here.
    m_seenLoaded = true;
    refreshBrief();
    // Comes last, so receivers find the new brief in place.
    emit seenLoaded();
}

} // namespace qf
