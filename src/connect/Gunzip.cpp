#include "connect/ASCClient.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace qf {

namespace {

// A report file that can't be unpacked. Callers treat it like any failed download.
class ReportFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kDamaged = "A report file couldn't be read.";
constexpr const char* kTooLarge = "A report file is too large to unpack.";

constexpr qsizetype kFixedHeaderBytes = 10;
constexpr qsizetype kTrailerBytes = 8;
constexpr qsizetype kMinimumBuffer = 64 * 1024;
constexpr qint64 kMaxDeflateRatio = 1032; // a 258-byte match costs at least two bits

constexpr unsigned char kFlagHeaderCrc = 2;
constexpr unsigned char kFlagExtra = 4;
constexpr unsigned char kFlagName = 8;
constexpr unsigned char kFlagComment = 16;

// Where the deflate data starts. Every optional field must end before the trailer; anything
// else is a damaged file, never a read past the end.
qsizetype deflateStart(const QByteArray& data)
{
    const qsizetype end = data.size() - kTrailerBytes;
    if (end < kFixedHeaderBytes)
        throw ReportFileError(kDamaged);
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(data[i]); };
    const unsigned char flags = byte(3);
    qsizetype position = kFixedHeaderBytes;

    if (flags & kFlagExtra) {
        if (end - position < 2)
            throw ReportFileError(kDamaged);
        const qsizetype extraLength = byte(position) | (qsizetype(byte(position + 1)) << 8);
        position += 2;
        if (end - position < extraLength)
            throw ReportFileError(kDamaged);
        position += extraLength;
    }
    for (const unsigned char flag : {kFlagName, kFlagComment}) {
        if (!(flags & flag))
            continue;
        const qsizetype zero = data.indexOf('\0', position);
        if (zero < 0 || zero >= end)
            throw ReportFileError(kDamaged);
        position = zero + 1;
    }
    if (flags & kFlagHeaderCrc) {
        if (end - position < 2)
            throw ReportFileError(kDamaged);
        position += 2;
    }
    return position;
}

// The trailer's ISIZE: the first member's length modulo 2^32 when the file has one member and
// tells the truth. It only sizes the first buffer, so a wrong one costs a regrow or a squeeze;
// it is held to the cap and to what the deflate data could possibly expand to.
qsizetype sizeHint(const QByteArray& data, qsizetype deflateLength, qint64 maxInflatedBytes)
{
    const auto byte = [&](int i) { return quint32(static_cast<unsigned char>(data[data.size() - 4 + i])); };
    const qint64 stated = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
    const qint64 possible = std::min<qint64>(maxInflatedBytes, qint64(deflateLength) * kMaxDeflateRatio);
    return qsizetype(std::clamp<qint64>(stated, kMinimumBuffer, std::max<qint64>(possible, kMinimumBuffer)));
}

class RawInflater
{
public:
    RawInflater()
    {
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            throw ReportFileError(kDamaged);
    }
    ~RawInflater() { inflateEnd(&m_stream); }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    // Inflates straight into one buffer: no chunk copies, and zlib refills its window only
    // when the buffer has to grow.
    void inflateAll(const char* input, qsizetype inputSize, qint64 maxInflatedBytes, qsizetype hint,
                    QByteArray& output)
    {
        // Old content is never kept, so a buffer too small is replaced rather than grown.
        const bool reused = output.capacity() >= hint;
        if (reused)
            output.resize(hint);
        else
            output = QByteArray(hint, Qt::Uninitialized);
        qsizetype produced = 0;
        qsizetype consumed = 0;
        for (;;) {
            if (m_stream.avail_in == 0 && consumed < inputSize) {
                const qsizetype piece = std::min<qsizetype>(inputSize - consumed, UINT_MAX);
                m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input + consumed));
                m_stream.avail_in = static_cast<uInt>(piece);
                consumed += piece;
            }
            if (produced == output.size()) {
                // One byte past the cap is room enough to see the cap exceeded.
                if (qint64(produced) > maxInflatedBytes)
                    throw ReportFileError(kTooLarge);
                const qint64 grown = std::min<qint64>(qint64(output.size()) * 2, maxInflatedBytes + 1);
                output.resize(qsizetype(std::max<qint64>(grown, produced + 1)));
            }
            const qsizetype room = std::min<qsizetype>(output.size() - produced, UINT_MAX);
            m_stream.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
            m_stream.avail_out = static_cast<uInt>(room);
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            produced += room - qsizetype(m_stream.avail_out);
            if (qint64(produced) > maxInflatedBytes)
                throw ReportFileError(kTooLarge);

            if (result == Z_STREAM_END) {
                output.resize(produced);
                // An overstated size hint can leave more than doubling would; give that back,
                // but a buffer handed in for reuse stays as it came.
                if (!reused && output.capacity() > 2 * produced + kMinimumBuffer)
                    output.squeeze();
                return;
            }
            // Z_BUF_ERROR with all input given means the stream stops before its end.
            if (result != Z_OK && result != Z_BUF_ERROR)
                throw ReportFileError(kDamaged);
            if (result == Z_BUF_ERROR && m_stream.avail_in == 0 && consumed == inputSize)
                throw ReportFileError(kDamaged);
        }
    }

private:
    z_stream m_stream{};
};

} // namespace

void gunzipInto(const QByteArray& data, QByteArray& output, qint64 maxInflatedBytes)
{
    try {
        const qsizetype start = deflateStart(data);
        const qsizetype length = data.size() - kTrailerBytes - start;
        RawInflater inflater;
        // Later members, and the trailer's CRC, are not read: the first member is the report.
        const qsizetype hint = sizeHint(data, length, maxInflatedBytes);
        inflater.inflateAll(data.constData() + start, length, maxInflatedBytes, hint, output);
    } catch (...) {
        output.resize(0);
        throw;
    }
}

QByteArray gunzipBytes(const QByteArray& data, qint64 maxInflatedBytes)
{
    QByteArray output;
    gunzipInto(data, output, maxInflatedBytes);
    return output;
}

QString gunzip(const QByteArray& data, qint64 maxInflatedBytes)
{
    return QString::fromUtf8(gunzipBytes(data, maxInflatedBytes));
}

} // namespace qf
