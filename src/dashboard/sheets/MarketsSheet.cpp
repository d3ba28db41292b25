/*
 * Shows one product's country rows in a table, narrowed by a search and switched by a product
 * menu. The chosen name is not stored here but read and written through the Picked callbacks,
 * while the search text is a member. Both controls end in refresh, which reads the choice, filters
 * the rows, updates title, menu, count and placeholder, and replaces the table with a new one.
 */
#include "dashboard/sheets/MarketsSheet.h"

#include "dashboard/sheets/MarketsTable.h"
#include "rules/TextSearch.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qf {

bool countryMatchesSearch(const QString& code, const QString& search, const icu::Locale& locale)
{
    return containsIgnoringCase(regionName(code, locale), search, locale);
}

MarketsSheet::MarketsSheet(const QString& app, const Markets& markets, Picked picked, QWidget* parent)
    : FilterSheet({820, 560}, parent), m_app(app), m_markets(markets), m_picked(std::move(picked))
{
    setObjectName(QStringLiteral("marketsSheet"));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    if (m_markets.products.size() >= 2) {
        m_productBox = new QComboBox(this);
        m_productBox->setObjectName(QStringLiteral("productBox"));
        m_productBox->setAccessibleName(QStringLiteral("Purchase"));
        m_productBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const Markets::Product& product : m_markets.products)
            m_productBox->addItem(productOption(product), product.name);
        // A name that matches no product gives index -1, which leaves the box without a selection.
        m_productBox->setCurrentIndex(m_productBox->findData(m_picked.get()));
        // activated fires on the user's choice and not on setCurrentIndex, so refresh can move the
        // selection without coming back here. The set callback must take effect at once, because
        // refresh reads the name again through get.
        connect(m_productBox, &QComboBox::activated, this, [this](int index) {
            m_picked.set(m_productBox->itemData(index).toString());
            refresh();
        });
        row->addWidget(m_productBox);
    }
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setAccessibleName(QStringLiteral("Search"));
    m_searchField->setPlaceholderText(QStringLiteral("Search countries"));
    m_searchField->setClearButtonEnabled(true);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        refresh();
    });
    row->addWidget(m_searchField, 1);
    column()->addLayout(row);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("marketsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_placeholder = new SearchPlaceholder(this);
    addContent(m_scroll, m_placeholder);

    auto* note = new PlainLabel(QStringLiteral("Price: what buyers pay today, from App Store Connect. Proceeds per "
                                               "sale: what Apple pays you at that price, after its commission and "
                                               "taxes."),
                                FontRole::detail, this);
    note->setObjectName(QStringLiteral("marketsNote"));
    note->setColor(PaletteColor::inkSecondary);
    note->setWordWrap(true);
    column()->addWidget(note);
    addDoneRow();
    // Comes last because refresh uses the scroll area and the placeholder without checking them
    // for null.
    refresh();
}

// The first product with the picked name wins if two share it.
QList<Markets::Row> MarketsSheet::productRows() const
{
    const QString name = m_picked.get();
    for (const Markets::Product& product : m_markets.products) {
        if (product.name == name)
            return product.rows;
    }
    return {};
}

// Builds a new MarketsTable on each call, so a pointer got from table() is good only until the
// next search edit or product choice.
void MarketsSheet::refresh()
{
    const QString name = m_picked.get();
    // Without a menu the title has to name the product, as "App · Product"; with two or more
    // products the menu shows it and the title is the app alone.
    titleLabel()->setText(m_markets.products.size() < 2 ? m_app + QStringLiteral(" · ") + name : m_app);
    if (m_productBox)
        m_productBox->setCurrentIndex(m_productBox->findData(name));

    const QList<Markets::Row> rows = productRows();
    m_shown.clear();
    for (const Markets::Row& row : rows) {
        if (countryMatchesSearch(row.country, m_search))
            m_shown.append(row);
    }
    countLabel()->setText(shownOfTotal(m_shown.size(), rows.size()));

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    m_table = new MarketsTable(m_shown, content);
    stack->addWidget(m_table);
    stack->addStretch(1);
    // setWidget deletes the widget it replaces, so the old content is taken out first and left to
    // retireWidget. takeWidget hands it over without a parent; the scroll area becomes its parent
    // again so that it stays owned.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->setParent(m_scroll);
        retireWidget(old);
    }
    m_scroll->setWidget(content);

    m_placeholder->setSearch(m_search);
    // Also shown with an empty search when the picked product has no rows.
    m_placeholder->setVisible(m_shown.isEmpty());
}

} // namespace qf
