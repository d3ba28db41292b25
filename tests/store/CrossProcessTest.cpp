#include "StoreTestSupport.h"

#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace qf::test {
namespace {

// Set only in the child copy of this program, to the store the parent wrote.
constexpr const char* childStoreVariable = "QUILLFEN_STORE_TEST_CHILD";

// The child's half: runs only when started by the test below.
TEST(CrossProcessTest, ChildReadsAndWrites)
{
    const QString path = qEnvironmentVariable(childStoreVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the child of StoreWrittenByOneProcessIsReadByAnother";
    auto context = ModelContainer::open(path)->makeContext();
    const auto rows = context->fetch(Query<SalesRow>().where(&SalesRow::appleID, "1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->units, 42);
    EXPECT_EQ(rows[0]->productName, "Pro ✓");
    context->insert(std::make_shared<ReleaseNote>("v1", "from the child"));
    context->save();
}

TEST(CrossProcessTest, StoreWrittenByOneProcessIsReadByAnother)
{
    if (qEnvironmentVariableIsSet(childStoreVariable))
        GTEST_SKIP();
    TempHome home;
    const QString path = home.file(QStringLiteral("Quillfen.store"));
    auto context = ModelContainer::open(path)->makeContext();
    auto row = std::make_shared<SalesRow>("1", "2024-01-01", "1.0", "1", "USD", 42, 29.4);
    row->productName = QStringLiteral("Pro ✓");
    context->insert(row);
    context->save();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childStoreVariable, path);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CrossProcessTest.ChildReadsAndWrites")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    // Read while this process still holds its own connection to the store.
    EXPECT_EQ(context->fetchFirst<ReleaseNote>()->text, "from the child");
}

} // namespace
} // namespace qf::test
