#pragma once

#include <QByteArray>

#include <optional>

namespace qf::test {

// Optional gzip header fields, for tests of readers that must skip them.
struct GzipHeader
{
    std::optional<QByteArray> fileName; // FNAME (written with its terminating zero)
    std::optional<QByteArray> comment;  // FCOMMENT
    std::optional<QByteArray> extra;    // FEXTRA
    bool headerCrc = false;             // FHCRC
};

// A gzip file (RFC 1952) holding `data`, written by zlib.
QByteArray gzip(const QByteArray& data, const GzipHeader& header = {});

// The raw DEFLATE stream (RFC 1951, no wrapper) of `data`.
QByteArray rawDeflate(const QByteArray& data);

} // namespace qf::test
