/*
 * Builds the dashboard's left column and keeps its rows in step with DashboardState. Changed apps
 * go through rebuildRows, which keeps one row widget per app ID; changed reviews are regrouped in
 * a later turn. Both paths end in refresh, which recounts, sorts, fills badges and tooltips, and
 * hands the ordered rows to the hand-placed list. A click only writes the new selection or order
 * into the state, and the widgets change when the state's signal comes back. Counts and grouped
 * reviews are cached in the column, so they must be brought up to date before anything that sorts
 * or labels by them.
 */
#include "dashboard/SidebarColumn.h"

#include "dashboard/DashboardState.h"
#include "dashboard/SidebarRow.h"
#include "dashboard/SyncFooter.h"
#include "derived/Derived.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ButtonLook.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppIcon.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/SymbolIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace qf {

namespace {

// Shared by the app icons, the Portfolio grid and the height of an empty list's slot, so the three
// stay aligned.
constexpr int kIconSize = 34;
// Taken from the Portfolio row's left margin and added to its icon's width, so the title does not
// move: 1 + 39 + 10 = 50, the same as 6 + 34 + 10 in an app row.
constexpr int kPortfolioShift = 5;

// The Settings row: a hairline over its top edge.
class HairlineTop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
    }
};

// The menu shows the raw value as it is; the tooltip and accessible name use it mid-sentence, so
// they need it in lower case.
QString lowerOrder(AppOrder order)
{
    return rawValue(order).toLower();
}

} // namespace

// ---- CountBadge

CountBadge::CountBadge(QWidget* parent) : QWidget(parent)
{
    // Fixed both ways: the layout gives the badge exactly its sizeHint, whatever room the row has.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden from the start, because setCount(0) on a new badge finds the count unchanged and
    // returns before it touches visibility.
    hide();
}

void CountBadge::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    setVisible(count > 0);
    // The width depends on the digits, so the layout has to ask for the size again when 9 becomes
    // 10.
    updateGeometry();
    update();
}

QSize CountBadge::sizeHint() const
{
    const QFontMetrics fm(Fonts::tabular(FontRole::detail));
    const int h = fm.height() + 2;
    // Never narrower than it is high, so a short number gets a circle. With a line height of 18, h
    // is 20: a digit 7 wide asks for 19 and gets 20, while two digits ask for 26 and make a
    // capsule.
    return {std::max(h, fm.horizontalAdvance(QString::number(m_count)) + 12), h};
}

void CountBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath capsule;
    // A radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, Palette::slateWash());
    p.setFont(Fonts::tabular(FontRole::detail));
    p.setPen(Palette::inkSecondary());
    p.drawText(r, Qt::AlignCenter, QString::number(m_count));
}

// ---- AppRowList

AppRowList::AppRowList(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int AppRowList::slotHeight() const
{
    // The first row's height stands for all of them, so the rows must be equally high. Without
    // rows the fallback is the icon plus a row's margins of 3 above and below.
    const int row = m_rows.isEmpty() ? kIconSize + 6 : m_rows.first()->sizeHint().height();
    return row + 2 * rowPadding;
}

int AppRowList::restingY(int index) const
{
    // With rows 40 high a slot is 48, so the rows rest at 4, 52 and 100, with a gap of 8 between
    // them.
    return index * slotHeight() + rowPadding;
}

// Takes over the order and moves each row to its resting place, at once or by a slide. Rows that
// are no longer in the list are not deleted here; the caller has to retire them.
void AppRowList::setRows(const QList<SidebarRow*>& rows, bool animate)
{
    // Compared before m_rows is overwritten. In an unchanged order the rows are just placed again,
    // without a slide.
    const bool sameOrder = rows == m_rows;
    m_rows = rows;
    const int duration = animate && isVisible() ? Motion::duration(Animation::slideMs) : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        SidebarRow* row = m_rows[i];
        if (row->parentWidget() != this)
            row->setParent(this);
        // Rows made after the list was shown start hidden.
        row->show();
        // A slide still running from an earlier order would go on writing the row's position
        // against the new one. Deleting null, when there is none, does nothing.
        delete row->findChild<QPropertyAnimation*>(QStringLiteral("slide"), Qt::FindDirectChildrenOnly);
        const QRect target(0, restingY(i), width(), row->sizeHint().height());
        if (duration <= 0 || sameOrder || row->geometry().isEmpty()) {
            row->setGeometry(target);
            continue;
        }
        // Only the position is animated, so the size has to be right before the slide starts.
        row->resize(target.size());
        auto* slide = new QPropertyAnimation(row, "pos", row);
        slide->setObjectName(QStringLiteral("slide"));
        slide->setDuration(duration);
        slide->setEasingCurve(Animation::curve());
        // No start value is set, so the slide begins wherever the row stands now, even halfway
        // through an earlier move.
        slide->setEndValue(target.topLeft());
        // The animation deletes itself at the end; being the row's child, it also goes if the row
        // is deleted first.
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The height follows the number of rows, which may have changed.
    updateGeometry();
}

QSize AppRowList::sizeHint() const
{
    return {200, int(m_rows.size()) * slotHeight()};
}

QSize AppRowList::minimumSizeHint() const
{
    // The width may shrink to nothing, but the full height is kept, so the scroll area scrolls
    // instead of squeezing the rows.
    return {0, sizeHint().height()};
}

void AppRowList::resizeEvent(QResizeEvent*)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // The slide goes first, or its next step would pull the row away from the place set below.
        delete m_rows[i]->findChild<QPropertyAnimation*>(QStringLiteral("slide"), Qt::FindDirectChildrenOnly);
        m_rows[i]->setGeometry(0, restingY(i), width(), m_rows[i]->sizeHint().height());
    }
}

