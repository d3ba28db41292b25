/*
 * Draws the one-line sync status and runs the details popup beside it. The connected controller
 * signals lead to refresh, which works out the text, bar and pulse anew and, while the details are
 * open, has the popover rebuild its widgets from a fresh SyncDetails. Pointer crossings of the
 * line and of the popover meet in pointerMoved, clicks in clickedLine; both act on m_shown and the
 * popover's pinned state. The popover reports back through closed, which clears m_shown, and
 * resized, which has the footer place it again. Opening keeps one order: kind of popup, content,
 * place, show, as each step relies on the ones before.
 */
#include "dashboard/SyncFooter.h"

#include "dashboard/SyncProgressBar.h"
#include "demo/DemoSession.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ButtonLook.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoro/QCoroTask>

namespace qf {

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kDot = 8;
constexpr int kGap = 8;
constexpr int kBarHeight = 4;
constexpr int kBarDrop = 10;
constexpr int kPopoverWidth = 320;
constexpr int kPopoverGap = 6;
// An indented row is narrowed by the same amount, so it ends level with the others: 26 + 266 =
// 292.
constexpr int kStepIndent = 26;
// Half a pulse: the dot takes this long to swell and as long again to shrink.
constexpr int kPulseMs = 250;

// Holds no copy of the texts: a name query reads them from the row, so widget() must be a
// DetailRow. The factory below makes sure of that.
class DetailRowAccessible : public QAccessibleWidget
{
public:
    explicit DetailRowAccessible(DetailRow* row) : QAccessibleWidget(row, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto* row = static_cast<DetailRow*>(widget());
            return detailLineAccessibleName(row->ok(), row->title(), row->detail());
        }
        return QAccessibleWidget::text(t);
    }

    // The icon and the two texts read as one line.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Qt offers a factory the class names of an object, and null means "not mine", which lets it go on
// to others. The name must match the meta-object's, namespace included; after a rename of the
// class or namespace, rows would silently fall back to the plain widget interface.
QAccessibleInterface* detailRowAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::DetailRow") && object && object->isWidgetType())
        return new DetailRowAccessible(static_cast<DetailRow*>(object));
    return nullptr;
}

// A window of details with a button: read as a dialog, not as the tooltip its window type
// would make it.
QAccessibleInterface* popoverAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::SyncDetailsPopover") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    return nullptr;
}

// Opened by the pointer, a tooltip's popup that leaves the focus where it is; pinned, a popup
// that takes the keyboard. Either is placed relative to the footer's window.
Qt::WindowFlags popoverFlags(bool pinned)
{
    return pinned ? Qt::Popup | Qt::FramelessWindowHint
                  : Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
}

// Looks up its colour while painting, so a repaint is enough to follow a theme change.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

} // namespace

// ---- DetailRow

DetailRow::DetailRow(bool ok, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent), m_ok(ok), m_title(title), m_detail(detail)
{
    // The initializer of a function's static runs once, so the first row built installs the
    // factory for the whole process.
    static const bool registered = [] {
        QAccessible::installFactory(detailRowAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);

    setObjectName(QStringLiteral("detailRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolIcon(ok ? Symbol::checkCircle : Symbol::exclamationCircle, 16,
                                  ok ? PaletteColor::teal : PaletteColor::coral),
                   0, Qt::AlignTop);
    // The labels have no parent until addLayout below hands this column to the row's layout, which
    // makes them children of the row.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = new PlainLabel(title, FontRole::text);
    QFont semibold = Fonts::text();
    semibold.setWeight(QFont::DemiBold);
    titleLabel->setFont(semibold);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    auto* detailLabel = new PlainLabel(detail, FontRole::detail);
    detailLabel->setColor(PaletteColor::inkSecondary);
    detailLabel->setWordWrap(true);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
}

// ---- SyncDetailsPopover

// A popup over the footer's window, like the info button's bubble: a compositor that ignores
// where a top-level window asks to be (Wayland) still places a popup relative to its parent.
SyncDetailsPopover::SyncDetailsPopover(SyncController& sync, QWidget* parent)
    : QWidget(parent, popoverFlags(false)), m_sync(sync)
{
    static const bool registered = [] {
        QAccessible::installFactory(popoverAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);

    setObjectName(QStringLiteral("syncDetails"));
    setAccessibleName(QStringLiteral("Sync details"));
    // Matches the unpinned flags passed to the base class; setPinned switches the two together.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The click outside that closes a pinned popover does nothing else, such as opening it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kPopoverWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(10);
    // The layout holds the window at its size hint. The width stays 320 because the header is
    // fixed at 292 and the margins add 14 on either side.
    m_column->setSizeConstraint(QLayout::SetFixedSize);
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

// Changing the window flags hides the widget, so visibility and position are read beforehand and
// restored afterwards. A popover that was hidden stays hidden and only changes kind. The show() at
// the end goes through showEvent, which is where a pinned one takes the focus.
void SyncDetailsPopover::setPinned(bool pinned, bool byKeyboard)
{
    // Set ahead of the early return and of show(), because takeFocus reads it; unpinning clears
    // it.
    m_byKeyboard = pinned && byKeyboard;
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    const bool visible = isVisible();
    const QPoint at = pos();
    // Keeps hideEvent from emitting closed for the hide that the flag change causes; the footer
    // would otherwise take the details for closed while they are on their way back.
    m_remaking = true;
    setWindowFlags(popoverFlags(pinned));
    setAttribute(Qt::WA_ShowWithoutActivating, !pinned);
    m_remaking = false;
    if (visible) {
        move(at);
        show();
    }
}

void SyncDetailsPopover::takeFocus()
{
    // A keyboard user sees where the focus went, as after a Tab.
    if (m_fullSync && m_fullSync->isEnabled())
        m_fullSync->setFocus(m_byKeyboard ? Qt::TabFocusReason : Qt::PopupFocusReason);
}

// The button must exist by now for the focus to land on it, so callers rebuild before they show.
void SyncDetailsPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pinned)
        takeFocus();
}

void SyncDetailsPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_remaking)
        emit closed();
}

