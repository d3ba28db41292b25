#include "setup/TurnOnSheet.h"

#include "connect/Credentials.h"
#include "connect/SigningKey.h"
#include "setup/StartBlocks.h"
#include "setup/TurnOnAnalyticsView.h"
#include "sync/SyncController.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace qf {

namespace {

const QString kDemoIssuerID = QStringLiteral("00000000-0000-0000-0000-000000000000");

// A client of the stored key when its text is a key we can sign with.
std::optional<ASCClient> storedClient(std::optional<Credentials> stored)
{
    if (!stored || !SigningKey::isValidPem(stored->p8))
        return std::nullopt;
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

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);

    auto* title = new PlainLabel(QStringLiteral("Add store analytics"), FontRole::titleBold, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    stack->addWidget(title);
    auto* line = new PlainLabel(
        QStringLiteral("Optional, but it's what lets Quillfen explain your numbers, not just show them."),
        FontRole::text, this);
    line->setColor(PaletteColor::inkSecondary);
    line->setWordWrap(true);
    stack->addWidget(line);

    const auto finish = [this] { leave(); };
    if (sync.demo()) {
        auto* demo = new PlainLabel(QStringLiteral("Demo: nothing is sent to Apple. Check pretends the command ran."),
                                    FontRole::text, this);
        demo->setObjectName(QStringLiteral("demoLine"));
        demo->setColor(PaletteColor::rust);
        demo->setWordWrap(true);
        stack->addWidget(demo);
        QPointer<SyncController> controller(&sync);
        m_view = new TurnOnAnalyticsView(
            std::nullopt, demoOffApps(sync), kDemoIssuerID, QStringLiteral("Cancel"), false,
            [controller](const QStringList& ids) {
                if (controller)
                    controller->markRequested(ids);
            },
            finish, this);
        stack->addWidget(m_view);
    } else if (std::optional<Credentials> stored = Credentials::load(); std::optional<ASCClient> api =
                                                                            storedClient(stored)) {
        QPointer<SyncController> controller(&sync);
        m_view = new TurnOnAnalyticsView(
            std::move(api), {}, stored->issuerID, QStringLiteral("Cancel"), false,
            [controller](const QStringList& ids) {
                recordRequested(ids);
                if (controller)
                    controller->loadAnalyticsState();
            },
            finish, this);
        stack->addWidget(m_view);
    } else {
        auto* notConnected = new PlainLabel(QStringLiteral("Not connected."), FontRole::text, this);
        notConnected->setObjectName(QStringLiteral("notConnected"));
        stack->addWidget(notConnected);
        auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
        closeButton->setObjectName(QStringLiteral("closeButton"));
        closeButton->setDefault(true);
        connect(closeButton, &QPushButton::clicked, this, finish);
        stack->addWidget(closeButton, 0, Qt::AlignLeading);
    }
    stack->addWidget(new StartFooter(QStringLiteral("Quillfen never sees the Admin key: the command runs in a terminal."),
                                     this));
    fitHeight();
    if (m_view)
        connect(&m_view->state(), &TurnOnState::changed, this, [this] { QTimer::singleShot(0, this, &TurnOnSheet::fitHeight); });
}

void TurnOnSheet::fitHeight()
{
    // As tall as the content at the sheet's one width; it changes with the view's state.
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

void TurnOnSheet::reject()
{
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
    m_closed = true;
    QDialog::reject();
    if (const std::function<void()> onClose = m_onClose)
        onClose();
}

} // namespace qf
