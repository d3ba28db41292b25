/*
 * Makes the labels, rows and grids from which the subscription columns are put together, so that
 * fonts, colours and spacing are decided in one place. The label helpers sit at the bottom:
 * subscriptionValues joins two of them into a before and after pair, subscriptionRowLine puts a
 * name beside such a pair, and the grid functions repeat that for a list of rows. Widgets are
 * returned without a parent, and adding them to a layout that sits on a widget passes ownership
 * on. spokenTexts goes the other way and reads the texts back out of a finished widget.
 */
#include "dashboard/release/SubscriptionValues.h"

#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/release/SubscriptionModel.h"
#include "setup/WrappingLabel.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/PlainLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qf {
namespace {

// This text states how churn, trial conversion and MRR are counted, so a change to one of those
// calculations needs a change here as well.
const QString kHeaderInfo = QStringLiteral(
    "From Apple's subscription reports and first-time downloads. Get them follows people from download to trial to "
    "paying; keep them is what you lose; the result is where you stand on each period's last day. Green means the "
    "number moved the good way, coral the bad way. Monthly churn is cancellations over 30 days \u00f7 paying "
    "subscribers at the start. Trial \u2192 paid counts trials started in each period; ones still running count as "
    "not converted yet, so the after side can still rise. MRR is estimated, after Apple's cut.");

constexpr int kIndent = 12;

} // namespace

QWidget* subscriptionsHeader()
{
    QWidget* header = sectionCaption(QStringLiteral("SUBSCRIPTIONS"), QStringLiteral("Before \u2192 after"), kHeaderInfo);
    header->setObjectName(QStringLiteral("subscriptionsHeader"));
    return header;
}

PlainLabel* subscriptionGroupTitle(const QString& title)
{
    PlainLabel* label = subscriptionLabel(title, FontRole::detail, PaletteColor::inkSecondary, true);
    label->setObjectName(QStringLiteral("subscriptionGroupTitle"));
    // A widget's font cannot be edited in place, so a copy gets the letter spacing and is set
    // again. It starts from the label's own font to keep the semibold weight.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    return label;
}

// Hands back two things: the row widget as the result and its layout through `box`, which must
// point to a valid pointer because it is written without a check. The row owns the layout, so
// callers only add to it and never delete it.
QWidget* subscriptionRow(const QString& name, int spacing, QHBoxLayout** box)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    *box = new QHBoxLayout(row);
    (*box)->setContentsMargins(0, 0, 0, 0);
    (*box)->setSpacing(spacing);
    return row;
}

// The weight is changed last, on top of whichever font was picked, so semibold and tabular digits
// can be combined freely.
QFont subscriptionFont(FontRole role, bool semibold, bool tabular)
{
    QFont font = tabular ? Fonts::tabular(role) : Fonts::font(role);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

PlainLabel* subscriptionLabel(const QString& text, FontRole role, ColorRef colour, bool semibold, bool tabular)
{
    auto* label = new PlainLabel(text, role);
    // Replaces the plain font of the role with the variant asked for; the role alone carries
    // neither weight nor tabular digits.
    label->setFont(subscriptionFont(role, semibold, tabular));
    label->setColor(colour);
    return label;
}

// Differs from subscriptionLabel in the widget it creates, a WrappingLabel, and in its fixed
// colour. Use it for texts that may break over lines, and subscriptionLabel for figures that
// should not.
PlainLabel* subscriptionName(const QString& text, FontRole role, bool semibold, bool tabular)
{
    auto* label = new WrappingLabel(text, role);
    label->setFont(subscriptionFont(role, semibold, tabular));
    label->setColor(PaletteColor::inkSecondary);
    return label;
}

// No stretch is added after the pair, unlike in the Result lines, so it keeps its natural width
// and the grid can push it to the trailing edge.
QWidget* subscriptionValues(const SubscriptionRow& row, const MoneyFormat& money, FontRole role, bool semibold,
                            const icu::Locale& locale)
{
    QHBoxLayout* box = nullptr;
    QWidget* pair = subscriptionRow(QStringLiteral("subscriptionValues"), 3, &box);
    const auto [beforeText, afterText] = subscriptionValueTexts(row, money, locale);
    PlainLabel* before = subscriptionLabel(beforeText + QStringLiteral(" \u2192"), role, PaletteColor::inkSecondary,
                                           semibold, true);
    before->setObjectName(QStringLiteral("subscriptionBefore"));
    PlainLabel* after = subscriptionLabel(afterText, role, changeColor(row), semibold, true);
    after->setObjectName(QStringLiteral("subscriptionAfter"));
    box->addWidget(before, 0, Qt::AlignVCenter);
    box->addWidget(after, 0, Qt::AlignVCenter);
    return pair;
}

void subscriptionRowLine(QGridLayout* grid, int line, const SubscriptionRow& row, const MoneyFormat& money,
                         const icu::Locale& locale)
{
    PlainLabel* name = subscriptionName(row.name);
    name->setObjectName(QStringLiteral("subscriptionRowName"));
    // The indent flag decides two things, the inset of the name and, below, the weight of the
    // values: an indented row reads as a detail of the row above it.
    if (row.indent)
        name->setContentsMargins(kIndent, 0, 0, 0);
    grid->addWidget(name, line, 0, Qt::AlignLeading | Qt::AlignVCenter);
    grid->addWidget(subscriptionValues(row, money, FontRole::text, !row.indent, locale), line, 1,
                    Qt::AlignTrailing | Qt::AlignVCenter);
}

QWidget* subscriptionRowGrid(const QList<SubscriptionRow>& rows, const MoneyFormat& money, const icu::Locale& locale)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("subscriptionRowGrid"));
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Names take all the spare width, which leaves the values column as narrow as its widest pair.
    grid->setColumnStretch(0, 1);
    for (int i = 0; i < rows.size(); ++i)
        subscriptionRowLine(grid, i, rows[i], money, locale);
    return holder;
}

QWidget* subscriptionPlainGrid(SubscriptionRow::Group group, const QList<SubscriptionRow>& rows,
                               const MoneyFormat& money, const icu::Locale& locale)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("subscriptionPlainGrid"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // The title is derived from the group's raw value, so renaming that value also changes what is
    // shown here.
    stack->addWidget(subscriptionGroupTitle(rawValue(group).toUpper()));
    stack->addWidget(subscriptionRowGrid(groupRows(group, rows), money, locale));
    stack->addStretch(1);
    return column;
}

// The search goes through nested widgets too, so one call on a column covers all its rows. Labels
// with empty text are skipped to avoid stray commas, but hidden ones are not. A pair of 12 and 15
// is returned as "12 →, 15".
QString spokenTexts(const QWidget* widget)
{
    QStringList spoken;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            spoken << label->text();
    }
    return spoken.join(QStringLiteral(", "));
}

} // namespace qf