// Fires for a size change from rebuild's adjustSize too, which is how the footer learns to move
// the popover back to its lower edge.
void SyncDetailsPopover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

// Replaces the whole content instead of patching it, so it can be called at any time, shown or
// hidden. The old widgets are retired first, the new ones added in reading order, and the size
// settled last.
void SyncDetailsPopover::rebuild()
{
    m_details = syncDetails(m_sync);
    setAccessibleDescription(m_details.note.isEmpty() ? m_details.title
                                                      : m_details.title + QStringLiteral(". ") + m_details.note);
    // "Full sync now" may be in the middle of its own click when a rebuild comes.
    retireLayoutContents(m_column);
    const int inner = kPopoverWidth - 28;
    // Wrapped text has a definite height only at a known width, so parts are pinned to 292, or to
    // 266 under a step indent, before the layout measures them.
    auto fixedWidth = [inner](QWidget* w, int indent = 0) {
        w->setFixedWidth(inner - indent);
        return w;
    };

    // Title and note share one widget so that they sit 2 apart, while the column puts 10 between
    // its own entries.
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(2);
    auto* title = new PlainLabel(m_details.title, FontRole::sectionTitle);
    title->setObjectName(QStringLiteral("syncDetailsTitle"));
    title->setWordWrap(true);
    headerColumn->addWidget(title);
    if (!m_details.note.isEmpty()) {
        auto* note = new PlainLabel(m_details.note, FontRole::text);
        note->setObjectName(QStringLiteral("syncDetailsNote"));
        note->setColor(m_details.noteIsFailure ? PaletteColor::rust : PaletteColor::inkSecondary);
        note->setWordWrap(true);
        headerColumn->addWidget(note);
    }
    m_column->addWidget(fixedWidth(header));
    if (m_details.divider)
        m_column->addWidget(fixedWidth(new Divider));
    for (const DetailLine& line : m_details.lines) {
        auto* row = new DetailRow(line.ok, line.title, line.detail);
        if (!line.indented) {
            m_column->addWidget(fixedWidth(row));
            continue;
        }
        // The column's margins are the same for all entries, so an indented row gets a full-width
        // holder with a left margin of its own.
        auto* holder = new QWidget;
        auto* indent = new QHBoxLayout(holder);
        indent->setContentsMargins(kStepIndent, 0, 0, 0);
        indent->addWidget(fixedWidth(row, kStepIndent));
        m_column->addWidget(fixedWidth(holder));
    }
    if (m_details.lowerBlock) {
        m_column->addWidget(fixedWidth(new Divider));
        if (!m_details.nextCheck.isEmpty()) {
            auto* next = new PlainLabel(m_details.nextCheck, FontRole::detail);
            next->setObjectName(QStringLiteral("syncDetailsNextCheck"));
            next->setColor(PaletteColor::inkSecondary);
            next->setWordWrap(true);
            m_column->addWidget(fixedWidth(next));
        }
        m_fullSync = new HoverButton(fullSyncNowText());
        m_fullSync->setObjectName(QStringLiteral("fullSyncNow"));
        m_fullSync->setVariant(HoverButton::Variant::bordered);
        m_fullSync->setDefault(true);
        m_fullSync->setAnchor(ScaleAnchor::leading);
        // Taken from the snapshot, so it changes only with the next rebuild. takeFocus passes over
        // a disabled button.
        m_fullSync->setEnabled(m_details.canSyncNow);
        m_fullSync->setToolTip(QStringLiteral("Reads everything again: every app, sales, analytics and reviews. "
                                              "It also runs by itself every day and when Apple publishes new sales."));
        // Captures the controller's address and not the button, since a state change during the
        // sync may rebuild the popover and replace the button. Dropping the task at the end of the
        // lambda does not cancel it.
        connect(m_fullSync, &QAbstractButton::clicked, this, [sync = &m_sync] {
            // Runs on; the controller reports through its properties.
            QCoro::Task<> run = sync->sync();
        });
        m_column->addWidget(m_fullSync, 0, Qt::AlignLeft);
    }
    // Added to a shown popover, the new lines would show only in a later turn: measured
    // without them it would shrink to its header, then grow back.
    for (int i = 0; i < m_column->count(); ++i) {
        // Only needed while the popover is on screen; in a hidden one the children appear with its
        // own show().
        if (QWidget* part = m_column->itemAt(i)->widget(); part && isVisible())
            part->show();
    }
    adjustSize();
    // The keyboard stays in a pinned popover whose button was made anew.
    if (m_pinned && isVisible())
        takeFocus();
}

