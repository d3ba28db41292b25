/*
 * Shows prices by country for one picked product: a caption, a picker when there are several
 * products, the first rows of the table and a button for the full list. The pick is not kept in
 * the section but obtained through productBinding on each rebuild. Choosing in the picker calls
 * the binding's setter, and marketProductChanged leads back to rebuild, which replaces the whole
 * content of the column. pricesModel decides what appears, and rebuild makes widgets only for the
 * parts it filled in.
 */
#include "dashboard/lifetime/PricesSection.h"

#include "dashboard/DashboardState.h"
#include "dashboard/SheetPresenters.h"
#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/sheets/MarketsTable.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PageLifecycle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kShownRows = 5;

const QString kInfo =
    QStringLiteral("Price: what buyers pay today, from App Store Connect. Proceeds per sale: what "
                   "Apple pays you at that price, after its commission and taxes.");

} // namespace

// A single product is named in the subtitle and needs no picker. Two or more fill the options
// instead, and rebuild takes empty options to mean no picker. If no product has the picked name,
// the rows stay empty and there is no button.
PricesModel pricesModel(const QList<Markets::Product>& products, const QString& picked,
                        const icu::Locale& locale)
{
    PricesModel model;
    if (products.size() == 1)
        model.subtitle = picked;
    if (products.size() >= 2) {
        for (qsizetype i = 0; i < products.size(); ++i) {
            model.options.append(productOption(products[i], locale));
            // Only the first match counts. Should two products share a name, this is the same one
            // whose rows the loop below takes.
            if (model.pickedIndex < 0 && products[i].name == picked)
                model.pickedIndex = int(i);
        }
    }
    for (const Markets::Product& product : products) {
        if (product.name != picked)
            continue;
        // Of 12 rows the first 5 are shown and the button reads "All 12 countries…"; with 5 or
        // fewer all are shown and there is no button.
        model.rows = product.rows.mid(0, kShownRows);
        if (product.rows.size() > kShownRows)
            model.allCountries = QStringLiteral("All %1 countries\u2026").arg(product.rows.size());
        break;
    }
    return model;
}

// Only sets the app in the state; no sheet is made here.
void openAllCountries(DashboardState& state, const QString& appleID)
{
    state.setMarketsSheet(appleID);
}

PricesSection::PricesSection(DashboardState& state, const QString& appleID, const Markets& markets,
                             const icu::Locale& locale, QWidget* parent)
    : QWidget(parent), m_state(state), m_appleID(appleID), m_markets(markets), m_locale(locale),
      m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("pricesSection"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // The sheet picks for the same app; a pick in either place shows in both.
    connect(&state, &DashboardState::marketProductChanged, this, &PricesSection::rebuild);
    rebuild();
}

void PricesSection::rebuild()
{
    retireLayoutContents(m_column);
    // The old picker is among the contents just retired. The pointer is cleared here because the
    // new content may have no picker to replace it.
    m_picker = nullptr;
    const MarketsSheet::Picked picked = productBinding(m_state, m_appleID, m_markets);
    m_model = pricesModel(m_markets.products, picked.get(), m_locale);

    m_column->addWidget(sectionCaption(QStringLiteral("PRICES BY COUNTRY"), m_model.subtitle, kInfo));
    CardFrame* panel = sectionPanel();
    panel->setObjectName(QStringLiteral("pricesPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    if (!m_model.options.isEmpty()) {
        m_picker = new QComboBox;
        m_picker->setObjectName(QStringLiteral("productBox"));
        m_picker->setAccessibleName(QStringLiteral("Purchase"));
        m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // When there are options, pricesModel has made one per product in the same order, so one
        // index serves both lists.
        for (qsizetype i = 0; i < m_markets.products.size(); ++i)
            m_picker->addItem(m_model.options[i], m_markets.products[i].name);
        // Setting the index in code does not emit activated, which fires only when the user
        // chooses, so a rebuild stores no pick and does not set off another rebuild.
        m_picker->setCurrentIndex(m_model.pickedIndex);
        // Queued: storing the pick rebuilds this section, picker included.
        connect(
            m_picker, &QComboBox::activated, this,
            [this, set = picked.set](int index) { set(m_markets.products.value(index).name); },
            Qt::QueuedConnection);
        column->addWidget(m_picker, 0, Qt::AlignLeft);
    }
    column->addWidget(new MarketsTable(m_model.rows));
    if (m_model.allCountries) {
        auto* button = new HoverButton(*m_model.allCountries);
        button->setObjectName(QStringLiteral("allCountries"));
        button->setAnchor(ScaleAnchor::leading);
        button->setColor(PaletteColor::teal);
        button->setFontRole(FontRole::text);
        connect(button, &QAbstractButton::clicked, this, [this] { openAllCountries(m_state, m_appleID); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    m_column->addWidget(panel);
}

} // namespace qf
