/*
 * Assembles the subscriptions section: a header over a panel that holds one column per group and,
 * when there is one, an explanation of a price increase. The money format and the paying series
 * are worked out once and passed to each column, so all of them show the same currency and data.
 * subscriptionGroup picks the kind of column, and ColumnsLayout places the results side by side or
 * stacked, depending on the width it is given. The widgets show the values read at the time of the
 * call and are not updated afterwards.
 */
#include "dashboard/release/SubscriptionsSection.h"

#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/release/SubscriptionFunnel.h"
#include "dashboard/release/SubscriptionKeep.h"
#include "dashboard/release/SubscriptionResult.h"
#include "dashboard/release/SubscriptionValues.h"
#include "sync/SyncController.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

#include <algorithm>

namespace qf {
namespace {

// Gap between columns side by side; it also counts towards the width at which they start to stack.
constexpr int kColumnGap = 28;
// Narrower than this a column would cut its figures short; the columns then stand one under
// the other, each the full width.
constexpr int kColumnMinimum = 220;
constexpr int kStackedGap = 20;

// A wrapping text is taller in a narrow column, so the height is asked for at the real width where
// the item supports that. The item's minimum height is the lower bound.
int itemHeight(const QLayoutItem* item, int width)
{
    const int natural = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(natural, item->minimumSize().height());
}

// The group columns side by side in equal widths, top-aligned, or stacked when too narrow.
class ColumnsLayout : public QLayout
{
public:
    explicit ColumnsLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // Deletes the layout items only. The widgets in them belong to their parent widget.
    ~ColumnsLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    // An index out of range gives null, which is how Qt's layout code finds the end of the items.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // The range is checked first because QList::takeAt must not be called with a bad index.
        // The caller owns the item taken out.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    int count() const override { return int(m_items.size()); }