// Reports crossings only and passes the event on; whether to open or close is the footer's
// decision.
bool SyncDetailsPopover::event(QEvent* event)
{
    if (event->type() == QEvent::Enter)
        emit hoveredChanged(true);
    else if (event->type() == QEvent::Leave)
        emit hoveredChanged(false);
    return QWidget::event(event);
}

void SyncDetailsPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::surface());
    p.setPen(Palette::hairline());
    // Moved in by half a pixel so that a one-pixel pen covers whole pixels: at a width of 320 the
    // sides run along 0.5 and 319.5, filling the first and last columns.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- SyncFooter

SyncFooter::SyncFooter(SyncController& sync, QWidget* parent)
    : QAbstractButton(parent), m_sync(sync), m_screenshots(launchedForScreenshots()),
      m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("syncFooter"));
    setAttribute(Qt::WA_Hover);
    // Tab reaches the line but a mouse click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleDescription(QStringLiteral("Shows sync details"));

    m_bar = new SyncProgressBar(sync.overallProgress(), kBarHeight, this);
    // Pointer events over the bar go to the footer, so the bar leaves no hole in its hover or
    // click area.
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->hide();
    m_popover = new SyncDetailsPopover(sync, this);
    connect(m_popover, &SyncDetailsPopover::hoveredChanged, this, [this](bool over) {
        m_overPopover = over;
        pointerMoved();
    });
    // Ignored while closed, when there is no opening place to hold on to.
    connect(m_popover, &SyncDetailsPopover::resized, this, [this] {
        if (m_shown)
            keepPopoverPlace();
    });
    // Runs for the footer's own hide as well as for Escape or a click outside, so m_shown cannot
    // stay true for a popover that has gone.
    connect(m_popover, &SyncDetailsPopover::closed, this, [this] {
        m_shown = false;
        // A pinned popover held the pointer, so the last crossings were its own: the next
        // entry into the line counts as one, unless the pointer is on it already.
        m_overPopover = false;
        m_overFooter = false;
        m_hoverHeld = m_hoverHeld || (isVisible() && rect().contains(mapFromGlobal(QCursor::pos())));
    });
    connect(this, &QAbstractButton::clicked, this, &SyncFooter::clickedLine);

    // Half a second from 1.0 to 1.8 and back: the dot's radius goes from 4 to 7.2 to 4.
    m_pulse->setDuration(2 * kPulseMs);
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 1.8);
    m_pulse->setEndValue(1.0);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_dotScale = v.toReal();
        update();
    });
    // Taken before the first refresh, so that a time already known at start does not count as news
    // and pulse.
    m_lastUpdated = sync.lastUpdated();

    // The braces deduce a single pointer type, so a signal with another signature needs a connect
    // of its own. One change may set off several of these; refresh reads the current state each
    // time, so repeats do no harm.
    for (auto changed : {&SyncController::statusChanged, &SyncController::syncingChanged,
                         &SyncController::syncProgressChanged, &SyncController::showProgressChanged,
                         &SyncController::stepsChanged, &SyncController::ratesChanged,
                         &SyncController::failureChanged, &SyncController::lastSyncedAtChanged,
                         &SyncController::lastDurationChanged, &SyncController::lastQuickChanged,
                         &SyncController::quickTriedAtChanged, &SyncController::quickProblemsChanged,
                         &SyncController::nextCheckChanged, &SyncController::checkTriedChanged,
                         &SyncController::checkProblemChanged})
        connect(&sync, changed, this, &SyncFooter::refresh);
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

