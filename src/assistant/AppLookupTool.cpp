/*
 * Looks apps up in Apple's public App Store lookup, by numeric ids or by bundle id, and reshapes
 * the answer into rows with fixed keys. appLookupTool checks its arguments first, so a malformed
 * id or country costs no request. It then makes one request on a worker, tells the kinds of
 * failure apart and passes each result to lookupRow. The small helpers turn absent or unusable
 * fields into JSON null.
 */
#include "assistant/AppLookupTool.h"

#include "assistant/LiveFrame.h"
#include "assistant/LiveWork.h"
#include "assistant/Protocol.h"
#include "assistant/ToolResults.h"
#include "insight/DecimalText.h"
#include "platform/HttpClient.h"
#include "sync/PublicLookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <unicode/uchar.h>

namespace qf::MCP {

namespace {

// The sentence below spells out the same 20, so the two must change together.
constexpr int maxIDs = 20;
constexpr qsizetype descriptionLength = 1500;
// 32 MiB, that is 33,554,432 bytes.
constexpr qint64 maxBodyBytes = 32LL * 1024 * 1024;
constexpr int maxRedirects = 5;

const QString idsSentence = QStringLiteral("app_ids are up to 20 numeric App Store IDs, comma-separated.");
const QString unreachable = QStringLiteral("Couldn't reach Apple's public lookup: ");

// Strips spaces and tabs only, so "123, 456" splits into clean ids, while a line break stays in
// and fails the character checks. Text made only of blanks comes back empty.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// Goes by Unicode's numeric type, so it accepts more than 0 to 9.
bool isDigit(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetter(char32_t c)
{
    return u_isalpha(UChar32(c));
}

// Tests whole code points, so a character stored as a surrogate pair is judged once and not as two
// halves. Empty text passes; callers that need some text check for that themselves.
template <typename Allowed>
bool everyCharacter(const QString& text, Allowed allowed)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [&](uint c) { return allowed(char32_t(c)); });
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Writes an explicit null for a missing field. Inserting the undefined value that value() returns
// would leave the key out of the row.
QJsonValue copied(const QJsonObject& result, const QString& field)
{
    return result.contains(field) ? result.value(field) : QJsonValue(QJsonValue::Null);
}

QJsonValue rating(const QJsonValue& value)
{
    return value.isDouble() ? money(value.toDouble()) : QJsonValue(QJsonValue::Null);
}

// The size is read as decimal text, and a JSON number gives null. "52428800" divided by 1048576
// gives 50.
QJsonValue megabytes(const QJsonValue& value)
{
    if (!value.isString())
        return QJsonValue::Null;
    const std::optional<double> bytes = readDecimal(value.toString());
    // Written as !(x > 0) so that a NaN is refused along with zero and negative sizes.
    if (!bytes || !(*bytes > 0))
        return QJsonValue::Null;
    return money(*bytes / 1048576.0);
}

QString description(const QJsonValue& value)
{
    if (!value.isString())
        return {};
    const QString text = value.toString();
    const QString cut = firstCharacters(text, descriptionLength);
    // A shorter cut means something was dropped, and only then is the ellipsis added.
    return cut.size() == text.size() ? text : cut + QStringLiteral("…");
}

// The answer's "results" when it is a list of objects.
std::optional<QJsonArray> resultList(const QJsonDocument& document)
{
    const QJsonValue results = document.object().value(QStringLiteral("results"));
    if (!document.isObject() || !results.isArray())
        return std::nullopt;
    const QJsonArray list = results.toArray();
    // One entry that isn't an object spoils the whole list, since the rows are later made with
    // toObject(). An empty list passes and gets an answer of its own.
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return std::nullopt;
    return list;
}

// Qt reads only objects and arrays at the top; a lone number or text is JSON all the same.
bool isJsonScalar(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &error);
    // The count matters: a body of 1,2 is valid inside the brackets but isn't one value, and an
    // empty body gives an empty array.
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}

} // namespace

// Each row has the same keys whatever the lookup left out. In the copy calls the row's key comes
// first and the lookup's field second.
QJsonObject lookupRow(const QJsonObject& result)
{
    QJsonObject row;
    const auto copy = [&](const char* key, const char* field) {
        row.insert(QLatin1String(key), copied(result, QLatin1String(field)));
    };
    copy("app_id", "trackId");
    copy("name", "trackName");
    copy("bundle_id", "bundleId");
    copy("developer", "artistName");
    copy("price", "formattedPrice");
    copy("currency", "currency");
    row.insert(QStringLiteral("rating"), rating(result.value(QStringLiteral("averageUserRating"))));
    copy("rating_count", "userRatingCount");
    row.insert(QStringLiteral("rating_current_version"),
               rating(result.value(QStringLiteral("averageUserRatingForCurrentVersion"))));
    copy("rating_count_current_version", "userRatingCountForCurrentVersion");
    copy("version", "version");
    copy("version_released", "currentVersionReleaseDate");
    copy("first_released", "releaseDate");
    copy("release_notes", "releaseNotes");
    copy("category", "primaryGenreName");
    copy("categories", "genres");
    copy("content_rating", "contentAdvisoryRating");
    copy("minimum_os", "minimumOsVersion");
    row.insert(QStringLiteral("size_mb"), megabytes(result.value(QStringLiteral("fileSizeBytes"))));
    copy("languages", "languageCodesISO2A");
    copy("url", "trackViewUrl");
    row.insert(QStringLiteral("description"), description(result.value(QStringLiteral("description"))));
    return row;
}

