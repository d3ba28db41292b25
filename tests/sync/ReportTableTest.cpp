/*
 * These tests fix how report text becomes rows and numbers. Tables of literal inputs go through
 * parseTSV, readReportColumns and the two summary readers, whose rules on trimming, quotes, line
 * breaks and row length differ, so an expectation from one table doesn't carry over to another.
 * The text reader serves as the reference for the byte reader: both get the same bytes, fixed and
 * random, and must give equal headers and lines. The number tests put a field through the text and
 * the byte overloads, and the decimal ones run with a German locale set to show that it has no
 * influence.
 */
#include "sync/ReportTable.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qf {
namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Turns a case's name and value pairs into the row type parseTSV returns, so that whole rows can
// be compared with one equality.
TSVRow rowOf(const Pairs& pairs)
{
    TSVRow row;
    for (const auto& [name, value] : pairs)
        row.insert(name, value);
    return row;
}

// An empty rows list means that the text must parse to no rows, which holds for empty text and for
// a header without data alike.
struct TSVCase
{
    const char* name;
    QString text;
    std::vector<Pairs> rows;
};

TEST(ParseTSVTest, ReadsRowsAsSpecified)
{
    // A row counts when it has as many fields as the header. Under "A\tB" the line "1\t2\t" has
    // three fields, the last one empty, and is dropped, so "5\t6" alone remains. Quotes go from
    // the ends of a field and don't protect a tab. Some literals are split, as in "\x0b" "2",
    // because a hex escape would otherwise swallow the digit after it.
    const TSVCase cases[] = {
        {"empty text", "", {}},
        {"line breaks only", "\n\r\n\n\x0b\x0c", {}},
        {"header only", "A\tB\n", {}},
        {"LF", "A\tB\n1\t2\n3\t4\n", {{{"A", "1"}, {"B", "2"}}, {{"A", "3"}, {"B", "4"}}}},
        {"CR LF as one break", "A\tB\r\n1\t2\r\n3\t4\r\n", {{{"A", "1"}, {"B", "2"}}, {{"A", "3"}, {"B", "4"}}}},
        {"every newline character",
         QString("A\r1\x0b" "2\x0c" "3") + QChar(0x85) + "4" + QChar(0x2028) + "5" + QChar(0x2029) + "6",
         {{{"A", "1"}}, {{"A", "2"}}, {{"A", "3"}}, {{"A", "4"}}, {{"A", "5"}}, {{"A", "6"}}}},
        {"blank lines between rows", "\n\nA\n\n1\n\n\n2\n", {{{"A", "1"}}, {{"A", "2"}}}},
        {"empty middle field", "A\tB\tC\na\t\tb\n", {{{"A", "a"}, {"B", ""}, {"C", "b"}}}},
        {"short and long rows skipped", "A\tB\n1\n1\t2\t3\n1\t2\t\n5\t6\n", {{{"A", "5"}, {"B", "6"}}}},
        {"quotes at both ends go", "\"A\"\t\"\"B\"\"\n\"x\"\t\"\"x\"\"\n", {{{"A", "x"}, {"B", "x"}}}},
        {"inner quote stays, quotes-only field empties", "A\tB\na\"b\t\"\"\n", {{{"A", "a\"b"}, {"B", ""}}}},
        {"a tab between quotes still separates", "A\tB\n\"x\ty\"\n", {{{"A", "x"}, {"B", "y"}}}},
        {"spaces are kept", "A\n 12 \n", {{{"A", " 12 "}}}},
        {"repeated header keeps the first column", "A\tA\tB\n1\t2\t3\n", {{{"A", "1"}, {"B", "3"}}}},
    };
    // The loop binds by reference and uses EXPECT, so one failing case is reported by name and the
    // later ones still run.
    for (const TSVCase& c : cases) {
        QList<TSVRow> expected;
        for (const Pairs& pairs : c.rows)
            expected.append(rowOf(pairs));
        EXPECT_EQ(parseTSV(c.text), expected) << c.name;
    }
}

