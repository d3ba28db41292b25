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
#include <QEvent>
#include <QGuiApplication>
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
constexpr int kStepIndent = 26;
constexpr int kPulseMs = 250;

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

QAccessibleInterface* detailRowAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::DetailRow") && object && object->isWidgetType())
        return new DetailRowAccessible(static_cast<DetailRow*>(object));
    return nullptr;
}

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
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_sync(sync)
{
    setObjectName(QStringLiteral("syncDetails"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kPopoverWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(10);
    m_column->setSizeConstraint(QLayout::SetFixedSize);
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

void SyncDetailsPopover::rebuild()
{
    m_details = syncDetails(m_sync);
    // "Full sync now" may be in the middle of its own click when a rebuild comes.
    retireLayoutContents(m_column);
    const int inner = kPopoverWidth - 28;
    auto fixedWidth = [inner](QWidget* w, int indent = 0) {
        w->setFixedWidth(inner - indent);
        return w;
    };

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
        m_fullSync->setAnchor(ScaleAnchor::leading);
        m_fullSync->setEnabled(m_details.canSyncNow);
        m_fullSync->setToolTip(QStringLiteral("Reads everything again: every app, sales, analytics and reviews. "
                                              "It also runs by itself every day and when Apple publishes new sales."));
        connect(m_fullSync, &QAbstractButton::clicked, this, [sync = &m_sync] {
            // Runs on; the controller reports through its properties.
            QCoro::Task<> run = sync->sync();
        });
        m_column->addWidget(m_fullSync, 0, Qt::AlignLeft);
    }
    adjustSize();
}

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
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- SyncFooter

SyncFooter::SyncFooter(SyncController& sync, QWidget* parent)
    : QAbstractButton(parent), m_sync(sync), m_screenshots(launchedForScreenshots()),
      m_closeTimer(new QTimer(this)), m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("syncFooter"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleDescription(QStringLiteral("Shows sync details"));

    m_bar = new SyncProgressBar(sync.overallProgress(), kBarHeight, this);
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->hide();
    m_popover = new SyncDetailsPopover(sync, this);
    connect(m_popover, &SyncDetailsPopover::hoveredChanged, this, [this](bool over) {
        m_overPopover = over;
        pointerMoved();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { setShown(!m_shown); });

    m_pulse->setDuration(2 * kPulseMs);
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 1.8);
    m_pulse->setEndValue(1.0);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_dotScale = v.toReal();
        update();
    });
    m_lastUpdated = sync.lastUpdated();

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

SyncFooter::~SyncFooter()
{
    delete m_popover;
}

void SyncFooter::setScreenshotsForTesting(bool screenshots)
{
    m_screenshots = screenshots;
    refresh();
}

void SyncFooter::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        m_popover->rebuild();
        placePopover();
        m_popover->show();
    } else {
        m_popover->hide();
    }
}

void SyncFooter::refresh()
{
    setText(statusLine(m_sync, m_screenshots));
    setAccessibleName(text());
    m_bar->setVisible(m_sync.showProgress());
    m_bar->setPercent(m_sync.overallProgress());
    const std::optional<QDateTime> updated = m_sync.lastUpdated();
    if (updated != m_lastUpdated) {
        m_lastUpdated = updated;
        pulse();
    }
    if (m_shown) {
        m_popover->rebuild();
        placePopover();
    }
    update();
}

void SyncFooter::pulse()
{
    m_pulse->stop();
    if (Motion::reduced() || !isVisible()) {
        m_dotScale = 1.0;
        return;
    }
    m_pulse->start();
}

void SyncFooter::pointerMoved()
{
    if (m_overFooter || m_overPopover) {
        setShown(true);
        return;
    }
    // Each departure waits on its own; whichever wait ends with the pointer away closes.
    QTimer::singleShot(closeDelayMs, this, [this] {
        if (!m_overFooter && !m_overPopover)
            setShown(false);
    });
}

QPoint SyncFooter::popoverOffset() const
{
    // Beside the footer's trailing edge, bottoms aligned.
    return {width() + kPopoverGap, height() - m_popover->height()};
}

void SyncFooter::placePopover()
{
    QPoint at = mapToGlobal(popoverOffset());
    // A Wayland compositor keeps a popup on its output itself, and its global positions are
    // the window's own.
    const bool compositorPlaces = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (const QScreen* screen = this->screen(); screen && !compositorPlaces) {
        const QRect room = screen->availableGeometry();
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - m_popover->height())));
        at.setX(std::min(at.x(), std::max(room.left(), room.right() - m_popover->width())));
    }
    m_popover->move(at);
}

bool SyncFooter::event(QEvent* event)
{
    if (trackHover(*event, m_overFooter))
        pointerMoved();
    return QAbstractButton::event(event);
}

void SyncFooter::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_overFooter = false;
    setShown(false);
}

QSize SyncFooter::sizeHint() const
{
    const QFontMetrics fm(Fonts::detail());
    return {200, 2 * kPadY + std::max(kDot, fm.height())};
}

QSize SyncFooter::minimumSizeHint() const
{
    return {kPadX * 2 + kDot + kGap + 20, sizeHint().height()};
}

void SyncFooter::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const int stackBottom = height() - kPadY;
    m_bar->setGeometry(kPadX, stackBottom + kBarDrop - kBarHeight, width() - 2 * kPadX, kBarHeight);
}

void SyncFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF stack = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const qreal radius = kDot / 2.0 * m_dotScale;
    const QPointF centre(stack.left() + kDot / 2.0, stack.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(ColorRef(dotColor()).resolve());
    p.drawEllipse(centre, radius, radius);

    const QFont font = Fonts::detail();
    p.setFont(font);
    p.setPen(Palette::inkSecondary());
    const QRectF textRect = stack.adjusted(kDot + kGap, 0, 0, 0);
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideMiddle, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace qf
