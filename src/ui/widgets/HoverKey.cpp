/*
 * Stores the key and signals only when the value differs.
 */
#include "ui/widgets/HoverKey.h"

namespace qf {

void HoverKey::setKey(const std::optional<QString>& key)
{
    if (key == m_key)
        return;
    m_key = key;
    emit keyChanged();
}

} // namespace qf