// The index maps a header name to its position, while rows keep their fields by position. A
// repeated header therefore loses its name entry but not its field: "A\tB\tA" gives A at 0 and B
// at 1, and the row still holds "1", "2", "3".
struct ColumnsCase
{
    const char* name;
    QString text;
    std::vector<std::pair<QString, qsizetype>> index;
    std::vector<QStringList> rows;
};

TEST(ReadReportColumnsTest, ReadsRowsAsSpecified)
{
    // Trimming works on fields, not on the line: "1\t2\t" still counts as three fields and is
    // skipped under a two-column header. A line holding just CR must be dropped before fields are
    // counted, since under the single header "A" it would otherwise pass as a row with one empty
    // field.
    const ColumnsCase cases[] = {
        {"empty text", "", {}, {}},
        {"line feeds only", "\n\n", {}, {}},
        {"header only", "A\tB", {{"A", 0}, {"B", 1}}, {}},
        {"LF", "A\tB\n1\t2\n", {{"A", 0}, {"B", 1}}, {{"1", "2"}}},
        {"CR LF", "A\tB\r\n1\t2\r\n\r\n3\t4\r\n", {{"A", 0}, {"B", 1}}, {{"1", "2"}, {"3", "4"}}},
        {"a lone CR line is no row", "A\r\n\r\n1\r\n", {{"A", 0}}, {{"1"}}},
        {"trimmed of white space at both ends", QString(" A \tB\n 12 \t\x0b" "x") + QChar(0x3000) + "\n",
         {{"A", 0}, {"B", 1}}, {{"12", "x"}}},
        {"quotes are kept", "A\n\"x\"\n", {{"A", 0}}, {{"\"x\""}}},
        {"short and long rows skipped", "A\tB\n1\n1\t2\t3\n1\t2\t\n5\t6\n", {{"A", 0}, {"B", 1}}, {{"5", "6"}}},
        {"repeated header keeps the first position", "A\tB\tA\n1\t2\t3\n", {{"A", 0}, {"B", 1}}, {{"1", "2", "3"}}},
    };
    for (const ColumnsCase& c : cases) {
        const ReportColumns table = readReportColumns(c.text);
        // The expected pairs are put in a hash because the reader's index has no order to compare.
        QHash<QString, qsizetype> index;
        for (const auto& [name, position] : c.index)
            index.insert(name, position);
        EXPECT_EQ(table.columnIndex, index) << c.name;
        EXPECT_EQ(table.rows, QList<QStringList>(c.rows.begin(), c.rows.end())) << c.name;
    }
}

// An unknown name and an empty field both read as "", so a caller who must tell them apart has to
// look in columnIndex. For the repeated "Name" the index points at position 0, which gives "quill"
// and not "other".
TEST(ReadReportColumnsTest, ReportFieldFindsByNameAndGivesEmptyForUnknownNames)
{
    const ReportColumns table = readReportColumns(u"Name\tUnits\tName\nquill\t3\tother\n");
    ASSERT_EQ(table.rows.size(), 1);
    EXPECT_EQ(reportField(table.rows[0], "Units", table.columnIndex), "3");
    EXPECT_EQ(reportField(table.rows[0], "Name", table.columnIndex), "quill");
    EXPECT_EQ(reportField(table.rows[0], "Country", table.columnIndex), "");
}

// The lines are lists of their own lengths, because this reader passes on short and long lines
// that the two table parsers drop.
struct SummaryCase
{
    const char* name;
    QString text;
    QStringList header;
    std::vector<QStringList> lines;
};

