/*
 * Words what a money figure leaves out, and judges a change by its printed text.
 */
#include "insight/FigureNotes.h"

#include "insight/Formatters.h"

namespace qf {

QString leavesOutNote(const QStringList& codes)
{
    return QStringLiteral("leaves out ") + codes.join(QStringLiteral(", "));
}

QString leavesOutLine(const QStringList& codes)
{
    return QStringLiteral("Leaves out sales in ") + codes.join(QStringLiteral(", ")) +
           QStringLiteral(": no exchange rate");
}

bool showsNoChange(double before, double after, const icu::Locale& locale)
{
    // Two different numbers count as no change when both print alike; the first test keeps a zero
    // base out.
    return before > 0 && signedPercentChange(before, after, locale) == signedPercent(0.0, locale);
}

} // namespace qf
