#pragma once

#include "insight/InsightTypes.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <unicode/locid.h>

class QGridLayout;

namespace qf {

// "<name> (<n> sold)": a product's entry in a product menu, n its sales over every country,
// grouped. The entry's value is the name.
QString productOption(const Markets::Product& product, const icu::Locale& locale = userLocale());

// An amount in the currency, with the currency's own decimals ("¥600", "$3.49"); "–" when the
// amount or the currency is missing.
QString marketMoney(const std::optional<double>& amount, const std::optional<QString>& currency,
                    const icu::Locale& locale = userLocale());

// "<next price> from <day>" for a scheduled price, else "since <day>", else "": the day with its
// year when the column's days need one (changeNeedsYear).
QString priceChange(const Markets::Row& row, bool withYear, const icu::Locale& locale = userLocale());
// Whether the change column's days, read together, need their years.
bool changeNeedsYear(const QList<Markets::Row>& rows, const QDateTime& now = currentTime(),
                     const icu::Locale& locale = userLocale());

// Whether a row has a start day or a scheduled price, and so the table a "Price change" column.
bool showsChange(const QList<Markets::Row>& rows);

// Prices, proceeds per sale, downloads and sales by country, one line per row in the given
// order, under one-line column titles.
class MarketsTable : public QWidget
{
    Q_OBJECT

public:
    explicit MarketsTable(const QList<Markets::Row>& rows, QWidget* parent = nullptr);

    int columnCount() const { return m_columns; }
    // The text of a cell; row 0 holds the titles.
    QString cellText(int row, int column) const;
    QGridLayout* grid() const { return m_grid; }

private:
    QGridLayout* m_grid;
    int m_columns = 0;
};

} // namespace qf
