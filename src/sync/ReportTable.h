#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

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

// An optional "+" or "-" and ASCII digits, nothing else, within 64 bits.
std::optional<qint64> readWholeNumber(QStringView field);

// A decimal as the C library reads it in the "C" locale, whatever the user's locale: the whole
// field must be consumed and it may not start with white space.
std::optional<double> readDecimalNumber(QStringView field);

} // namespace qf
