#include "dashboard/release/ProductsSection.h"

#include "dashboard/release/MonetizationWidgets.h"
#include "ui/widgets/PlainLabel.h"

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
    QList<QList<QWidget*>> cells;
    for (const ProductRowTexts& row : rows) {
        QList<QWidget*> cellsOfRow{productNameCell(row), detailCell(row.units, "productUnits")};
        if (row.refunds)
            cellsOfRow.append(detailCell(*row.refunds, "productRefunds", PaletteColor::rust));
        cellsOfRow.append(detailCell(row.money, "productMoney", {}, true));
        cellsOfRow.append(detailCell(row.shares, "productShares", PaletteColor::inkSecondary));
        cells.append(cellsOfRow);
    }
    return cellGrid(QStringLiteral("productGrid"), cells);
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
