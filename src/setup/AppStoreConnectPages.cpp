/*
 * Builds the addresses of two App Store Connect pages on one shared site root, each created on
 * first call and then kept.
 */
#include "setup/AppStoreConnectPages.h"

namespace qf {

namespace {

const QString kSite = QStringLiteral("https://appstoreconnect.apple.com");

} // namespace

const QUrl& teamKeysPage()
{
    static const QUrl page(kSite + QStringLiteral("/access/integrations/api"));
    return page;
}

const QUrl& paymentsAndReportsPage()
{
    static const QUrl page(kSite + QStringLiteral("/itc/payments_and_financial_reports"));
    return page;
}

} // namespace qf
