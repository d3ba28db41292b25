// gunzipInto over arbitrary bytes with a small inflate cap, into a fresh buffer and into one
// reused from a larger report: both give the same bytes, never more than the cap.
#include "FuzzSupport.h"

#include "connect/ASCClient.h"

#include <exception>
#include <optional>

namespace {

constexpr qint64 kCap = 100 * 1000; // past the first 64 KiB buffer, so that it grows and then refuses

std::optional<QByteArray> inflate(const QByteArray& data, QByteArray& output)
{
    try {
        qf::gunzipInto(data, output, kCap);
        return output;
    } catch (const std::exception&) {
        QF_FUZZ_CHECK(output.isEmpty());
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qf::fuzz::bytes(data, size);

    QByteArray fresh;
    const std::optional<QByteArray> first = inflate(input, fresh);
    if (first)
        QF_FUZZ_CHECK(first->size() <= kCap);

    static QByteArray reused(256 * 1024, 'x');
    const std::optional<QByteArray> second = inflate(input, reused);
    QF_FUZZ_CHECK(first == second);
    return 0;
}
