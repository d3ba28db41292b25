/*
 * Turns ready-made texts into the widgets of the product list. Each ProductRowTexts becomes a list
 * of cells, cellGrid arranges the rows, and captionedPanel supplies the caption, subtitle and info
 * around them. Formatting is finished before the model arrives, so one path serves both lists, and
 * only the optional texts decide which parts appear.
 */
#include "dashboard/release/ProductsSection.h"

#include "dashboard/release/MetricCard.h"
#include "dashboard/release/MonetizationWidgets.h"
#include "setup/WrappingLabel.h"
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
    // One line where the row has room, wrapped only in a narrow window.
    auto* name = new WrappingLabel(row.name, FontRole::detail);
    name->setObjectName(QStringLiteral("productTitle"));
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    stack->addWidget(name);
    stack->addWidget(namedLabel(row.kind, FontRole::detail, "productKind", PaletteColor::inkSecondary));
    return cell;
}

// The money, with the mark of what it leaves out beneath it.
QWidget* productMoneyCell(const ProductRowTexts& row)
{
    PlainLabel* money = namedLabel(row.money, FontRole::detail, "productMoney", {}, true);
    // With nothing left out the label is the cell itself; the extra widget exists only to stack a
    // second line.
    if (row.leftOut.isEmpty())
        return money;
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("productMoneyCell"));
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    stack->addWidget(money);
    stack->addWidget(namedLabel(row.leftOut, FontRole::detail, "productMoneyLeftOut", PaletteColor::inkSecondary));
    return cell;
}

// Appends cells in column order: name, units, refunds, money, shares. A row has five cells with
// refunds and four without, so refunds must be set in all rows of a list or in none for the cells
// to match by position.
QWidget* productGrid(const QList<ProductRowTexts>& rows)
{
    QList<QList<QWidget*>> cells;
    for (const ProductRowTexts& row : rows) {
        QList<QWidget*> cellsOfRow{productNameCell(row),
                                   namedLabel(row.units, FontRole::detail, "productUnits")};
        // Tests whether the text is set, not whether it is empty: an empty text still adds its
        // cell and keeps the money in fourth place.
        if (row.refunds)
            cellsOfRow.append(
                namedLabel(*row.refunds, FontRole::detail, "productRefunds", PaletteColor::rust));
        cellsOfRow.append(productMoneyCell(row));
        cellsOfRow.append(
            namedLabel(row.shares, FontRole::detail, "productShares", PaletteColor::inkSecondary));
        cells.append(cellsOfRow);
    }
    return cellGrid(QStringLiteral("productGrid"), cells);
}

} // namespace

QWidget* productsSection(const ProductsSectionModel& model, QWidget* parent)
{
    const CaptionedPanel frame = captionedPanel(QStringLiteral("productsSection"), QStringLiteral("PRODUCTS"),
                                                model.subtitle, model.info, parent);
    frame.body->addWidget(productGrid(model.rows));
    if (model.leftOut)
        frame.body->addWidget(leftOutLine(*model.leftOut, "productsLeftOut"));
    return frame.section;
}

} // namespace qf
