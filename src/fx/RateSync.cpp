#include "fx/RateSync.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"
#include "fx/RateTable.h"
#include "store/ReportEntities.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace qf::FX {

namespace {

// How far back a currency without cached rates is fetched.
constexpr qint64 kHistoryDays = 365;

// The answer decodes, but not into the records the request promises.
class RateFormatError : public std::runtime_error
{
public:
    RateFormatError()
        : std::runtime_error("The exchange-rate service sent an answer that couldn't be read.")
    {
    }
};

struct Row
{
    QString date;
    QString quote;
    double rate = 0;
};

QString ratesAddress()
{
    return serviceBaseAddress("QUILLFEN_RATES_URL", QString::fromLatin1(kDefaultRatesAddress));
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Throws RateServiceError for any status but 200.
QByteArray get(const QString& url, std::stop_token stop)
{
    HttpRequest request;
    request.url = url;
    request.stop = std::move(stop);
    HttpResponse response = httpGet(request);
    if (response.status != 200)
        throw RateServiceError(response.status);
    return std::move(response.body);
}

struct Outcome
{
    QByteArray body;
    std::exception_ptr error;
};

QFuture<Outcome> startGet(const QString& url, const std::stop_token& stop)
{
    return QtConcurrent::run([url, stop]() -> Outcome {
        try {
            return {get(url, stop), nullptr};
        } catch (...) {
            return {{}, std::current_exception()};
        }
    });
}

// The request runs on a worker thread; the coroutine resumes on the awaiting thread, where any
// failure of the request is thrown again.
// g++ 12 destroys some temporaries of a co_await's full expression twice, so every co_await in
// this file awaits a named value and stands alone in its statement.
QCoro::Task<QByteArray> getAwaited(QString url, std::stop_token stop)
{
    QFuture<Outcome> future = startGet(url, stop);
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.body);
}

QJsonArray jsonArray(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw RateFormatError();
    return document.array();
}

QString requiredString(const QJsonValue& element, const QString& key)
{
    const QJsonValue value = element.toObject().value(key);
    if (!element.isObject() || !value.isString())
        throw RateFormatError();
    return value.toString();
}

std::vector<Row> decodeRows(const QByteArray& body)
{
    const QJsonArray array = jsonArray(body);
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(array.size()));
    for (const QJsonValue element : array) {
        const QJsonValue rate = element.toObject().value(QStringLiteral("rate"));
        if (!rate.isDouble())
            throw RateFormatError();
        rows.push_back({requiredString(element, QStringLiteral("date")),
                        requiredString(element, QStringLiteral("quote")), rate.toDouble()});
    }
    return rows;
}

bool isCurrencyCode(const QString& code)
{
    if (code.size() != 3)
        return false;
    for (const QChar c : code) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    }
    return true;
}

// Exactly "yyyy-MM-dd" naming a real date.
bool isDayKey(const QString& key)
{
    return key.size() == 10 && shiftDay(key, 0) == key;
}

// A row is cached only when later conversions can use it as it stands; one odd row must not
// cost its neighbours.
bool isUsable(const Row& row)
{
    return isCurrencyCode(row.quote) && isDayKey(row.date) && std::isfinite(row.rate) && row.rate > 0;
}

} // namespace

QSet<QString> decodeCurrencies(const QByteArray& body)
{
    QSet<QString> codes;
    for (const QJsonValue element : jsonArray(body))
        codes.insert(requiredString(element, QStringLiteral("iso_code")));
    return codes;
}

std::vector<std::shared_ptr<FXRate>> decodeRates(const QByteArray& body, const QString& target)
{
    std::vector<std::shared_ptr<FXRate>> rates;
    for (const Row& row : decodeRows(body)) {
        if (isUsable(row))
            rates.push_back(std::make_shared<FXRate>(target, row.quote, row.date, row.rate));
    }
    return rates;
}

RateServiceError::RateServiceError(long status)
    : std::runtime_error(QStringLiteral("Frankfurter returned HTTP %1").arg(status).toStdString())
    , m_code(status)
{
}

QSet<QString> supportedCurrencies(std::stop_token stop)
{
    return decodeCurrencies(get(ratesAddress() + QStringLiteral("/v2/currencies"), std::move(stop)));
}

QCoro::Task<> sync(ModelContext& context, QString target, std::stop_token stop)
{
    // Each sales currency with the first day it was sold on.
    QHash<QString, QString> firstSale;
    for (const std::shared_ptr<SalesRow>& row : context.fetch(Query<SalesRow>())) {
        const QString code = row->currency.text().trimmed().toUpper();
        QString& first = firstSale[code];
        if (isDayKey(row->day) && (first.isEmpty() || row->day < first))
            first = row->day;
    }
    firstSale.remove(target);
    firstSale.remove(QString());
    if (firstSale.isEmpty())
        co_return;

    const QString currenciesUrl = ratesAddress() + QStringLiteral("/v2/currencies");
    QCoro::Task<QByteArray> currenciesRequest = getAwaited(currenciesUrl, stop);
    const QByteArray currencies = co_await currenciesRequest;
    const QSet<QString> supported = decodeCurrencies(currencies);
    QStringList needed;
    for (auto it = firstSale.cbegin(); it != firstSale.cend(); ++it) {
        if (supported.contains(it.key()))
            needed.append(it.key());
    }
    if (needed.isEmpty())
        co_return;
    needed.sort();

    QHash<QString, QString> latest;
    for (const std::shared_ptr<FXRate>& rate : context.fetch(Query<FXRate>().where(&FXRate::base, target))) {
        QString& day = latest[rate->quote];
        if (rate->day > day)
            day = rate->day;
    }

    const QString yesterday = shiftDay(dayFormatter().format(currentTime()), -1);
    const bool current = std::all_of(needed.cbegin(), needed.cend(), [&](const QString& code) {
        const auto day = latest.constFind(code);
        return day != latest.cend() && *day >= yesterday;
    });
    if (current)
        co_return;

    // A currency new to this base reaches back a year, and further when its sales do, so that
    // even the oldest sale finds a rate within the conversion's look-back.
    const QString yearBack = shiftDay(yesterday, -kHistoryDays);
    QString from;
    for (const QString& code : std::as_const(needed)) {
        QString start;
        if (const auto day = latest.constFind(code); day != latest.cend()) {
            start = shiftDay(*day, 1);
        } else {
            start = yearBack;
            const QString& first = firstSale[code];
            if (!first.isEmpty())
                start = std::min(start, shiftDay(first, -(kLookBackDays - 1)));
        }
        if (!start.isEmpty() && (from.isEmpty() || start < from))
            from = start;
    }
    if (from.isEmpty())
        co_return; // no valid "now" to count back from

    QStringList quotes;
    for (const QString& code : std::as_const(needed))
        quotes.append(encoded(code));
    const QString url = ratesAddress() + QStringLiteral("/v2/rates?base=") + encoded(target)
        + QStringLiteral("&quotes=") + quotes.join(QLatin1Char(',')) + QStringLiteral("&from=") + encoded(from);
    QCoro::Task<QByteArray> ratesRequest = getAwaited(url, stop);
    const QByteArray answer = co_await ratesRequest;
    const std::vector<std::shared_ptr<FXRate>> inserted = decodeRates(answer, target);
    for (const std::shared_ptr<FXRate>& rate : inserted)
        context.insert(rate);
    try {
        context.save();
    } catch (...) {
        // A failed save keeps its inserts pending; none of this call's rows may reach the store
        // through a later save of the caller's context.
        for (const std::shared_ptr<FXRate>& rate : inserted)
            context.remove(rate);
        throw;
    }
}

} // namespace qf::FX
