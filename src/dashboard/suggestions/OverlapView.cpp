/*
 * Shows, for each language, its stores as rows with a bar and a text telling how many of a store's
 * words it shares with its twin. The free functions turn one store into a fraction, a short text
 * and a tooltip; storeRow puts those together, and the constructor stacks the rows in groups and
 * closes with a legend. The locale is used only while building and is not kept.
 */
#include "dashboard/suggestions/OverlapView.h"

#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "dashboard/suggestions/EvidenceTexts.h"
#include "insight/Formatters.h"
#include "setup/WrappingLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QBoxLayout>

#include <algorithm>

namespace qf {

// Gives a value from 0 to 1. Two shared words and three of its own make 2 / 5 = 0.4; a store with
// no words at all gives 0 / 1 = 0 rather than a division by zero.
double overlapShare(const Brain::KeywordOverlap::Store& store)
{
    const qsizetype shared = store.shared.size();
    return double(shared) / double(std::max<qsizetype>(1, shared + store.own.size()));
}

// Tests the list itself and not the rounded percent, so a store with even one word of its own
// takes the percent form.
QString overlapShareText(const Brain::KeywordOverlap::Store& store, const icu::Locale& locale)
{
    if (store.own.isEmpty())
        return QStringLiteral("Same as ") + store.twin;
    return wholePercent(overlapShare(store), locale) + QStringLiteral(" same as ") + store.twin;
}

QString overlapToolTip(const Brain::KeywordOverlap::Store& store)
{
    QString text = QStringLiteral("Shared: ") + wordList(store.shared);
    if (!store.own.isEmpty())
        text += QStringLiteral("\nIts own: ") + wordList(store.own);
    return text;
}

OverlapView::OverlapView(QList<Brain::KeywordOverlap> overlaps, const icu::Locale& locale, QWidget* parent)
    : QWidget(parent), m_overlaps(std::move(overlaps))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    const QFont semibold = weightedFont(FontRole::text, QFont::DemiBold);
    for (int g = 0; g < m_overlaps.size(); ++g) {
        const Brain::KeywordOverlap& overlap = m_overlaps[g];
        auto* group = new QWidget(this);
        // Group names count through the view, but store names start again at 0 in each group, so a
        // "store0" has to be looked up within its group.
        group->setObjectName(QStringLiteral("group%1").arg(g));
        auto* rows = new QVBoxLayout(group);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        auto* heading = new PlainLabel(overlap.language + QStringLiteral(" stores"), group);
        heading->setFont(semibold);
        rows->addWidget(heading);
        for (int s = 0; s < overlap.stores.size(); ++s) {
            QWidget* row = storeRow(overlap.stores[s], locale, group);
            row->setObjectName(QStringLiteral("store%1").arg(s));
            rows->addWidget(row);
        }
        column->addWidget(group);
    }

    auto* legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("legend"));
    auto* items = new QHBoxLayout(legend);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);
    // The colours must match those given to the bar in storeRow: coral for the shared part,
    // neutral for the rest.
    items->addWidget(legendItem({PaletteColor::coral}, false, QStringLiteral("Same words"), legend));
    items->addWidget(legendItem({neutralBarColor()}, false, QStringLiteral("Its own words"), legend));
    items->addStretch(1);
    column->addWidget(legend);
}

// The bar and the share text both come from overlapShare, so they agree: at 0.4 the coral part
// covers 40% of the bar.
QWidget* OverlapView::storeRow(const Brain::KeywordOverlap::Store& store, const icu::Locale& locale, QWidget* parent)
{
    auto* row = new EvidenceBlock(parent);
    row->setToolTip(plainToolTip(overlapToolTip(store)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    const QString downloads = recentDownloadsText(store.downloads, locale);
    FramedColumn* names = nameColumn(store.name, downloads, QStringLiteral("downloads"), 1, row);

    // Only the shared part is passed as a segment; what it leaves of the bar takes the neutral
    // fill and stands for the store's own words.
    auto* bar = new BarRun({{overlapShare(store), {PaletteColor::coral}}}, {neutralBarColor()}, false, row);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setMinimumWidth(80);
    bar->setMaximumWidth(240);

    auto* share = new PlainLabel(overlapShareText(store, locale), row);
    share->setObjectName(QStringLiteral("share"));
    share->setFont(Fonts::tabular(FontRole::detail));
    share->setColor(PaletteColor::inkSecondary);

    line->addWidget(names, 0, Qt::AlignVCenter);
    // The bar stretches only up to its maximum of 240; the stretch at the end of the line takes
    // what is left, so the share text stays next to the bar.
    line->addWidget(bar, 1, Qt::AlignVCenter);
    line->addWidget(share, 0, Qt::AlignVCenter);
    line->addStretch(1);

    // Reads the text back from the label, so what is spoken is the same as what is shown.
    row->setAccessibleName(
        QStringList{store.name, downloads, share->text()}.join(QStringLiteral(", ")));
    return row;
}

} // namespace qf
