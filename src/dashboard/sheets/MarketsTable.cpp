/*
 * Formats market rows as text and lays them out in a grid of labels. The constructor first looks
 * at the whole row list to decide whether there is a change column and whether its dates carry
 * years, then turns each row into cells through the formatting functions. The grid is filled once
 * and has no update path, so different rows need a new table.
 */
#include "dashboard/sheets/MarketsTable.h"

#include "dashboard/sheets/SheetParts.h"
#include "insight/Formatters.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"

#include <QGridLayout>
#include <QLayoutItem>

#include <algorithm>
#include <numeric>

#include <unicode/ucurr.h>

namespace qf {

namespace {

struct Column
{
    const char* title;
    Qt::Alignment alignment;
};

// The order must match the cells array in the MarketsTable constructor, which is read by the same
// index. The change column has to stay last, since it is left out by stopping one column early.
constexpr Column kColumns[] = {
    {"Country", Qt::AlignLeading},
    {"Downloads", Qt::AlignTrailing},
    {"Sales", Qt::AlignTrailing},
    {"Price", Qt::AlignTrailing},
    {"Proceeds per sale", Qt::AlignTrailing},
    {"Price change", Qt::AlignLeading},
};

const QString kMissing = QStringLiteral("\u2013");

} // namespace

QString productOption(const Markets::Product& product, const icu::Locale& locale)
{
    // The qint64(0) start value sets the type of the sum; a plain 0 would narrow it to int at each
    // step.
    const qint64 sold = std::accumulate(product.rows.cbegin(), product.rows.cend(), qint64(0),
                                        [](qint64 sum, const Markets::Row& row) { return sum + row.sales; });
    return product.name + QStringLiteral(" (") + groupedWholeNumber(sold, locale) + QStringLiteral(" sold)");
}

QString marketMoney(const std::optional<double>& amount, const std::optional<QString>& currency,
                    const icu::Locale& locale)
{
    if (!amount || !currency)
        return kMissing;
    UErrorCode status = U_ZERO_ERROR;
    // ICU reads a null-terminated currency code, which utf16() provides. JPY gives 0 places and
    // USD 2; a code ICU reports as a failure falls back to 2.
    const int32_t places = ucurr_getDefaultFractionDigits(reinterpret_cast<const UChar*>(currency->utf16()), &status);
    return currencyText(*currency, U_FAILURE(status) ? 2 : places, *amount, locale);
}

QString priceChange(const Markets::Row& row, bool withYear, const icu::Locale& locale)
{
    const auto date = [&](const QString& day) {
        return withYear ? shortDateWithYear(day, locale) : shortDate(day, locale);
    };
    // A scheduled price wins over the start day, so a row with both reads "$4.99 from <day>" and
    // its start day goes unshown. The next price is written in the row's own currency.
    if (row.next)
        return marketMoney(row.next->price, row.currency, locale) + QStringLiteral(" from ") + date(row.next->day);
    if (row.priceSince)
        return QStringLiteral("since ") + date(*row.priceSince);
    return {};
}

// Collects the same day per row that priceChange prints, the scheduled one before the start day.
// Keep the two in step, or a day that isn't shown could decide whether the years appear.
bool changeNeedsYear(const QList<Markets::Row>& rows, const QDateTime& now, const icu::Locale& locale)
{
    QStringList days;
    for (const Markets::Row& row : rows) {
        if (row.next)
            days.append(row.next->day);
        else if (row.priceSince)
            days.append(*row.priceSince);
    }
    return yearNeeded(days, now, locale);
}

// False for an empty list, which gives a table of five titles and no lines.
bool showsChange(const QList<Markets::Row>& rows)
{
    return std::any_of(rows.cbegin(), rows.cend(), [](const Markets::Row& row) { return row.priceSince || row.next; });
}

MarketsTable::MarketsTable(const QList<Markets::Row>& rows, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("marketsTable"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(4);
    const int columns = showsChange(rows) ? 6 : 5;
    for (int column = 0; column < columns; ++column) {
        auto* title = new PlainLabel(QString::fromLatin1(kColumns[column].title), FontRole::detail, this);
        title->setColor(PaletteColor::inkSecondary);
        m_grid->addWidget(title, 0, column, kColumns[column].alignment | Qt::AlignVCenter);
    }
    const QFont digits = Fonts::tabular(FontRole::text);
    const bool withYear = changeNeedsYear(rows);
    for (int index = 0; index < rows.size(); ++index) {
        const Markets::Row& row = rows.at(index);
        // All six texts are made even when five columns are shown; the loop below then leaves the
        // last one unused.
        const QString cells[] = {
            territoryText(row.country),
            groupedWholeNumber(row.downloads),
            groupedWholeNumber(row.sales),
            marketMoney(row.price, row.currency),
            marketMoney(row.proceeds, row.currency),
            priceChange(row, withYear),
        };
        for (int column = 0; column < columns; ++column) {
            auto* cell = new PlainLabel(cells[column], this);
            cell->setFont(digits);
            if (column == 5)
                cell->setColor(PaletteColor::inkSecondary);
            // Grid row 0 holds the titles, so the row at index 0 goes into grid row 1.
            m_grid->addWidget(cell, index + 1, column, kColumns[column].alignment | Qt::AlignVCenter);
        }
    }
    // An empty column past the last takes what width is left, so the table keeps to the leading edge.
    m_grid->setColumnStretch(columns, 1);
    m_columns = columns;
}

// Gives an empty string for a position outside the grid or without a label, such as the stretch
// column.
QString MarketsTable::cellText(int row, int column) const
{
    QLayoutItem* item = m_grid->itemAtPosition(row, column);
    auto* label = item ? qobject_cast<PlainLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

} // namespace qf
