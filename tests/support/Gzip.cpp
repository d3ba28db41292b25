/*
 * Compresses a whole byte array with a single deflate() call, either inside a gzip wrapper or as a
 * bare stream. Both public functions go through deflateAll(), where the window bits choose the
 * format and a header is passed only for gzip.
 */
#include "support/Gzip.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace qf::test {

namespace {

QByteArray deflateAll(const QByteArray& data, int windowBits, const GzipHeader* header)
{
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");

    // zlib keeps pointers into these until the header is written, so they must outlive deflate().
    gz_header gz{};
    std::vector<Bytef> name, comment, extra;
    if (header) {
        if (header->fileName) {
            name.assign(header->fileName->begin(), header->fileName->end());
            // zlib reads the name and the comment up to a zero byte, so one is added; the extra
            // field has an explicit length instead.
            name.push_back(0);
            gz.name = name.data();
        }
        if (header->comment) {
            comment.assign(header->comment->begin(), header->comment->end());
            comment.push_back(0);
            gz.comment = comment.data();
        }
        if (header->extra) {
            extra.assign(header->extra->begin(), header->extra->end());
            gz.extra = extra.data();
            gz.extra_len = static_cast<uInt>(extra.size());
        }
        gz.hcrc = header->headerCrc ? 1 : 0;
        gz.os = 3;
        deflateSetHeader(&stream, &gz);
    }

    QByteArray out;
    // The output must fit in one go, since deflate() isn't called again with more room. The header
    // fields' sizes are added to the bound for that reason.
    out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size())) + 64
                                      + name.size() + comment.size() + extra.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    // Freed before the check, so the throwing path doesn't leak the stream.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    out.truncate(written);
    return out;
}

} // namespace

QByteArray gzip(const QByteArray& data, const GzipHeader& header)
{
    // Adding 16 to the window bits selects the gzip wrapper, which deflateSetHeader() requires.
    return deflateAll(data, 16 + MAX_WBITS, &header);
}

QByteArray rawDeflate(const QByteArray& data)
{
    // Negative window bits leave out header and checksum, so there is no place for header fields.
    return deflateAll(data, -MAX_WBITS, nullptr);
}

} // namespace qf::test
