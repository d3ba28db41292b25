/*
 * Measures and cuts text by user-perceived characters, words App Store Connect failures, and
 * fetches single resources off the calling thread. All cutting rests on one grapheme count, which
 * yields both the total and the place to cut. A failed read travels as an exception holding the
 * status and the raw body, and errorText later turns these two into a sentence.
 */
#include "assistant/LiveFrame.h"

#include "assistant/ToolResults.h"
#include "connect/ASCError.h"
#include "connect/JsonReaders.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace qf::MCP {

namespace {

// Limits only the raw body quoted when no error entry can be read from it; a detail or title that
// Apple supplies is quoted in full.
constexpr qsizetype appleWordsLength = 300;

struct Graphemes
{
    qsizetype count = 0;   // in the whole text, or up to the limit given
    qsizetype cutAt = -1;  // UTF-16 offset after the limit's last character, when the text is longer
};

// Counts user-perceived characters; `limit` is where a cut would fall.
Graphemes countGraphemes(const QString& text, qsizetype limit)
{
    Graphemes result;
    if (text.isEmpty())
        return result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without an ICU iterator the count falls back to UTF-16 units, so length and cut are then
        // in units rather than in perceived characters.
        result.count = text.size();
        result.cutAt = text.size() > limit ? limit : -1;
        return result;
    }
    // This constructor aliases the QString's buffer instead of copying it, so `text` must stay
    // alive and unchanged while the iterator runs.
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    characters->setText(unicode);
    // The loop runs on past the limit because cappedText reports the full count in its notice.
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next()) {
        ++result.count;
        if (result.count == limit)
            result.cutAt = end;
    }
    // The cut was noted on reaching the limit, before it was known whether more follows. With
    // limit 3, "abcd" counts 4 and keeps the cut at 3, while "abc" counts 3 and drops it.
    if (result.count <= limit)
        result.cutAt = -1;
    return result;
}

struct Answer
{
    ASCClient::Response response;
    std::exception_ptr error;
};

} // namespace

qsizetype characterCount(const QString& text)
{
    // A character takes at least one UTF-16 unit, so a limit of size + 1 is never reached and no
    // cut is noted.
    return countGraphemes(text, text.size() + 1).count;
}

QString firstCharacters(const QString& text, qsizetype limit)
{
    const Graphemes graphemes = countGraphemes(text, limit);
    return graphemes.cutAt < 0 ? text : text.first(graphemes.cutAt);
}

QJsonObject cappedText(const QString& text)
{
    const Graphemes graphemes = countGraphemes(text, resultCap);
    if (graphemes.cutAt < 0)
        return textResult(text);
    // The notice is added after the cut, so a capped result is longer than resultCap by the
    // notice's length.
    return textResult(text.first(graphemes.cutAt) + QStringLiteral("\n…cut at %1 of %2 characters. Ask for less: a "
                                                                   "smaller limit, fields[…] filters, or a narrower "
                                                                   "report.")
                                                        .arg(resultCap)
                                                        .arg(graphemes.count));
}

QJsonObject cappedJSONResult(const QJsonObject& object)
{
    return cappedText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

std::optional<QString> appleErrorDetail(const QJsonObject& entry)
{
    // The choice depends on the key being there, not on its type: a null "detail" beside a good
    // "title" gives nothing.
    const QJsonValue said = entry.contains(QStringLiteral("detail")) ? entry.value(QStringLiteral("detail"))
                                                                     : entry.value(QStringLiteral("title"));
    if (!said.isString())
        return std::nullopt;
    return said.toString();
}

QString errorText(qint64 code, const QString& message)
{
    std::optional<QString> words;
    // A body that isn't JSON parses to a null document, whose object and "errors" array are empty,
    // so the code falls through to quoting the raw text. Only the first entry of "errors" is used.
    const QJsonDocument body = QJsonDocument::fromJson(message.toUtf8());
    const QJsonArray errors = body.object().value(QStringLiteral("errors")).toArray();
    if (!errors.isEmpty() && errors.first().isObject())
        words = appleErrorDetail(errors.first().toObject());
    if (!words)
        words = firstCharacters(message, appleWordsLength);

    QString sentence;
    switch (code) {
    case 401:
        sentence = QStringLiteral("Apple didn't accept the key.");
        break;
    case 403:
        sentence = QStringLiteral("This key's role can't read that. Quillfen's key usually has Sales and Reports + "
                                  "Developer access.");
        break;
    case 404:
        sentence = QStringLiteral("Not found.");
        break;
    case 429:
        sentence = QStringLiteral("Apple's rate limit: try again in a minute.");
        break;
    default:
        sentence = QStringLiteral("App Store Connect returned HTTP %1.").arg(code);
    }
    if (!words->isEmpty())
        sentence += QStringLiteral(" Apple says: ") + *words;
    return sentence;
}

QJsonObject resourceFields(const QJsonObject& resource)
{
    QJsonObject fields = jsonAttributes(resource);
    const QJsonValue id = resource.value(QStringLiteral("id"));
    // Inserted after the attributes, so the resource's own id replaces an attribute that happens
    // to be called "id".
    fields.insert(QStringLiteral("id"), id.isString() ? id.toString() : QString());
    return fields;
}

QCoro::Task<std::optional<QJsonObject>> getObject(ASCClient client, QString path)
{
    // g++ 12 destroys some temporaries of a co_await's full expression twice: await a named value.
    QFuture<Answer> request = QtConcurrent::run([client, path]() -> Answer {
        try {
            return {client.send(path), nullptr};
        } catch (...) {
            // The exception crosses threads as a value and is rethrown after the await with its
            // type intact, which failureText needs for its dynamic_cast to ASCError.
            return {{}, std::current_exception()};
        }
    });
    Answer answer = co_await request;
    if (answer.error)
        std::rethrow_exception(answer.error);
    // The status is checked before parsing, so an error answer with a body that isn't JSON still
    // surfaces as its status and not as a format error.
    if (answer.response.status != 200)
        throw ASCError(answer.response.status, path, QString::fromUtf8(answer.response.body));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ResponseFormatError();
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    // Valid JSON whose "data" is null, absent or a list counts as no object, not as a failure.
    if (!document.isObject() || !data.isObject())
        co_return std::nullopt;
    co_return data.toObject();
}

} // namespace qf::MCP
