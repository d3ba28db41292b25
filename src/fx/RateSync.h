#pragma once

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>
#include <stop_token>
#include <vector>

namespace qf {
class ModelContext;
struct FXRate;
}

namespace qf::FX {

// The production address of the keyless exchange-rate service; QUILLFEN_RATES_URL overrides it.
inline constexpr const char* kDefaultRatesAddress = "https://api.frankfurter.dev";

// The rate service answered with an unwanted status (0: no HTTP answer). what() is the sentence
// for the user.
class RateServiceError : public std::runtime_error
{
public:
    explicit RateServiceError(long status);
    static QString domain() { return QStringLiteral("FX"); }
    long code() const { return m_code; }

private:
    long m_code;
};

// The currency codes the service knows. Throws TransportError, RateServiceError for a status
// other than 200, and std::runtime_error for an answer that does not decode.
// Blocking: call it off the main thread.
QSet<QString> supportedCurrencies(std::stop_token stop = {});

// The readers of the service's answers; both throw std::runtime_error for an answer that does not
// decode. The rates answer gives the rows against base `target` that can be cached: a known-shape
// currency code, a real day and a positive finite rate; one odd row does not cost the others.
QSet<QString> decodeCurrencies(const QByteArray& body);
std::vector<std::shared_ptr<FXRate>> decodeRates(const QByteArray& body, const QString& target);

// Brings the cached FXRate rows for base `target` up to yesterday (Pacific) for every sales
// currency the service lists, in at most one currency-list and one rates request. Store reads,
// inserts and the single save happen on the calling thread through `context`; each request runs
// on a worker thread and is awaited, so the caller's event loop keeps running; `context` must
// outlive the task.
// Throws TransportError, CancelledError, RateServiceError, StoreError, and std::runtime_error
// for an answer that does not decode; nothing of a failed call is saved.
QCoro::Task<> sync(ModelContext& context, QString target, std::stop_token stop = {});

} // namespace qf::FX
