/*
 * Checks that a text kept as one shared copy behaves like the QString it was made from. The first
 * tests compare handles built from QString, UTF-8 bytes and literals, then their order and hash,
 * then interning from several threads at once. The last one goes through the store: it saves rows
 * with repeated texts, reads them through a fresh context, and checks that equal values share
 * memory while an assignment to one row leaves the others alone.
 */
#include "StoreTestSupport.h"

#include "store/InternedText.h"
#include "store/Query.h"
#include "store/ReportEntities.h"

#include <thread>
#include <vector>

namespace qf::test {
namespace {

TEST(InternedText, EqualTextsShareOneCopyWhicheverWayTheyCame)
{
    const QByteArray utf8 = QStringLiteral("Grüße 2025-03-04").toUtf8();
    const InternedText fromString(QStringLiteral("Grüße 2025-03-04"));
    const InternedText fromBytes = InternedText::fromUtf8(utf8.constData(), utf8.size());
    const InternedText fromLiteral("Grüße 2025-03-04");
    EXPECT_EQ(fromString, fromBytes);
    EXPECT_EQ(fromString, fromLiteral);
    // Comparing the data pointers shows that both handles lead to the same buffer, which equal
    // contents alone would not prove.
    EXPECT_EQ(fromString.text().constData(), fromBytes.text().constData());
    EXPECT_EQ(fromString, QStringLiteral("Grüße 2025-03-04"));
    EXPECT_NE(fromString, InternedText("Grüße 2025-03-05"));

    // The empty text, however made, is one value.
    EXPECT_TRUE(InternedText().isEmpty());
    EXPECT_EQ(InternedText(QString()), InternedText(""));
    EXPECT_EQ(InternedText::fromUtf8("", 0), InternedText());
    EXPECT_EQ(InternedText().text(), QString());

    // A byte-order mark at the start is a character of the text, as in every stored column.
    const InternedText marked = InternedText::fromUtf8("\xEF\xBB\xBFPro", 6);
    EXPECT_EQ(marked.text(), QString(QChar(0xFEFF)) + QStringLiteral("Pro"));
    EXPECT_NE(marked, InternedText("Pro"));
    // A literal reads as a QString reads it.
    EXPECT_EQ(InternedText("\xEF\xBB\xBFPro"), QString("\xEF\xBB\xBFPro"));
}

TEST(InternedText, OrdersAndComparesAsItsText)
{
    // Order is by character code, not by language or number: "1.10" sorts before "1.9" because 1
    // comes before 9, and "Z" before "Ä". QString's own answers serve as the expected values, so
    // none are listed.
    const struct
    {
        const char* a;
        const char* b;
    } cases[] = {
        {"2025-03-04", "2025-03-05"}, {"", "a"},   {"DE", "de"}, {"Z", "Ä"},
        {"1.10", "1.9"},             {"US", "US"}, {"ab", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        const InternedText x(a);
        const InternedText y(b);
        EXPECT_EQ(x < y, a < b);
        EXPECT_EQ(x > y, a > b);
        EXPECT_EQ(x == y, a == b);
        // Against plain texts in both orders.
        EXPECT_EQ(x < b, a < b);
        EXPECT_EQ(a < y, a < b);
        EXPECT_EQ(x >= b, a >= b);
        EXPECT_EQ(x == b, a == b);
        EXPECT_EQ(b == x, a == b);
        EXPECT_EQ(qHash(x, 7), qHash(a, 7));
    }
    EXPECT_TRUE(InternedText("sessions.version") == u"sessions.version");
    EXPECT_TRUE(InternedText("F1") == QLatin1String("F1"));
}

TEST(InternedText, ThreadsInterningTheSameTextsGetTheSameHandles)
{
    constexpr int kTexts = 500;
    // The outer vector has its full size before the threads start and each thread appends to its
    // own inner one, so no lock is needed. The contents are read after the joins.
    std::vector<std::vector<InternedText>> seen(6);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTexts; ++i) {
                // 7 shares no factor with 500, so each thread goes through all 500 texts once,
                // from its own start: thread 0 with 0, 7, 14 and thread 1 with 13, 20, 27. The
                // threads thus meet on the same texts at different moments.
                const QByteArray bytes = "threads-" + QByteArray::number((i * 7 + int(t) * 13) % kTexts);
                seen[t].push_back(t % 2 ? InternedText(QString::fromLatin1(bytes))
                                        : InternedText::fromUtf8(bytes.constData(), bytes.size()));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < seen.size(); ++t) {
        for (int i = 0; i < kTexts; ++i) {
            const QString expected = QStringLiteral("threads-%1").arg((i * 7 + int(t) * 13) % kTexts);
            ASSERT_EQ(seen[t][std::size_t(i)], InternedText(expected));
            ASSERT_EQ(seen[t][std::size_t(i)].text(), expected);
        }
    }
}

using InternedColumnsTest = StoreTest;

TEST_F(InternedColumnsTest, RowsReadBackShareTheirRepeatedTextsAndChangeAlone)
{
    for (int i = 0; i < 300; ++i) {
        auto row = std::make_shared<SalesRow>(QString::number(1000 + i), QStringLiteral("2024-01-0%1").arg(1 + i % 3),
                                              "1.0", "1F", i % 2 ? "EUR" : "JPY", i, 0.5);
        row->productName = QString(QChar(0xFEFF)) + QStringLiteral("Pro ") + QString(80, QChar(u'é'));
        context->insert(row);
    }
    context->save();

    // The context is a temporary that is gone after this statement; the rows live on through their
    // shared pointers.
    const auto rows = container->makeContext()->fetch(
        Query<SalesRow>().where(&SalesRow::currency, QStringLiteral("JPY")).orderBy(&SalesRow::appleID));
    ASSERT_EQ(rows.size(), 150u);
    EXPECT_EQ(rows[0]->appleID, "1000");
    // Even i got JPY, so rows[k] comes from i = 2k. rows[3] is i = 6 and rows[0] is i = 0; both
    // leave 0 when divided by 3 and so have the day 2024-01-01.
    EXPECT_EQ(rows[3]->day.text().constData(), rows[0]->day.text().constData());
    EXPECT_EQ(rows[1]->productName.text(), QString(QChar(0xFEFF)) + QStringLiteral("Pro ") + QString(80, QChar(u'é')));

    // A row given another text leaves the rows that shared the old one as they were.
    rows[0]->currency = QStringLiteral("USD");
    EXPECT_EQ(rows[2]->currency, "JPY");
}

} // namespace
} // namespace qf::test
