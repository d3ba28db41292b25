/*
 * Cuts tab-separated report text into lines and fields and reads the numbers in them. One pair of
 * functions builds whole tables of owned strings, while the two sales summary readers hand out one
 * line at a time as views into the caller's buffer. The text reader scans afresh from its position
 * on each call; the byte reader also carries the unused part of a 64-byte bit mask from one line
 * to the next. Both read the header in the constructor, so the first call to next gives the line
 * after it. The number readers share one template for text and bytes, so both forms accept the
 * same fields.
 */
#include "sync/ReportTable.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <clocale>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace qf {

namespace {

// Cuts a line at every tab; empty fields stay, so "a\t\tb" has three and a trailing tab adds one.
void splitFields(QStringView line, QList<QStringView>& fields)
{
    fields.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(u'\t', start);
        // No tab is left, so the rest is the last field. It is added even when empty, which is why
        // an empty line still gives one field.
        if (tab < 0) {
            fields.append(line.mid(start));
            return;
        }
        fields.append(line.mid(start, tab - start));
        start = tab + 1;
    }
}

#if defined(__SSE2__)
// One bit per character of data[0..15] that is a tab or a line feed.
unsigned breakMask16(const char16_t* data)
{
    // A comparison fills a matching 16-bit lane with ones, and the signed pack narrows that to a
    // full byte of ones, so movemask yields exactly one bit per character. The low half goes
    // first: a tab at data[9] sets bit 9.
    const __m128i tab = _mm_set1_epi16(u'\t');
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 8));
    const __m128i lowHits = _mm_or_si128(_mm_cmpeq_epi16(low, tab), _mm_cmpeq_epi16(low, lineFeed));
    const __m128i highHits = _mm_or_si128(_mm_cmpeq_epi16(high, tab), _mm_cmpeq_epi16(high, lineFeed));
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(lowHits, highHits)));
}
#endif

// Appends the tab-separated fields from `from` up to the next line feed, except the last one,
// which starts at `fieldStart` on return; gives the position of the line feed, or `size`.
// The sales summaries run to a hundred thousand lines a day, so the scan looks at sixteen
// characters at a time where it can.
qsizetype splitToLineFeed(QStringView text, qsizetype from, QList<QStringView>& fields, qsizetype& fieldStart)
{
    const char16_t* const data = text.utf16();
    const qsizetype size = text.size();
    fieldStart = from;
    qsizetype i = from;
#if defined(__SSE2__)
    // Loads need no alignment, so a block may start wherever the last line ended. The condition
    // keeps the load inside the text, and the remaining characters go to the plain loop below.
    for (; i + 16 <= size; i += 16) {
        // Clearing the lowest set bit each round visits the breaks from left to right, which keeps
        // the fields in order and stops at the first line feed.
        for (unsigned mask = breakMask16(data + i); mask; mask &= mask - 1) {
            const qsizetype at = i + __builtin_ctz(mask);
            if (data[at] == u'\n')
                return at;
            fields.append(text.mid(fieldStart, at - fieldStart));
            fieldStart = at + 1;
        }
    }
#endif
    // Starts where the block loop stopped, with fieldStart still pointing at the open field, so a
    // field may span both loops.
    for (; i < size; ++i) {
        if (data[i] == u'\n')
            return i;
        if (data[i] == u'\t') {
            fields.append(text.mid(fieldStart, i - fieldStart));
            fieldStart = i + 1;
        }
    }
    return size;
}

// The fields of the next non-empty line broken at line feeds, a CR right before the LF
// belonging to the break.
bool nextLineFields(QStringView text, qsizetype& position, QList<QStringView>& fields)
{
    const char16_t* const data = text.utf16();
    const qsizetype size = text.size();
    // Each round handles one line. A line of tabs alone is not empty: "\t" comes out as two empty
    // fields.
    while (position < size) {
        const qsizetype lineStart = position;
        fields.clear();
        qsizetype fieldStart = lineStart;
        const qsizetype lineFeed = splitToLineFeed(text, lineStart, fields, fieldStart);
        qsizetype lineEnd = lineFeed;
        // Moved past the line feed before the line is judged, so skipping an empty line still
        // advances. For a last line without a line feed this is one past the size, which ends the
        // loop on the next call.
        position = lineFeed + 1;
        // Only a CR followed by a real line feed is dropped; one at the very end of the text stays
        // in the last field.
        if (lineFeed < size && lineEnd > lineStart && data[lineEnd - 1] == u'\r')
            --lineEnd;
        if (lineEnd == lineStart)
            continue;
        fields.append(text.mid(fieldStart, lineEnd - fieldStart));
        return true;
    }
    return false;
}