TEST(SalesSummaryReaderTest, KeepsFieldsUntrimmedAndLinesOfAnyLength)
{
    // Spaces and quotes stay in the fields, blank lines are left out, and CR matters just before
    // LF: "A\rB\tC" is one header line with the two fields "A\rB" and "C".
    const SummaryCase cases[] = {
        {"empty text", "", {}, {}},
        {"header only", "A\tB\n", {"A", "B"}, {}},
        {"no trimming, any length", " A \t\"B\"\n 1 \n1\t2\t3\n\n", {" A ", "\"B\""}, {{" 1 "}, {"1", "2", "3"}}},
        {"CR LF", "A\tB\r\n1\t2\r\n", {"A", "B"}, {{"1", "2"}}},
        {"a lone CR is no break", "A\rB\tC\n", {"A\rB", "C"}, {}},
        {"trailing tab adds a field", "A\n1\t\n", {"A"}, {{"1", ""}}},
    };
    for (const SummaryCase& c : cases) {
        SalesSummaryReader reader(c.text);
        // The header counts as present exactly when the case expects header fields, so empty text
        // must report none.
        EXPECT_EQ(reader.hasHeader(), !c.header.isEmpty()) << c.name;
        QStringList header;
        for (QStringView field : reader.header())
            header.append(field.toString());
        EXPECT_EQ(header, c.header) << c.name;
        QList<QStringList> lines;
        // One list is handed to next() again and again and holds the current line's fields, so
        // they are copied into strings before the next call refills it. After " 1 " the following
        // line must give three fields, not four.
        QList<QStringView> fields;
        while (reader.next(fields)) {
            QStringList line;
            for (QStringView field : fields)
                line.append(field.toString());
            lines.append(line);
        }
        EXPECT_EQ(lines, QList<QStringList>(c.lines.begin(), c.lines.end())) << c.name;
    }
}

TEST(SalesSummaryReaderTest, FindsColumnsExactlyAndFirstWins)
{
    // Names match by exact case and spacing: "units" is found at 2 apart from "Units" at 0, and
    // "Units " with a trailing space gives no value at all. "Title" stands at 1 and 3, and the
    // first one wins.
    SalesSummaryReader reader(u"Units\tTitle\tunits\tTitle\n");
    EXPECT_EQ(reader.column(u"Units"), 0);
    EXPECT_EQ(reader.column(u"units"), 2);
    EXPECT_EQ(reader.column(u"Title"), 1);
    EXPECT_EQ(reader.column(u"Units "), std::nullopt);
}

// Reads the bytes by decoding them as a whole first, which makes this the reference for
// byteReaderLines.
QList<QStringList> textReaderLines(const QByteArray& bytes, QStringList& header)
{
    // The decoded text has a name so that it outlives the reader and the string views taken from
    // it.
    const QString text = QString::fromUtf8(bytes);
    SalesSummaryReader reader(text);
    header.clear();
    for (QStringView field : reader.header())
        header.append(field.toString());
    QList<QStringList> lines;
    QList<QStringView> fields;
    while (reader.next(fields)) {
        QStringList line;
        for (QStringView field : fields)
            line.append(field.toString());
        lines.append(line);
    }
    return lines;
}

// Splits the raw bytes first and decodes field by field, the reverse order of textReaderLines.
// Header names arrive decoded already, whereas line fields go through decodeReportField.
QList<QStringList> byteReaderLines(const QByteArray& bytes, QStringList& header)
{
    SalesSummaryByteReader reader(bytes);
    header = reader.header();
    QList<QStringList> lines;
    while (reader.next()) {
        QStringList line;
        // The count belongs to the current line, since lines may be shorter or longer than the
        // header.
        for (qsizetype i = 0; i < reader.fieldCount(); ++i)
            line.append(decodeReportField(reader.field(i)));
        lines.append(line);
    }
    return lines;
}