// The popover goes while the footer's members still exist, not later with the other children. It
// is disconnected first so that nothing it emits on the way out reaches the footer's handlers.
SyncFooter::~SyncFooter()
{
    m_popover->disconnect(this);
    delete m_popover;
}

void SyncFooter::setScreenshotsForTesting(bool screenshots)
{
    m_screenshots = screenshots;
    refresh();
}

void SyncFooter::setShown(bool shown)
{
    // Also protects a pinned popover: pointerMoved asks for "shown" on each entry, and without
    // this return the setPinned(false) below would unpin what a click had pinned.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // The popover keeps its kind after closing, so one last opened by a click must be turned
        // back, and this is done while it is still hidden.
        m_popover->setPinned(false);
        m_popover->rebuild();
        placePopover();
        m_popover->show();
    } else {
        m_popover->hide();
    }
}

// Three cases: pinned details close, details opened by the pointer become pinned where they are,
// and closed ones open pinned.
void SyncFooter::clickedLine()
{
    if (pinned()) {
        m_hoverHeld = true;
        setShown(false);
        return;
    }
    // What the pointer opened stays open, now as the click's.
    const bool open = m_shown;
    // Set directly, since setShown(true) would open the popover unpinned. In the open case
    // setPinned shows it again by itself; in the closed case it only sets the kind, and show()
    // below brings the focus.
    m_shown = true;
    m_popover->setPinned(true, m_keyClicked);
    if (!open) {
        m_popover->rebuild();
        placePopover();
        m_popover->show();
    }
}

void SyncFooter::refresh()
{
    setText(statusLine(m_sync, m_screenshots));
    setAccessibleName(text());
    m_bar->setVisible(m_sync.showProgress());
    m_bar->setPercent(m_sync.overallProgress());
    const std::optional<QDateTime> updated = m_sync.lastUpdated();
    // Compares optionals, so going from no time to a first one counts as a change too.
    if (updated != m_lastUpdated) {
        m_lastUpdated = updated;
        pulse();
    }
    // Open, the details stay where they opened; only their size follows the content.
    if (m_shown)
        m_popover->rebuild();
    update();
}

bool SyncFooter::pulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void SyncFooter::pulse()
{
    m_pulse->stop();
    // A pulse stopped midway leaves the dot enlarged, say at 1.5, so the scale is put back by hand
    // when no new run will end at 1.0.
    if (Motion::reduced() || !isVisible()) {
        m_dotScale = 1.0;
        return;
    }
    m_pulse->start();
}

void SyncFooter::pointerMoved()
{
    // The hold applies to the line alone; a pointer over the details keeps them open regardless.
    if ((m_overFooter && !m_hoverHeld) || m_overPopover) {
        setShown(true);
        return;
    }
    // Each departure waits on its own; whichever wait ends with the pointer away closes what
    // the pointer opened.
    ++m_closeWaits;
    // The delay lets the pointer cross the 6-pixel gap to the details. State is read when the wait
    // ends, so a click in the meantime keeps them open. Waits are not restarted: leaving at 0 ms,
    // returning at 100 and leaving again at 200 closes at 300, when the first wait ends.
    QTimer::singleShot(closeDelayMs, this, [this] {
        --m_closeWaits;
        if (!m_overFooter && !m_overPopover && !pinned())
            setShown(false);
    });
}

QPoint SyncFooter::popoverOffset() const
{
    // Beside the footer's trailing edge, bottoms aligned.
    return {width() + kPopoverGap, height() - m_popover->height()};
}

