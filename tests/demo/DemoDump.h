#pragma once

#include <QByteArray>
#include <QDateTime>

namespace qf {
class ModelContext;
}

namespace qf::test {

// Every column of every stored record, entity by entity in the order rows were written, one line
// a record; doubles in hexadecimal (%a) so that any change of a bit shows, moments as
// milliseconds, icon bytes left out.
QByteArray demoDump(ModelContext& context);

// SHA-256 (hex) of demoDump().
QByteArray demoDumpDigest(ModelContext& context);

// The demo data set generated with the clock at this moment (Monday 2025-03-31 in the Pacific
// zone) has this digest. It changes only when the data set is meant to change; the debug tests
// and the optimised benchmark both check it, so a build whose arithmetic differs shows.
QDateTime demoReferenceMoment();
inline constexpr char kDemoReferenceDigest[] = "d4c9f75b2a4fb1506abdef0b5a384a86ba00d247d64d290ba3ab41374f8ccbe1";

} // namespace qf::test
