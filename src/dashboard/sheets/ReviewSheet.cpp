#include "dashboard/sheets/ReviewSheet.h"

#include "dashboard/sheets/SheetStandIn.h"
#include "platform/Settings.h"

namespace qf {

ReviewSheet::ReviewSheet(const QString& app, const Reviews& reviews, const QList<Release>& releases,
                         const std::optional<QString>& country, QWidget* parent)
    : QDialog(parent), m_app(app), m_reviews(reviews), m_releases(releases), m_country(country)
{
    setObjectName(QStringLiteral("reviewSheet"));
    m_replies = Settings().boolean(QStringLiteral("reviewSheetReplies")).value_or(true);
    fillStandInSheet(*this, app);
}

} // namespace qf