// ---- SortMenuButton

SortMenuButton::SortMenuButton(DashboardState& state, QWidget* parent)
    : HoverButton(Symbol::upDownArrows, QString(), parent), m_state(&state), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("sortMenuButton"));
    setColor(PaletteColor::inkSecondary);
    m_menu->setObjectName(QStringLiteral("sortMenu"));
    auto* group = new QActionGroup(m_menu);
    group->setExclusive(true);
    for (AppOrder order : allAppOrders()) {
        QAction* action = m_menu->addAction(rawValue(order));
        action->setCheckable(true);
        // showOrder finds the action to check by this number.
        action->setData(int(order));
        group->addAction(action);
        // Qt sends triggered when the user picks an entry, not when showOrder calls setChecked, so
        // the two cannot set each other off.
        connect(action, &QAction::triggered, this, [this, order] {
            if (m_state)
                m_state->setOrder(order);
        });
    }
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(rect().bottomLeft())); });
    connect(&state, &DashboardState::orderChanged, this, &SortMenuButton::showOrder);
    // orderChanged reports later changes only; the order at the start has to be shown here.
    showOrder();
}

bool SortMenuButton::event(QEvent* event)
{
    // The hover flag lives in the state, so trackHover works on a copy that is written back when
    // it reports a change. With the state gone, tracking is skipped but the base class still gets
    // the event.
    bool hovered = m_state && m_state->sortHovered();
    if (m_state && trackHover(*event, hovered))
        m_state->setSortHovered(hovered);
    return HoverButton::event(event);
}

void SortMenuButton::showOrder()
{
    // Called from the constructor and by the state's own signal, so the state is alive here and
    // the pointer needs no check.
    const AppOrder order = m_state->order();
    for (QAction* action : m_menu->actions())
        action->setChecked(action->data().toInt() == int(order));
    setToolTip(QStringLiteral("Sort apps by ") + lowerOrder(order));
    setAccessibleName(QStringLiteral("Sort apps, now by ") + lowerOrder(order));
}

// ---- SettingsLink

SettingsLink::SettingsLink(QWidget* parent) : HoverButton(QStringLiteral("Settings"), parent)
{
    setObjectName(QStringLiteral("settingsLink"));
    setAnchor(ScaleAnchor::center);
    setColor(PaletteColor::inkSecondary);
    setFontRole(FontRole::detail);
    setToolTip(QStringLiteral("Settings (Ctrl+,)"));
    setFixedSize(64, 44);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The window's own command opens the Settings window, so the link and the shortcut agree.
        if (auto* command = window()->findChild<QAction*>(QStringLiteral("settingsAction")))
            command->trigger();
        // Sent whether or not the window has such an action.
        emit settingsRequested();
    });
}

void SettingsLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(look().opacity);
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin and back makes the gear and its text scale about the middle
    // of the link, not its top left corner.
    p.translate(centre);
    p.scale(currentScale(), currentScale());
    p.translate(-centre);

    const QColor ink = Palette::inkSecondary();
    const QFont font = Fonts::detail();
    const QFontMetricsF fm(font);
    constexpr int gear = 18;
    // Gear, gap and text are centred as one block. With text 16 high the total is 38, so in a
    // height of 44 the gear starts at 3 and the text at 25.
    const qreal total = gear + 4 + fm.height();
    const qreal top = (height() - total) / 2;
    // Asked for at the screen's pixel ratio so that it stays sharp; the empty source rectangle
    // means the whole pixmap.
    p.drawPixmap(QRectF((width() - gear) / 2.0, top, gear, gear),
                 symbolPixmap(Symbol::gear, gear, ink, devicePixelRatioF()), QRectF());
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(0, top + gear + 4, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, text());
}

