#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// Readers of the tab-separated reports App Store Connect delivers. All three take the first
// line as the header; they differ on purpose in where lines break, what they trim and which
// lines they keep, and none of them ever fails.

namespace qf {

using TSVRow = QHash<QString, QString>;

// Lines break at every newline character (CR LF counts once); each field loses the double
// quotes at both of its ends and nothing else. Lines whose field count differs from the
// header's are skipped; a repeated header name keeps its first column.
QList<TSVRow> parseTSV(QStringView text);

struct ReportColumns
{
    QHash<QString, qsizetype> columnIndex; // header name → first position
    QList<QStringList> rows;               // each exactly as long as the header
};

// Lines break at line feeds (CR LF counts once); fields are trimmed of white space and line
// breaks at both ends. Lines whose field count differs from the header's are skipped.
ReportColumns readReportColumns(QStringView text);

// The row's field in column `name`; empty when the header has no such column.
QString reportField(const QStringList& row, const QString& name, const QHash<QString, qsizetype>& columnIndex);

// The sales summary, read as it comes: lines break at line feeds (CR LF counts once), fields
// are kept untrimmed, and every line after the header is handed out whatever its length.
// The views point into the text given, which must outlive the reader.
class SalesSummaryReader
{
public:
    explicit SalesSummaryReader(QStringView text);

    bool hasHeader() const { return m_hasHeader; }
    const QList<QStringView>& header() const { return m_header; }
    // The first position whose header field is exactly `name`, or nothing.
    std::optional<qsizetype> column(QStringView name) const;

    // The fields of the next non-empty line; false when there is none.
    bool next(QList<QStringView>& fields);

private:
    bool nextLine(QStringView& line);

    QStringView m_text;
    qsizetype m_position = 0;
    QList<QStringView> m_header;
    bool m_hasHeader = false;
};

// The sales summary read straight from its UTF-8 bytes, as SalesSummaryReader reads the text they
// decode to: every break is an ASCII byte, which UTF-8 never uses inside a character, so each
// field decodes (decodeReportField) to the field that reader gives. A byte-order mark at the
// very start is dropped, as decoding drops it. The views point into the bytes given.
class SalesSummaryByteReader
{
public:
    explicit SalesSummaryByteReader(QByteArrayView bytes);

    bool hasHeader() const { return m_hasHeader; }
    const QStringList& header() const { return m_header; }
    // The first position whose decoded header field is exactly `name`, or nothing.
    std::optional<qsizetype> column(QStringView name) const;

    // Moves to the next non-empty line; false when there is none.
    bool next();
    // The fields of the line `next` moved to.
    qsizetype fieldCount() const { return m_fieldCount; }
    QByteArrayView field(qsizetype i) const
    {
        return m_bytes.sliced(m_starts[size_t(i)], m_starts[size_t(i) + 1] - 1 - m_starts[size_t(i)]);
    }

private:
    // Lines of a hundred thousand a day are cut from bit masks of the tabs and line feeds of
    // 64 bytes at a time, and a line's fields are kept as offsets.
    static constexpr int kBlock = 64;
    struct Breaks
    {
        quint64 any = 0; // tabs and line feeds not yet passed
        quint64 lineFeeds = 0;
    };
    Breaks breaksOfBlock(qsizetype start) const;

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    qsizetype m_blockStart = -kBlock;
    Breaks m_breaks; // of the block at m_blockStart
    std::vector<qsizetype> m_starts; // each field's start, then one past the line's end
    qsizetype m_fieldCount = 0;
    QStringList m_header;
    bool m_hasHeader = false;
};

// A field of SalesSummaryByteReader as text: invalid bytes become replacement characters and a
// byte-order mark at its start stays, just as in the decoded report.
QString decodeReportField(QByteArrayView field);

// An optional "+" or "-" and ASCII digits, nothing else, within 64 bits.
std::optional<qint64> readWholeNumber(QStringView field);
std::optional<qint64> readWholeNumber(QByteArrayView field);

// A decimal as the C library reads it in the "C" locale, whatever the user's locale: the whole
// field must be consumed and it may not start with white space.
std::optional<double> readDecimalNumber(QStringView field);
std::optional<double> readDecimalNumber(QByteArrayView field);

} // namespace qf