namespace {

// A Wayland compositor keeps a popup on its output itself, and its global positions are the
// window's own.
bool compositorPlaces()
{
    // A prefix test, so variants such as "wayland-egl" count too.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The top-left corner that keeps a popup of that size inside the room, moved as little as can be.
QPoint insideRoom(QPoint at, QSize size, const QRect& room)
{
    // QRect's bottom() is the last row inside, hence the + 1: in a room of rows 0 to 1079, a popup
    // 400 high may start at 680 at most. One 1200 high would give -120, below the lower bound,
    // which std::clamp does not allow; the max makes it 0, and the popup sticks to the top.
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    return at;
}

} // namespace

void SyncFooter::placePopover()
{
    // The offset contains the popover's height, so the content must be rebuilt before this runs.
    QPoint at = mapToGlobal(popoverOffset());
    const QScreen* screen = this->screen();
    if (screen && !compositorPlaces())
        at = insideRoom(at, m_popover->size(), screen->availableGeometry());
    // Recorded after the clamping, so later size changes hold to the edge really used: y 500 and
    // height 300 give 800, and growth to 360 then moves the top to 440.
    m_popoverBottom = at.y() + m_popover->height();
    m_popover->move(at);
}

void SyncFooter::keepPopoverPlace()
{
    // Grows and shrinks at its top, so that it never reaches below where it opened.
    QPoint at(m_popover->x(), m_popoverBottom - m_popover->height());
    const QScreen* screen = this->screen();
    if (screen && !compositorPlaces())
        at = insideRoom(at, m_popover->size(), screen->availableGeometry());
    else
        at = mapToGlobal(popoverOffset());
    if (at != m_popover->pos())
        m_popover->move(at);
}

bool SyncFooter::event(QEvent* event)
{
    // Leaving the line ends the hold, so the next entry opens the details again. The event still
    // goes to the base class.
    if (trackHover(*event, m_overFooter)) {
        if (!m_overFooter)
            m_hoverHeld = false;
        pointerMoved();
    }
    return QAbstractButton::event(event);
}

void SyncFooter::focusInEvent(QFocusEvent* event)
{
    // Coming back from the details or another window, the line keeps the look it had.
    const Qt::FocusReason reason = event->reason();
    // Tab, Backtab and a shortcut turn the ring on, and other reasons turn it off. The two
    // excluded ones leave it alone, so a ring shown before the popup took the focus is there again
    // afterwards.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        m_focusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                      reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SyncFooter::keyPressEvent(QKeyEvent* event)
{
    // Noted before the base class handles the key, because the click that follows makes
    // clickedLine pass this on as the way the popover was opened.
    m_keyClicked = true;
    QAbstractButton::keyPressEvent(event);
}

void SyncFooter::mousePressEvent(QMouseEvent* event)
{
    m_keyClicked = false;
    QAbstractButton::mousePressEvent(event);
}

void SyncFooter::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // A hidden line can no longer count as pointed at; left true, this would stop a pending wait
    // from closing the details.
    m_overFooter = false;
    setShown(false);
}

QSize SyncFooter::sizeHint() const
{
    const QFontMetrics fm(Fonts::detail());
    // The height is fixed by the size policy: a font 14 high gives 24 + 14 = 38. The bar is not
    // counted, as it lies within the lower padding.
    return {200, 2 * kPadY + std::max(kDot, fm.height())};
}

QSize SyncFooter::minimumSizeHint() const
{
    // 32 + 8 + 8 + 20 = 68 wide, which leaves 20 for the shortened text.
    return {kPadX * 2 + kDot + kGap + 20, sizeHint().height()};
}

void SyncFooter::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const int stackBottom = height() - kPadY;
    // In a footer 38 high the stack ends at 26 and the bar covers 32 to 36, so showing or hiding
    // it never moves the text.
    m_bar->setGeometry(kPadX, stackBottom + kBarDrop - kBarHeight, width() - 2 * kPadX, kBarHeight);
}

void SyncFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF stack = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const qreal radius = kDot / 2.0 * m_dotScale;
    // Centred at x 20 and growing from the middle, the dot reaches 27.2 at the top of its pulse,
    // still short of the text at 32.
    const QPointF centre(stack.left() + kDot / 2.0, stack.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(ColorRef(dotColor()).resolve());
    p.drawEllipse(centre, radius, radius);

    const QFont font = Fonts::detail();
    p.setFont(font);
    p.setPen(Palette::inkSecondary());
    const QRectF textRect = stack.adjusted(kDot + kGap, 0, 0, 0);
    // Only the painted copy is shortened; text() stays whole for the accessible name. Cutting in
    // the middle keeps both ends of the line readable.
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideMiddle, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    if (showsFocusRing()) {
        p.setPen(QPen(Palette::teal(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 3, -4, -3), 6, 6);
    }
}

} // namespace qf
