/*
 * Builds the content of the named-referrers card in two steps: referrerRows cuts the list and
 * formats the counts, then referrerRow makes the widgets of each remaining entry. referrersCard
 * stacks those rows under a header that carries the period. The texts are separate from the
 * widgets, so they can be compared without building any.
 */
#include "dashboard/release/ReferrersCard.h"

#include "dashboard/release/MetricCard.h"
#include "insight/Formatters.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kShownReferrers = 5;
constexpr int kIconSize = 14;
constexpr int kRowSpacing = 6;
constexpr int kLeastGap = 4;

const QString kExplanation = QStringLiteral(
    "First-time downloads and redownloads from apps and websites Apple names, over this period. Apple hides "
    "small numbers in its data files, so this lists fewer referrers than App Store Connect's website.");

} // namespace

// Takes the entries as they come, without sorting: of seven, the last two are dropped, so the
// caller's order decides which ones show. An empty list gives no rows, and the card is then just
// its header.
QList<ReferrerRowTexts> referrerRows(const QList<Referrers::Entry>& list, const icu::Locale& locale)
{
    QList<ReferrerRowTexts> rows;
    for (qsizetype i = 0; i < list.size() && i < kShownReferrers; ++i)
        rows.append({list[i].name, list[i].web, groupedWholeNumber(list[i].count, locale)});
    return rows;
}

QWidget* referrerRow(const ReferrerRowTexts& texts)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("referrerRow"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    // The gaps differ, so they are added one by one: 6 after the icon, at least 4 before the
    // count.
    box->setSpacing(0);
    auto* icon = new SymbolIcon(texts.web ? Symbol::globe : Symbol::appWindow, kIconSize, PaletteColor::teal);
    icon->setObjectName(QStringLiteral("referrerIcon"));
    box->addWidget(icon, 0, Qt::AlignVCenter);
    box->addSpacing(kRowSpacing);
    // A long name is cut at the end so that the count always shows in full.
    auto* name = new FittedLabel(texts.name, Fonts::text(), 1.0);
    name->setObjectName(QStringLiteral("referrerName"));
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->addWidget(name, 0, Qt::AlignVCenter);
    // Takes up the spare width, which pushes the count to the right edge, and never shrinks below
    // kLeastGap when the name is long.
    box->addSpacerItem(new QSpacerItem(kLeastGap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    QFont countFont = Fonts::tabular(FontRole::text);
    countFont.setWeight(QFont::DemiBold);
    auto* count = new PlainLabel(texts.count);
    count->setObjectName(QStringLiteral("referrerCount"));
    count->setFont(countFont);
    // Fixed at its own width, so a shortage of room falls on the name.
    count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->addWidget(count, 0, Qt::AlignVCenter);
    return row;
}

QWidget* referrersCard(const QString& period, const QList<Referrers::Entry>& list, const icu::Locale& locale)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("referrersCard"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        headerRow(sectionHeader(Symbol::chainLink, QStringLiteral("Named referrers \u00b7 ") + period, kExplanation)));
    // Has no parent until addLayout hands it to the column, which also makes the rows children of
    // content.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(4);
    for (const ReferrerRowTexts& texts : referrerRows(list, locale))
        rows->addWidget(referrerRow(texts));
    column->addLayout(rows);
    return content;
}

} // namespace qf