// A code unit's value; bytes of UTF-8 sequences come out as 0x80 and above.
char32_t unitValue(char16_t unit)
{
    return unit;
}

// The cast goes through unsigned char because plain char may be signed: byte 0xC3 would otherwise
// widen to 0xFFFFFFC3 instead of 0xC3.
char32_t unitValue(char unit)
{
    return static_cast<unsigned char>(unit);
}

// Covers line feed, vertical tab, form feed and carriage return as one range, then next line, line
// separator and paragraph separator.
bool isAnyNewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Non-empty lines broken at every newline character; CR LF is one break.
QList<QStringView> allNewlineLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (!isAnyNewline(c))
            continue;
        // Nothing between two breaks means an empty line, which is dropped here.
        if (i > start)
            lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair, so that start lands on the first character of the
        // next line.
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

// Strips runs of quotes, not one matching pair, and leaves inner ones as they are: "a ""b"""
// becomes a ""b. A field of quotes alone becomes empty.
QStringView withoutEdgeQuotes(QStringView field)
{
    while (field.startsWith(u'"'))
        field = field.mid(1);
    while (field.endsWith(u'"'))
        field.chop(1);
    return field;
}

// The view's size is three, without the literal's closing zero, so the byte reader can use it as
// the offset of the first byte after the mark.
constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Made once, on the first call, and kept for the life of the process. Passing it to strtod_l keeps
// the point as decimal separator even where the process locale uses a comma.
locale_t cNumericLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// The white space strtod would skip at the start of a number: the space and the range from tab to
// carriage return.
bool isCSpace(char32_t c)
{
    return c == U' ' || (c >= U'\t' && c <= U'\r');
}

// A short plain decimal such as "0.70" or "-12": at most 15 digits make an exact integer and a
// power of ten up to 10^22 is exact too, so one division rounds exactly as strtod does. Anything
// else gives nothing and goes to strtod.
template <class Unit>
std::optional<double> plainDecimal(const Unit* field, qsizetype size)
{
    // Sixteen entries are enough: with at most 15 digits, at most 15 of them follow the point.
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    // Reads the first unit unchecked, so the field must not be empty; decimalNumber sees to that.
    const bool negative = field[0] == '-';
    if (negative || field[0] == '+')
        i = 1;
    qint64 mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < size; ++i) {
        const char32_t c = unitValue(field[i]);
        // A second point falls through to the digit test and is refused there.
        if (c == U'.' && !point) {
            point = true;
            continue;
        }
        // The count rises only for digits, as the range tests come first. Leading zeros count too,
        // which at worst sends a field to strtod without need.
        if (c < U'0' || c > U'9' || ++digits > 15)
            return std::nullopt;
        mantissa = mantissa * 10 + (c - U'0');
        decimals += point ? 1 : 0;
    }
    // strtod wants a digit on at least one side of the point.
    if (digits == 0)
        return std::nullopt;
    // For "-0.70" the mantissa is 70 with two decimals, so 70 / 100 gives 0.7 before the sign.
    // Negating the double rather than the integer lets "-0" keep its negative zero, as strtod
    // does.
    const double value = double(mantissa) / powersOfTen[decimals];
    return negative ? -value : value;
}

// Gathers the magnitude unsigned and applies the sign at the end, because the negative side
// reaches one further than the positive.
template <class Unit>
std::optional<qint64> wholeNumber(const Unit* field, qsizetype size)
{
    qsizetype i = 0;
    bool negative = false;
    if (size > 0 && (field[0] == '+' || field[0] == '-')) {
        negative = field[0] == '-';
        i = 1;
    }
    // True for an empty field and for a sign standing alone.
    if (i == size)
        return std::nullopt;

    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    const quint64 limit = negative ? maxPositive + 1 : maxPositive;
    quint64 value = 0;
    for (; i < size; ++i) {
        const char32_t c = unitValue(field[i]);
        if (c < U'0' || c > U'9')
            return std::nullopt;
        const quint64 digit = c - U'0';
        // Tests before multiplying, so value never passes limit. For a positive field at
        // 922337203685477580, a 7 still fits, but for an 8 the right side drops to
        // 922337203685477579 and the field is refused.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (!negative)
        return qint64(value);
    // The magnitude 2^63 has no positive qint64, so negating it after the cast would overflow; the
    // minimum is returned directly.
    return value == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(value);
}

// Tries the exact short form first and falls back to strtod for longer numbers, exponents and the
// other forms strtod knows.
template <class Unit>
std::optional<double> decimalNumber(const Unit* field, qsizetype size)
{
    if (size == 0 || isCSpace(unitValue(field[0])))
        return std::nullopt;
    // The condition tests whether there is a value, not whether it is nonzero, so "0" returns here
    // too.
    if (const std::optional<double> plain = plainDecimal(field, size))
        return plain;
    // strtod reads only ASCII; any other character, or a NUL that would end the text early,
    // means the field can't be consumed whole.
    QVarLengthArray<char, 64> bytes(size + 1);
    for (qsizetype i = 0; i < size; ++i) {
        const char32_t c = unitValue(field[i]);
        if (c == 0 || c > 0x7F)
            return std::nullopt;
        bytes[i] = char(c);
    }
    // The field is a view into a longer line, so strtod needs a terminated copy to stop at the
    // field's end.
    bytes[size] = '\0';
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cNumericLocale());
    // Anything strtod left over, as in "1.5x", makes the whole field unreadable instead of giving
    // 1.5.
    if (end != bytes.constData() + size)
        return std::nullopt;
    return value;
}

} // namespace

