/*
 * Gives failures their wording at two levels. Constructing an ASCError builds a technical what()
 * from the status and path, while userMessage chooses a sentence for the user from the status
 * alone and passes other errors' what() through.
 */
#include "connect/ASCError.h"

namespace qf {

namespace {

std::string describe(qint64 code, const QString& path)
{
    // Cutting at the first "?" keeps filter values such as the vendor number out of what(): 403
    // for "/v1/apps?limit=1" ends in "HTTP 403 for /v1/apps".
    const qsizetype query = path.indexOf(u'?');
    const QString shown = query < 0 ? path : path.left(query);
    return (QStringLiteral("App Store Connect returned HTTP ") + QString::number(code)
            + QStringLiteral(" for ") + shown)
        .toStdString();
}

} // namespace

// The base class is initialised before the members, so describe still sees the full path before
// std::move hands it over.
ASCError::ASCError(qint64 code, QString path, QString message)
    : std::runtime_error(describe(code, path))
    , code(code)
    , path(std::move(path))
    , message(std::move(message))
{
}

NotConnectedError::NotConnectedError()
    : std::runtime_error("Not connected to App Store Connect")
{
}

QString userMessage(const std::exception& error)
{
    const auto* asc = dynamic_cast<const ASCError*>(&error);
    if (!asc)
        return QString::fromUtf8(error.what());

    switch (asc->code) {
    case 401:
        return QStringLiteral("Apple didn't accept your API key. If it was revoked, replace it in "
                              "Settings \u203A App Store Connect.");
    case 403:
        return QStringLiteral("Your API key isn't allowed to read this. Its role in App Store Connect "
                              "needs more access.");
    case 404:
        return QStringLiteral("Apple couldn't find this data for your account.");
    case 429:
        return QStringLiteral("Apple is limiting how often apps can ask for data right now. "
                              "Try again in a few minutes.");
    default:
        break;
    }
    // Only codes without a case arrive here: 503 counts as trouble at Apple, 418 is shown as "code
    // 418".
    if (asc->code >= 500)
        return QStringLiteral("App Store Connect is having trouble right now. Try again later.");
    return QStringLiteral("App Store Connect sent an unexpected error (code %1).").arg(asc->code);
}

} // namespace qf
