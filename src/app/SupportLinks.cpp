/*
 * Builds the support mail link and the website link from values set at build time. The overloads
 * without parameters gather the live values and pass them to those with parameters, which work
 * from their arguments alone.
 */
#include "app/SupportLinks.h"

#include "store/StoreFile.h"

#include <QSysInfo>
#include <QUrlQuery>

#ifndef QUILLFEN_SUPPORT_EMAIL
#error "QUILLFEN_SUPPORT_EMAIL comes from the build's cache"
#endif
#ifndef QUILLFEN_WEBSITE
#error "QUILLFEN_WEBSITE comes from the build's cache"
#endif

namespace qf {
namespace {

QString orUnknown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// Percent-encodes everything but the unreserved characters and parentheses, so that a "&", "="
// or "+" in the diagnostics can't end or change a query item.
QString encodedValue(const QString& value)
{
    // "1 + 1 & 2" becomes "1%20%2B%201%20%26%202". The encoded result is pure ASCII, so reading it
    // as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "()"));
}

} // namespace

QString supportEmailAddress()
{
    return QStringLiteral(QUILLFEN_SUPPORT_EMAIL);
}

QString supportDiagnostics()
{
    return supportDiagnostics(runningVersion(), QSysInfo::prettyProductName());
}

QString supportDiagnostics(const QString& version, const QString& systemName)
{
    // With an empty version and the system "Debian", the result is "Quillfen ?" and "Debian" on
    // two lines.
    return QStringLiteral("Quillfen ") + orUnknown(version) + QLatin1Char('\n') + orUnknown(systemName);
}

QUrl supportMailURL()
{
    return supportMailURL(supportEmailAddress(), supportDiagnostics());
}

QUrl supportMailURL(const QString& address, const QString& diagnostics)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("subject"), encodedValue(QStringLiteral("Quillfen support"))},
                         {QStringLiteral("body"), encodedValue(QStringLiteral("\n\n\n---\n") + diagnostics)}});
    // The values are already encoded, so the query is taken out fully encoded and set in strict
    // mode, which leaves the escapes as they are.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

const QUrl& productWebsiteURL()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QUrl url(QStringLiteral(QUILLFEN_WEBSITE));
    return url;
}

} // namespace qf
