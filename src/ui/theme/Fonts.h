#pragma once

#include <QFont>

namespace qf {

// The six text roles. Sizes are pixel sizes, so that layouts measured in points hold as
// logical pixels at any scale.
enum class FontRole { display, titleBold, figure, sectionTitle, text, detail };

namespace Fonts {

QFont font(FontRole role);

// The role's size and weight in a family whose digits all share one advance, so that
// changing figures do not shift. Qt 6.4 cannot switch on a font's tabular-digit feature.
QFont tabular(FontRole role);

// Fixed-pitch text such as key identifiers.
QFont monospace(FontRole role = FontRole::text);

inline QFont display() { return font(FontRole::display); }
inline QFont titleBold() { return font(FontRole::titleBold); }
inline QFont figure() { return font(FontRole::figure); }
inline QFont sectionTitle() { return font(FontRole::sectionTitle); }
inline QFont text() { return font(FontRole::text); }
inline QFont detail() { return font(FontRole::detail); }

// The pixel size of a role.
int pixelSize(FontRole role);

} // namespace Fonts
} // namespace qf