QCoro::Task<QJsonObject> appLookupTool(ToolCall call)
{
    const QJsonObject& arguments = call.arguments;
    QStringList ids;
    // Empty pieces are dropped, so "1,,2," gives two ids.
    for (const QString& piece : stringArgument(arguments, QStringLiteral("app_ids")).value_or(QString()).split(u',')) {
        const QString id = trimmedOfBlanks(piece);
        if (!id.isEmpty())
            ids.append(id);
    }
    const QString bundleID = trimmedOfBlanks(stringArgument(arguments, QStringLiteral("bundle_id")).value_or(QString()));
    const QString country = stringArgument(arguments, QStringLiteral("country")).value_or(QStringLiteral("us")).toLower();

    if (!ids.isEmpty()) {
        if (ids.size() > maxIDs)
            co_return toolError(idsSentence);
        for (const QString& id : ids) {
            if (!everyCharacter(id, isDigit))
                co_return toolError(idsSentence);
        }
    }
    if (ids.isEmpty() && bundleID.isEmpty())
        co_return toolError(QStringLiteral("Pass app_ids or bundle_id."));
    // Runs even when ids were passed too, so a malformed bundle_id is refused although the ids
    // would be used. An empty one passes, as it has no characters to fail.
    if (!everyCharacter(bundleID, [](char32_t c) { return isLetter(c) || isDigit(c) || c == U'.' || c == U'-' || c == U'_'; }))
        co_return toolError(QStringLiteral("bundle_id looks like com.example.app."));
    // The length is counted in code points, like the letters, and it also rules out an empty
    // country.
    if (country.toUcs4().size() != 2 || !everyCharacter(country, isLetter))
        co_return toolError(QStringLiteral("country is ISO alpha-2, e.g. us or de."));

    HttpRequest request;
    // When both are given, the ids win and the bundle id isn't sent.
    if (!ids.isEmpty()) {
        request.url = lookupAddress(ids, country);
    } else {
        request.url = lookupBaseAddress() + QStringLiteral("/lookup?bundleId=") + encoded(bundleID)
                      + QStringLiteral("&country=") + encoded(country);
    }
    // Joined with &, so both addresses above must already carry a query.
    request.url += QStringLiteral("&entity=software");
    request.maxRedirects = maxRedirects;
    request.maxBodyBytes = maxBodyBytes;
    request.stop = liveStopToken();

    HttpResponse response;
    try {
        // The lambda holds its own copy of the request while the blocking call runs on the worker.
        QCoro::Task<HttpResponse> answer = onWorker([request] { return httpGet(request); });
        response = co_await answer;
    } catch (const std::exception& error) {
        co_return toolError(unreachable + QString::fromUtf8(error.what()));
    }

    const QString statusSentence = QStringLiteral("Apple's public lookup returned HTTP %1.").arg(response.status);
    // A 400 is read as an unknown country and must be tested before the general check, which would
    // otherwise answer with the bare status.
    if (response.status == 400)
        co_return toolError(QStringLiteral("No App Store in country %1.").arg(country));
    if (response.status != 200)
        co_return toolError(statusSentence);

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // A lone value such as 12 is valid JSON of the wrong shape, so it gets the same sentence
        // as a document without a results list. Only a body that is no JSON at all reports the
        // parser's error.
        if (isJsonScalar(response.body))
            co_return toolError(statusSentence);
        co_return toolError(unreachable + parseError.errorString());
    }
    const std::optional<QJsonArray> results = resultList(document);
    if (!results)
        co_return toolError(statusSentence);
    // A well-formed but empty list means the app wasn't found in that country, which is a
    // different answer from a malformed reply.
    if (results->isEmpty()) {
        co_return toolError(QStringLiteral("Apple's public lookup found no such app in the %1 App Store (it may not be "
                                           "sold there).")
                                .arg(country.toUpper()));
    }
    QJsonArray rows;
    for (const QJsonValue& result : *results)
        rows.append(lookupRow(result.toObject()));
    co_return jsonResult(QJsonObject{{QStringLiteral("country"), country}, {QStringLiteral("apps"), rows}});
}

} // namespace qf::MCP