    // Three columns need 3 × 220 + 2 × 28 = 716, so they stand side by side at 716 and are stacked
    // at 715. With fewer columns the limit drops: two need 468.
    bool sideBySide(int width) const
    {
        const int n = count();
        return width >= n * kColumnMinimum + (n - 1) * kColumnGap;
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same code as setGeometry without moving anything, so the height promised for a
    // width is the height later used.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }

    // The height follows the width given; the minimum only keeps the widest column's minimum.
    QSize minimumSize() const override
    {
        // The widest column counts, not the sum, because the columns can always be stacked. Asking
        // for the sum would keep the window from getting narrow enough to do so.
        int width = 0;
        for (const QLayoutItem* item : m_items)
            width = std::max(width, item->minimumSize().width());
        return {width, 0};
    }
    QSize sizeHint() const override
    {
        // This is exactly the width at which sideBySide turns true, so the hinted height is that
        // of columns next to each other. The std::max keeps an empty layout from getting a
        // negative width.
        const int width = count() * kColumnMinimum + std::max(0, count() - 1) * kColumnGap;
        return {width, heightForWidth(width)};
    }
    void setGeometry(const QRect& rect) override
    {
        // The base class stores the rectangle, which geometry() then returns.
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    // Returns the height needed and moves the items only when `apply` is set. The contents margins
    // are not read here, so the layout relies on the constructor setting them to zero.
    int place(const QRect& rect, bool apply) const
    {
        const int n = count();
        // Without this, no items would mean a division by zero below.
        if (n == 0)
            return 0;
        if (sideBySide(rect.width())) {
            const double column = double(rect.width() - (n - 1) * kColumnGap) / n;
            int height = 0;
            for (int i = 0; i < n; ++i) {
                // Both edges are cut to whole pixels from the exact position, so rounding does not
                // add up across columns. At a width of 802 three columns are 248.67 wide each; the
                // first spans 0 to 248 and the second 276 to 525, one pixel wider.
                const int left = rect.left() + int(i * (column + kColumnGap));
                const int right = rect.left() + int(i * (column + kColumnGap) + column);
                const int h = itemHeight(m_items[i], right - left);
                if (apply)
                    m_items[i]->setGeometry(QRect(left, rect.top(), right - left, h));
                height = std::max(height, h);
            }
            return height;
        }
        int top = rect.top();
        for (QLayoutItem* item : m_items) {
            const int h = itemHeight(item, rect.width());
            if (apply)
                item->setGeometry(QRect(rect.left(), top, rect.width(), h));
            top += h + kStackedGap;
        }
        // The loop adds a gap after the last item too, and it is taken off here. Heights of 100,
        // 80 and 60 bring top to 300 above a start of 0, and the result is 280.
        return top - kStackedGap - rect.top();
    }

    QList<QLayoutItem*> m_items;
};

} // namespace

QWidget* subscriptionGroup(SubscriptionRow::Group group, const QList<SubscriptionRow>& rows,
                           const ReleaseEvent& event, const QList<PayingPoint>& paying, const MoneyFormat& money,
                           const icu::Locale& locale)
{
    QWidget* column = nullptr;
    // The number of points is part of the choice, so the same rows can lead to a different column
    // when the series has another length.
    switch (subscriptionColumn(group, rows, paying.size())) {
    case SubscriptionColumn::none:
        // Leaves before the size policy is set below, which needs a real column. Callers must
        // check for null.
        return nullptr;
    case SubscriptionColumn::plain:
        // The plain grid gets all rows and the group, since it filters them itself and needs the
        // group for its title; the other columns get rows already filtered.
        column = subscriptionPlainGrid(group, rows, money, locale);
        break;
    case SubscriptionColumn::funnel:
        column = subscriptionFunnel(groupRows(group, rows), money, locale);
        break;
    case SubscriptionColumn::keep:
        column = subscriptionKeep(groupRows(group, rows), money, locale);
        break;
    case SubscriptionColumn::result:
        column = subscriptionResult(groupRows(group, rows), event, paying, money, locale);
        break;
    }
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return column;
}

QWidget* subscriptionsSection(DashboardState& state, const QList<SubscriptionRow>& rows, const ReleaseEvent& event,
                              QWidget* parent, const icu::Locale& locale)
{
    return subscriptionsSection(state.sync().d(), rows, event, parent, locale);
}

QWidget* subscriptionsSection(const Derived& d, const QList<SubscriptionRow>& rows, const ReleaseEvent& event,
                              QWidget* parent, const icu::Locale& locale)
{
    const MoneyFormat money = moneyFormatter(d.base, locale);
    const QList<PayingPoint> paying = payingSeries(d, event);

    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("subscriptionsSection"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(subscriptionsHeader());

    auto* content = new QWidget;
    auto* panelStack = new QVBoxLayout(content);
    panelStack->setContentsMargins(0, 0, 0, 0);
    panelStack->setSpacing(8);
    auto* columns = new QWidget;
    columns->setObjectName(QStringLiteral("subscriptionColumns"));
    auto* columnsLayout = new ColumnsLayout(columns);
    // The order of the groups here is the order on screen. A group without a column is skipped and
    // takes up no space or gap.
    for (const SubscriptionRow::Group group : allSubscriptionGroups()) {
        if (QWidget* column = subscriptionGroup(group, rows, event, paying, money, locale))
            columnsLayout->addWidget(column);
    }
    panelStack->addWidget(columns);
    if (const std::optional<QString> why = priceIncreaseExplanation(rows, event.proceeds, money, locale)) {
        auto* explanation = new PlainLabel(*why, FontRole::detail);
        explanation->setObjectName(QStringLiteral("subscriptionsExplanation"));
        explanation->setColor(PaletteColor::ink);
        // Lets the sentence break over lines instead of forcing the panel to its full length.
        explanation->setWordWrap(true);
        explanation->setContentsMargins(0, 4, 0, 0);
        panelStack->addWidget(explanation);
    }

    CardFrame* panel = sectionPanel();
    panel->setObjectName(QStringLiteral("subscriptionsPanel"));
    panel->setContent(content);
    stack->addWidget(panel);
    return section;
}

} // namespace qf
