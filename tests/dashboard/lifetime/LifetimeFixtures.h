#pragma once

#include "dashboard/support/DerivedBuilder.h"

#include <QString>

namespace qf::test {

inline const QString kMoneyApp = QStringLiteral("100");
inline const QString kFreeApp = QStringLiteral("200");

// A paid app two years old with four releases, a listing suggestion and goals on both sides.
DerivedBuilder& addMoneyApp(DerivedBuilder& builder, const QString& appleID = kMoneyApp);
// A free app launched this spring, with two releases and a ratings goal.
DerivedBuilder& addFreeApp(DerivedBuilder& builder, const QString& appleID = kFreeApp);

} // namespace qf::test
