/*
 * Builds the dashboard's sheets and some smaller pieces from the state. Opening and closing go
 * through the state: the "Turn on…" button sets the turning-on flag and the sheet's callback
 * clears it, while the prices sheet hangs on the app id in marketsSheet. The content functions
 * narrow the derived value and the reviews down to one app at the moment of the call. Several
 * callbacks keep a reference to the state, which has to outlive the widgets that hold them.
 */
#include "dashboard/SheetPresenters.h"

#include "dashboard/DashboardState.h"
#include "setup/TurnOnSheet.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QBoxLayout>
#include <QDialog>

namespace qf {

QDialog* makeTurnOnSheet(DashboardState& state, QWidget* parent)
{
    return new TurnOnSheet(state.sync(), [&state] { state.setTurningOnAnalytics(false); }, parent);
}

QWidget* releaseTabEmptyState(QWidget* parent)
{
    auto* empty = new EmptyState(QStringLiteral("No releases in the sales data yet"), Symbol::flag,
                                 QStringLiteral("A release shows up here from the first day it appears in daily sales."),
                                 parent);
    empty->setObjectName(QStringLiteral("releaseTabEmptyState"));
    return empty;
}

bool marketsSheetShown(const DashboardState& state)
{
    return state.marketsSheet().has_value();
}

void setMarketsSheetShown(DashboardState& state, bool shown)
{
    if (!shown)
        state.setMarketsSheet(std::nullopt);
}

// The remembered name is compared with the products as given: with "Pro" remembered, the list
// Basic, Pro gives "Pro", and Basic, Plus gives "Basic". Should Pro come back it is picked again,
// since nothing is written here.
QString productChoice(const DashboardState& state, const QString& appleID, const Markets& markets)
{
    const auto picked = state.marketProduct().constFind(appleID);
    if (picked != state.marketProduct().cend()) {
        for (const Markets::Product& product : markets.products) {
            if (product.name == *picked)
                return *picked;
        }
    }
    return markets.products.isEmpty() ? QString() : markets.products.first().name;
}

MarketsSheet::Picked productBinding(DashboardState& state, const QString& appleID, const Markets& markets)
{
    // The id and the markets are copied into the callbacks, so these do not depend on the caller's
    // references once the sheet is up.
    return MarketsSheet::Picked{
        [&state, appleID, markets] { return productChoice(state, appleID, markets); },
        [&state, appleID](const QString& name) {
            // The map is read afresh and stored whole with one entry replaced, so the choices made
            // for other apps survive.
            QMap<QString, QString> products = state.marketProduct();
            products.insert(appleID, name);
            state.setMarketProduct(products);
        },
    };
}

MarketsSheet* marketsSheetContent(DashboardState& state, QWidget* parent)
{
    if (!state.marketsSheet())
        return nullptr;
    const QString appleID = *state.marketsSheet();
    // An app can be set for the sheet and still lack a lifetime entry or its prices; both are
    // checked before the dereferences below.
    const auto lifetime = state.sync().d().lifetime.constFind(appleID);
    if (lifetime == state.sync().d().lifetime.cend() || !lifetime->markets)
        return nullptr;
    const QString app = state.sync().appNames().value(appleID);
    return new MarketsSheet(app, *lifetime->markets, productBinding(state, appleID, *lifetime->markets), parent);
}

ReviewSheet* reviewSheetContent(DashboardState& state, const ReviewSheet::Target& target, QWidget* parent)
{
    // The rows are shared, not copied, and keep the order they have in the state.
    ReviewSheet::Reviews reviews;
    for (const std::shared_ptr<CustomerReview>& review : state.reviews()) {
        if (review->appleID == target.appleID)
            reviews.push_back(review);
    }
    return new ReviewSheet(state.sync().appNames().value(target.appleID), reviews,
                           releaseDays(state, target.appleID), target.country, parent);
}

QList<QPair<QString, QString>> releaseDays(const DashboardState& state, const QString& appleID)
{
    QList<QPair<QString, QString>> days;
    for (const ReleaseEvent& event : state.sync().d().events) {
        if (event.appleID == appleID)
            days.append({event.liveDay, event.version});
    }
    return days;
}

void addAnalyticsHeader(QBoxLayout* row, DashboardState& state, const QString& note, const QString& appleID)
{
    row->addWidget(new SymbolIcon(Symbol::info, 16, PaletteColor::inkSecondary), 0, Qt::AlignVCenter);
    auto* text = new PlainLabel(note, FontRole::text);
    text->setObjectName(QStringLiteral("analyticsNote"));
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignVCenter);
    // Decided once, while the row is built: an app with no analytics state, or with another one,
    // gets the note without a button.
    if (state.sync().analyticsState().value(appleID) != QLatin1String("off"))
        return;
    auto* turnOn = new HoverButton(QStringLiteral("Turn on…"));
    turnOn->setObjectName(QStringLiteral("turnOnButton"));
    turnOn->setAnchor(ScaleAnchor::center);
    turnOn->setColor(PaletteColor::teal);
    QObject::connect(turnOn, &QAbstractButton::clicked, &state, [&state] { state.setTurningOnAnalytics(true); });
    row->addWidget(turnOn, 0, Qt::AlignVCenter);
}

} // namespace qf
