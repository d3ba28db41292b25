#include "connect/Credentials.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "connect/SigningKey.h"
#include "store/DayKey.h"

#include <exception>

namespace qf {

namespace {

using Step = Credentials::Step;

const QString kNotAKey = QStringLiteral("This file isn't an App Store Connect key.");
const QString kKeyRejected = QStringLiteral("Apple didn't accept this key. The Key ID must match the file name, "
                                            "and the Issuer ID must come from the same Team Keys page.");
const QString kVendorNotOnAccount = QStringLiteral("That vendor number isn't on this account.");
const QString kRoleCantReadSales = QStringLiteral("This key's role can't read sales. Make a new key with the "
                                                  "Sales and Reports access.");

Credentials::Problem problemFor(const ASCError& error)
{
    if (error.code == 401)
        return {Step::key, kKeyRejected};
    // Only report requests carry Apple's answer, so this can only match the sales request.
    if (error.message.contains(QStringLiteral("vendor"), Qt::CaseInsensitive))
        return {Step::vendor, kVendorNotOnAccount};
    if (error.code == 403)
        return {Step::key, kRoleCantReadSales};
    return {Step::connection, userMessage(error)};
}

} // namespace

std::optional<Credentials::Problem> Credentials::check(const Credentials& credentials)
{
    if (!SigningKey::isValidPem(credentials.p8))
        return Problem{Step::key, kNotAKey};
    // Refused here, before any request, so that it never reaches a query.
    if (!isValidVendorNumber(credentials.vendorNumber))
        return Problem{Step::vendor, kVendorNotOnAccount};

    try {
        const ASCClient client = ASCClient::fromCredentials(credentials);
        // Any answer will do: an account without apps still proves the key and its identifiers.
        client.getPage(QStringLiteral("/v1/apps?limit=1"));
        // A day with no report (nothing returned) still proves the vendor number and sales access.
        client.salesReport(QStringLiteral("SALES"), QStringLiteral("SUMMARY"), QStringLiteral("DAILY"),
                           std::nullopt, shiftDay(todayKey(), -3));
        return std::nullopt;
    } catch (const ASCError& error) {
        return problemFor(error);
    } catch (const std::exception& error) {
        return Problem{Step::connection, userMessage(error)};
    } catch (...) {
        return Problem{Step::connection, QStringLiteral("The key couldn't be checked.")};
    }
}

} // namespace qf
