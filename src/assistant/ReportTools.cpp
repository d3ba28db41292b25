/*
 * Fetches a sales or finance report from Apple and returns its text, capped in length, as the tool
 * result. Both tools fill in defaults, uppercase the code words and check the form of each
 * argument before any request, so a malformed value gets a hint and not an answer from Apple. The
 * request itself runs on a worker while the coroutine waits. Errors thrown on the way and a report
 * Apple doesn't have both become tool errors with text for the assistant.
 */
#include "assistant/ReportTools.h"

#include "assistant/LiveFrame.h"
#include "assistant/LiveWork.h"
#include "assistant/Protocol.h"
#include "assistant/ToolResults.h"
#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "sync/SyncController.h"

#include <array>

namespace qf::MCP {

namespace {

// True when the text has the shape of `pattern`, where "d" stands for one ASCII digit and any
// other character for itself.
bool hasShape(const QString& text, QLatin1String pattern)
{
    // Equal lengths also make pattern.at(i) valid throughout the loop. "2026-1" fails "dddd-dd"
    // here, 6 characters against 7. Only the form is compared, so "2026-13" passes.
    if (text.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char wanted = pattern.at(i).toLatin1();
        if (wanted == 'd' ? (c < u'0' || c > u'9') : c != char16_t(wanted))
            return false;
    }
    return true;
}

// One or more characters, each an ASCII capital, an underscore, or (with digits) an ASCII digit.
bool isWord(const QString& text, bool digits)
{
    if (text.isEmpty())
        return false;
    // The flag swaps letters for digits and doesn't add them: "1_0" passes only with digits,
    // "SALES" only without, and "SALES1" in neither case.
    return std::all_of(text.cbegin(), text.cend(), [digits](QChar c) {
        const char16_t u = c.unicode();
        return u == u'_' || (!digits && u >= u'A' && u <= u'Z') || (digits && u >= u'0' && u <= u'9');
    });
}

// What a date must look like for one frequency; the example goes into the message when it doesn't.
struct Frequency
{
    QLatin1String name;
    QLatin1String shape;
    QLatin1String example;
};

// DAILY and WEEKLY share a shape, so the Sunday is a hint in the message and not something checked
// here.
constexpr std::array<Frequency, 4> frequencies{{
    {QLatin1String("DAILY"), QLatin1String("dddd-dd-dd"), QLatin1String("2026-11-20")},
    {QLatin1String("WEEKLY"), QLatin1String("dddd-dd-dd"), QLatin1String("2026-11-15 (a Sunday)")},
    {QLatin1String("MONTHLY"), QLatin1String("dddd-dd"), QLatin1String("2026-10")},
    {QLatin1String("YEARLY"), QLatin1String("dddd"), QLatin1String("2025")},
}};

// The fallback is used when stringArgument gives nothing. Uppercasing lets "daily" match DAILY and
// lets isWord accept words typed in lower case.
QString upperArgument(const QJsonObject& arguments, const QString& name, const QString& fallback)
{
    return stringArgument(arguments, name).value_or(fallback).toUpper();
}

// The fiscal month before the current one, in Pacific time.
QString previousMonth()
{
    // Goes to the first of this month and one day back, which needs no special case for January:
    // 2026-03-05 gives 2026-03-01, then 2026-02-28, then "2026-02", and 2026-01-10 ends at
    // "2025-12".
    return shiftDay(QString(todayKey(currentTime()).left(7) + QStringLiteral("-01")), -1).left(7);
}

} // namespace

QCoro::Task<QJsonObject> salesReportTool(ToolCall call)
{
    // Refers into the by-value parameter, which lives in the coroutine frame and so outlasts the
    // co_await below.
    const QJsonObject& arguments = call.arguments;
    const QString type = upperArgument(arguments, QStringLiteral("report_type"), QStringLiteral("SALES"));
    const QString subType = upperArgument(arguments, QStringLiteral("report_sub_type"), QStringLiteral("SUMMARY"));
    const QString frequency = upperArgument(arguments, QStringLiteral("frequency"), QStringLiteral("DAILY"));
    const std::optional<QString> version = stringArgument(arguments, QStringLiteral("version"));
    // Only DAILY has a default, yesterday. For the other frequencies a missing date stays empty,
    // fails the shape check and brings back the message with the example.
    QString date = stringArgument(arguments, QStringLiteral("date"))
                       .value_or(frequency == QLatin1String("DAILY") ? shiftDay(todayKey(currentTime()), -1) : QString());

    if (!isWord(type, false) || !isWord(subType, false))
        co_return toolError(QStringLiteral("report_type and report_sub_type are words like SALES and SUMMARY."));
    // The version is optional: when absent it goes on to the request as an empty optional.
    if (version && !isWord(*version, true))
        co_return toolError(QStringLiteral("version looks like 1_0."));
    const auto row = std::find_if(frequencies.cbegin(), frequencies.cend(),
                                  [&](const Frequency& f) { return frequency == f.name; });
    if (row == frequencies.cend())
        co_return toolError(QStringLiteral("frequency is DAILY, WEEKLY, MONTHLY or YEARLY."));
    if (!hasShape(date, row->shape))
        co_return toolError(QStringLiteral("For %1, date looks like %2.").arg(frequency, row->example));

    std::optional<QString> report;
    try {
        // Inside the try, so a failure to read the key is reported as a tool error just like a
        // failed request.
        const ASCClient client = ASCClient::fromKeychain().withStopToken(liveStopToken());
        // Captures by copy, so the work on the other thread refers to nothing in this frame.
        QCoro::Task<std::optional<QString>> request = onWorker(
            [=] { return client.salesReport(type, subType, frequency, version, date); });
        report = co_await request;
    } catch (const ASCError& error) {
        co_return toolError(errorText(error.code, error.message));
    } catch (const std::exception& error) {
        co_return toolError(userMessage(error));
    }
    // No report isn't an exception: the request went through and came back empty, so the message
    // lists the usual reasons.
    if (!report) {
        co_return toolError(QStringLiteral("Apple has no %1 %2 report for %3: not published yet (a day's report arrives "
                                           "the next day, Pacific time), no sales that period, or older than Apple "
                                           "keeps.")
                                .arg(frequency.toLower(), type, date));
    }
    co_return cappedText(*report);
}

QCoro::Task<QJsonObject> financeReportTool(ToolCall call)
{
    // Demo mode is answered before the key is touched. A call may come without a controller, and
    // then it goes on to the key.
    if (call.controller && call.controller->demo())
        co_return toolError(demoModeText());
    // Optional so that the client can be set inside the try and outlive it. Whatever goes wrong
    // with the key gives the same "not connected" text, apart from the request's own errors
    // further down.
    std::optional<ASCClient> client;
    try {
        client = ASCClient::fromKeychain().withStopToken(liveStopToken());
    } catch (...) {
        co_return toolError(notConnectedKeyText());
    }

    const QJsonObject& arguments = call.arguments;
    const QString type = upperArgument(arguments, QStringLiteral("report_type"), QStringLiteral("FINANCIAL"));
    if (type != QLatin1String("FINANCIAL") && type != QLatin1String("FINANCE_DETAIL"))
        co_return toolError(QStringLiteral("report_type is FINANCIAL or FINANCE_DETAIL."));
    // The default depends on the report type: Z1 for FINANCE_DETAIL, ZZ for FINANCIAL.
    const QString region = upperArgument(arguments, QStringLiteral("region"),
                                         type == QLatin1String("FINANCE_DETAIL") ? QStringLiteral("Z1") : QStringLiteral("ZZ"));
    // Runs after uppercasing, so "us" passes as US. Digits are allowed because codes such as Z1
    // contain them.
    const bool regionShaped = region.size() == 2 && std::all_of(region.cbegin(), region.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    });
    if (!regionShaped)
        co_return toolError(QStringLiteral("region is a two-character code like ZZ, Z1, US or EU."));
    const QString month = stringArgument(arguments, QStringLiteral("month")).value_or(previousMonth());
    if (!hasShape(month, QLatin1String("dddd-dd")))
        co_return toolError(QStringLiteral("month looks like 2026-10."));

    std::optional<QString> report;
    try {
        // The client is copied into the lambda along with the arguments. Note the order
        // financeReport takes: month, region, then type.
        QCoro::Task<std::optional<QString>> request = onWorker(
            [client = *client, type, region, month] { return client.financeReport(month, region, type); });
        report = co_await request;
    } catch (const ASCError& error) {
        // Must come before the general text: a 403 here usually means the key's role, so the
        // message names the roles needed and the tools that work without them.
        if (error.code == 403) {
            co_return toolError(QStringLiteral(
                "This key's role can't read finance reports: Apple gives them only to keys with the Finance or Admin "
                "role, and Quillfen's key usually has Sales and Reports + Developer. For proceeds, use sales_summary "
                "or sales_report."));
        }
        co_return toolError(errorText(error.code, error.message));
    } catch (const std::exception& error) {
        co_return toolError(userMessage(error));
    }
    if (!report) {
        co_return toolError(QStringLiteral("Apple has no %1 report for %2 in region %3: a fiscal month's report arrives "
                                           "in the first days of the next month.")
                                .arg(type, month, region));
    }
    co_return cappedText(*report);
}

} // namespace qf::MCP
