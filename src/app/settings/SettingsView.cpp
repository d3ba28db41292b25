/*
 * Shows the list of panes beside the chosen one and swaps the detail side when a row is clicked.
 * Panes are built anew on each choice, so a pane reads its settings and the mail program afresh
 * when it opens, and nothing typed but not stored carries over. m_pane, the selected row and
 * m_paneWidget describe the same choice and are changed together in choose(). The bell icon
 * follows the stored switch through SettingsNotifier, whichever object wrote it.
 */
#include "app/settings/SettingsView.h"

#include "app/settings/AboutSettings.h"
#include "app/settings/AssistantSettings.h"
#include "app/settings/ConnectSettings.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/MailApplication.h"
#include "app/settings/NotificationSettings.h"
#include "app/settings/SettingsNotifier.h"
#include "app/settings/SupportSettings.h"
#include "dashboard/SidebarRow.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/SymbolIcon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kIconSize = 16;
constexpr int kListWidth = 220;

// A column painted in one palette colour, following the appearance.
class Backdrop : public QWidget
{
public:
    // Keeps the palette role and not a colour, so that each paint looks up the shade for the
    // current appearance.
    Backdrop(PaletteColor color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::color(m_color)); }

private:
    PaletteColor m_color;
};

// The notify flag matters only for the notifications pane, whose bell is struck through while the
// digest is off.
Symbol paneSymbol(Pane pane, bool notify)
{
    switch (pane) {
    case Pane::general:
        return Symbol::gear;
    case Pane::connect:
        return Symbol::appStore;
    case Pane::notifications:
        return notify ? Symbol::bell : Symbol::bellSlash;
    case Pane::assistants:
        return Symbol::robot;
    case Pane::support:
        return Symbol::lifebuoy;
    case Pane::about:
        break;
    }
    return Symbol::info;
}

bool notifyOn()
{
    return storedSwitch(QStringLiteral("notify"), false);
}

} // namespace

SettingsView::SettingsView(SyncController& sync, QWidget* parent) : QWidget(parent), m_sync(sync)
{
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* list = new Backdrop(PaletteColor::sidebar, this);
    list->setObjectName(QStringLiteral("paneList"));
    list->setMinimumWidth(kListWidth);
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* rows = new QVBoxLayout(list);
    // Each row's highlight reaches 6 beyond its content; rows sit 3 apart above and below.
    rows->setContentsMargins(10, 12, 10, 12);
    rows->setSpacing(6);
    const bool notify = notifyOn();
    for (const Pane pane : allPanes) {
        auto* icon = new SymbolIcon(paneSymbol(pane, notify), kIconSize, PaletteColor::ink);
        // Kept so that showBell() can change the symbol later without rebuilding the row.
        if (pane == Pane::notifications)
            m_bell = icon;
        auto* row = new SidebarRow(rawValue(pane), pane == m_pane, icon, list);
        row->setObjectName(QStringLiteral("pane:") + rawValue(pane));
        // The pane is captured by value, as the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, pane] { choose(pane); });
        m_rows.insert(pane, row);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    list->setFixedWidth(kListWidth);
    columns->addWidget(list);

    auto* detail = new Backdrop(PaletteColor::background, this);
    detail->setObjectName(QStringLiteral("paneDetail"));
    m_detail = new QVBoxLayout(detail);
    m_detail->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(detail, 1);

    connect(&SettingsNotifier::instance(), &SettingsNotifier::changed, this, [this](const QString& key) {
        // An exact match: the kinds' keys, such as "notify.review", leave the bell alone.
        if (key == QLatin1String("notify"))
            showBell();
    });
    // The first pane is placed directly and not through choose(), which needs an earlier pane to
    // replace. No titleChanged is emitted for it.
    m_paneWidget = makePane(m_pane);
    m_detail->addWidget(m_paneWidget);
}

QWidget* SettingsView::makePane(Pane pane)
{
    // Each Pane value needs a case below, because the result is used right after the switch.
    QWidget* made = nullptr;
    switch (pane) {
    case Pane::general:
        made = new GeneralSettings(m_sync, QCoreApplication::applicationFilePath());
        break;
    case Pane::notifications:
        made = new NotificationSettings;
        break;
    case Pane::connect:
        made = new ConnectSettings(m_sync);
        break;
    case Pane::assistants:
        made = new AssistantSettings(m_sync, QCoreApplication::applicationFilePath());
        break;
    case Pane::support:
        // Looked up whenever the pane is made: the user may have chosen another mail program.
        made = new SupportSettings(mailApplicationName());
        break;
    case Pane::about:
        made = new AboutSettings;
        break;
    }
    made->setObjectName(QStringLiteral("pane"));
    return made;
}

void SettingsView::choose(Pane pane)
{
    // Must come before m_pane changes, while it still names the old row. Choosing the current pane
    // again works as well: its row ends up selected and its pane is rebuilt.
    m_rows.value(m_pane)->setSelected(false);
    m_pane = pane;
    m_rows.value(m_pane)->setSelected(true);
    QWidget* made = makePane(pane);
    // replaceWidget() hands back the old layout item, which the caller must delete. That doesn't
    // delete the old pane itself, so it is retired separately, and m_paneWidget has to keep
    // pointing at it until then.
    delete m_detail->replaceWidget(m_paneWidget, made);
    retireWidget(m_paneWidget);
    m_paneWidget = made;
    emit titleChanged(rawValue(pane));
}

void SettingsView::showBell()
{
    // The signal carries only the key, so the value is read again; write() has already stored it
    // by then.
    m_bell->setSymbol(paneSymbol(Pane::notifications, notifyOn()));
}

} // namespace qf