// ---- SidebarColumn

SidebarColumn::SidebarColumn(DashboardState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_locale(userLocale())
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(220);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column's own colour shows through the list.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(10, 12, 10, 8);
    list->setSpacing(0);

    // The grid is drawn a little left of its slot, as wide as an app icon, so its squares line
    // up with the icons below while the title keeps its place.
    auto* grid = new QWidget;
    grid->setFixedSize(kIconSize + kPortfolioShift, kIconSize);
    auto* squares = new SymbolIcon(Symbol::fourSquares, kIconSize, grid);
    squares->move(0, 0);
    // Read here because selectionChanged reports only later changes. With no selection, Portfolio
    // starts unselected.
    const bool overview = state.selection() && state.selection()->isOverview();
    m_portfolio = new SidebarRow(QStringLiteral("Portfolio"), overview, grid);
    m_portfolio->setObjectName(QStringLiteral("portfolioRow"));
    m_portfolio->setFontRole(FontRole::sectionTitle);
    const QMargins rowMargins = m_portfolio->layout()->contentsMargins();
    m_portfolio->layout()->setContentsMargins(rowMargins.left() - kPortfolioShift, rowMargins.top(),
                                              rowMargins.right(), rowMargins.bottom());
    connect(m_portfolio, &QAbstractButton::clicked, this,
            [this] { m_state.setSelection(SidebarItem::overview()); });
    list->addSpacing(AppRowList::rowPadding);
    list->addWidget(m_portfolio);
    list->addSpacing(AppRowList::rowPadding);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 12, 14, 4);
    header->setSpacing(4);
    auto* apps = new PlainLabel(QStringLiteral("Apps"), FontRole::detail);
    apps->setColor(PaletteColor::inkSecondary);
    QFont headerFont = Fonts::detail();
    headerFont.setWeight(QFont::DemiBold);
    apps->setFont(headerFont);
    header->addWidget(apps, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_sort = new SortMenuButton(state);
    header->addWidget(m_sort, 0, Qt::AlignVCenter);
    list->addLayout(header);

    m_list = new AppRowList;
    list->addWidget(m_list);
    list->addStretch(1);
    // Has to come before the content's fill is switched off below, because setWidget switches it
    // on.
    m_scroll->setWidget(content);
    // The scroll area fills what it holds; the column's own colour shows through instead.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_footer = new SyncFooter(state.sync(), this);
    column->addWidget(m_footer);
    auto* settingsRow = new HairlineTop(this);
    auto* settingsLine = new QHBoxLayout(settingsRow);
    settingsLine->setContentsMargins(10, 10, 10, 10);
    settingsLine->setSpacing(4);
    m_settings = new SettingsLink(settingsRow);
    settingsLine->addWidget(m_settings, 0, Qt::AlignVCenter);
    settingsLine->addStretch(1);
    column->addWidget(settingsRow);

    connect(&state, &DashboardState::appsChanged, this, &SidebarColumn::rebuildRows);
    connect(&state, &DashboardState::reviewsChanged, this, [this] {
        // Grouping every review and counting the new ones take a frame or two each on a large
        // account: each in a turn of its own, not in the one that hands the rows over.
        if (std::exchange(m_regroupPending, true))
            return;
        // However many review changes arrive before this timer fires, they share one regrouping.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work, so that a change arriving from here on books a turn of its
            // own.
            m_regroupPending = false;
            regroupReviews();
            queueRefresh();
        });
    });
    connect(&state, &DashboardState::appSeenChanged, this, [this] { refresh(false); });
    // Not in the turn that publishes the value, which has the pages to start on.
    connect(&state.sync(), &SyncController::dChanged, this, &SidebarColumn::queueRefresh);
    // The one refresh that animates: rows slide when the order is changed, not when new data moves
    // them.
    connect(&state, &DashboardState::orderChanged, this, [this] { refresh(true); });
    connect(&state, &DashboardState::selectionChanged, this, &SidebarColumn::showSelection);
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
    // Grouping comes first, since rebuildRows ends in a refresh that counts from the groups.
    regroupReviews();
    rebuildRows();
}

void SidebarColumn::setTextLocale(const icu::Locale& locale)
{
    m_locale = locale;
    // The locale goes into both the sorting and the tooltip figures, so rows may change places as
    // well as text.
    refresh(false);
}

CountBadge* SidebarColumn::badge(const QString& appleID) const
{
    // Null for an app without a row; the Portfolio row is not in m_rows and has no badge.
    SidebarRow* row = m_rows.value(appleID);
    return row ? row->findChild<CountBadge*>() : nullptr;
}

