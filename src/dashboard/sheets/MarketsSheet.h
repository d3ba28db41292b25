#pragma once

#include "dashboard/sheets/SheetParts.h"
#include "insight/InsightTypes.h"

#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QScrollArea;

namespace qf {

class MarketsTable;

// Whether a country's name in the locale contains the search, case aside; the code stands for
// the name only where the locale has none.
bool countryMatchesSearch(const QString& code, const QString& search, const icu::Locale& locale = userLocale());

// One product of an app, priced and sold in every country, with a search of the country names
// and, for an app with more products, a menu to switch between them.
class MarketsSheet : public FilterSheet
{
    Q_OBJECT

public:
    // The chosen product's name, shared with the Lifetime tab's prices section.
    struct Picked
    {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    MarketsSheet(const QString& app, const Markets& markets, Picked picked, QWidget* parent = nullptr);

    const QString& app() const { return m_app; }
    const Markets& markets() const { return m_markets; }
    const Picked& picked() const { return m_picked; }
    const QString& searchText() const { return m_search; }

    // The picked product's rows, none when no product has its name; and those the search keeps.
    QList<Markets::Row> productRows() const;
    const QList<Markets::Row>& shownRows() const { return m_shown; }

    QComboBox* productBox() const { return m_productBox; } // null with fewer than two products
    QLineEdit* searchField() const { return m_searchField; }
    MarketsTable* table() const { return m_table; }
    SearchPlaceholder* placeholder() const { return m_placeholder; }

private:
    void refresh();

    QString m_app;
    Markets m_markets;
    Picked m_picked;
    QString m_search;
    QList<Markets::Row> m_shown;

    QComboBox* m_productBox = nullptr;
    QLineEdit* m_searchField = nullptr;
    QScrollArea* m_scroll = nullptr;
    MarketsTable* m_table = nullptr;
    SearchPlaceholder* m_placeholder = nullptr;
};

} // namespace qf
