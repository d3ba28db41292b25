/*
 * Builds a grid with a row of heads and one row per store, whose three asset cells take their
 * words, icon and colour from assetCell. While a row is made, its words are also gathered in a
 * list that becomes the accessible name of a block spanning that row. Store r sits in grid row r +
 * 1, since row 0 holds the heads. Everything is made in the constructor.
 */
#include "dashboard/suggestions/StoresView.h"

#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "insight/Formatters.h"
#include "setup/WrappingLabel.h"

#include <QBoxLayout>
#include <QGridLayout>

namespace qf {

// Own and missing assets return from the switch; only borrowed ones go on to the lines below,
// where the language decides the look. Assets from "Germany" in another language give "from
// Germany" with the warning icon in rust, in the same language the check in secondary ink.
AssetCell assetCell(const Brain::AssetState& state)
{
    switch (state.kind) {
    case Brain::AssetState::Kind::own:
        return {QStringLiteral("own"), EvidenceIcon::checkCircle, PaletteColor::teal};
    case Brain::AssetState::Kind::none:
        return {QStringLiteral("none"), EvidenceIcon::minusCircle, PaletteColor::inkSecondary};
    case Brain::AssetState::Kind::borrowed:
        break;
    }
    const QString text = QStringLiteral("from ") + state.from;
    if (state.sameLanguage)
        return {text, EvidenceIcon::checkCircle, PaletteColor::inkSecondary};
    return {text, EvidenceIcon::warningCircle, PaletteColor::rust};
}

QString storeDownloadsText(qint64 downloads, const icu::Locale& locale)
{
    // Zero and negative counts share this text, so a number is written only from 1 up.
    if (downloads < 1)
        return QStringLiteral("no downloads in 90 days");
    return groupedWholeNumber(downloads, locale) + QStringLiteral(" downloads");
}

StoresView::StoresView(QList<Brain::StoreAssets> stores, const icu::Locale& locale, QWidget* parent)
    : QWidget(parent), m_stores(std::move(stores))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(6);

    const QString heads[] = {QStringLiteral("Store"), QStringLiteral("iPhone"), QStringLiteral("iPad"),
                             QStringLiteral("Video")};
    for (int c = 0; c < 4; ++c) {
        auto* head = new PlainLabel(heads[c], this);
        head->setFont(weightedFont(FontRole::detail, QFont::DemiBold));
        head->setColor(PaletteColor::inkSecondary);
        grid->addWidget(head, 0, c, Qt::AlignLeft | Qt::AlignVCenter);
    }

    for (int r = 0; r < m_stores.size(); ++r) {
        const Brain::StoreAssets& store = m_stores[r];
        // The grid owns the cells, so the row's reading for assistive tools is an element of its
        // own, spanning the row behind them.
        auto* row = new EvidenceBlock(this);
        row->setObjectName(QStringLiteral("store%1").arg(r));
        // The name and downloads go in first. The downloads label below reads spoken.last(), so
        // nothing may be appended before that label is made.
        QStringList spoken{store.name, storeDownloadsText(store.downloads, locale)};

        auto* name = new QWidget(this);
        name->setObjectName(QStringLiteral("name%1").arg(r));
        auto* stack = new QVBoxLayout(name);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(1);
        stack->addWidget(new WrappingLabel(store.name, FontRole::text, name));
        auto* downloads = new WrappingLabel(spoken.last(), FontRole::detail, name);
        downloads->setObjectName(QStringLiteral("downloads"));
        downloads->setColor(PaletteColor::inkSecondary);
        stack->addWidget(downloads);
        grid->addWidget(name, r + 1, 0, Qt::AlignLeft | Qt::AlignVCenter);

        // The order must match the heads from column 1 on, as one index picks both the cell and
        // its head. The pointers refer to the store in m_stores, which stays unchanged during the
        // loop.
        const struct
        {
            const char* name;
            const Brain::AssetState* state;
        } cells[] = {{"iphone", &store.iphone}, {"ipad", &store.ipad}, {"video", &store.video}};
        for (int c = 0; c < 3; ++c) {
            const AssetCell look = assetCell(*cells[c].state);
            auto* cell = new QWidget(this);
            cell->setObjectName(QString::fromLatin1(cells[c].name) + QString::number(r));
            auto* line = new QHBoxLayout(cell);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            line->addWidget(new EvidenceIconView(look.icon, 14, look.color, cell), 0, Qt::AlignTop);
            // A long store name wraps rather than widening the table past its card.
            auto* text = new WrappingLabel(look.text, FontRole::detail, cell);
            text->setObjectName(QStringLiteral("text"));
            text->setColor(look.color);
            line->addWidget(text, 1, Qt::AlignTop);
            grid->addWidget(cell, r + 1, c + 1, Qt::AlignLeft | Qt::AlignVCenter);
            // Both arguments are filled in one pass, so a percent sign in a store name is left
            // alone. A finished row may read "Canada, 1,200 downloads, iPhone own, iPad from
            // France, Video none".
            spoken.append(QStringLiteral("%1 %2").arg(heads[c + 1], look.text));
        }
        row->setAccessibleName(spoken.join(QStringLiteral(", ")));
        grid->addWidget(row, r + 1, 0, 1, 4);
        // The block shares its grid places with the cells, so it goes to the bottom of the stack,
        // where it can't cover them.
        row->lower();
    }
    // Column 4 holds nothing and takes the spare width, which keeps the four real columns together
    // on the left.
    grid->setColumnStretch(4, 1);
}

} // namespace qf
