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
constexpr qsizetype kOutputChunk = 64 * 1024;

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

    QByteArray inflateAll(const char* input, qsizetype inputSize, qint64 maxInflatedBytes)
    {
        QByteArray output;
        char chunk[kOutputChunk];
        qsizetype consumed = 0;
        for (;;) {
            if (m_stream.avail_in == 0 && consumed < inputSize) {
                const qsizetype piece = std::min<qsizetype>(inputSize - consumed, UINT_MAX);
                m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input + consumed));
                m_stream.avail_in = static_cast<uInt>(piece);
                consumed += piece;
            }
            m_stream.next_out = reinterpret_cast<Bytef*>(chunk);
            m_stream.avail_out = static_cast<uInt>(sizeof chunk);
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const qsizetype produced = qsizetype(sizeof chunk) - m_stream.avail_out;
            if (qint64(output.size()) + produced > maxInflatedBytes)
                throw ReportFileError(kTooLarge);
            output.append(chunk, produced);

            if (result == Z_STREAM_END)
                return output;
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

QString gunzip(const QByteArray& data, qint64 maxInflatedBytes)
{
    const qsizetype start = deflateStart(data);
    const qsizetype length = data.size() - kTrailerBytes - start;
    RawInflater inflater;
    // Later members, and the trailer's CRC and length, are not read: the first member is the report.
    const QByteArray inflated = inflater.inflateAll(data.constData() + start, length, maxInflatedBytes);
    return QString::fromUtf8(inflated);
}

} // namespace qf