// Works on views until the end and copies only header names and kept values, so the rows do not
// depend on the text's lifetime.
QList<TSVRow> parseTSV(QStringView text)
{
    const QList<QStringView> lines = allNewlineLines(text);
    QList<TSVRow> rows;
    if (lines.isEmpty())
        return rows;

    QList<QStringView> fields;
    splitFields(lines.first(), fields);
    QStringList header;
    header.reserve(fields.size());
    for (QStringView field : fields)
        header.append(withoutEdgeQuotes(field).toString());

    rows.reserve(lines.size() - 1);
    for (qsizetype l = 1; l < lines.size(); ++l) {
        splitFields(lines[l], fields);
        if (fields.size() != header.size())
            continue;
        TSVRow row;
        row.reserve(header.size());
        for (qsizetype i = 0; i < header.size(); ++i) {
            // Keeps the value of the first column when a header name repeats; a plain insert would
            // leave the last one.
            if (!row.contains(header[i]))
                row.insert(header[i], withoutEdgeQuotes(fields[i]).toString());
        }
        rows.append(std::move(row));
    }
    return rows;
}

// Header names are trimmed like the fields. A repeated name maps to its first position, but each
// row still holds all columns, so positions in a row match those in the header.
ReportColumns readReportColumns(QStringView text)
{
    ReportColumns result;
    qsizetype position = 0;
    QList<QStringView> fields;
    if (!nextLineFields(text, position, fields))
        return result;

    const qsizetype width = fields.size();
    for (qsizetype i = 0; i < width; ++i) {
        const QString name = fields[i].trimmed().toString();
        if (!result.columnIndex.contains(name))
            result.columnIndex.insert(name, i);
    }

    while (nextLineFields(text, position, fields)) {
        if (fields.size() != width)
            continue;
        QStringList row;
        row.reserve(width);
        for (QStringView field : fields)
            row.append(field.trimmed().toString());
        result.rows.append(std::move(row));
    }
    return result;
}

QString reportField(const QStringList& row, const QString& name, const QHash<QString, qsizetype>& columnIndex)
{
    const auto found = columnIndex.constFind(name);
    // The length check covers a row shorter than the position found, which at would not accept.
    if (found == columnIndex.cend() || *found >= row.size())
        return {};
    return row.at(*found);
}

// Consumes the first non-empty line. The header fields are untrimmed views, so column matches a
// name only when the spacing agrees as well.
SalesSummaryReader::SalesSummaryReader(QStringView text)
    : m_text(text)
{
    m_hasHeader = nextLineFields(m_text, m_position, m_header);
}

std::optional<qsizetype> SalesSummaryReader::column(QStringView name) const
{
    const qsizetype position = m_header.indexOf(name);
    if (position < 0)
        return std::nullopt;
    return position;
}

// Replaces what was in the list. When the result is false, the list may still hold the line before
// and should not be read.
bool SalesSummaryReader::next(QList<QStringView>& fields)
{
    return nextLineFields(m_text, m_position, fields);
}

QString decodeReportField(QByteArrayView field)
{
    if (field.isEmpty())
        return {};
    // Stateless makes a sequence cut off at the field's end a replacement character at once
    // instead of waiting for more input. ConvertInitialBom keeps a leading mark as a character.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(field);
}

SalesSummaryByteReader::SalesSummaryByteReader(QByteArrayView bytes)
    : m_bytes(bytes)
{
    // The scan still begins with the block at offset 0. That is harmless, since the mark's bytes
    // are neither tabs nor line feeds.
    if (m_bytes.startsWith(kByteOrderMark))
        m_position = kByteOrderMark.size();
    m_hasHeader = next();
    if (!m_hasHeader)
        return;
    // Decoded into owned strings now, because the following call to next overwrites the offsets
    // behind field.
    for (qsizetype i = 0; i < fieldCount(); ++i)
        m_header.append(decodeReportField(field(i)));
}

