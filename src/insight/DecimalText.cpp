#include "insight/DecimalText.h"

#include <QByteArray>

#include <charconv>

namespace qf {

std::optional<double> readDecimal(QStringView text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Digits, point, signs and exponent only: from_chars would also take "inf" and "nan".
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            return std::nullopt;
        ascii.append(char(c));
    }
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    // from_chars takes no leading "+"; one sign only.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin != ascii.constData() && begin != end && *begin == '-')
        return std::nullopt;
    if (begin == end || *begin == '+')
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace qf
