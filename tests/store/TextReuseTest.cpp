/*
 * Checks that equal texts of one column share memory and that sharing never changes what is read.
 * One test goes through a saved and fetched store, the other calls TextReuse directly. Equal
 * constData() addresses are the sign of shared storage.
 */
#include "StoreTestSupport.h"

#include "store/ReportEntities.h"
#include "store/TextReuse.h"

namespace qf::test {
namespace {

using TextReuseTest = StoreTest;

TEST_F(TextReuseTest, RepeatedTextsOfAFetchShareOneStorageAndEveryTextReadsBack)
{
    const QString longName(100, QChar(u'é'));
    // Currency and name repeat every second row and the day every third, so row 2 shares its
    // currency with row 0 and row 3 its day. The ID never repeats.
    for (int i = 0; i < 1200; ++i) {
        auto row = std::make_shared<SubscriptionDay>();
        row->appleID = QString::number(1000 + i);
        row->day = QStringLiteral("2024-01-0%1").arg(1 + i % 3);
        row->currency = i % 2 ? "EUR" : "JPY";
        row->subscriptionName = longName + QString::number(i % 2);
        context->insert(row);
    }
    context->save();

    // A new context, so the texts come from the file and not from the inserted objects.
    const auto rows = container->makeContext()->fetch<SubscriptionDay>();
    ASSERT_EQ(rows.size(), 1200u);
    const SubscriptionDay& first = *rows[0];
    const SubscriptionDay& third = *rows[2];
    EXPECT_EQ(third.currency, first.currency);
    EXPECT_EQ(third.currency.constData(), first.currency.constData());
    EXPECT_EQ(rows[3]->day.constData(), first.day.constData());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SubscriptionDay& row = *rows[i];
        ASSERT_EQ(row.appleID, QString::number(1000 + int(i)));
        ASSERT_EQ(row.day, QStringLiteral("2024-01-0%1").arg(1 + i % 3));
        ASSERT_EQ(row.currency, i % 2 ? "EUR" : "JPY");
        ASSERT_EQ(row.subscriptionName, longName + QString::number(i % 2));
    }
    // A shared text stays the row's own: changing one row leaves the others as they were.
    rows[0]->currency[0] = u'X';
    EXPECT_EQ(rows[2]->currency, "JPY");
}

TEST(TextReuse, AColumnThatSeldomRepeatsIsLeftAloneAndStillReadsBack)
{
    detail::TextReuse reuse;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray unique = QByteArray::number(i) + "-\xc3\xa9";
        ASSERT_EQ(reuse.text(0, unique.constData(), int(unique.size())), QString::fromUtf8(unique));
        const QByteArray repeated = i % 2 ? "USD" : "EUR";
        ASSERT_EQ(reuse.text(1, repeated.constData(), int(repeated.size())), QString::fromUtf8(repeated));
    }
    // The text is four bytes long because é takes two in UTF-8. Both results stay alive, so
    // different addresses really mean two storages.
    const QString a = reuse.text(0, "7-\xc3\xa9", 4);
    const QString b = reuse.text(0, "7-\xc3\xa9", 4);
    EXPECT_NE(a.constData(), b.constData());
    EXPECT_EQ(reuse.text(1, "USD", 3).constData(), reuse.text(1, "USD", 3).constData());
    EXPECT_EQ(reuse.text(1, "", 0), QString());
}

} // namespace
} // namespace qf::test