std::optional<qsizetype> SalesSummaryByteReader::column(QStringView name) const
{
    const qsizetype position = m_header.indexOf(name);
    if (position < 0)
        return std::nullopt;
    return position;
}

// Bit i of each mask stands for the byte at start + i. The start must lie inside the bytes, since
// fewer than 64 may follow it but not a negative number.
SalesSummaryByteReader::Breaks SalesSummaryByteReader::breaksOfBlock(qsizetype start) const
{
    const char* data = m_bytes.data() + start;
    // The last block is read from a copy padded with zeros, which break nothing.
    char padded[kBlock];
    const qsizetype available = m_bytes.size() - start;
    if (available < kBlock) {
        std::memset(padded, 0, sizeof padded);
        std::memcpy(padded, data, size_t(available));
        data = padded;
    }
    Breaks breaks;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (int part = 0; part < kBlock / 16; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + part * 16));
        // Widened to 64 bits because the shift below reaches 48. A tab at byte 37 is bit 5 of part
        // 2, and 5 + 32 puts it back at bit 37.
        const quint64 tabs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)));
        const quint64 lineFeeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        breaks.any |= (tabs | lineFeeds) << (part * 16);
        breaks.lineFeeds |= lineFeeds << (part * 16);
    }
#else
    for (int i = 0; i < kBlock; ++i) {
        breaks.any |= quint64(data[i] == '\t' || data[i] == '\n') << i;
        breaks.lineFeeds |= quint64(data[i] == '\n') << i;
    }
#endif
    return breaks;
}

// Collects the offset after each tab until a line feed. Bits left in the mask belong to the
// following line, so the next call goes on from there without reading the block again.
bool SalesSummaryByteReader::next()
{
    const qsizetype size = m_bytes.size();
    const char* const data = m_bytes.data();
    // The scan's state and the field starts live in locals while a line is cut.
    qsizetype blockStart = m_blockStart;
    Breaks breaks = m_breaks;
    qsizetype* starts = m_starts.data();
    qsizetype capacity = qsizetype(m_starts.size());
    qsizetype count = 0;
    const auto addStart = [&](qsizetype start) {
        if (count == capacity) {
            // Growing may move the storage, so the pointer and capacity are fetched again. The
            // vector starts empty, goes to 32 and then 96, and keeps its size for later lines.
            m_starts.resize(size_t(capacity) * 2 + 32);
            starts = m_starts.data();
            capacity = qsizetype(m_starts.size());
        }
        starts[count++] = start;
    };

    bool found = false;
    while (!found && m_position < size) {
        const qsizetype lineStart = m_position;
        count = 0;
        addStart(lineStart);
        qsizetype lineFeed = size;
        for (;;) {
            // The block is used up. The initial block start of -64 with an empty mask makes the
            // very first step land on offset 0.
            if (breaks.any == 0) {
                blockStart += kBlock;
                if (blockStart >= size)
                    break;
                breaks = breaksOfBlock(blockStart);
                continue;
            }
            const int bit = __builtin_ctzll(breaks.any);
            breaks.any &= breaks.any - 1;
            // The line feed mask is never cleared; it is only asked about bits just taken from the
            // other mask.
            if (breaks.lineFeeds >> bit & 1) {
                lineFeed = blockStart + bit;
                break;
            }
            addStart(blockStart + bit + 1);
        }
        qsizetype lineEnd = lineFeed;
        m_position = lineFeed + 1;
        if (lineFeed < size && lineEnd > lineStart && data[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd > lineStart) {
            // Closes the last field as if a tab stood at lineEnd, so field can subtract one
            // everywhere. For "a\tbc\n" the starts are 0, 2 and 5, and the second field is 5 - 1 -
            // 2 = 2 bytes long.
            addStart(lineEnd + 1);
            found = true;
        }
    }
    m_blockStart = blockStart;
    m_breaks = breaks;
    // One less than the offsets, as the last one only marks the end. Without a line it is zero, so
    // no field may be asked for.
    m_fieldCount = found ? count - 1 : 0;
    return found;
}

std::optional<qint64> readWholeNumber(QStringView field)
{
    return wholeNumber(field.utf16(), field.size());
}

std::optional<qint64> readWholeNumber(QByteArrayView field)
{
    return wholeNumber(field.data(), field.size());
}

std::optional<double> readDecimalNumber(QStringView field)
{
    return decimalNumber(field.utf16(), field.size());
}

std::optional<double> readDecimalNumber(QByteArrayView field)
{
    return decimalNumber(field.data(), field.size());
}

} // namespace qf
