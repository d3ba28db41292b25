/*
 * Shows the turn-on view in a modal sheet and settles at construction what it works on: the demo's
 * apps, a client of the stored key, or a mere note when there is no usable key. The width is
 * fixed, while the height follows the body's layout up to the screen's room. Layout requests on
 * the body are gathered into one deferred fit. The view's finish callback, the close button and
 * the dialog's own rejection all end in leave(), which runs the owner's callback once.
 */
#include "setup/TurnOnSheet.h"

#include "connect/Credentials.h"
#include "connect/SigningKey.h"
#include "setup/StartBlocks.h"
#include "setup/TurnOnAnalyticsView.h"
#include "sync/SyncController.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CloseShortcuts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/ScreenRoom.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace qf {

namespace {

// Handed to the demo's view where the other branch passes the stored issuer ID, since the demo
// loads no credentials.
const QString kDemoIssuerID = QStringLiteral("00000000-0000-0000-0000-000000000000");

// A client of the stored key when its text is a key we can sign with.
std::optional<ASCClient> storedClient(std::optional<Credentials> stored)
{
    // A missing key and an unusable one both end as nullopt, which leaves the constructor a single
    // "not connected" case.
    if (!stored || !SigningKey::isValidPem(stored->p8))
        return std::nullopt;
    // A key that passed the check above may still make this throw. The exception ends here, or it
    // would escape from the sheet's constructor.
    try {
        return ASCClient::fromCredentials(*stored);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QList<OffApp> demoOffApps(SyncController& sync)
{
    const SyncController::StringMap names = sync.appNames();
    QList<OffApp> apps;
    // The map's keys come in ascending order already.
    const SyncController::StringMap& state = sync.analyticsState();
    // Only the exact text "off" counts. If app "a" is off and named Notes and "b" has another
    // state, the result is one entry, "a" with the name Notes; without a stored name it would be
    // called "a".
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        if (it.value() == QLatin1String("off"))
            apps.append({it.key(), names.value(it.key(), it.key())});
    }
    return apps;
}

TurnOnSheet::TurnOnSheet(SyncController& sync, std::function<void()> onClose, QWidget* parent)
    : QDialog(parent), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("turnOnSheet"));
    setWindowTitle(QStringLiteral("Add store analytics"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The body scrolls once the sheet meets the screen's height: a laptop screen is shorter
    // than the steps of "Show me how".
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("turnOnScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the body fills its background, so the color painted by paintEvent()
    // shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget(m_scroll);
    m_body->setObjectName(QStringLiteral("turnOnBody"));
    m_body->setAutoFillBackground(false);
    m_scroll->setWidget(m_body);
    outer->addWidget(m_scroll);

    auto* stack = new QVBoxLayout(m_body);
    stack->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    stack->setSpacing(16);

    auto* title = new PlainLabel(QStringLiteral("Add store analytics"), FontRole::titleBold, m_body);
    title->setObjectName(QStringLiteral("sheetTitle"));
    stack->addWidget(title);
    auto* line = new PlainLabel(
        QStringLiteral("Optional, but it's what lets Quillfen explain your numbers, not just show them."),
        FontRole::text, m_body);
    line->setColor(PaletteColor::inkSecondary);
    line->setWordWrap(true);
    stack->addWidget(line);

    const auto finish = [this] { leave(); };
    if (sync.demo()) {
        auto* demo = new PlainLabel(QStringLiteral("Demo: nothing is sent to Apple. Check pretends the command ran."),
                                    FontRole::text, m_body);
        demo->setObjectName(QStringLiteral("demoLine"));
        demo->setColor(PaletteColor::rust);
        demo->setWordWrap(true);
        stack->addWidget(demo);
        // The callback may run long after the constructor, so it holds a guarded pointer and does
        // nothing once the controller is gone.
        QPointer<SyncController> controller(&sync);
        m_view = new TurnOnAnalyticsView(
            std::nullopt, demoOffApps(sync), kDemoIssuerID, QStringLiteral("Cancel"), false,
            [controller](const QStringList& ids) {
                if (controller)
                    controller->markRequested(ids);
            },
            finish, m_body);
        stack->addWidget(m_view);
    } else if (std::optional<Credentials> stored = Credentials::load(); std::optional<ASCClient> api =
                                                                            storedClient(stored)) {
        // The client alone decides this branch, so a stored but unusable key goes to the last one.
        // A client also proves that `stored` has a value, which is why issuerID is read unchecked.
        QPointer<SyncController> controller(&sync);
        m_view = new TurnOnAnalyticsView(
            std::move(api), {}, stored->issuerID, QStringLiteral("Cancel"), false,
            [controller](const QStringList& ids) {
                // Recorded first and regardless of the controller: the record is made even when
                // the controller is gone, and otherwise precedes the reload.
                recordRequested(ids);
                if (controller)
                    controller->loadAnalyticsState();
            },
            finish, m_body);
        stack->addWidget(m_view);
    } else {
        // m_view stays null here, and view() reports that to the owner.
        auto* notConnected = new PlainLabel(QStringLiteral("Not connected."), FontRole::text, m_body);
        notConnected->setObjectName(QStringLiteral("notConnected"));
        stack->addWidget(notConnected);
        auto* closeButton = new QPushButton(QStringLiteral("Close"), m_body);
        closeButton->setObjectName(QStringLiteral("closeButton"));
        closeButton->setDefault(true);
        connect(closeButton, &QPushButton::clicked, this, finish);
        stack->addWidget(closeButton, 0, Qt::AlignLeading);
    }
    stack->addWidget(new StartFooter(QStringLiteral("Quillfen never sees the Admin key: the command runs in a terminal."),
                                     m_body));
    // Takes up the spare height when the body is shorter than the minimum, so the rows above keep
    // their spacing.
    stack->addStretch(1);
    // Any change of the body's size hint (a state, a step list unfolding, a wrapped line)
    // fits the sheet again.
    m_body->installEventFilter(this);
    addCloseShortcuts(this);
    // The first fit runs directly, before the sheet is shown, so it sets the height and moves
    // nothing.
    fitHeight();
}

int TurnOnSheet::contentHeight() const
{
    // Wrapped labels have a height only for a given width, so the layout is asked at the sheet's
    // fixed width. The result includes the body's margins.
    return m_body->layout()->totalHeightForWidth(kWidth);
}

void TurnOnSheet::fitHeight()
{
    // Cleared before resizing, so that a layout request caused by the new height can post another
    // fit.
    m_fitPosted = false;
    const int room = screenRoom(*this).height();
    // With a room of 900, a body of 150 gives 200, one of 700 gives 700, and one of 1300 gives 900
    // and scrolls. The minimum is applied last and wins even over a smaller room.
    setFixedHeight(std::max(kMinimumHeight, std::min(contentHeight(), room)));
    // Grown while shown, the sheet keeps its top: it moves up as far as its bottom would pass
    // the screen's, or its lower buttons are out of reach.
    if (const QScreen* s = screen(); s && isVisible()) {
        const QRect area = s->availableGeometry();
        // Measured with the window frame. If the frame ends 60 px below the area, a sheet at y 300
        // moves to 240, but never above the area's top, so the title stays in reach.
        const int overflow = frameGeometry().bottom() - area.bottom();
        if (overflow > 0)
            move(pos().x(), std::max(area.top(), pos().y() - overflow));
    }
}

bool TurnOnSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Waiting for the event loop turns a burst of requests into one fit. The event is passed on,
    // because the body's own layout needs it too.
    if (watched == m_body && event->type() == QEvent::LayoutRequest && !m_fitPosted) {
        m_fitPosted = true;
        QTimer::singleShot(0, this, &TurnOnSheet::fitHeight);
    }
    return QDialog::eventFilter(watched, event);
}

void TurnOnSheet::reject()
{
    // Escape and closing the window arrive here through QDialog, so they too reach the owner's
    // callback.
    leave();
}

void TurnOnSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background());
}

void TurnOnSheet::leave()
{
    if (m_closed)
        return;
    // Set before anything else runs: rejecting emits signals, and a handler that leads back here
    // must find the sheet closed already.
    m_closed = true;
    // The base version is named on purpose, as a plain reject() would come back to this method and
    // return at the flag, leaving the dialog open.
    QDialog::reject();
    // Runs from a copy, since the owner may destroy the sheet, and m_onClose with it, during the
    // call. Nothing may touch the sheet afterwards.
    if (const std::function<void()> onClose = m_onClose)
        onClose();
}

} // namespace qf