// Reading the bytes must give what reading their decoded text gives, broken UTF-8 included.
TEST(SalesSummaryByteReaderTest, GivesTheFieldsOfTheDecodedText)
{
    // Decoding the whole text drops one byte-order mark at its very start and keeps later ones, so
    // the byte reader must do the same. A cut sequence such as "\xc3" before a tab must not
    // consume the tab. The case with zero bytes passes its length, 7, because the array would
    // otherwise end at the first zero.
    const std::pair<const char*, QByteArray> cases[] = {
        {"plain", "A\tB\r\n1\t2\n\n 3 \n"},
        {"multibyte", "Na\xc3\xafve\t\xe2\x9c\x93\n\xf0\x9f\x98\x80\t\xc3\xa9\n"},
        {"invalid bytes", "A\xff\tB\n\xc3\t\xe2\x82\n\x80\xbf\xfe\t\xed\xa0\x80\r\n\xf0\x9f\x98\n"},
        {"overlong forms", "\xc0\xaf\t\xe0\x80\xaf\n"},
        {"mark at the start", "\xef\xbb\xbf" "A\tB\n1\t2\n"},
        {"marks at field starts", "\xef\xbb\xbf\xef\xbb\xbf" "A\t\xef\xbb\xbf" "B\n\xef\xbb\xbf\t2\n"},
        {"mark only", "\xef\xbb\xbf"},
        {"cut mark", "\xef\xbb" "A\n"},
        {"zero bytes", QByteArray("A\0\tB\n\0\n", 7)},
    };
    for (const auto& [name, bytes] : cases) {
        QStringList textHeader, byteHeader;
        const QList<QStringList> textLines = textReaderLines(bytes, textHeader);
        EXPECT_EQ(byteReaderLines(bytes, byteHeader), textLines) << name;
        EXPECT_EQ(byteHeader, textHeader) << name;
    }

    // Random runs of the bytes decoding treats specially.
    const char alphabet[] = {'a', '\t', '\n', '\r', '\x80', '\xbf', '\xc2', '\xc0', '\xe2', '\xed', '\xef',
                             '\xbb', '\xf0', '\xf4', '\x9f', '\xff', '\xa0', '\x82', '\xf8'};
    // The seed is fixed, so each run draws the same inputs and a failure can be repeated. The
    // multiplication wraps modulo 2^64, which is well defined for unsigned numbers.
    quint64 seed = 0x2545F4914F6CDD1DULL;
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes;
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods.
        const int length = int((seed >> 33) % 160); // past one 64-byte block
        for (int b = 0; b < length; ++b) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The array is a list of characters without a closing zero, so sizeof gives the number
            // of choices, 19.
            bytes += alphabet[(seed >> 33) % sizeof alphabet];
        }
        QStringList textHeader, byteHeader;
        const QList<QStringList> textLines = textReaderLines(bytes, textHeader);
        // The first mismatch ends the test, and the input is printed as hex because broken UTF-8
        // can't be read in a log.
        ASSERT_EQ(byteReaderLines(bytes, byteHeader), textLines) << bytes.toHex().toStdString();
        ASSERT_EQ(byteHeader, textHeader) << bytes.toHex().toStdString();
    }
}

TEST(SalesSummaryByteReaderTest, FindsColumnsByTheirDecodedNames)
{
    // The mark at the start of the data is dropped, so "Units" is found plainly at 0. The one
    // before "SKU" belongs to the name: plain "SKU" is not found, and the name with its mark is at
    // 3.
    SalesSummaryByteReader reader("\xef\xbb\xbfUnits\tTitr\xc3\xa9\tUnits\t\xef\xbb\xbfSKU\n");
    EXPECT_EQ(reader.column(u"Units"), 0);
    EXPECT_EQ(reader.column(u"Titr\u00e9"), 1);
    EXPECT_EQ(reader.column(u"SKU"), std::nullopt);
    EXPECT_EQ(reader.column(u"\uFEFFSKU"), 3);
}

TEST(ReportNumbersTest, WholeNumbers)
{
    // The limits of qint64 are accepted and one step beyond gives no value instead of wrapping.
    // Nothing around the digits is forgiven but a single sign, so spaces, grouping commas and
    // "7.0" are refused. Digits outside ASCII are refused too, even though Unicode classes them as
    // digits.
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {"7", 7},
        {"+7", 7},
        {"-2", -2},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"7.0", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"--2", std::nullopt},
        {"1,000", std::nullopt},
        {QString(QChar(0x0663)), std::nullopt}, // an Arabic-Indic digit
        {"abc", std::nullopt},
    };
    for (const auto& [field, expected] : cases) {
        EXPECT_EQ(readWholeNumber(field), expected) << "\"" << field.toStdString() << "\"";
        EXPECT_EQ(readWholeNumber(field.toUtf8()), expected) << "bytes of \"" << field.toStdString() << "\"";
    }
}

