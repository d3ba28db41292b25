#include "dashboard/sheets/MarketsSheet.h"

#include "dashboard/sheets/SheetStandIn.h"

namespace qf {

MarketsSheet::MarketsSheet(const QString& app, const Markets& markets, Picked picked, QWidget* parent)
    : QDialog(parent), m_app(app), m_markets(markets), m_picked(std::move(picked))
{
    setObjectName(QStringLiteral("marketsSheet"));
    fillStandInSheet(*this, app);
}

} // namespace qf