Rows<TrackedApp> SidebarColumn::sortedApps() const
{
    // Sorts by the counts of the last countAll, so after a change that has to run first.
    return qf::sortedApps(m_state.apps(), m_state.order(), m_state.sync().d(), m_counts, m_locale);
}

int SidebarColumn::needsALookCount(const QString& appleID) const
{
    // An unknown app counts as 0.
    return m_counts.value(appleID);
}

QString SidebarColumn::appSubtitle(const QString& appleID) const
{
    return qf::appSubtitle(appleID, m_state.order(), m_state.sync().d(), needsALookCount(appleID), m_locale);
}

void SidebarColumn::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::sidebar());
}

void SidebarColumn::regroupReviews()
{
    // A snapshot: refreshes go on counting from these groups until the next regrouping.
    m_reviewsByApp = groupReviewsByApp(m_state.reviews());
}

void SidebarColumn::countAll()
{
    // Cleared first, so that a removed app leaves no count behind.
    m_counts.clear();
    const Derived& d = m_state.sync().d();
    for (const std::shared_ptr<TrackedApp>& app : m_state.apps())
        m_counts.insert(app->appleID, qf::needsALookCount(app->appleID, m_reviewsByApp, d, m_state.appSeen()));
}

void SidebarColumn::rebuildRows()
{
    // Rows are kept by app: a new read of the same apps changes names and icons in place, so a
    // hovered row stays hovered and no icon is decoded again.
    QSet<QString> stored;
    const std::optional<SidebarItem>& selection = m_state.selection();
    for (const std::shared_ptr<TrackedApp>& app : m_state.apps()) {
        // If an ID occurs twice, the first entry gives the row its name and icon.
        if (stored.contains(app->appleID))
            continue;
        stored.insert(app->appleID);
        if (SidebarRow* row = m_rows.value(app->appleID)) {
            row->setTitle(app->name);
            // The cast holds because the rows in m_rows are made below, with an AppIcon; the
            // Portfolio row, whose icon is another widget, is kept out of the map.
            static_cast<AppIcon*>(row->icon())->setApp(*app);
            continue;
        }
        const bool selected = selection && !selection->isOverview() && selection->appleID() == app->appleID;
        auto* row = new SidebarRow(app->name, selected, new AppIcon(*app, kIconSize), m_list);
        row->setObjectName(QStringLiteral("appRow"));
        // refresh relies on a badge being in each app row and does not check for it.
        row->addTrailing(new CountBadge);
        // Captures the ID by value rather than the app, since the list of apps may be replaced
        // while the row lives on.
        connect(row, &QAbstractButton::clicked, this,
                [this, appleID = app->appleID] { m_state.setSelection(SidebarItem::app(appleID)); });
        m_rows.insert(app->appleID, row);
    }
    // Drops the rows whose app is gone. erase returns the next entry, so the iterator advances
    // only for rows that stay.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (stored.contains(it.key())) {
            ++it;
            continue;
        }
        // The row of a deleted app may be handling its own click.
        retireWidget(it.value());
        it = m_rows.erase(it);
    }
    // Done at once, not queued: the list still holds the retired rows until setRows gives it a new
    // set.
    refresh(false);
}

void SidebarColumn::queueRefresh()
{
    // Requests made while one is waiting join it. A value published twice in a turn costs one
    // recount and one sort.
    if (std::exchange(m_refreshPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh(false);
    });
}

void SidebarColumn::refresh(bool animate)
{
    // First, because the order, badges and tooltips below read m_counts.
    countAll();
    QList<SidebarRow*> ordered;
    for (const std::shared_ptr<TrackedApp>& app : sortedApps()) {
        SidebarRow* row = m_rows.value(app->appleID);
        // An app added since the last rebuildRows has no row yet, and a repeated ID would put the
        // same row in two slots.
        if (!row || ordered.contains(row))
            continue;
        ordered.append(row);
        row->findChild<CountBadge*>()->setCount(needsALookCount(app->appleID));
        // The name is outside text: the tooltip shows it literally.
        row->setToolTip(plainToolTip(app->name + appSubtitle(app->appleID)));
    }
    m_list->setRows(ordered, animate);
}

void SidebarColumn::showSelection()
{
    const std::optional<SidebarItem>& selection = m_state.selection();
    // With no selection this row and the app rows are all cleared. setSelected ignores an
    // unchanged value, so just the rows that differ repaint.
    m_portfolio->setSelected(selection && selection->isOverview());
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setSelected(selection && !selection->isOverview() && selection->appleID() == it.key());
}

} // namespace qf
