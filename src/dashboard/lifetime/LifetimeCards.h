#pragma once

#include "dashboard/lifetime/LifetimeModel.h"
#include "ui/icons/Symbol.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace qf {

// One key figure of the app's whole life.
struct LifetimeCard
{
    Symbol symbol;
    QString title;
    QString value;
    std::optional<QString> footnote;

    friend bool operator==(const LifetimeCard&, const LifetimeCard&) = default;
};

// First-time downloads, then with money the proceeds and the revenue per download and per
// install, worked out on the unrounded proceeds.
QList<LifetimeCard> lifetimeCards(const Lifetime& lifetime, bool showsMoney, const MoneyFormat& money,
                                  const icu::Locale& locale = userLocale());

// The cards in as many columns of at least 200 points as fit, those of a row equally high.
QWidget* lifetimeCardsGrid(const QList<LifetimeCard>& cards, QWidget* parent = nullptr);

} // namespace qf
