#pragma once

#include "insight/InsightTypes.h"
#include "platform/Locale.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <unicode/locid.h>

class QComboBox;
class QVBoxLayout;

namespace qf {

class DashboardState;

// What the prices section shows of one product of an app.
struct PricesModel
{
    std::optional<QString> subtitle;     // the product's name, only when it is the app's one product
    QStringList options;                 // "<name> (<n> sold)" per product, only with two or more
    int pickedIndex = -1;                // the picked product among the options
    QList<Markets::Row> rows;            // the first five of the picked product's rows
    std::optional<QString> allCountries; // "All <n> countries…" from six rows on
};

// picked: the product's name as the dashboard's binding reads it; no rows when no product has it.
PricesModel pricesModel(const QList<Markets::Product>& products, const QString& picked,
                        const icu::Locale& locale = userLocale());

// Opens the all-countries prices sheet of the app.
void openAllCountries(DashboardState& state, const QString& appleID);

// The caption and the panel of the picked product's prices. It follows the picked product, which
// the all-countries sheet shares.
class PricesSection : public QWidget
{
    Q_OBJECT

public:
    PricesSection(DashboardState& state, const QString& appleID, const Markets& markets,
                  const icu::Locale& locale = userLocale(), QWidget* parent = nullptr);

    const PricesModel& model() const { return m_model; }
    QComboBox* picker() const { return m_picker; } // null with fewer than two products

private:
    void rebuild();

    DashboardState& m_state;
    QString m_appleID;
    Markets m_markets;
    icu::Locale m_locale;
    PricesModel m_model;
    QVBoxLayout* m_column;
    QComboBox* m_picker = nullptr;
};

} // namespace qf