// The decimal reading must not follow the user's locale, which Qt applies to the process.
class DecimalNumbersTest : public ::testing::Test
{
protected:
    // Puts both sources of a decimal comma in place: Qt's default locale and the C library's
    // LC_NUMERIC.
    void SetUp() override
    {
        // Passing null asks for the current name without changing it. The name is copied into a
        // string because a later setlocale call may overwrite the buffer it points to.
        m_savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
        m_savedDefault = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Systems spell the German locale differently, so the spellings are tried until one works.
        // If none is installed, setlocale returns null and changes nothing, and the tests run with
        // Qt's default alone switched.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name))
                break;
        }
    }
    // Both settings belong to the process, so they would reach later tests if they were not put
    // back.
    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, m_savedNumeric.c_str());
        QLocale::setDefault(m_savedDefault);
    }

private:
    std::string m_savedNumeric;
    QLocale m_savedDefault;
};

TEST_F(DecimalNumbersTest, ReadsTheCLocaleFormOnlyAndTheWholeField)
{
    // "12,5" is the form a German reading would take, and it must give no value. The C library
    // would skip leading blanks and stop quietly at the first odd character or zero byte, so the
    // cases with " 12.5", "12.5x" and an embedded zero make sure that the whole field counts.
    // Digits may be missing on one side of the point, but not on both.
    const std::pair<QString, std::optional<double>> cases[] = {
        {"12.5", 12.5},
        {"-0.7", -0.7},
        {"+3", 3},
        {"1e3", 1000},
        {"0.70", 0.7},
        {"5.", 5},
        {".5", 0.5},
        {"-0", -0.0},
        {"0.1", 0.1},
        {"123456789012345678901", 123456789012345678901.0},
        {"0x10", 16},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12,5", std::nullopt},
        {" 12.5", std::nullopt},
        {"\t12.5", std::nullopt},
        {"12.5 ", std::nullopt},
        {"12.5x", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {QString("1") + QChar(0) + "2", std::nullopt},
        {QString::fromUtf16(u"\uFF11\uFF12"), std::nullopt}, // full-width digits
    };
    for (const auto& [field, expected] : cases) {
        EXPECT_EQ(readDecimalNumber(field), expected) << "\"" << field.toStdString() << "\"";
        EXPECT_EQ(readDecimalNumber(field.toUtf8()), expected) << "bytes of \"" << field.toStdString() << "\"";
    }
}

// Short plain decimals are read without strtod; they must come out exactly as strtod reads them.
TEST_F(DecimalNumbersTest, ShortDecimalsMatchTheCLibraryBitForBit)
{
    // The reference needs a C locale of its own, because the fixture may have set LC_NUMERIC to
    // German, where strtod expects a comma.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    quint64 seed = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Gives 1 to 15 digits. Without its point such a number is below 10^15 and so below 2^53,
        // which a double holds exactly.
        const int digits = 1 + int((seed >> 33) % 15);
        // The point may fall from 0 to the number of digits, and both ends leave it out: 0 is
        // refused in the loop below and the last value is never reached. With 3 digits, 1 gives
        // the form "d.dd".
        const int point = int((seed >> 40) % (digits + 1));
        std::string text = (seed >> 60) % 2 ? "-" : "";
        quint64 draw = seed;
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            text += char('0' + draw % 10);
            // Division binds tighter than the exclusive or, so the next draw is the remaining
            // digits mixed with shifted bits, which keeps long numbers from running out into
            // zeros.
            draw = draw / 10 ^ (draw << 7);
        }
        const double expected = strtod_l(text.c_str(), nullptr, c);
        const std::optional<double> read = readDecimalNumber(QString::fromStdString(text));
        ASSERT_TRUE(read.has_value()) << text;
        // Comparing bytes also tells -0.0 from 0.0, which == treats as equal; a drawn text like
        // "-0" depends on it.
        ASSERT_EQ(std::memcmp(&*read, &expected, sizeof expected), 0) << text;
        const std::optional<double> readBytes = readDecimalNumber(QByteArrayView(text.data(), qsizetype(text.size())));
        ASSERT_TRUE(readBytes.has_value()) << text;
        ASSERT_EQ(std::memcmp(&*readBytes, &expected, sizeof expected), 0) << text;
    }
    freelocale(c);
}

} // namespace
} // namespace qf
