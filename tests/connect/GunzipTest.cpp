#include "connect/ASCClient.h"
#include "support/Gzip.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <stdexcept>

namespace qf {
namespace {

QByteArray withHeaderByte(QByteArray file, int index, char value)
{
    file[index] = value;
    return file;
}

// The trailer's CRC-32 and length, both wrong.
QByteArray withWrongTrailer(QByteArray file)
{
    for (qsizetype i = file.size() - 8; i < file.size(); ++i)
        file[i] = char(~file[i]);
    return file;
}

// The fixed ten-byte header with the given flags, then `rest` as it stands.
QByteArray rawFile(char flags, const QByteArray& rest)
{
    return QByteArray("\x1f\x8b\x08", 3) + flags + QByteArray("\x00\x00\x00\x00\x00\x03", 6) + rest;
}

const QByteArray kReport = "Provider\tSKU\tUnits\nAPPLE\tquill.pro\t3\n";

TEST(GunzipTest, ReadsTheContentWhateverOptionalFieldsTheHeaderCarries)
{
    test::GzipHeader named;
    named.fileName = "S_D_80012345_20240501.txt";
    test::GzipHeader extra;
    extra.extra = QByteArray("AP\x04\x00wxyz", 8);
    test::GzipHeader commentAndCrc;
    commentAndCrc.comment = "made by a test";
    commentAndCrc.headerCrc = true;
    test::GzipHeader everyField = commentAndCrc;
    everyField.fileName = "n";
    everyField.extra = "ab";

    const QByteArray plain = test::gzip(kReport);
    struct Case
    {
        const char* label;
        QByteArray file;
    };
    const Case cases[] = {
        {"plain", plain},
        {"name", test::gzip(kReport, named)},
        {"extra", test::gzip(kReport, extra)},
        {"comment and header crc", test::gzip(kReport, commentAndCrc)},
        {"every field", test::gzip(kReport, everyField)},
        {"unknown flag bits", withHeaderByte(plain, 3, char(0xe0))},
        {"wrong crc and length", withWrongTrailer(plain)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gunzip(c.file), QString::fromUtf8(kReport)) << c.label;
}

TEST(GunzipTest, EmptyContentGivesEmptyText)
{
    const QString text = gunzip(test::gzip({}));
    EXPECT_TRUE(text.isEmpty());
}

TEST(GunzipTest, InvalidUtf8IsRepairedWithReplacementCharacters)
{
    const QByteArray content("Caf\xc3\xa9 \xff end", 11);
    EXPECT_EQ(gunzip(test::gzip(content)), QString::fromUtf8("Caf\xc3\xa9 ") + QChar(0xfffd) + QString(" end"));
}

TEST(GunzipTest, ReadsOnlyTheFirstOfSeveralMembers)
{
    EXPECT_EQ(gunzip(test::gzip("first\n") + test::gzip("second\n")), QString("first\n"));
}

TEST(GunzipTest, DamagedInputThrowsAPlainSentence)
{
    const QByteArray good = test::gzip(kReport);
    const QByteArray deflated = test::rawDeflate(kReport);
    const QByteArray trailer(8, '\0');

    struct Case
    {
        const char* label;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"shorter than header and trailer", good.left(17)},
        {"header only", rawFile(0, {})},
        {"no deflate data", rawFile(0, trailer)},
        {"truncated stream", rawFile(0, deflated.left(deflated.size() / 2) + trailer)},
        {"corrupt stream", withHeaderByte(good, 10, char(0xff))}, // block type 3 does not exist
        {"garbage", QByteArray("this is not a gzip file at all, only text")},
        {"name without zero", rawFile(8, "a" + QByteArray(8, 'x'))},
        {"name runs into trailer", rawFile(8, "name" + trailer)},
        {"extra longer than file", rawFile(4, QByteArray("\xff\x7f", 2) + QByteArray(20, 'x'))},
        {"extra length cut off", rawFile(4, "\x01" + trailer)},
        {"header crc into trailer", rawFile(2, "\x01" + trailer)},
    };
    for (const Case& c : cases) {
        try {
            gunzip(c.data);
            ADD_FAILURE() << c.label << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "A report file couldn't be read.") << c.label;
        }
    }
}

TEST(GunzipTest, InflatingPastTheCapThrows)
{
    const QByteArray content(300 * 1024, 'a'); // several output chunks
    const QByteArray file = test::gzip(content);
    EXPECT_EQ(gunzip(file, content.size()).size(), content.size());
    try {
        gunzip(file, content.size() - 1);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "A report file is too large to unpack.");
    }
}

// The trailer's length is only a hint for the first buffer: whatever it says, the content and
// the cap come out the same.
TEST(GunzipTest, TheTrailersLengthDoesNotChangeTheResult)
{
    QByteArray content;
    for (int i = 0; content.size() < 300 * 1024; ++i)
        content += QByteArray::number(i * 7919) + '\t';
    const QByteArray exact = test::gzip(content);
    const auto withLength = [&](quint32 stated) {
        QByteArray file = exact;
        for (int i = 0; i < 4; ++i)
            file[file.size() - 4 + i] = char((stated >> (8 * i)) & 0xff);
        return file;
    };
    const quint32 size = quint32(content.size());
    for (const quint32 stated : {0u, 1u, 1000u, size - 1, size, size + 1, 0xffffffffu}) {
        const QByteArray file = withLength(stated);
        EXPECT_EQ(gunzipBytes(file), content) << stated;
        EXPECT_EQ(gunzipBytes(file, content.size()), content) << stated;
        try {
            gunzipBytes(file, content.size() - 1);
            ADD_FAILURE() << stated << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "A report file is too large to unpack.") << stated;
        }
    }
}

TEST(GunzipTest, IntoReusesItsBufferAndNeverTouchesACopy)
{
    const QByteArray large(200 * 1024, 'x');
    QByteArray output;
    gunzipInto(test::gzip(large), output);
    EXPECT_EQ(output, large);

    const char* const buffer = output.constData();
    gunzipInto(test::gzip(kReport), output);
    EXPECT_EQ(output, kReport);
    EXPECT_EQ(output.constData(), buffer);

    const QByteArray copy = output;
    gunzipInto(test::gzip("other\n"), output);
    EXPECT_EQ(output, "other\n");
    EXPECT_EQ(copy, kReport);

    EXPECT_THROW(gunzipInto(withHeaderByte(test::gzip(kReport), 10, char(0xff)), output), std::runtime_error);
    EXPECT_TRUE(output.isEmpty());
}

TEST(GunzipTest, BytesComeOutUndecoded)
{
    const QByteArray content("\xef\xbb\xbf" "Caf\xc3\xa9 \xff\x00 end", 15);
    EXPECT_EQ(gunzipBytes(test::gzip(content)), content);
}

} // namespace
} // namespace qf
