#include "overview/AppsTable.h"

#include "insight/Formatters.h"
#include "overview/AppsOrder.h"
#include "platform/Locale.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/AppIcon.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qf {
namespace {

constexpr int kColumns = 8;
constexpr int kIconSize = 34;

const QString kRefundsInfo = QStringLiteral(
    "Money Apple gave back to customers in this period: paid app downloads, in-app purchases and subscription "
    "payments alike. It counts on the day Apple reports the refund, not the day of the original sale, and is already "
    "taken out of Proceeds.");
const QString kSessionsInfo = QStringLiteral(
    "How often the app is opened, from people who share analytics with developers, so the real number is higher. "
    "Apple reports usage 1–2 days after sales and hides small numbers, so \"–\" can mean too few people to report, "
    "not no use.");
const QString kMarketsInfo = QStringLiteral(
    "The countries where the app earns the most in this period, biggest first. A country shows only if it brings at "
    "least 5% of the app's proceeds. Apps that earned nothing are ranked by first-time downloads instead. Hover a "
    "flag for its share.");

struct Head
{
    QString title;
    std::optional<AppRowKey> key;
    std::optional<QString> info;
};

const QList<Head>& heads()
{
    static const QList<Head> all = {
        {QStringLiteral("App"), AppRowKey::name, std::nullopt},
        {QStringLiteral("Proceeds"), AppRowKey::proceeds, std::nullopt},
        {QStringLiteral("First-time downloads"), AppRowKey::downloads, std::nullopt},
        {QStringLiteral("Revenue per download"), AppRowKey::revenuePerDownload, std::nullopt},
        {QStringLiteral("Refunds"), AppRowKey::refunds, kRefundsInfo},
        {QStringLiteral("Rating"), AppRowKey::ratingSortValue, std::nullopt},
        {QStringLiteral("Sessions a day"), AppRowKey::sessionsSortValue, kSessionsInfo},
        {QStringLiteral("Top markets"), std::nullopt, kMarketsInfo},
    };
    return all;
}

Qt::Alignment columnAlignment(int column)
{
    return (column == 0 || column == kColumns - 1 ? Qt::AlignLeading : Qt::AlignTrailing) | Qt::AlignVCenter;
}

QFont tabular(FontRole role)
{
    return Fonts::tabular(role);
}

PlainLabel* cellText(const QString& text, ColorRef color, FontRole role = FontRole::text)
{
    auto* label = new PlainLabel(text);
    label->setFont(tabular(role));
    label->setColor(color);
    return label;
}

// A number over its change note, both at the trailing edge.
QWidget* numberStack(const QString& number, const std::optional<ChangeNote>& note)
{
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    PlainLabel* figure = cellText(number, PaletteColor::ink);
    figure->setObjectName(QStringLiteral("cellNumber"));
    column->addWidget(figure, 0, Qt::AlignTrailing);
    if (note) {
        PlainLabel* change = cellText(note->text, note->color, FontRole::detail);
        change->setObjectName(QStringLiteral("cellChange"));
        column->addWidget(change, 0, Qt::AlignTrailing);
    }
    return stack;
}

QWidget* headWidget(const Head& head, const AppsTableInputs& in)
{
    auto* block = new QWidget;
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (head.key) {
        const bool active = !in.order.isEmpty() && in.order.first().key == *head.key;
        auto* button = new HoverButton(head.title);
        button->setObjectName(QStringLiteral("sortHead"));
        button->setFontRole(FontRole::detail);
        button->setAnchor(ScaleAnchor::center);
        button->setCheckable(true);
        button->setChecked(active);
        button->setColor(active ? PaletteColor::ink : PaletteColor::inkSecondary);
        if (active)
            button->setSymbol(in.order.first().direction == Qt::AscendingOrder ? Symbol::caretUp : Symbol::caretDown);
        const AppRowKey key = *head.key;
        const PortfolioOrder order = in.order;
        const auto setOrder = in.setOrder;
        QObject::connect(button, &QAbstractButton::clicked, button, [button, key, order, setOrder] {
            button->setChecked(!button->isChecked()); // the order decides, not the click
            if (setOrder)
                setOrder(sortBy(order, key, firstDirection(key)));
        });
        row->addWidget(button);
    } else {
        auto* text = new PlainLabel(head.title, FontRole::detail);
        text->setColor(PaletteColor::inkSecondary);
        row->addWidget(text);
    }
    if (head.info)
        row->addWidget(new InfoButton(*head.info));
    return block;
}

// The row's hit area beneath its cells: hover, click and one accessible button.
class RowArea : public QWidget
{
public:
    RowArea(const PortfolioOverview::AppRow& row, const AppsTableInputs& in, QWidget* parent = nullptr)
        : QWidget(parent), m_row(row), m_hovered(in.hoveredRow), m_open(in.open)
    {
        setObjectName(QStringLiteral("appRow"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    void setCellTexts(const QStringList& texts) { setAccessibleName(texts.join(QStringLiteral(", "))); }
    void activate() { openRow(m_row, m_open); }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        if (m_hovered)
            m_hovered->setKey(m_row.id);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        if (m_hovered && m_hovered->key() == m_row.id)
            m_hovered->clear();
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            openRow(m_row, m_open);
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            openRow(m_row, m_open);
        else
            QWidget::keyPressEvent(event);
    }

private:
    PortfolioOverview::AppRow m_row;
    QPointer<HoverKey> m_hovered;
    OpenDestination m_open;
};

// A row is one button for assistive technology: its name is the cells' texts, pressing opens it.
class RowAccessible : public QAccessibleWidget
{
public:
    explicit RowAccessible(RowArea* row) : QAccessibleWidget(row, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<RowArea*>(widget())->activate();
    }
};

QAccessibleInterface* rowAccessible(const QString&, QObject* object)
{
    if (auto* row = dynamic_cast<RowArea*>(object))
        return new RowAccessible(row);
    return nullptr;
}

// The icon that grows a little while its row is hovered.
class RowIcon : public QWidget
{
public:
    RowIcon(const TrackedApp& app, QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(kIconSize + 4, kIconSize + 4);
        m_icon = new AppIcon(app, kIconSize, this);
        m_icon->move(2, 2);
    }

    void setGrown(bool grown)
    {
        const int size = grown && !Motion::reduced() ? qRound(kIconSize * 1.06) : kIconSize;
        m_icon->setGeometry((width() - size) / 2, (height() - size) / 2, size, size);
    }

private:
    QWidget* m_icon;
};

// Lets the table scroll sideways in a window too narrow for its columns, instead of widening
// the page.
class TableScroller : public QScrollArea
{
public:
    explicit TableScroller(QWidget* table)
    {
        setObjectName(QStringLiteral("appsTableScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setWidget(table);
        // The card shows through.
        table->setAutoFillBackground(false);
        fitHeight();
    }

    QSize sizeHint() const override { return {widget()->sizeHint().width(), height()}; }
    QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight()
    {
        const bool narrow = widget()->minimumSizeHint().width() > width();
        setFixedHeight(widget()->sizeHint().height() + (narrow ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

std::shared_ptr<TrackedApp> storedApp(const Rows<TrackedApp>& apps, const QString& appleID)
{
    for (const auto& app : apps) {
        if (app->appleID == appleID)
            return app;
    }
    return nullptr;
}

} // namespace

void openRow(const PortfolioOverview::AppRow& row, const OpenDestination& open)
{
    if (open)
        open(Destination{SidebarItem::app(row.id), AppTab::lifetime});
}

MarketFlag::MarketFlag(const QString& rowID, const PortfolioOverview::Market& market, bool byProceeds,
                       HoverKey* hovered, QWidget* parent)
    : QWidget(parent),
      m_key(rowID + u'|' + market.country),
      m_flag(marketFlag(market.country)),
      m_name(regionName(market.country)),
      m_share(marketShareText(market.share, byProceeds)),
      m_hovered(hovered)
{
    setObjectName(QStringLiteral("marketFlag"));
    setAccessibleName(m_name + QStringLiteral(" · ") + m_share);
    setFont(Fonts::sectionTitle());
    if (m_hovered)
        connect(m_hovered, &HoverKey::keyChanged, this, &MarketFlag::hoverChanged);
}

MarketFlag::~MarketFlag()
{
    delete m_popover;
}

QFrame* MarketFlag::popover() const
{
    return m_popover && m_popover->isVisible() ? m_popover.data() : nullptr;
}

QSize MarketFlag::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_flag) + 2, fm.height()};
}

void MarketFlag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(Palette::ink());
    p.drawText(rect(), Qt::AlignCenter, m_flag);
}

void MarketFlag::enterEvent(QEnterEvent* event)
{
    if (m_hovered)
        m_hovered->setKey(m_key);
    QWidget::enterEvent(event);
}

void MarketFlag::leaveEvent(QEvent* event)
{
    if (m_hovered && m_hovered->key() == m_key)
        m_hovered->clear();
    QWidget::leaveEvent(event);
}

void MarketFlag::hoverChanged()
{
    const bool shown = m_hovered && m_hovered->key() == m_key;
    if (!shown) {
        if (m_popover)
            m_popover->hide();
        return;
    }
    if (!m_popover) {
        m_popover = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_popover->setObjectName(QStringLiteral("flagPopover"));
        m_popover->setAttribute(Qt::WA_ShowWithoutActivating);
        m_popover->setFocusPolicy(Qt::NoFocus);
        m_popover->setAutoFillBackground(true);
        QPalette palette = m_popover->palette();
        palette.setColor(QPalette::Window, Palette::surface());
        m_popover->setPalette(palette);
        m_popover->setFrameShape(QFrame::Box);
        auto* column = new QVBoxLayout(m_popover);
        column->setContentsMargins(10, 6, 10, 6);
        column->setSpacing(1);
        auto* name = new PlainLabel(m_name);
        QFont semibold = Fonts::detail();
        semibold.setWeight(QFont::DemiBold);
        name->setFont(semibold);
        name->setObjectName(QStringLiteral("flagName"));
        column->addWidget(name, 0, Qt::AlignHCenter);
        auto* share = new PlainLabel(m_share);
        share->setObjectName(QStringLiteral("flagShare"));
        share->setFont(Fonts::tabular(FontRole::detail));
        share->setColor(PaletteColor::inkSecondary);
        column->addWidget(share, 0, Qt::AlignHCenter);
    }
    m_popover->adjustSize();
    const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
    m_popover->move(below.x() - m_popover->width() / 2, below.y() + 4);
    m_popover->show();
}

QWidget* appsTable(const PortfolioOverview& overview, const QList<PortfolioOverview::AppRow>& rows,
                   const AppsTableInputs& in)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("appsTable"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(sectionTitle(QStringLiteral("Apps"), appsSubtitle(overview)));

    auto* gridHolder = new QWidget;
    auto* grid = new QGridLayout(gridHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(0);
    for (int c = 0; c < kColumns; ++c)
        grid->addWidget(headWidget(heads()[c], in), 0, c, columnAlignment(c));
    grid->setRowMinimumHeight(1, 8);
    grid->setColumnStretch(0, 1);

    int r = 2;
    for (const PortfolioOverview::AppRow& row : rows) {
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        divider->setAutoFillBackground(true);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, Palette::hairline());
        divider->setPalette(palette);
        grid->addWidget(divider, r++, 0, 1, kColumns);

        static const bool factory = [] {
            QAccessible::installFactory(rowAccessible);
            return true;
        }();
        Q_UNUSED(factory);
        auto* area = new RowArea(row, in);
        grid->addWidget(area, r, 0, 1, kColumns);

        QList<QWidget*> cells;
        auto* app = new QWidget;
        auto* appLine = new QHBoxLayout(app);
        appLine->setContentsMargins(0, 6, 0, 6);
        appLine->setSpacing(8);
        RowIcon* icon = nullptr;
        if (const auto stored = storedApp(in.apps, row.id)) {
            icon = new RowIcon(*stored);
            appLine->addWidget(icon);
        }
        auto* name = new PlainLabel(row.name, FontRole::text);
        name->setObjectName(QStringLiteral("rowName"));
        name->setMaxLines(1);
        name->setColor(PaletteColor::ink);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setMinimumWidth(120);
        appLine->addWidget(name, 1, Qt::AlignVCenter);
        app->setMinimumHeight(kIconSize + 4 + 12); // rows without an icon keep the height of those with one
        app->setToolTip(plainToolTip(QStringLiteral("Open ") + row.name));
        cells.append(app);

        cells.append(numberStack(currencyText(overview.base, 0, row.proceeds, in.locale),
                                 row.previousProceeds ? changeNote(*row.previousProceeds, row.proceeds, in.locale)
                                                      : std::nullopt));
        cells.append(numberStack(groupedWholeNumber(row.downloads, in.locale),
                                 row.previousDownloads ? changeNote(double(*row.previousDownloads),
                                                                    double(row.downloads), in.locale)
                                                       : std::nullopt));
        cells.append(cellText(currencyText(overview.base, 2, row.revenuePerDownload(), in.locale), PaletteColor::ink));
        cells.append(row.refunds > 0 ? cellText(currencyText(overview.base, 0, row.refunds, in.locale), PaletteColor::rust)
                                     : cellText(QStringLiteral("–"), PaletteColor::inkSecondary));
        cells.append(cellText(ratingText(row, in.locale), row.rating ? PaletteColor::ink : PaletteColor::inkSecondary));
        cells.append(row.sessionsPerDay
                         ? numberStack(oneDecimal(*row.sessionsPerDay, in.locale),
                                       row.previousSessionsPerDay
                                           ? changeNote(*row.previousSessionsPerDay, *row.sessionsPerDay, in.locale)
                                           : std::nullopt)
                         : cellText(QStringLiteral("–"), PaletteColor::inkSecondary));
        QWidget* markets;
        if (row.markets.isEmpty()) {
            markets = cellText(QStringLiteral("–"), PaletteColor::inkSecondary);
        } else {
            markets = new QWidget;
            auto* flags = new QHBoxLayout(markets);
            flags->setContentsMargins(0, 0, 0, 0);
            flags->setSpacing(4);
            for (const PortfolioOverview::Market& market : row.markets)
                flags->addWidget(new MarketFlag(row.id, market, row.marketsByProceeds, in.hoveredFlag));
        }
        cells.append(markets);

        QStringList texts;
        for (int c = 0; c < kColumns; ++c) {
            QWidget* cell = cells[c];
            // The row beneath takes the pointer; only the flags keep it.
            if (c != kColumns - 1 || row.markets.isEmpty())
                cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The App column takes the width the others leave, so its cell fills it.
            if (c == 0)
                grid->addWidget(cell, r, c);
            else
                grid->addWidget(cell, r, c, columnAlignment(c));
            for (const PlainLabel* label : cell->findChildren<PlainLabel*>())
                texts.append(label->text());
            if (auto* label = qobject_cast<PlainLabel*>(cell))
                texts.append(label->text());
        }
        area->setCellTexts(texts);
        if (in.hoveredRow) {
            const QString id = row.id;
            HoverKey* hovered = in.hoveredRow;
            const auto update = [name, icon, hovered, id] {
                const bool on = hovered->key() == id;
                name->setColor(on ? PaletteColor::teal : PaletteColor::ink);
                if (icon)
                    icon->setGrown(on);
            };
            QObject::connect(hovered, &HoverKey::keyChanged, name, update);
            update();
        }
        ++r;
    }
    column->addWidget(cardStyle(new TableScroller(gridHolder)));
    return section;
}

} // namespace qf
