#include "insight/VersionStates.h"

namespace qf {

const QSet<QString>& finishedVersionStates()
{
    static const QSet<QString> states{
        QStringLiteral("READY_FOR_SALE"),
        QStringLiteral("READY_FOR_DISTRIBUTION"),
        QStringLiteral("REPLACED_WITH_NEW_VERSION"),
        QStringLiteral("REMOVED_FROM_SALE"),
        QStringLiteral("DEVELOPER_REMOVED_FROM_SALE"),
        QStringLiteral("INVALID_BINARY"),
        QStringLiteral("DEVELOPER_REJECTED"),
    };
    return states;
}

} // namespace qf
