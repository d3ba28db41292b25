#pragma once

#include "dashboard/sheets/ReviewSheet.h"
#include "support/TempHome.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qf::test {

// A review as the sheets read it.
inline std::shared_ptr<CustomerReview> review(const QString& id, const QString& day, int rating, const QString& territory,
                                              const QString& title, const QString& body, bool answered = false)
{
    auto made = std::make_shared<CustomerReview>(id, QStringLiteral("1"), day, rating, territory, title, body);
    made->answered = answered;
    return made;
}

// Sheets remember a setting, so each test gets a home of its own.
class SheetTest : public ::testing::Test
{
protected:
    TempHome home;
};

} // namespace qf::test
