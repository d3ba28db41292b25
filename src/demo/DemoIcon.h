#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace qf {

// A demo app's icon: the named symbol ("leaf", "wand-and-stars", "percent") in white, fitted in
// the middle 36 × 36 points of a 72-point frame on a vertical gradient from `top` to `bottom`
// (each 0xRRGGBB, sRGB), drawn at scale 4. PNG bytes of the 288 × 288 pixel image; empty when the
// symbol is unknown or anything fails.
QByteArray renderDemoIcon(const QString& symbol, quint32 top, quint32 bottom);

} // namespace qf
