#include "insight/TerritoryFlag.h"

#include <QList>

namespace qf {

std::vector<char32_t> territoryFlag(const QString& code)
{
    // 'A' + 127397 is U+1F1E6, REGIONAL INDICATOR SYMBOL LETTER A.
    constexpr char32_t kOffset = 127397;
    std::vector<char32_t> symbols;
    for (const uint scalar : code.toUcs4()) {
        if (scalar >= U'A' && scalar <= U'Z')
            symbols.push_back(char32_t(scalar) + kOffset);
    }
    return symbols;
}

} // namespace qf
