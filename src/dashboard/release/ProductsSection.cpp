#include "dashboard/release/ProductsSection.h"

#include "dashboard/release/MonetizationWidgets.h"
#include "ui/widgets/PlainLabel.h"

#include <algorithm>

#include <QGridLayout>
#include <QVBoxLayout>

namespace qf {

namespace {

QWidget* productNameCell(const ProductRowTexts& row)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("productName"));
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    PlainLabel* name = detailCell(row.name, "productTitle", {}, true);
    name->setWordWrap(true);
    stack->addWidget(name);
    stack->addWidget(detailCell(row.kind, "productKind", PaletteColor::inkSecondary));
    return cell;
}

QWidget* productGrid(const QList<ProductRowTexts>& rows)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("productGrid"));
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    int columns = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const ProductRowTexts& row = rows[r];
        QList<QWidget*> cells{productNameCell(row), detailCell(row.units, "productUnits")};
        if (row.refunds)
            cells.append(detailCell(*row.refunds, "productRefunds", PaletteColor::rust));
        cells.append(detailCell(row.money, "productMoney", {}, true));
        cells.append(detailCell(row.shares, "productShares", PaletteColor::inkSecondary));
        for (int c = 0; c < cells.size(); ++c)
            grid->addWidget(cells[c], r, c, Qt::AlignLeading | Qt::AlignVCenter);
        columns = std::max(columns, int(cells.size()));
    }
    grid->setColumnStretch(columns, 1);
    return holder;
}

} // namespace

QWidget* productsSection(const ProductsSectionModel& model, QWidget* parent)
{
    const CaptionedPanel frame =
        captionedPanel(QStringLiteral("productsSection"), QStringLiteral("PRODUCTS"), model.subtitle, model.info, parent);
    frame.body->addWidget(productGrid(model.rows));
    if (model.leftOut)
        frame.body->addWidget(leftOutLine(*model.leftOut, "productsLeftOut"));
    return frame.section;
}

} // namespace qf
